// Streaming from the device (see v4l2_stream.h). Four buffers: one held by
// the capture, the others filling while it converts.
#include "capture/v4l2_stream.h"

#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>

#include <cerrno>
#include <chrono>

namespace vislib {
namespace {

constexpr uint32_t kBufferCount = 4;

using Clock = std::chrono::steady_clock;

v4l2_buffer MmapBuffer(uint32_t index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

}  // namespace

bool V4l2Stream::Start() {
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (!file_.Query(VIDIOC_REQBUFS, &request) || request.count == 0) return false;
    if (!MapBuffers(request.count)) {
        Stop();
        return false;
    }
    for (uint32_t index = 0; index < buffers_.size(); ++index) {
        if (!Queue(index)) {
            Stop();
            return false;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    streaming_ = file_.Query(VIDIOC_STREAMON, &type);
    if (!streaming_) Stop();
    return streaming_;
}

bool V4l2Stream::MapBuffers(uint32_t count) {
    for (uint32_t index = 0; index < count; ++index) {
        v4l2_buffer buffer = MmapBuffer(index);
        if (!file_.Query(VIDIOC_QUERYBUF, &buffer)) return false;
        void* address = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, file_.Descriptor(),
                             off_t(buffer.m.offset));
        if (address == MAP_FAILED) return false;
        buffers_.push_back({address, buffer.length});
    }
    return true;
}

// The buffers are unmapped before they are freed: a device refuses to free
// buffers still mapped.
void V4l2Stream::Stop() {
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        file_.Query(VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    for (const Mapping& buffer : buffers_) munmap(buffer.address, buffer.length);
    if (!buffers_.empty() || held_ >= 0) {
        v4l2_requestbuffers none{};
        none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        none.memory = V4L2_MEMORY_MMAP;
        file_.Query(VIDIOC_REQBUFS, &none);
    }
    buffers_.clear();
    held_ = -1;
    heldBytes_ = 0;
}

bool V4l2Stream::Queue(uint32_t index) const {
    v4l2_buffer buffer = MmapBuffer(index);
    return file_.Query(VIDIOC_QBUF, &buffer);
}

// A frame the driver marks as damaged (a webcam's lost USB packet) or that
// carries nothing is given back at once and the next one awaited, all
// within the one wait: a camera that sends only such frames ends the stream.
bool V4l2Stream::Next(int timeoutMs) {
    if (!streaming_ || !GiveBackHeld()) return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Dequeue()) {
            if (heldIntact_) return true;
            if (!GiveBackHeld()) return false;
            continue;
        }
        if (errno != EAGAIN) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !WaitReadable(int(left.count()))) return false;
    }
}

bool V4l2Stream::GiveBackHeld() {
    if (held_ < 0) return true;
    const bool requeued = Queue(uint32_t(held_));
    held_ = -1;
    heldBytes_ = 0;
    return requeued;
}

bool V4l2Stream::Dequeue() {
    v4l2_buffer buffer = MmapBuffer(0);
    if (!file_.Query(VIDIOC_DQBUF, &buffer)) return false;
    if (buffer.index >= buffers_.size()) {
        errno = EIO;
        return false;
    }
    held_ = int(buffer.index);
    heldBytes_ = buffer.bytesused;
    heldIntact_ = !(buffer.flags & V4L2_BUF_FLAG_ERROR) && buffer.bytesused > 0;
    return true;
}

// Readable, or an error the next dequeue will name; false on timeout.
bool V4l2Stream::WaitReadable(int timeoutMs) const {
    pollfd entry{file_.Descriptor(), POLLIN, 0};
    int result;
    do result = poll(&entry, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    if (result <= 0) return false;
    if (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        errno = ENODEV;
        return false;
    }
    return true;
}

const uint8_t* V4l2Stream::Frame() const {
    return held_ < 0 ? nullptr : static_cast<const uint8_t*>(buffers_[size_t(held_)].address);
}

}  // namespace vislib
