// An open V4L2 device node: the file descriptor, closed with its holder,
// and its ioctls retried when a signal interrupts them.
#pragma once

#include <string>

namespace vislib {

class V4l2File {
public:
    V4l2File() = default;
    ~V4l2File();
    V4l2File(const V4l2File&) = delete;
    V4l2File& operator=(const V4l2File&) = delete;

    // Opens the node non-blocking: frame waits are the caller's poll.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // True when the ioctl succeeded; errno tells why not.
    bool Query(unsigned long request, void* argument) const;

private:
    int fd_ = -1;
};

}  // namespace vislib
