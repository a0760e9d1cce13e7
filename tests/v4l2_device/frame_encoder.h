// Turns the drawn BGR picture into the bytes a webcam sends: YUYV 4:2:2
// (BT.601, limited range) or a baseline JPEG frame for Motion-JPEG.
#pragma once

#include <cstddef>
#include <cstdint>

namespace v4l2_device {

// Returns the bytes written, 0 when the frame does not fit `capacity`.
size_t EncodeYuyv(const uint8_t* bgr, int width, int height, uint8_t* out, size_t capacity);
size_t EncodeJpeg(const uint8_t* bgr, int width, int height, uint8_t* out, size_t capacity);

}  // namespace v4l2_device
