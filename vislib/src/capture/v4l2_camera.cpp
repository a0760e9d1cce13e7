// The V4L2 camera: the library streams from the device node itself
// (memory-mapped buffers at the device's own rate, frames waited for with
// poll) and converts each frame to BGR. OpenCV's capture functions are
// never used for cameras: their names are this library's own.
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "capture/camera_device.h"
#include "capture/v4l2_controls.h"
#include "capture/v4l2_conversion.h"
#include "capture/v4l2_file.h"
#include "capture/v4l2_stream.h"

namespace vislib {
namespace {

// Frame sizes offered for a device that gives a range instead of a list.
const FrameSize kCommonSizes[] = {{160, 120}, {320, 240}, {640, 480}, {800, 600},
                                  {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};

// How long a frame may take before the camera counts as stalled: long
// enough for the slowest rate a webcam offers, short enough not to hang.
constexpr int kMinFrameWaitMs = 2000;
constexpr int kFrameWaitIntervals = 5;
// The first frame of a stream may take far longer: a webcam settles its
// exposure and white balance before it sends one, 1 to 3 s in daylight and
// more in a dim room. A camera silent for this long counts as dead, so an
// open never hangs.
constexpr int kFirstFrameWaitMs = 10000;

std::string DevicePath(int number) { return "/dev/video" + std::to_string(number); }

std::string FixedString(const unsigned char* text, size_t capacity) {
    const auto* chars = reinterpret_cast<const char*>(text);
    return std::string(chars, strnlen(chars, capacity));
}

bool IsCaptureDevice(const V4l2File& file) {
    v4l2_capability capability{};
    if (!file.Query(VIDIOC_QUERYCAP, &capability)) return false;
    const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                            : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

bool Fits(int value, uint32_t low, uint32_t high, uint32_t step) {
    return value >= int(low) && value <= int(high) && (step <= 1 || (uint32_t(value) - low) % step == 0);
}

std::vector<FrameSize> FrameSizes(const V4l2File& file, uint32_t fourcc) {
    std::vector<FrameSize> sizes;
    v4l2_frmsizeenum entry{};
    entry.pixel_format = fourcc;
    for (entry.index = 0; file.Query(VIDIOC_ENUM_FRAMESIZES, &entry); ++entry.index) {
        if (entry.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({int(entry.discrete.width), int(entry.discrete.height)});
            continue;
        }
        // Stepwise or continuous: one entry describes the whole range.
        const v4l2_frmsize_stepwise& range = entry.stepwise;
        for (const FrameSize& size : kCommonSizes)
            if (Fits(size.width, range.min_width, range.max_width, range.step_width) &&
                Fits(size.height, range.min_height, range.max_height, range.step_height))
                sizes.push_back(size);
        sizes.push_back({int(range.max_width), int(range.max_height)});
        break;
    }
    return sizes;
}

class V4l2Camera final : public CameraDevice {
public:
    V4l2Camera() : stream_(file_) {}

    bool Open(int number);

    std::vector<PixelFormat> PixelFormats() override;
    StreamFormat CurrentFormat() override { return format_; }
    bool ApplyFormat(const StreamFormat& format) override;
    double FramesPerSecond() override;
    std::vector<CameraControl> Controls() override { return ListV4l2Controls(file_); }
    bool SetControl(uint32_t id, int value) override { return SetV4l2Control(file_, id, value); }
    bool Grab() override;
    bool Retrieve(cv::Mat& topDownBgr) override;

private:
    bool ReadFormat();
    bool SetFormat(const StreamFormat& format);
    bool ChooseConvertibleFormat();
    bool StartStream();
    int FrameWaitMs();

    V4l2File file_;
    V4l2Stream stream_;
    StreamFormat format_;
    size_t bytesPerLine_ = 0;
    int frameWaitMs_ = kMinFrameWaitMs;
    bool streamStarting_ = false;  // no frame has come since the stream started
};

// A camera answers when it is a capture device in a format this library
// converts and its stream starts (a camera another program streams from
// refuses the buffers).
bool V4l2Camera::Open(int number) {
    if (!file_.Open(DevicePath(number)) || !IsCaptureDevice(file_)) return false;
    if (!ReadFormat() || !ChooseConvertibleFormat()) return false;
    frameWaitMs_ = FrameWaitMs();
    return StartStream();
}

bool V4l2Camera::StartStream() {
    streamStarting_ = stream_.Start();
    return streamStarting_;
}

bool V4l2Camera::Grab() {
    const bool grabbed = stream_.Next(streamStarting_ ? kFirstFrameWaitMs : frameWaitMs_);
    if (grabbed) streamStarting_ = false;
    return grabbed;
}

bool V4l2Camera::ReadFormat() {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!file_.Query(VIDIOC_G_FMT, &format)) return false;
    format_ = {format.fmt.pix.pixelformat, {int(format.fmt.pix.width), int(format.fmt.pix.height)}};
    bytesPerLine_ = format.fmt.pix.bytesperline;
    return true;
}

// The device answers with what it takes: the same format at the nearest
// size it offers, or another format.
bool V4l2Camera::SetFormat(const StreamFormat& wanted) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = wanted.fourcc;
    format.fmt.pix.width = uint32_t(wanted.size.width);
    format.fmt.pix.height = uint32_t(wanted.size.height);
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (!file_.Query(VIDIOC_S_FMT, &format)) return false;
    format_ = {format.fmt.pix.pixelformat, {int(format.fmt.pix.width), int(format.fmt.pix.height)}};
    bytesPerLine_ = format.fmt.pix.bytesperline;
    return true;
}

// The device's current format when this library converts it, else the
// first convertible one it lists, at the size it has now.
bool V4l2Camera::ChooseConvertibleFormat() {
    if (CanConvert(format_.fourcc)) return true;
    v4l2_fmtdesc entry{};
    entry.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (entry.index = 0; file_.Query(VIDIOC_ENUM_FMT, &entry); ++entry.index)
        if (CanConvert(entry.pixelformat)) return SetFormat({entry.pixelformat, format_.size}) && CanConvert(format_.fourcc);
    return false;
}

// Only the formats this library converts are offered.
std::vector<PixelFormat> V4l2Camera::PixelFormats() {
    std::vector<PixelFormat> formats;
    v4l2_fmtdesc entry{};
    entry.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (entry.index = 0; file_.Query(VIDIOC_ENUM_FMT, &entry); ++entry.index)
        if (CanConvert(entry.pixelformat))
            formats.push_back({entry.pixelformat, FixedString(entry.description, sizeof entry.description),
                               FrameSizes(file_, entry.pixelformat)});
    return formats;
}

// The stream stops while the format changes (a device takes no new format
// over allocated buffers) and starts again at what the device took; when it
// takes nothing this library converts, the previous format comes back.
bool V4l2Camera::ApplyFormat(const StreamFormat& format) {
    const StreamFormat previous = format_;
    stream_.Stop();
    if (SetFormat(format) && CanConvert(format_.fourcc) && StartStream()) return true;
    stream_.Stop();
    SetFormat(previous);
    StartStream();
    return false;
}

double V4l2Camera::FramesPerSecond() {
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!file_.Query(VIDIOC_G_PARM, &parameters)) return 0;
    const v4l2_fract interval = parameters.parm.capture.timeperframe;
    if (!(parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) || interval.numerator == 0) return 0;
    return double(interval.denominator) / interval.numerator;
}

int V4l2Camera::FrameWaitMs() {
    const double rate = FramesPerSecond();
    return rate > 0 ? std::max(kMinFrameWaitMs, int(kFrameWaitIntervals * 1000 / rate)) : kMinFrameWaitMs;
}

bool V4l2Camera::Retrieve(cv::Mat& topDownBgr) {
    const FrameLayout layout{format_.fourcc, format_.size.width, format_.size.height, bytesPerLine_};
    return ConvertToBgr(stream_.Frame(), stream_.FrameBytes(), layout, topDownBgr);
}

}  // namespace

std::unique_ptr<CameraDevice> OpenV4l2Camera(int number) {
    if (number < 0) return nullptr;
    auto camera = std::make_unique<V4l2Camera>();
    if (!camera->Open(number)) return nullptr;
    return camera;
}

}  // namespace vislib
