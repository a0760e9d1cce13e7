// Arrays: the size query and cvConvertImage. Conversion takes sources of
// any depth and 1, 3 or 4 channels into 8-bit destinations of 1 or 3; other
// layouts are refused with an error rather than guessed at.
#include "common/eight_bit_samples.h"
#include "common/error.h"
#include "vislib.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace vislib {

namespace {

constexpr int kNoConversion = -1;

// The colour conversion from a source of `sourceChannels` to a destination of
// `destChannels`, with the source's channels 0 and 2 exchanged when `swapRb`;
// kNoConversion when the pixels are copied as they are.
int ConversionCode(int sourceChannels, int destChannels, bool swapRb) {
    switch (sourceChannels * 10 + destChannels) {
        case 11: return kNoConversion;
        case 13: return cv::COLOR_GRAY2BGR;  // the swap changes nothing on a grey sample
        case 31: return swapRb ? cv::COLOR_RGB2GRAY : cv::COLOR_BGR2GRAY;
        case 33: return swapRb ? cv::COLOR_BGR2RGB : kNoConversion;
        case 41: return swapRb ? cv::COLOR_RGBA2GRAY : cv::COLOR_BGRA2GRAY;
        case 43: return swapRb ? cv::COLOR_RGBA2BGR : cv::COLOR_BGRA2BGR;
    }
    return kNoConversion;
}

// A column of rules; raises and gives false at the first that fails.
bool CheckConversion(const cv::Mat& source, const cv::Mat& dest) {
    const int sourceChannels = source.channels();
    const int destChannels = dest.channels();
    if (dest.depth() != CV_8U) {
        VISLIB_RAISE(kErrBadArgument, "cvConvertImage", kMsgConvertDepth);
        return false;
    }
    if (sourceChannels != 1 && sourceChannels != 3 && sourceChannels != 4) {
        VISLIB_RAISE(kErrBadChannels, "cvConvertImage", kMsgConvertSourceChannels);
        return false;
    }
    if (destChannels != 1 && destChannels != 3) {
        VISLIB_RAISE(kErrBadChannels, "cvConvertImage", kMsgConvertDestChannels);
        return false;
    }
    if (source.size() != dest.size()) {
        VISLIB_RAISE(kErrBadArgument, "cvConvertImage", kMsgConvertSize);
        return false;
    }
    return true;
}

}  // namespace

}  // namespace vislib

extern "C" {

CvSize cvGetSizeCorrecto(const CvArr* arr) {
    CvSize size = {0, 0};
    if (CV_IS_MAT_HDR(arr)) {
        const auto* mat = static_cast<const CvMat*>(arr);
        size.width = mat->cols;
        size.height = mat->rows;
    } else if (CV_IS_IMAGE_HDR(arr)) {
        const auto* image = static_cast<const IplImage*>(arr);
        size.width = image->roi ? image->roi->width : image->width;
        size.height = image->roi ? image->roi->height : image->height;
    } else {
        VISLIB_RAISE(vislib::kErrBadArgument, "cvGetSizeCorrecto", vislib::kMsgNotArray);
    }
    return size;
}

// Brings the samples into 8 bits, converts the channels, then reverses the
// rows in place when asked. When source and
// destination share their pixels, the one Mat is handed to OpenCV as both so
// that its in-place handling applies (a copy first if their layouts differ).
void cvConvertImage(const CvArr* src, CvArr* dst, int flags) {
    const cv::Mat given = cv::cvarrToMat(src);
    cv::Mat dest = cv::cvarrToMat(dst);
    if (!vislib::CheckConversion(given, dest)) return;
    const cv::Mat source = vislib::EightBitSamples(given);
    const bool samePixels = source.data == dest.data;
    const int code = vislib::ConversionCode(source.channels(), dest.channels(),
                                            (flags & CV_CVTIMG_SWAP_RB) != 0);
    if (code != vislib::kNoConversion) {
        const cv::Mat input = !samePixels                              ? source
                              : source.channels() == dest.channels() ? dest
                                                                     : source.clone();
        cv::cvtColor(input, dest, code);
    } else if (!samePixels) {
        source.copyTo(dest);
    }
    if (flags & CV_CVTIMG_FLIP) cv::flip(dest, dest, 0);
}

}  // extern "C"
