/*
 * Picks a linear factor and shift by sample depth, then has a single convertTo apply both.
 */
#include "common/eight_bit_samples.h"

namespace vislib {

namespace {

struct Scale {
    double factor;
    double shift;
};

Scale EightBitScale(int depth) {
    switch (depth) {
        case CV_8S: return {1, 128};
        case CV_16U:
        case CV_32S: return {1.0 / 256, 0};
        // -32768 gives 0; 32767 gives 255.996, which rounds to 256 and saturates to 255.
        case CV_16S: return {1.0 / 256, 128};
        default: return {255, 0};  // floating point: 0..1 is the range shown
    }
}

}  // namespace

cv::Mat EightBitSamples(const cv::Mat& samples) {
    // Shares the caller's pixels: no copy is made.
    if (samples.depth() == CV_8U) return samples;
    const Scale scale = EightBitScale(samples.depth());
    cv::Mat eightBit;
    samples.convertTo(eightBit, CV_8U, scale.factor, scale.shift);
    return eightBit;
}

}  // namespace vislib
