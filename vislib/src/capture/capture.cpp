// The capture functions of the C interface: each hands the call to the
// capture's own kind (file or camera) and is null-safe; a capture that is not
// the library's own goes on to videoio's function of the same name.
// cvRetrieveFrame is in retrieve_frame.cpp.
#include "capture/capture.h"

#include <opencv2/core/core_c.h>

#include "capture/foreign_handles.h"

CvCapture::CvCapture() { vislib::AdoptHandle(this); }
CvCapture::~CvCapture() { vislib::ForgetHandle(this); }

namespace vislib {

BottomUpFrame::~BottomUpFrame() { cvReleaseImage(&image_); }

IplImage* BottomUpFrame::Store(const cv::Mat& topDownBgr) {
    if (!image_ || image_->width != topDownBgr.cols || image_->height != topDownBgr.rows) {
        cvReleaseImage(&image_);
        image_ = cvCreateImage(cvSize(topDownBgr.cols, topDownBgr.rows), IPL_DEPTH_8U, 3);
        image_->origin = IPL_ORIGIN_BL;
    }
    cv::flip(topDownBgr, Pixels(), 0);
    return image_;
}

cv::Mat BottomUpFrame::Pixels() const {
    if (!image_) return {};
    return cv::Mat(image_->height, image_->width, CV_8UC3, image_->imageData,
                   static_cast<size_t>(image_->widthStep));
}

// The source wrote into the image's own buffer unless the size or type
// changed; then the picture is stored as any other.
IplImage* BottomUpFrame::StoreInPlace(const cv::Mat& topDownBgr) {
    if (!image_ || topDownBgr.data != reinterpret_cast<uchar*>(image_->imageData) ||
        topDownBgr.type() != CV_8UC3)
        return topDownBgr.type() == CV_8UC3 ? Store(topDownBgr) : nullptr;
    cv::Mat pixels = Pixels();
    cv::flip(pixels, pixels, 0);  // row pairs swapped in place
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
