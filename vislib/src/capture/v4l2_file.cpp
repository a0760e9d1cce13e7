// The device node's file.
#include "capture/v4l2_file.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace vislib {

V4l2File::~V4l2File() {
    if (fd_ >= 0) ::close(fd_);
}

bool V4l2File::Open(const std::string& path) {
    // Non-blocking, so taking a frame that is not ready fails at once instead of hanging.
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
}

bool V4l2File::Query(unsigned long request, void* argument) const {
    int result;
    // A signal can interrupt the call before it finishes; only then is it repeated. Other errors
    // return false, which also ends the callers' enumeration loops.
    do result = ::ioctl(fd_, request, argument);
    while (result < 0 && errno == EINTR);
    return result == 0;
}

}  // namespace vislib
