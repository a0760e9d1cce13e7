// The emulated node's ioctls (see device.h).
#include "device.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frame_encoder.h"
#include "pattern.h"

namespace v4l2_device {
namespace {

constexpr uint32_t kMinBuffers = 2;
constexpr uint32_t kMaxBuffers = 16;
constexpr uint32_t kCapabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;

// Copies at most N - 1 bytes, so a longer text is cut and the field's last byte is left as it was.
// Callers clear the structure first, which makes that byte the terminating zero.
template <size_t N>
void CopyText(uint8_t (&field)[N], const char* text) {
    std::strncpy(reinterpret_cast<char*>(field), text, N - 1);
}

bool IsCapture(uint32_t type) { return type == V4L2_BUF_TYPE_VIDEO_CAPTURE; }

// Splits nanoseconds into whole seconds and the rest: 1500000000 becomes 1 s and 500000000 ns. The
// rest has to stay below a full second, or the timer call would refuse the value.
timespec ToTimespec(int64_t nanoseconds) {
    return {time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
}

// Rounds up to whole pages, since an mmap offset must fall on a page boundary. With 4096-byte
// pages, 153600 bytes (37.5 pages) become 155648, while 614400 (exactly 150 pages) stay as they
// are.
size_t PageAligned(size_t bytes) {
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

// The one time base for pacing, buffer timestamps and absolute timer settings. It has to stay
// CLOCK_MONOTONIC, because Describe flags the timestamps as monotonic and applications compare
// them with that clock.
int64_t MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Keeps a reference to the model, not a copy, so the model must outlive the device. It needs at
// least one interval: the first one is the rate until S_PARM picks another.
Device::Device(int number, const CameraModel& model)
    : number_(number), model_(model), fourcc_(model.defaultFourcc), size_(model.defaultSize),
      interval_(model.intervals.front()) {}

Device::~Device() { FreeBuffers(); }

// The request alone decides which structure the argument is cast to, so the caller must pass the
// one that belongs to the request. Handlers that change the format, rate or buffers also get the
// file, to tell the streamer from other openers.
int Device::Ioctl(OpenFile& file, unsigned long request, void* argument) {
    // Comes before the switch, so that on a metadata node even a request unknown to the switch
    // gives EINVAL, not ENOTTY.
    if (metadataOnly_)
        return request == VIDIOC_QUERYCAP ? QueryCapability(*static_cast<v4l2_capability*>(argument)) : EINVAL;
    switch (request) {
    case VIDIOC_QUERYCAP: return QueryCapability(*static_cast<v4l2_capability*>(argument));
    case VIDIOC_ENUM_FMT: return EnumerateFormat(*static_cast<v4l2_fmtdesc*>(argument));
    case VIDIOC_ENUM_FRAMESIZES: return EnumerateFrameSize(*static_cast<v4l2_frmsizeenum*>(argument));
    case VIDIOC_ENUM_FRAMEINTERVALS: return EnumerateFrameInterval(*static_cast<v4l2_frmivalenum*>(argument));
    case VIDIOC_G_FMT: return GetFormat(*static_cast<v4l2_format*>(argument));
    case VIDIOC_TRY_FMT: return TryFormat(*static_cast<v4l2_format*>(argument));
    case VIDIOC_S_FMT: return SetFormat(file, *static_cast<v4l2_format*>(argument));
    case VIDIOC_G_PARM: return GetParameters(*static_cast<v4l2_streamparm*>(argument));
    case VIDIOC_S_PARM: return SetParameters(file, *static_cast<v4l2_streamparm*>(argument));
    case VIDIOC_ENUMINPUT: return EnumerateInput(*static_cast<v4l2_input*>(argument));
    // There is a single input, numbered 0: reading gives 0, and selecting another number is
    // refused.
    case VIDIOC_G_INPUT: *static_cast<int*>(argument) = 0; return 0;
    case VIDIOC_S_INPUT: return *static_cast<int*>(argument) == 0 ? 0 : EINVAL;
    case VIDIOC_QUERYCTRL: return controls_.QueryControl(*static_cast<v4l2_queryctrl*>(argument));
    case VIDIOC_QUERY_EXT_CTRL: return controls_.QueryExtendedControl(*static_cast<v4l2_query_ext_ctrl*>(argument));
    case VIDIOC_QUERYMENU: return controls_.QueryMenu(*static_cast<v4l2_querymenu*>(argument));
    case VIDIOC_G_CTRL: return controls_.Get(*static_cast<v4l2_control*>(argument));
    case VIDIOC_S_CTRL: return controls_.Set(*static_cast<v4l2_control*>(argument));
    case VIDIOC_G_EXT_CTRLS: return controls_.GetExtended(*static_cast<v4l2_ext_controls*>(argument));
    case VIDIOC_S_EXT_CTRLS: return controls_.SetExtended(*static_cast<v4l2_ext_controls*>(argument), true);
    case VIDIOC_TRY_EXT_CTRLS: return controls_.SetExtended(*static_cast<v4l2_ext_controls*>(argument), false);
    case VIDIOC_REQBUFS: return RequestBuffers(file, *static_cast<v4l2_requestbuffers*>(argument));
    case VIDIOC_QUERYBUF: return QueryBuffer(*static_cast<v4l2_buffer*>(argument));
    case VIDIOC_QBUF: return QueueBuffer(file, *static_cast<v4l2_buffer*>(argument));
    case VIDIOC_DQBUF: return DequeueBuffer(file, *static_cast<v4l2_buffer*>(argument));
    case VIDIOC_STREAMON: return StreamOn(file, static_cast<const int*>(argument));
    case VIDIOC_STREAMOFF: return StreamOff(file, static_cast<const int*>(argument));
    // ENOTTY tells the application that the ioctl does not exist here, as opposed to EINVAL for a
    // known ioctl with bad arguments. TV standards and cropping end up here.
    default: return ENOTTY;
    }
}

// ---- Identity and formats ----------------------------------------------------

// No V4L2_CAP_READWRITE: a webcam streams, it cannot be read().
int Device::QueryCapability(v4l2_capability& capability) const {
    capability = {};
    CopyText(capability.driver, "emulated");
    CopyText(capability.card, model_.card.c_str());
    CopyText(capability.bus_info, ("usb-emulated-" + std::to_string(number_ + 1)).c_str());
    capability.version = (6u << 16) | (1u << 8);  // a kernel release, as drivers report it
    // These are the capabilities of the whole device, so both the video and the metadata bits are
    // set on either node. What this node can do is in device_caps, which V4L2_CAP_DEVICE_CAPS
    // declares valid.
    capability.capabilities = kCapabilities | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS;
    capability.device_caps = metadataOnly_ ? V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT
                                           : kCapabilities;
    return 0;
}

int Device::EnumerateFormat(v4l2_fmtdesc& description) const {
    if (!IsCapture(description.type) || description.index >= model_.formats.size()) return EINVAL;
    const Format& format = model_.formats[description.index];
    // The request's own fields are saved before the structure is cleared, because the answer is
    // written over the question.
    const uint32_t index = description.index, type = description.type;
    description = {};
    description.index = index;
    description.type = type;
    description.flags = format.compressed ? V4L2_FMT_FLAG_COMPRESSED : 0;
    CopyText(description.description, format.description);
    description.pixelformat = format.fourcc;
    return 0;
}

int Device::EnumerateFrameSize(v4l2_frmsizeenum& entry) const {
    const Format* format = FindFormat(model_, entry.pixel_format);
    if (!format || entry.index >= format->sizes.size()) return EINVAL;
    entry.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    entry.discrete = {format->sizes[entry.index].width, format->sizes[entry.index].height};
    return 0;
}

int Device::EnumerateFrameInterval(v4l2_frmivalenum& entry) const {
    const Format* format = FindFormat(model_, entry.pixel_format);
    if (!format || entry.index >= model_.intervals.size()) return EINVAL;
    const Size size{entry.width, entry.height};
    // The size must match an offered one exactly; unlike in TryFormat, nothing is rounded here. An
    // application is expected to ask with sizes it got from the frame size enumeration.
    if (std::find(format->sizes.begin(), format->sizes.end(), size) == format->sizes.end()) return EINVAL;
    entry.type = V4L2_FRMIVAL_TYPE_DISCRETE;
    entry.discrete = model_.intervals[entry.index];
    return 0;
}

int Device::GetFormat(v4l2_format& format) const {
    if (!IsCapture(format.type)) return EINVAL;
    // Only the stored format and size are filled in here; TryFormat then works out the derived
    // fields, so G_FMT, TRY_FMT and S_FMT agree on line length and image size.
    format.fmt.pix.pixelformat = fourcc_;
    format.fmt.pix.width = size_.width;
    format.fmt.pix.height = size_.height;
    return TryFormat(format);
}

// An unknown pixel format becomes the default one; the size becomes the
// nearest one offered.
int Device::TryFormat(v4l2_format& format) const {
    if (!IsCapture(format.type)) return EINVAL;
    v4l2_pix_format& pix = format.fmt.pix;
    const Format* chosen = FindFormat(model_, pix.pixelformat);
    if (!chosen) chosen = FindFormat(model_, model_.defaultFourcc);
    const Size size = NearestSize(*chosen, {pix.width, pix.height});
    // Clears whatever else the application passed in. It must come after the format and size have
    // been read, since pix refers to the caller's own structure.
    pix = {};
    pix.width = size.width;
    pix.height = size.height;
    pix.pixelformat = chosen->fourcc;
    pix.field = V4L2_FIELD_NONE;
    pix.bytesperline = BytesPerLine(*chosen, size);
    pix.sizeimage = FrameBytes(*chosen, size);
    pix.colorspace = V4L2_COLORSPACE_SRGB;
    pix.priv = V4L2_PIX_FMT_PRIV_MAGIC;
    return 0;
}

int Device::SetFormat(OpenFile& file, v4l2_format& format) {
    if (!IsCapture(format.type)) return EINVAL;
    // Buffers are sized for the format in force when they were requested, so the format is frozen
    // while any exist, even for their owner. REQBUFS with a count of 0 lifts this.
    if (BusyFor(file) || !buffers_.empty()) return EBUSY;
    TryFormat(format);
    fourcc_ = format.fmt.pix.pixelformat;
    size_ = {format.fmt.pix.width, format.fmt.pix.height};
    return 0;
}

int Device::GetParameters(v4l2_streamparm& parameters) const {
    if (!IsCapture(parameters.type)) return EINVAL;
    parameters.parm.capture = {};
    parameters.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    parameters.parm.capture.timeperframe = interval_;
    return 0;
}

// The rate cannot change under a running stream.
int Device::SetParameters(OpenFile& file, v4l2_streamparm& parameters) {
    if (!IsCapture(parameters.type)) return EINVAL;
    if (BusyFor(file) || streaming_) return EBUSY;
    // Copied first, because GetParameters clears the capture fields before it reports the interval
    // chosen.
    const v4l2_fract wanted = parameters.parm.capture.timeperframe;
    // A zero numerator or denominator asks for the default rate, the model's first interval. It
    // also keeps a zero denominator away from FrameInterval, which divides by it.
    interval_ = wanted.numerator && wanted.denominator ? NearestInterval(model_, wanted) : model_.intervals.front();
    return GetParameters(parameters);
}

int Device::EnumerateInput(v4l2_input& input) const {
    if (input.index != 0) return EINVAL;
    input = {};
    CopyText(input.name, "Camera 1");
    input.type = V4L2_INPUT_TYPE_CAMERA;
    return 0;
}

// ---- Buffers -----------------------------------------------------------------

int Device::RequestBuffers(OpenFile& file, v4l2_requestbuffers& request) {
    if (!IsCapture(request.type) || request.memory != V4L2_MEMORY_MMAP) return EINVAL;
    if (BusyFor(file)) return EBUSY;
    // Checked before anything is stopped or freed, so that a request refused over mapped buffers
    // leaves a running stream as it was.
    const bool mapped = std::any_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.mappings > 0; });
    if (mapped) return EBUSY;
    // Stopping has to come before the owner is forgotten, because it disarms the timer through the
    // owner's file. From here on the node is free for another file, also if allocating fails
    // below.
    StopStreaming();
    FreeBuffers();
    owner_ = nullptr;
    request.capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
    if (request.count == 0) return 0;

    // The application gets the count written back, which may differ from its wish: 1 becomes 2, 40
    // becomes 16.
    const uint32_t count = std::clamp(request.count, kMinBuffers, kMaxBuffers);
    const Format& format = *FindFormat(model_, fourcc_);
    bufferBytes_ = FrameBytes(format, size_);
    bufferStride_ = PageAligned(bufferBytes_);
    memoryFd_ = memfd_create("emulated-camera-buffers", MFD_CLOEXEC);
    // One memory file holds all buffers, one stride apart. On failure buffers_ is still empty, so
    // FreeBuffers just closes the file and the generation does not move.
    if (memoryFd_ < 0 || ftruncate(memoryFd_, off_t(bufferStride_ * count)) != 0) {
        FreeBuffers();
        return ENOMEM;
    }
    // Shared, so that frames written through this view appear in the application's mappings of the
    // same memory file.
    void* view = mmap(nullptr, bufferStride_ * count, PROT_READ | PROT_WRITE, MAP_SHARED, memoryFd_, 0);
    if (view == MAP_FAILED) {
        FreeBuffers();
        return ENOMEM;
    }
    memory_ = static_cast<uint8_t*>(view);
    buffers_.assign(count, Buffer{});
    owner_ = &file;
    request.count = count;
    return 0;
}

// Writes the complete answer for one buffer. The index is passed by value because callers hand in
// the index field of the very structure that is cleared here.
void Device::Describe(uint32_t index, v4l2_buffer& buffer) const {
    const Buffer& state = buffers_[index];
    buffer = {};
    buffer.index = index;
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    // The offset the application passes to mmap, which BufferMemory turns back into an index. With
    // a stride of 614400, buffer 2 is at 1228800.
    buffer.m.offset = uint32_t(index * bufferStride_);
    buffer.length = bufferBytes_;
    buffer.field = V4L2_FIELD_NONE;
    buffer.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_SOE;
    if (state.mappings > 0) buffer.flags |= V4L2_BUF_FLAG_MAPPED;
    if (state.state == BufferState::kQueued) buffer.flags |= V4L2_BUF_FLAG_QUEUED;
    if (state.state == BufferState::kDone) buffer.flags |= V4L2_BUF_FLAG_DONE;
    if (state.damaged) buffer.flags |= V4L2_BUF_FLAG_ERROR;
    buffer.bytesused = state.bytesUsed;
    buffer.sequence = state.sequence;
    // The timestamp is cut to whole microseconds: 2033333333 ns becomes 2 s and 33333 us.
    buffer.timestamp = {time_t(state.timestamp / 1000000000), suseconds_t(state.timestamp % 1000000000 / 1000)};
}

int Device::QueryBuffer(v4l2_buffer& buffer) const {
    if (!IsCapture(buffer.type) || buffer.index >= buffers_.size()) return EINVAL;
    Describe(buffer.index, buffer);
    return 0;
}

int Device::QueueBuffer(OpenFile& file, v4l2_buffer& buffer) {
    if (BusyFor(file)) return EBUSY;
    if (!IsCapture(buffer.type) || buffer.memory != V4L2_MEMORY_MMAP || buffer.index >= buffers_.size()) return EINVAL;
    // A buffer already queued or holding an undelivered frame is refused; otherwise its index
    // could stand in the queues twice.
    if (buffers_[buffer.index].state != BufferState::kDequeued) return EINVAL;
    CollectDueFrames();  // frames captured before the buffer came are not its to hold
    buffers_[buffer.index].state = BufferState::kQueued;
    queued_.push_back(buffer.index);
    Describe(buffer.index, buffer);
    // With no buffer queued the timer may have been off, so it has to be set for the frame this
    // buffer can now take.
    ArmStreamerTimer();
    return 0;
}

int Device::DequeueBuffer(OpenFile& file, v4l2_buffer& buffer) {
    if (BusyFor(file)) return EBUSY;
    if (!IsCapture(buffer.type) || buffer.memory != V4L2_MEMORY_MMAP) return EINVAL;
    if (!streaming_) return EINVAL;
    CollectDueFrames();
    // With a buffer queued a frame will come, so the caller may try again. With none queued and
    // none done, waiting could never end, hence EINVAL.
    if (done_.empty()) return queued_.empty() ? EINVAL : EAGAIN;
    const uint32_t index = done_.front();
    done_.pop_front();
    // The picture is drawn only now, not when the frame fell due, so frames never fetched cost no
    // encoding. Brightness and damage are therefore those at dequeue time, while sequence and
    // timestamp are those of the capture.
    Capture(index);
    buffers_[index].state = BufferState::kDequeued;
    Describe(index, buffer);
    ArmStreamerTimer();
    return 0;
}

// Draws the frame of the buffer's sequence number and encodes it in place;
// a damaged frame keeps only its first half.
void Device::Capture(uint32_t index) {
    Buffer& buffer = buffers_[index];
    const int width = int(size_.width), height = int(size_.height);
    picture_.resize(size_t(width) * size_t(height) * 3);
    DrawPattern(picture_.data(), size_t(width) * 3, width, height, buffer.sequence,
                controls_.Value(V4L2_CID_BRIGHTNESS));
    uint8_t* memory = memory_ + index * bufferStride_;
    buffer.bytesUsed = uint32_t(fourcc_ == V4L2_PIX_FMT_MJPEG
                                    ? EncodeJpeg(picture_.data(), width, height, memory, bufferBytes_)
                                    : EncodeYuyv(picture_.data(), width, height, memory, bufferBytes_));
    buffer.damaged = damage_ == Damage::kEveryFrame || (damage_ == Damage::kOddFrames && buffer.sequence % 2 == 1);
    // Only the reported length shrinks: a YUYV frame of 614400 bytes is announced as 307200.
    if (buffer.damaged) buffer.bytesUsed /= 2;
}

int Device::StreamOn(OpenFile& file, const int* type) {
    if (!IsCapture(uint32_t(*type))) return EINVAL;
    if (BusyFor(file)) return EBUSY;
    if (buffers_.empty()) return EINVAL;
    // A repeated STREAMON succeeds without restarting the clock or the frame count.
    if (streaming_) return 0;
    streaming_ = true;
    // Lateness moves the start of the whole timeline. At 30 frames a second and 300 ms of
    // lateness, the first frame is due after about 333 ms and the second one interval later.
    streamStart_ = MonotonicNow() + firstFrameLateness_;
    framesCaptured_ = 0;
    ArmStreamerTimer();
    return 0;
}

int Device::StreamOff(OpenFile& file, const int* type) {
    if (!IsCapture(uint32_t(*type))) return EINVAL;
    if (BusyFor(file)) return EBUSY;
    StopStreaming();
    return 0;
}

// STREAMOFF hands every buffer back to the application, dequeued.
void Device::StopStreaming() {
    streaming_ = false;
    queued_.clear();
    done_.clear();
    for (Buffer& buffer : buffers_) buffer.state = BufferState::kDequeued;
    // With streaming off this sets a zero time, which disarms the timer, so the file does not
    // become readable for a stream that has ended.
    ArmStreamerTimer();
}

void Device::FreeBuffers() {
    // The length of the view is computed from the number of buffers, so this must run before they
    // are cleared.
    if (memory_) munmap(memory_, bufferStride_ * buffers_.size());
    if (memoryFd_ >= 0) close(memoryFd_);
    memory_ = nullptr;
    memoryFd_ = -1;
    // Moves on only when buffers really existed, so that unmapping an old buffer later does not
    // count against a new set.
    if (!buffers_.empty()) ++generation_;
    buffers_.clear();
    queued_.clear();
    done_.clear();
}

// ---- Pacing ------------------------------------------------------------------

int64_t Device::FrameInterval() const {
    // Whole nanoseconds, rounded down: 1/30 s gives 33333333.
    return int64_t(interval_.numerator) * 1000000000 / int64_t(interval_.denominator);
}

int64_t Device::NextFrameTime() const {
    if (!streaming_ || queued_.empty()) return -1;
    return streamStart_ + int64_t(framesCaptured_ + 1) * FrameInterval();
}

void Device::CollectDueFrames() {
    const int64_t now = MonotonicNow();
    // During the first frame's lateness the start lies in the future; the negative difference
    // would turn into a huge unsigned count of due frames.
    if (!streaming_ || now < streamStart_) return;
    // Counts from the start, not from the last look, so late calls cause no drift. At 30 frames a
    // second, 100 ms after the start gives 3.
    const uint64_t due = uint64_t((now - streamStart_) / FrameInterval());
    while (framesCaptured_ < due) {
        if (queued_.empty()) {
            // Dropped frames still use up sequence numbers. With 3 frames due and one buffer
            // queued, that buffer gets sequence 0, and the next one captured gets 3.
            framesCaptured_ = due;  // no buffer to hold them: dropped
            break;
        }
        ++framesCaptured_;
        const uint32_t index = queued_.front();
        queued_.pop_front();
        buffers_[index].state = BufferState::kDone;
        buffers_[index].sequence = uint32_t(framesCaptured_ - 1);
        // The time the frame was due, not the time it was noticed, so timestamps stay evenly
        // spaced however late the caller looks.
        buffers_[index].timestamp = streamStart_ + int64_t(framesCaptured_) * FrameInterval();
        done_.push_back(index);
    }
}

// The streamer's file becomes readable when a frame is ready: at once when
// one waits, at the next frame's time when a buffer is queued for it.
void Device::ArmStreamerTimer() const {
    if (!owner_) return;
    itimerspec timer{};
    int flags = 0;
    if (streaming_ && !done_.empty()) {
        // One nanosecond from now, because a zero time would disarm the timer instead of firing it
        // at once.
        timer.it_value = {0, 1};
    } else if (const int64_t next = NextFrameTime(); next >= 0) {
        timer.it_value = ToTimespec(next);
        flags = TFD_TIMER_ABSTIME;
    }
    // Setting the timer also clears an earlier expiry, so the file stops being readable until the
    // new time comes. With neither branch taken the time is zero and the timer is off.
    timerfd_settime(owner_->fd, flags, &timer, nullptr);
}

short Device::ReadyEvents(OpenFile& file) {
    if (&file != owner_ || !streaming_) return POLLERR;
    // Due frames are collected before the timer is set, so that it reflects the queues as they are
    // now.
    CollectDueFrames();
    ArmStreamerTimer();
    if (!done_.empty()) return POLLIN | POLLRDNORM;
    return queued_.empty() ? POLLERR : 0;
}

// ---- Memory and files ----------------------------------------------------------

int Device::BufferMemory(size_t length, off_t offset, int& memoryFd) {
    // The check for no buffers comes first because the stride is still 0 before the first
    // allocation, and the remainder would divide by it.
    if (buffers_.empty() || offset < 0 || size_t(offset) % bufferStride_ != 0) return EINVAL;
    if (size_t(offset) / bufferStride_ >= buffers_.size() || length > bufferStride_) return EINVAL;
    memoryFd = memoryFd_;
    return 0;
}

// Expects an offset that BufferMemory has accepted, as it does not check the range again. The
// count it raises makes REQBUFS answer EBUSY until the mapping is undone.
uint64_t Device::Mapped(off_t offset) {
    ++buffers_[size_t(offset) / bufferStride_].mappings;
    return generation_;
}

void Device::Unmapped(off_t offset, uint64_t generation) {
    // The mapping belongs to a set of buffers already freed; the same offset now may be a
    // different buffer, whose count must not drop.
    if (generation != generation_) return;
    const size_t index = size_t(offset) / bufferStride_;
    if (index < buffers_.size() && buffers_[index].mappings > 0) --buffers_[index].mappings;
}

// Closing the streamer's file stops the stream and frees its buffers (their
// memory lives on in mappings the application still holds).
void Device::Closed(OpenFile& file) {
    // A file that does not own the buffers can close without disturbing the stream.
    if (&file != owner_) return;
    StopStreaming();
    FreeBuffers();
    owner_ = nullptr;
}

}  // namespace v4l2_device
