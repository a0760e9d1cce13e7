// One emulated V4L2 capture node: its format, frame rate, controls and the
// streaming buffer queue, answering the ioctls a webcam answers.
//
// Frames are paced by the clock, not by a thread: frame k of a stream is
// captured k frame intervals after STREAMON. Whenever the device is looked
// at (an ioctl, a poll) the frames due since are handed to the queued
// buffers in order; frames that find no queued buffer are dropped, as a
// webcam drops them. Each open file is a timerfd that the device arms for
// the moment its streamer's next frame is ready, so select and poll wait in
// the kernel and use no CPU.
#pragma once

#include <linux/videodev2.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "camera_model.h"
#include "controls.h"

namespace v4l2_device {

// Frames handed out damaged: cut short and marked V4L2_BUF_FLAG_ERROR.
enum class Damage { kNone, kOddFrames, kEveryFrame };

struct OpenFile {
    int fd;  // the timerfd the caller holds as the node's file
    class Device* device;
};

class Device {
public:
    Device(int number, const CameraModel& model);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // One ioctl; returns 0 or an errno value. DQBUF gives EAGAIN when no
    // frame is ready; NextFrameTime then says when one will be.
    int Ioctl(OpenFile& file, unsigned long request, void* argument);

    // The memory behind an mmap of the node at `offset`: a memory file and
    // the same offset in it. Returns 0 or an errno value.
    int BufferMemory(size_t length, off_t offset, int& memoryFd);
    // A mapping made and undone; Mapped returns the buffers' generation,
    // so that undoing a mapping of buffers since freed changes nothing.
    uint64_t Mapped(off_t offset);
    void Unmapped(off_t offset, uint64_t generation);

    // Events poll reports now: POLLIN when a frame waits, POLLERR when the
    // file has nothing to wait for, 0 when the armed timer will say.
    short ReadyEvents(OpenFile& file);
    // Monotonic nanoseconds of the next frame, or -1 when none will come.
    int64_t NextFrameTime() const;

    void Closed(OpenFile& file);

    // A metadata node answers QUERYCAP as one and refuses every video call.
    void SetMetadataOnly(bool metadataOnly) { metadataOnly_ = metadataOnly; }
    // Applies to the frames dequeued from now on.
    void SetDamage(Damage damage) { damage_ = damage; }
    // Each stream's first frame comes this much later than its interval
    // says, as a webcam's does while it settles its exposure; the frames
    // after it keep the rate. Applies from the next STREAMON.
    void SetFirstFrameLateness(int64_t nanoseconds) { firstFrameLateness_ = nanoseconds; }

private:
    enum class BufferState { kDequeued, kQueued, kDone };
    struct Buffer {
        BufferState state = BufferState::kDequeued;
        int mappings = 0;
        uint32_t sequence = 0;
        int64_t timestamp = 0;  // monotonic nanoseconds
        uint32_t bytesUsed = 0;
        bool damaged = false;
    };

    int QueryCapability(v4l2_capability& capability) const;
    int EnumerateFormat(v4l2_fmtdesc& description) const;
    int EnumerateFrameSize(v4l2_frmsizeenum& entry) const;
    int EnumerateFrameInterval(v4l2_frmivalenum& entry) const;
    int GetFormat(v4l2_format& format) const;
    int TryFormat(v4l2_format& format) const;
    int SetFormat(OpenFile& file, v4l2_format& format);
    int GetParameters(v4l2_streamparm& parameters) const;
    int SetParameters(OpenFile& file, v4l2_streamparm& parameters);
    int EnumerateInput(v4l2_input& input) const;
    int RequestBuffers(OpenFile& file, v4l2_requestbuffers& request);
    int QueryBuffer(v4l2_buffer& buffer) const;
    int QueueBuffer(OpenFile& file, v4l2_buffer& buffer);
    int DequeueBuffer(OpenFile& file, v4l2_buffer& buffer);
    int StreamOn(OpenFile& file, const int* type);
    int StreamOff(OpenFile& file, const int* type);

    bool BusyFor(const OpenFile& file) const { return owner_ && owner_ != &file; }
    int64_t FrameInterval() const;  // nanoseconds
    void CollectDueFrames();
    void ArmStreamerTimer() const;
    void StopStreaming();
    void FreeBuffers();
    void Describe(uint32_t index, v4l2_buffer& buffer) const;
    void Capture(uint32_t index);

    int number_;
    bool metadataOnly_ = false;
    Damage damage_ = Damage::kNone;
    int64_t firstFrameLateness_ = 0;  // nanoseconds
    const CameraModel& model_;
    uint32_t fourcc_;
    Size size_;
    v4l2_fract interval_;
    Controls controls_;

    OpenFile* owner_ = nullptr;  // the file that holds the buffers
    std::vector<Buffer> buffers_;
    uint64_t generation_ = 0;  // counts the sets of buffers freed
    int memoryFd_ = -1;
    uint8_t* memory_ = nullptr;  // the device's own view of every buffer
    size_t bufferStride_ = 0;    // bytes, page-aligned
    uint32_t bufferBytes_ = 0;   // bytes a buffer holds
    std::deque<uint32_t> queued_, done_;
    bool streaming_ = false;
    int64_t streamStart_ = 0;     // monotonic nanoseconds; frame k is due k intervals after it
    uint64_t framesCaptured_ = 0;  // since STREAMON, dropped ones included
    std::vector<uint8_t> picture_;  // BGR
};

int64_t MonotonicNow();

}  // namespace v4l2_device
