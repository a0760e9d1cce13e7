// The device's pixel formats this library shows, and their conversion to
// top-down 8-bit BGR: YUYV 4:2:2 and Motion-JPEG (the two a webcam offers).
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>

namespace vislib {

struct FrameLayout {
    uint32_t fourcc = 0;
    int width = 0, height = 0;  // pixels
    size_t bytesPerLine = 0;    // uncompressed formats
};

bool CanConvert(uint32_t fourcc);

// Converts one frame, into `bgr`'s own buffer when it already has the
// frame's size and type. False for a frame that is short or does not decode
// to the expected size.
bool ConvertToBgr(const uint8_t* data, size_t bytes, const FrameLayout& layout, cv::Mat& bgr);

}  // namespace vislib
