// The capture object behind the C interface: one kind for video files, one
// for cameras, sharing the bottom-up frame they hand out.
#pragma once

#include "capture/capture_entry.h"
#include "vislib.h"

#include <opencv2/core.hpp>

#include <memory>

class QWidget;

namespace vislib {
class CameraDevice;
}

// The opaque handle of the C interface. Each kind answers grab, retrieve and
// the property calls its own way. Every capture counts as the library's own
// while it lives (see foreign_handles.h).
struct CvCapture {
    CvCapture();
    virtual ~CvCapture();
    CvCapture(const CvCapture&) = delete;
    CvCapture& operator=(const CvCapture&) = delete;
    virtual bool Grab() = 0;
    // The frame grabbed last, or null when there is none.
    virtual IplImage* Retrieve() = 0;
    virtual double Property(int propertyId) = 0;
    virtual int SetProperty(int propertyId, double value) = 0;
    // The hidden capture window; cameras only.
    virtual QWidget* Window() { return nullptr; }
};

namespace vislib {

// The one frame a capture hands out: 8-bit BGR, bottom-up (origin 1), reused
// from grab to grab and remade only when the size changes.
class BottomUpFrame {
public:
    BottomUpFrame() = default;
    ~BottomUpFrame();
    BottomUpFrame(const BottomUpFrame&) = delete;
    BottomUpFrame& operator=(const BottomUpFrame&) = delete;

    // Stores a top-down 8-bit BGR picture, each row copied straight to its
    // bottom-up place in the image's own buffer (no flip after). Returns the
    // image.
    IplImage* Store(const cv::Mat& topDownBgr);

    // Fills the image from a source that writes a top-down picture into the
    // array it is given (a decoder's retrieve): the source writes into a
    // picture kept from frame to frame, whose rows are then stored.
    template <class Source>
    IplImage* Fill(Source&& source) {
        if (!source(topDown_) || topDown_.empty() || topDown_.type() != CV_8UC3) return nullptr;
        return Store(topDown_);
    }

    IplImage* Image() const { return image_; }

    // Takes the picture another frame holds, handing it this one's buffer in
    // exchange (nothing is copied): while the size stays, the image handed
    // out keeps its header, as with Store, its imageData the other's buffer
    // now. Returns the image.
    IplImage* TakePicture(BottomUpFrame& other);

private:
    IplImage* image_ = nullptr;
    cv::Mat topDown_;  // the source's last picture, its buffer reused
};

// Opens a video file through the FFmpeg back end; null when the file is
// missing, not a video, or its first frame does not decode.
CvCapture* OpenFileCapture(const char* filename);

// A camera capture over the given device; null when the device delivers no
// first frame. cvCreateCameraCapture passes a V4L2 device; tests pass a fake.
CvCapture* OpenCameraCapture(std::unique_ptr<CameraDevice> device);

// The hidden capture window of a camera capture (null for a file capture or
// once the window is gone). The dialogs run only while it exists.
QWidget* CaptureWindow(CvCapture* capture);

}  // namespace vislib
