// The temporary file beside the target, and its rename over the target.
//
// The temporary file is opened with mode 0666 as fopen would, so a new file
// gets the process's umask; a file that is replaced passes on its permission
// bits (rwx for user, group and others; owner, set-id bits and extended
// attributes are not carried over). Other hard links to a replaced file keep
// its old content.
#include "common/replace_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vislib {

namespace {

constexpr int kMaxLinks = 40;              // as the kernel's own limit
constexpr int kMaxNameAttempts = 100;      // names left by programs that died while saving
constexpr mode_t kNewFileMode = 0666;      // less the umask, as fopen's
constexpr mode_t kPermissionBits = 0777;

std::atomic<unsigned> temporaryCount{0};  // names of this process's temporary files

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

// An existing file's own name, every link resolved.
std::optional<std::string> RealPath(const char* path) {
    const std::unique_ptr<char, FreeDeleter> resolved(realpath(path, nullptr));
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

// The name that opening `path` for writing would create: the end of its
// chain of symbolic links. Null when the chain is too long or unreadable.
std::optional<std::string> NameToCreate(std::string path) {
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat status = {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) return path;
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return std::nullopt;
        link.resize(static_cast<std::size_t>(length));
        path = !link.empty() && link.front() == '/' ? link : FolderOf(path) + "/" + link;
    }
    return std::nullopt;
}

// A new, empty file in the folder; its descriptor, or -1 with errno set.
int CreateTemporary(const std::string& folder, std::string& name) {
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        name = folder + "/.vislib-" + std::to_string(getpid()) + "-" + std::to_string(temporaryCount++) + ".tmp";
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

FileReplacement::FileReplacement(const char* path) : writePath_(path) {
    struct stat status = {};
    const bool exists = stat(path, &status) == 0;
    if (exists ? !S_ISREG(status.st_mode) : errno != ENOENT) return;  // in place
    const std::optional<std::string> target = exists ? RealPath(path) : NameToCreate(path);
    if (!target) return;
    std::string temporary;
    const int descriptor = CreateTemporary(FolderOf(*target), temporary);
    if (descriptor < 0) {
        // A folder closed to new files may still hold a writable file.
        if (errno != EACCES && errno != EPERM) writePath_.clear();
        return;
    }
    if (exists) fchmod(descriptor, status.st_mode & kPermissionBits);
    close(descriptor);
    target_ = *target;
    writePath_ = temporary;
    temporary_ = true;
}

FileReplacement::~FileReplacement() {
    if (temporary_) unlink(writePath_.c_str());
}

bool FileReplacement::Commit() {
    if (!temporary_) return !writePath_.empty();
    if (std::rename(writePath_.c_str(), target_.c_str()) != 0) return false;
    temporary_ = false;
    return true;
}

bool WriteReplacing(const char* path, const std::function<bool(const char* writePath)>& write) {
    FileReplacement replacement(path);
    if (replacement.WritePath().empty()) return false;
    if (!write(replacement.WritePath().c_str())) return false;
    return replacement.Commit();
}

}  // namespace vislib
