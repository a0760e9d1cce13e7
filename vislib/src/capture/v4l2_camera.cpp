// The V4L2 camera: frames through OpenCV's V4L2 back end, the lists of
// formats and controls through the device's own ioctls on a second handle
// (V4L2 lets any number of handles query and set controls; only the stream
// belongs to one).
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "capture/camera_device.h"

namespace vislib {
namespace {

// Frame sizes offered for a device that gives a range instead of a list.
const FrameSize kCommonSizes[] = {{160, 120}, {320, 240}, {640, 480}, {800, 600},
                                  {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};

// A file descriptor closed with its holder.
class DeviceHandle {
public:
    explicit DeviceHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK)) {}
    ~DeviceHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    bool IsOpen() const { return fd_ >= 0; }

    // The ioctl, retried when a signal interrupts it.
    bool Query(unsigned long request, void* argument) const {
        int result;
        do result = ::ioctl(fd_, request, argument);
        while (result < 0 && errno == EINTR);
        return result == 0;
    }

private:
    int fd_;
};

std::string DevicePath(int number) { return "/dev/video" + std::to_string(number); }

std::string FixedString(const unsigned char* text, size_t capacity) {
    const auto* chars = reinterpret_cast<const char*>(text);
    return std::string(chars, strnlen(chars, capacity));
}

bool IsCaptureDevice(const DeviceHandle& handle) {
    v4l2_capability capability{};
    if (!handle.Query(VIDIOC_QUERYCAP, &capability)) return false;
    const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                            : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::vector<FrameSize> FrameSizes(const DeviceHandle& handle, uint32_t fourcc) {
    std::vector<FrameSize> sizes;
    v4l2_frmsizeenum entry{};
    entry.pixel_format = fourcc;
    for (entry.index = 0; handle.Query(VIDIOC_ENUM_FRAMESIZES, &entry); ++entry.index) {
        if (entry.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({int(entry.discrete.width), int(entry.discrete.height)});
            continue;
        }
        // Stepwise or continuous: one entry describes the whole range.
        const v4l2_frmsize_stepwise& range = entry.stepwise;
        for (const FrameSize& size : kCommonSizes) {
            const auto fits = [](int value, uint32_t low, uint32_t high, uint32_t step) {
                return value >= int(low) && value <= int(high) &&
                       (step <= 1 || (uint32_t(value) - low) % step == 0);
            };
            if (fits(size.width, range.min_width, range.max_width, range.step_width) &&
                fits(size.height, range.min_height, range.max_height, range.step_height))
                sizes.push_back(size);
        }
        sizes.push_back({int(range.max_width), int(range.max_height)});
        break;
    }
    return sizes;
}

ControlGroup GroupOf(uint32_t id) {
    const uint32_t controlClass = V4L2_CTRL_ID2CLASS(id);
    return controlClass == V4L2_CTRL_CLASS_JPEG || controlClass == V4L2_CTRL_CLASS_CODEC
               ? ControlGroup::kCompression
               : ControlGroup::kSource;
}

bool KindOf(uint32_t type, ControlKind& kind) {
    switch (type) {
    case V4L2_CTRL_TYPE_INTEGER: kind = ControlKind::kInteger; return true;
    case V4L2_CTRL_TYPE_BOOLEAN: kind = ControlKind::kBoolean; return true;
    case V4L2_CTRL_TYPE_MENU:
    case V4L2_CTRL_TYPE_INTEGER_MENU: kind = ControlKind::kMenu; return true;
    case V4L2_CTRL_TYPE_BUTTON: kind = ControlKind::kButton; return true;
    default: return false;  // 64-bit, string and compound controls are not offered
    }
}

class V4l2Camera final : public CameraDevice {
public:
    explicit V4l2Camera(int number) : number_(number), handle_(DevicePath(number)) {}

    bool Open() {
        if (!handle_.IsOpen() || !IsCaptureDevice(handle_)) return false;
        return stream_.open(number_, cv::CAP_V4L2);
    }

    std::vector<PixelFormat> PixelFormats() override {
        std::vector<PixelFormat> formats;
        v4l2_fmtdesc entry{};
        entry.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (entry.index = 0; handle_.Query(VIDIOC_ENUM_FMT, &entry); ++entry.index)
            formats.push_back({entry.pixelformat, FixedString(entry.description, sizeof entry.description),
                               FrameSizes(handle_, entry.pixelformat)});
        return formats;
    }

    StreamFormat CurrentFormat() override {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (!handle_.Query(VIDIOC_G_FMT, &format)) return {};
        return {format.fmt.pix.pixelformat, {int(format.fmt.pix.width), int(format.fmt.pix.height)}};
    }

    bool ApplyFormat(const StreamFormat& format) override {
        const StreamFormat previous = CurrentFormat();
        if (OpenAt(format)) return true;
        OpenAt(previous);
        return false;
    }

    std::vector<CameraControl> Controls() override {
        std::vector<CameraControl> controls;
        v4l2_queryctrl query{};
        query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        while (handle_.Query(VIDIOC_QUERYCTRL, &query)) {
            CameraControl control;
            if (!(query.flags & V4L2_CTRL_FLAG_DISABLED) && KindOf(query.type, control.kind)) {
                control.id = query.id;
                control.name = FixedString(query.name, sizeof query.name);
                control.group = GroupOf(query.id);
                control.minimum = query.minimum;
                control.maximum = query.maximum;
                control.step = std::max(1, query.step);
                control.defaultValue = query.default_value;
                control.readOnly = query.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED);
                if (control.kind == ControlKind::kMenu) control.menuItems = MenuItems(query);
                if (control.kind != ControlKind::kButton) control.value = Value(query.id);
                controls.push_back(std::move(control));
            }
            query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
        }
        return controls;
    }

    bool SetControl(uint32_t id, int value) override {
        v4l2_ext_control control{};
        control.id = id;
        control.value = value;
        v4l2_ext_controls list{};
        list.which = V4L2_CTRL_WHICH_CUR_VAL;
        list.count = 1;
        list.controls = &control;
        return handle_.Query(VIDIOC_S_EXT_CTRLS, &list);
    }

    bool Grab() override { return stream_.grab(); }
    bool Retrieve(cv::Mat& topDownBgr) override { return stream_.retrieve(topDownBgr); }

private:
    bool OpenAt(const StreamFormat& format) {
        stream_.release();
        return stream_.open(number_, cv::CAP_V4L2,
                            {cv::CAP_PROP_FOURCC, int(format.fourcc), cv::CAP_PROP_FRAME_WIDTH,
                             format.size.width, cv::CAP_PROP_FRAME_HEIGHT, format.size.height}) &&
               CurrentFormat() == format;
    }

    int Value(uint32_t id) const {
        v4l2_ext_control control{};
        control.id = id;
        v4l2_ext_controls list{};
        list.which = V4L2_CTRL_WHICH_CUR_VAL;
        list.count = 1;
        list.controls = &control;
        return handle_.Query(VIDIOC_G_EXT_CTRLS, &list) ? control.value : 0;
    }

    std::vector<std::string> MenuItems(const v4l2_queryctrl& query) const {
        std::vector<std::string> items;
        for (int index = query.minimum; index <= query.maximum; ++index) {
            v4l2_querymenu item{};
            item.id = query.id;
            item.index = uint32_t(index);
            if (!handle_.Query(VIDIOC_QUERYMENU, &item)) {
                items.emplace_back();  // a gap in the menu
            } else if (query.type == V4L2_CTRL_TYPE_INTEGER_MENU) {
                items.push_back(std::to_string(item.value));
            } else {
                items.push_back(FixedString(item.name, sizeof item.name));
            }
        }
        return items;
    }

    int number_;
    DeviceHandle handle_;
    cv::VideoCapture stream_;
};

}  // namespace

std::unique_ptr<CameraDevice> OpenV4l2Camera(int number) {
    auto camera = std::make_unique<V4l2Camera>(number);
    if (!camera->Open()) return nullptr;
    return camera;
}

std::vector<int> VideoDeviceNumbers() {
    std::vector<int> numbers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= 5 || name.size() > 11 || name.rfind("video", 0) != 0) continue;
        if (name.find_first_not_of("0123456789", 5) != std::string::npos) continue;
        numbers.push_back(std::stoi(name.substr(5)));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace vislib
