// Samples deeper than 8 bits brought into 8 bits the way the inherited
// interface does it, for cvConvertImage and for showing a picture.
#pragma once

#include <opencv2/core.hpp>

namespace vislib {

// The matrix itself when its samples are 8-bit unsigned; otherwise a new
// 8-bit matrix of the same size and channels: 16- and 32-bit integers times
// 1/256, floating point times 255, the signed depths (8 and 16 bits) shifted
// by +128, rounded and saturated.
cv::Mat EightBitSamples(const cv::Mat& samples);

}  // namespace vislib
