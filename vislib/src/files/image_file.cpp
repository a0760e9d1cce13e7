// Opening a file for loading. The open is non-blocking, so that a FIFO
// created between the check of the name and the open still returns at
// once; the descriptor is checked again for a regular file before anything
// is read from it.
#include "files/image_file.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vislib {

namespace {

bool IsRegularFile(const struct stat& status) { return S_ISREG(status.st_mode); }

// Reads up to `count` bytes from the file's start; the count read.
std::size_t ReadHead(int descriptor, unsigned char* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(descriptor, bytes + done, count - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

ImageFile::ImageFile(const char* path) {
    struct stat status = {};
    if (stat(path, &status) != 0 || !IsRegularFile(status)) return;
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return;
    if (fstat(descriptor, &status) != 0 || !IsRegularFile(status)) {
        close(descriptor);
        return;
    }
    // O_NONBLOCK is left set: it changes nothing for a regular file.
    descriptor_ = descriptor;
    size_ = static_cast<std::size_t>(status.st_size);
    headCount_ = ReadHead(descriptor_, head_, kSignatureBytes);
}

ImageFile::~ImageFile() {
    if (data_) munmap(const_cast<unsigned char*>(data_), size_);
    if (descriptor_ >= 0) close(descriptor_);
}

bool ImageFile::Map() {
    if (data_ || size_ == 0) return IsOpen();
    void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, descriptor_, 0);
    if (mapped == MAP_FAILED) return false;
    data_ = static_cast<const unsigned char*>(mapped);
    return true;
}

FileHolder ImageFile::TakeStream() {
    if (!IsOpen()) return nullptr;
    FileHolder stream(fdopen(descriptor_, "rb"));
    if (stream) descriptor_ = -1;
    return stream;
}

}  // namespace vislib
