// Capture from a camera. The capture owns a hidden capture window from open
// to release; while it exists, the property call opens the device's dialogs.
// With no display to open there is none: frames come all the same, and the
// dialogs give 0, as after the window was destroyed.
// A release while a dialog runs closes the dialog and cuts it off the device.
// The frame that proves at open that the camera answers is the first one
// handed out: opening uses up no frame.
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "qtapp/application_object.h"
#include "capture/camera_device.h"
#include "capture/camera_dialogs.h"
#include "capture/capture.h"

namespace vislib {
namespace {

constexpr int kCaptureWindowWidth = 320;   // pixels
constexpr int kCaptureWindowHeight = 240;  // pixels

// Camera indices: a domain plus the camera number.
constexpr int kFirstCameraThatAnswers = -1;
constexpr int kDomainSize = 100;

constexpr int kLargestDimension = 16384;  // pixels; V4L2 sizes are far below

class CameraCapture final : public CvCapture {
public:
    explicit CameraCapture(std::unique_ptr<CameraDevice> device);
    ~CameraCapture() override;
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    bool DeliversAFrame();
    bool Grab() override;
    IplImage* Retrieve() override;
    double Property(int propertyId) override;
    int SetProperty(int propertyId, double value) override;
    QWidget* Window() override { return window_.data(); }

private:
    int RequestSize(int propertyId, double value);

    std::unique_ptr<CameraDevice> device_;
    QPointer<QWidget> window_;  // becomes null should anyone destroy the window first
    std::vector<DialogLink*> openDialogs_;  // of the property calls running, innermost last
    BottomUpFrame frame_;
    FrameSize wantedSize_;           // the size asked for so far, width and height apart
    bool firstFrameWaiting_ = false;  // the device holds the frame grabbed at open
    bool framesHandedOut_ = false;    // a grab has taken a frame
    bool grabbed_ = false;
    bool flippedCurrent_ = false;  // frame_ is the grabbed frame
};

CameraCapture::CameraCapture(std::unique_ptr<CameraDevice> device) : device_(std::move(device)) {
    if (!qtapp::EnsureApplication()) return;
    window_ = new QWidget;
    window_->setObjectName("vislibCaptureWindow");
    window_->resize(kCaptureWindowWidth, kCaptureWindowHeight);
}

CameraCapture::~CameraCapture() {
    for (DialogLink* link : openDialogs_) link->Cut();
    delete window_.data();
}

bool CameraCapture::DeliversAFrame() {
    firstFrameWaiting_ = device_->Grab();
    wantedSize_ = device_->CurrentFormat().size;
    return firstFrameWaiting_;
}

bool CameraCapture::Grab() {
    flippedCurrent_ = false;
    framesHandedOut_ = true;
    grabbed_ = firstFrameWaiting_ || device_->Grab();
    firstFrameWaiting_ = false;
    return grabbed_;
}

IplImage* CameraCapture::Retrieve() {
    if (!grabbed_) return nullptr;
    if (flippedCurrent_) return frame_.Image();
    IplImage* image = frame_.Fill([this](cv::Mat& picture) { return device_->Retrieve(picture); });
    flippedCurrent_ = image != nullptr;
    return image;
}

double CameraCapture::Property(int propertyId) {
    const StreamFormat format = device_->CurrentFormat();
    switch (propertyId) {
    case CV_CAP_PROP_FRAME_WIDTH: return format.size.width;
    case CV_CAP_PROP_FRAME_HEIGHT: return format.size.height;
    case CV_CAP_PROP_FOURCC: return format.fourcc;
    case CV_CAP_PROP_FPS: return device_->FramesPerSecond();
    default: return 0;
    }
}

bool DialogFor(int propertyId, CameraDialog& dialog) {
    switch (propertyId) {
    case CV_CAP_PROP_DIALOG_FORMAT: dialog = CameraDialog::kFormat; return true;
    case CV_CAP_PROP_DIALOG_SOURCE: dialog = CameraDialog::kSource; return true;
    case CV_CAP_PROP_DIALOG_COMPRESSION: dialog = CameraDialog::kCompression; return true;
    case CV_CAP_PROP_DIALOG_DISPLAY: dialog = CameraDialog::kDisplay; return true;
    default: return false;
    }
}

// Before the first frame, width and height ask the device for that size
// (it takes the nearest it offers); the other dimension stays as asked
// before. The dialogs take no value: they ask the user. A link cut by a
// release means this capture is gone: nothing of it is touched on the way out.
int CameraCapture::SetProperty(int propertyId, double value) {
    if (propertyId == CV_CAP_PROP_FRAME_WIDTH || propertyId == CV_CAP_PROP_FRAME_HEIGHT)
        return RequestSize(propertyId, value);
    CameraDialog dialog;
    if (!DialogFor(propertyId, dialog) || !window_) return 0;
    grabbed_ = false;  // a new format may replace the stream under the frame
    firstFrameWaiting_ = false;
    DialogLink link(*device_);
    openDialogs_.push_back(&link);
    const int result = RunCameraDialog(dialog, link);
    if (!link.Device()) return result;
    openDialogs_.erase(std::find(openDialogs_.begin(), openDialogs_.end(), &link));
    return result;
}

int CameraCapture::RequestSize(int propertyId, double value) {
    if (framesHandedOut_ || !(value >= 1 && value <= kLargestDimension)) return 0;
    (propertyId == CV_CAP_PROP_FRAME_WIDTH ? wantedSize_.width : wantedSize_.height) = int(value);
    const StreamFormat current = device_->CurrentFormat();
    if (current.size == wantedSize_) return 1;
    firstFrameWaiting_ = false;  // the stream restarts: that frame has the old size
    return device_->ApplyFormat({current.fourcc, wantedSize_}) ? 1 : 0;
}

// n, or the video-device domain plus n: camera n. Anything else is none.
int CameraNumber(int index) {
    if (index >= 0 && index < kDomainSize) return index;
    if (index >= CV_CAP_V4L2 && index < CV_CAP_V4L2 + kDomainSize) return index - CV_CAP_V4L2;
    return -1;
}

}  // namespace

CvCapture* OpenCameraCapture(std::unique_ptr<CameraDevice> device) {
    if (!device) return nullptr;
    auto capture = std::make_unique<CameraCapture>(std::move(device));
    if (!capture->DeliversAFrame()) return nullptr;
    return capture.release();
}

}  // namespace vislib

// The caller releases the capture with cvReleaseCapture.
extern "C" CvCapture* cvCreateCameraCapture(int index) {
    using namespace vislib;
    if (index == kFirstCameraThatAnswers) {
        for (int number = 0; number < kDomainSize; ++number)
            if (CvCapture* capture = OpenCameraCapture(OpenV4l2Camera(number))) return capture;
        return nullptr;
    }
    const int number = CameraNumber(index);
    return number < 0 ? nullptr : OpenCameraCapture(OpenV4l2Camera(number));
}
