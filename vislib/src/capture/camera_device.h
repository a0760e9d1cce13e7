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
    bool inactive = false;                // not used by the device as it is set now (an automatic mode is on)
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    virtual std::vector<PixelFormat> PixelFormats() = 0;
    virtual StreamFormat CurrentFormat() = 0;
    // Restarts the stream at the format, or at the nearest size the device
    // offers in it; false (the stream as it was) when the device refuses.
    virtual bool ApplyFormat(const StreamFormat& format) = 0;
    // The device's frame rate; 0 when it does not say.
    virtual double FramesPerSecond() = 0;

    virtual std::vector<CameraControl> Controls() = 0;
    virtual bool SetControl(uint32_t id, int value) = 0;

    // Waits for the next frame of the stream, at the device's pace; false
    // when none comes (the device is gone or stalls).
    virtual bool Grab() = 0;
    // The grabbed frame as top-down 8-bit BGR.
    virtual bool Retrieve(cv::Mat& topDownBgr) = 0;
};

// /dev/video<number> streaming, when it is a V4L2 capture device in a
// format the library converts and its stream starts; null otherwise.
std::unique_ptr<CameraDevice> OpenV4l2Camera(int number);

}  // namespace vislib
