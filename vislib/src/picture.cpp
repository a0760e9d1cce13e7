// Pictures are QImage::Format_BGR888: the core's own byte order, so a colour
// image is a plain row copy and grey or four-channel images one conversion.
#include "picture.h"

#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace vislib {

namespace {

// The 8-bit image of 1, 3 or 4 channels as the core's matrix, or an empty one.
cv::Mat ShowableMatrix(const CvArr* image) {
    const cv::Mat matrix = cv::cvarrToMat(image);
    if (matrix.depth() != CV_8U || matrix.dims != 2 || matrix.empty()) return {};
    const int channels = matrix.channels();
    if (channels != 1 && channels != 3 && channels != 4) return {};
    return matrix;
}

bool IsBottomUp(const CvArr* image) {
    const auto* header = static_cast<const IplImage*>(image);
    return header->nSize == sizeof(IplImage) && header->origin == IPL_ORIGIN_BL;
}

}  // namespace

bool CopyIntoPicture(const CvArr* image, QImage& picture) {
    const cv::Mat source = ShowableMatrix(image);
    if (source.empty()) return false;
    if (picture.size() != QSize(source.cols, source.rows) || picture.format() != QImage::Format_BGR888)
        picture = QImage(source.cols, source.rows, QImage::Format_BGR888);
    cv::Mat target(source.rows, source.cols, CV_8UC3, picture.bits(), picture.bytesPerLine());
    if (source.channels() == 1)
        cv::cvtColor(source, target, cv::COLOR_GRAY2BGR);
    else if (source.channels() == 4)
        cv::cvtColor(source, target, cv::COLOR_BGRA2BGR);
    else
        source.copyTo(target);
    if (IsBottomUp(image)) cv::flip(target, target, 0);
    return true;
}

}  // namespace vislib
