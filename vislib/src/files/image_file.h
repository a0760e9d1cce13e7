// A file opened for loading: regular files only, its first bytes read for
// the choice of reader, the rest mapped when a decoder wants it whole.
#pragma once

#include "common/file_holder.h"
#include "files/image_signature.h"

#include <cstddef>

namespace vislib {

class ImageFile {
public:
    // Opens the file when it is a regular file. A FIFO, socket or device is
    // never opened for reading (a FIFO would wait for a writer), a folder
    // neither: IsOpen is then false, as for a missing or unreadable file.
    explicit ImageFile(const char* path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }  // at the file's start until a reader reads it
    std::size_t size() const { return size_; }      // bytes, when opened

    const unsigned char* head() const { return head_; }
    std::size_t headCount() const { return headCount_; }

    // Maps the whole file read-only; false when it cannot be mapped. Pages
    // are read only as a decoder touches them, so a decoder that refuses the
    // header costs no more than the pages it looked at.
    bool Map();
    const unsigned char* data() const { return data_; }  // after Map; null for an empty file

    // The file as a C stream at its start, for a reader that reads it itself;
    // the descriptor then belongs to the stream.
    FileHolder TakeStream();

private:
    int descriptor_ = -1;
    std::size_t size_ = 0;
    unsigned char head_[kSignatureBytes] = {};
    std::size_t headCount_ = 0;
    const unsigned char* data_ = nullptr;  // the mapping, when made
};

}  // namespace vislib
