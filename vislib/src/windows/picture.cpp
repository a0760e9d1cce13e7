// Pictures are QImage::Format_RGB32 (0xffRRGGBB): in memory the core's
// blue-green-red order plus a constant byte, and the format the window
// system's backing store has, so a stretched repaint converts nothing.
#include "windows/picture.h"

#include "common/eight_bit_samples.h"

#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace vislib {

namespace {

// The image of 1, 3 or 4 channels as the core's 8-bit matrix (deeper samples
// scaled as cvConvertImage does), or an empty one.
cv::Mat ShowableMatrix(const CvArr* image) {
    const cv::Mat matrix = cv::cvarrToMat(image);
    if (matrix.dims != 2 || matrix.empty()) return {};
    const int channels = matrix.channels();
    if (channels != 1 && channels != 3 && channels != 4) return {};
    return EightBitSamples(matrix);
}

bool IsBottomUp(const CvArr* image) {
    const auto* header = static_cast<const IplImage*>(image);
    return header->nSize == sizeof(IplImage) && header->origin == IPL_ORIGIN_BL;
}

constexpr double kCopyBands = 8;

// One band of rows, converted to the picture's three channels, its row order
// reversed for a bottom-up image (the band's place was mirrored by the caller).
void CopyBand(const cv::Mat& from, cv::Mat& to, bool bottomUp) {
    if (from.channels() == 1) {
        cv::cvtColor(from, to, cv::COLOR_GRAY2BGRA);
    } else if (from.channels() == 3) {
        cv::cvtColor(from, to, cv::COLOR_BGR2BGRA);
    } else {
        // The fourth channel is not shown: the constant byte must be 0xff.
        from.copyTo(to);
        cv::bitwise_or(to, cv::Scalar(0, 0, 0, 255), to);
    }
    if (bottomUp) cv::flip(to, to, 0);
}

}  // namespace

bool CopyIntoPicture(const CvArr* image, QImage& picture) {
    const cv::Mat source = ShowableMatrix(image);
    if (source.empty()) return false;
    if (picture.size() != QSize(source.cols, source.rows) || picture.format() != QImage::Format_RGB32)
        picture = QImage(source.cols, source.rows, QImage::Format_RGB32);
    cv::Mat target(source.rows, source.cols, CV_8UC4, picture.bits(), picture.bytesPerLine());
    const bool bottomUp = IsBottomUp(image);
    // In bands on the core's threads: a video frame is megabytes, and one
    // thread alone does not reach the memory's speed.
    cv::parallel_for_(cv::Range(0, source.rows), [&](const cv::Range& rows) {
        const cv::Mat from = source.rowRange(rows.start, rows.end);
        cv::Mat to = bottomUp ? target.rowRange(source.rows - rows.end, source.rows - rows.start)
                              : target.rowRange(rows.start, rows.end);
        CopyBand(from, to, bottomUp);
    }, kCopyBands);
    return true;
}

}  // namespace vislib
