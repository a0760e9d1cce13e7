// What each emulated camera offers, fixed as a webcam's firmware fixes it:
// its name, pixel formats with their frame sizes and frame intervals, and
// the default mode it starts in. /dev/video0 offers YUYV and Motion-JPEG at
// four sizes, /dev/video1 (a second, smaller camera) YUYV at two.
#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace v4l2_device {

struct Size {
    uint32_t width, height;  // pixels
    bool operator==(const Size&) const = default;
};

struct Format {
    uint32_t fourcc;
    const char* description;
    bool compressed;
    std::vector<Size> sizes;
};

struct CameraModel {
    std::string card;
    std::vector<Format> formats;
    std::vector<v4l2_fract> intervals;  // seconds per frame, for every size; the first is the default
    uint32_t defaultFourcc;
    Size defaultSize;
};

// The camera answering at /dev/video<number>; null for other numbers.
const CameraModel* ModelForNode(int number);

const Format* FindFormat(const CameraModel& model, uint32_t fourcc);

// The offered size nearest to the wanted one: the smallest area of the two
// rectangles' difference when laid corner on corner.
Size NearestSize(const Format& format, Size wanted);

// The offered interval nearest to the wanted one, by frame rate.
v4l2_fract NearestInterval(const CameraModel& model, v4l2_fract wanted);

// Bytes a line and bytes a frame of a format at a size.
uint32_t BytesPerLine(const Format& format, Size size);
uint32_t FrameBytes(const Format& format, Size size);

}  // namespace v4l2_device
