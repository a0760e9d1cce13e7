// The capture functions of the C interface: each hands the call to the
// capture's own kind (file or camera) and is null-safe; a capture that is not
// the library's own goes on to videoio's function of the same name.
// cvRetrieveFrame is in retrieve_frame.cpp.
#include "capture/capture.h"

#include <opencv2/core/core_c.h>

#include "capture/foreign_handles.h"
#include "common/row_bands.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

CvCapture::CvCapture() { vislib::AdoptHandle(this); }
CvCapture::~CvCapture() { vislib::ForgetHandle(this); }

namespace vislib {

BottomUpFrame::~BottomUpFrame() { cvReleaseImage(&image_); }

namespace {

constexpr int kMaxCopyBands = 8;
constexpr size_t kBytesPerCopyBand = 512 * 1024;

}  // namespace

// In bands on a few threads: a video frame is megabytes, and one thread
// alone does not reach the memory's speed.
IplImage* BottomUpFrame::Store(const cv::Mat& topDownBgr) {
    if (!image_ || image_->width != topDownBgr.cols || image_->height != topDownBgr.rows) {
        cvReleaseImage(&image_);
        image_ = cvCreateImage(cvSize(topDownBgr.cols, topDownBgr.rows), IPL_DEPTH_8U, 3);
        image_->origin = IPL_ORIGIN_BL;
    }
    const int rows = topDownBgr.rows;
    const size_t rowBytes = static_cast<size_t>(topDownBgr.cols) * 3;
    const int bands = static_cast<int>(std::min<size_t>(kMaxCopyBands, rowBytes * rows / kBytesPerCopyBand));
    char* const bottomRow = image_->imageData + static_cast<ptrdiff_t>(rows - 1) * image_->widthStep;
    RunInRowBands(rows, bands, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(bottomRow - static_cast<ptrdiff_t>(y) * image_->widthStep, topDownBgr.ptr(y), rowBytes);
    });
    return image_;
}

IplImage* BottomUpFrame::TakePicture(BottomUpFrame& other) {
    const bool sameSize = image_ && other.image_ && image_->width == other.image_->width &&
                          image_->height == other.image_->height;
    if (sameSize) {
        std::swap(image_->imageData, other.image_->imageData);
        std::swap(image_->imageDataOrigin, other.image_->imageDataOrigin);
    } else {
        std::swap(image_, other.image_);
    }
    return image_;
}

QWidget* CaptureWindow(CvCapture* capture) { return capture ? capture->Window() : nullptr; }

bool IsForeignCapture(const CvCapture* capture) { return capture && !IsOwnHandle(capture); }

IplImage* RetrieveOwnFrame(CvCapture* capture) { return capture ? capture->Retrieve() : nullptr; }

}  // namespace vislib

using vislib::IsForeignCapture;
using vislib::NextDefinitionOf;

extern "C" {

CvCapture* cvCreateFileCapture(const char* filename) { return vislib::OpenFileCapture(filename); }

int cvGrabFrame(CvCapture* capture) {
    if (IsForeignCapture(capture)) {
        static auto* const next = NextDefinitionOf("cvGrabFrame", &cvGrabFrame);
        return next ? next(capture) : 0;
    }
    return capture && capture->Grab() ? 1 : 0;
}

IplImage* cvQueryFrame(CvCapture* capture) {
    if (IsForeignCapture(capture)) {
        static auto* const next = NextDefinitionOf("cvQueryFrame", &cvQueryFrame);
        return next ? next(capture) : nullptr;
    }
    if (!capture || !capture->Grab()) return nullptr;
    return capture->Retrieve();
}

// The frame handed out last belongs to the capture and goes with it.
void cvReleaseCapture(CvCapture** capture) {
    if (!capture) return;
    if (IsForeignCapture(*capture)) {
        static auto* const next = NextDefinitionOf("cvReleaseCapture", &cvReleaseCapture);
        if (next) next(capture);
        return;
    }
    delete *capture;
    *capture = nullptr;
}

double cvGetCaptureProperty(CvCapture* capture, int property_id) {
    if (IsForeignCapture(capture)) {
        static auto* const next = NextDefinitionOf("cvGetCaptureProperty", &cvGetCaptureProperty);
        return next ? next(capture, property_id) : 0;
    }
    return capture ? capture->Property(property_id) : 0;
}

int cvSetCaptureProperty(CvCapture* capture, int property_id, double value) {
    if (IsForeignCapture(capture)) {
        static auto* const next = NextDefinitionOf("cvSetCaptureProperty", &cvSetCaptureProperty);
        return next ? next(capture, property_id, value) : 0;
    }
    return capture ? capture->SetProperty(property_id, value) : 0;
}

}  // extern "C"
