// JPEG files encoded by libjpeg-turbo straight from the caller's pixels.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace vislib {

// Encodes 8-bit pixels of 1, 3 (blue-green-red) or 4 channels (the fourth
// dropped) into `bytes`, the bytes OpenCV 4.6's encoder writes at that
// quality (limited to 0..100 as it limits it). `bottomUp` reads the rows
// last first, so a bottom-up image is written upright without a copy.
// False when libjpeg fails.
bool EncodeJpeg(const cv::Mat& pixels, bool bottomUp, int quality, std::vector<uchar>& bytes);

}  // namespace vislib
