// The camera at the device edge: what the capture and its dialogs need of a
// video device (pixel formats, frame sizes, controls, frames), with the V4L2
// implementation behind it. Tests put a fake device in its place.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vislib {

struct FrameSize {
    int width = 0;   // pixels
    int height = 0;  // pixels
    bool operator==(const FrameSize&) const = default;
};

struct PixelFormat {
    uint32_t fourcc = 0;      // the device's pixel format code, low byte first
    std::string description;  // as the device names it ("Motion-JPEG")
    std::vector<FrameSize> frameSizes;
};

struct StreamFormat {
    uint32_t fourcc = 0;
    FrameSize size;
    bool operator==(const StreamFormat&) const = default;
};

enum class ControlKind { kInteger, kBoolean, kMenu, kButton };

// Which dialog shows a control: compression holds the codec controls (JPEG
// quality and the like), source everything else.
enum class ControlGroup { kSource, kCompression };

struct CameraControl {
    uint32_t id = 0;  // the device's control identifier
    std::string name;
    ControlKind kind = ControlKind::kInteger;
    ControlGroup group = ControlGroup::kSource;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;                        // when listed
    std::vector<std::string> menuItems;   // kMenu: item i is value minimum + i; empty names are gaps
    bool readOnly = false;                // shown, not changeable
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    virtual std::vector<PixelFormat> PixelFormats() = 0;
    virtual StreamFormat CurrentFormat() = 0;
    // Reopens the stream at the format; false (the stream as it was) when the
    // device refuses it.
    virtual bool ApplyFormat(const StreamFormat& format) = 0;

    virtual std::vector<CameraControl> Controls() = 0;
    virtual bool SetControl(uint32_t id, int value) = 0;

    // Takes the next frame from the stream; false when none comes.
    virtual bool Grab() = 0;
    // The grabbed frame as top-down 8-bit BGR.
    virtual bool Retrieve(cv::Mat& topDownBgr) = 0;
};

// /dev/video<number> when it is a V4L2 capture device whose stream opens;
// null otherwise.
std::unique_ptr<CameraDevice> OpenV4l2Camera(int number);

// The numbers of the /dev/video* nodes present, lowest first.
std::vector<int> VideoDeviceNumbers();

}  // namespace vislib
