// The emulated cameras' fixed offer and the choice of the nearest mode.
#include "camera_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace v4l2_device {
namespace {

// The objects last as long as the program, so pointers to a model or its formats stay valid and
// nobody frees them.
const CameraModel kFirstCamera{
    "Emulated Webcam 0",
    {{V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, {{640, 480}, {320, 240}, {160, 120}, {1280, 720}}},
     {V4L2_PIX_FMT_MJPEG, "Motion-JPEG", true, {{640, 480}, {320, 240}, {160, 120}, {1280, 720}}}},
    {{1, 30}, {1, 15}},
    V4L2_PIX_FMT_YUYV,
    {640, 480},
};

// With one interval, NearestInterval answers 1/30 whatever is asked.
const CameraModel kSecondCamera{
    "Emulated Webcam 1",
    {{V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, {{320, 240}, {160, 120}}}},
    {{1, 30}},
    V4L2_PIX_FMT_YUYV,
    {320, 240},
};

// An interval is seconds per frame, so the rate is its inverse: 1/30 gives 30. A zero numerator
// counts as rate 0, which makes the slowest interval the nearest.
double FramesPerSecond(v4l2_fract interval) {
    return interval.numerator == 0 ? 0 : double(interval.denominator) / interval.numerator;
}

}  // namespace

const CameraModel* ModelForNode(int number) {
    switch (number) {
    case 0: return &kFirstCamera;
    case 1: return &kSecondCamera;
    default: return nullptr;
    }
}

// Null when the model lacks the format, as the second camera does for Motion-JPEG.
const Format* FindFormat(const CameraModel& model, uint32_t fourcc) {
    for (const Format& format : model.formats)
        if (format.fourcc == fourcc) return &format;
    return nullptr;
}

Size NearestSize(const Format& format, Size wanted) {
    const auto distance = [wanted](Size offered) {
        // Widened to 64 bits before multiplying, as two 32-bit sides can overflow.
        const uint64_t shared = uint64_t(std::min(offered.width, wanted.width)) * std::min(offered.height, wanted.height);
        return uint64_t(offered.width) * offered.height + uint64_t(wanted.width) * wanted.height - 2 * shared;
    };
    // For 600 x 400, 640 x 480 differs by 307200 + 240000 - 480000 = 67200 and 320 x 240 by
    // 163200, so the first wins. A tie goes to the size listed earlier; the list must not be
    // empty.
    return *std::min_element(format.sizes.begin(), format.sizes.end(),
                             [&](Size a, Size b) { return distance(a) < distance(b); });
}

v4l2_fract NearestInterval(const CameraModel& model, v4l2_fract wanted) {
    const double rate = FramesPerSecond(wanted);
    // For 1/20 the rates 30 and 15 are 10 and 5 away, so 1/15 is chosen.
    return *std::min_element(model.intervals.begin(), model.intervals.end(), [rate](v4l2_fract a, v4l2_fract b) {
        return std::fabs(FramesPerSecond(a) - rate) < std::fabs(FramesPerSecond(b) - rate);
    });
}

// YUYV takes two bytes a pixel, 1280 for a width of 640; compressed data has no fixed line length,
// hence 0.
uint32_t BytesPerLine(const Format& format, Size size) { return format.compressed ? 0 : size.width * 2; }

// A compressed frame gets the room of an uncompressed one, as webcams ask.
uint32_t FrameBytes(const Format&, Size size) { return size.width * size.height * 2; }

}  // namespace v4l2_device
