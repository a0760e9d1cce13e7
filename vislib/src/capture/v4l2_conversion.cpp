// Frame conversion for the V4L2 camera.
#include "capture/v4l2_conversion.h"

#include <linux/videodev2.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace vislib {
namespace {

bool ConvertYuyv(const uint8_t* data, size_t bytes, const FrameLayout& layout, cv::Mat& bgr) {
    const size_t lineBytes = layout.bytesPerLine ? layout.bytesPerLine : size_t(layout.width) * 2;
    if (bytes < lineBytes * size_t(layout.height - 1) + size_t(layout.width) * 2) return false;
    const cv::Mat packed(layout.height, layout.width, CV_8UC2, const_cast<uint8_t*>(data), lineBytes);
    cv::cvtColor(packed, bgr, cv::COLOR_YUV2BGR_YUYV);
    return true;
}

// A frame that decodes to another size than the stream's is refused: the
// capture hands out frames of the size it reports.
bool ConvertJpeg(const uint8_t* data, size_t bytes, const FrameLayout& layout, cv::Mat& bgr) {
    if (bytes == 0) return false;
    const cv::Mat encoded(1, int(bytes), CV_8U, const_cast<uint8_t*>(data));
    // The returned matrix tells a failed decode: OpenCV 4.10 leaves bgr allocated.
    if (cv::imdecode(encoded, cv::IMREAD_COLOR, &bgr).empty()) return false;
    return bgr.cols == layout.width && bgr.rows == layout.height && bgr.type() == CV_8UC3;
}

}  // namespace

bool CanConvert(uint32_t fourcc) {
    return fourcc == V4L2_PIX_FMT_YUYV || fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG;
}

bool ConvertToBgr(const uint8_t* data, size_t bytes, const FrameLayout& layout, cv::Mat& bgr) {
    if (!data || layout.width <= 0 || layout.height <= 0) return false;
    switch (layout.fourcc) {
    case V4L2_PIX_FMT_YUYV: return ConvertYuyv(data, bytes, layout, bgr);
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG: return ConvertJpeg(data, bytes, layout, bgr);
    default: return false;
    }
}

}  // namespace vislib
