// Capture from a video file through OpenCV's FFmpeg back end. The file is
// accepted only when its first frame decodes; that frame is kept for the
// first grab, so opening costs no seek back.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "capture/capture.h"
#include "capture/ffmpeg_log.h"
#include "capture/stored_fourcc.h"

namespace vislib {
namespace {

class FileCapture final : public CvCapture {
public:
    bool Open(const char* filename);
    bool Grab() override;
    IplImage* Retrieve() override;
    double Property(int propertyId) override;
    int SetProperty(int propertyId, double value) override;

private:
    bool RetrieveInto(cv::Mat& picture);
    bool Seek(int propertyId, double value);
    void HoldNextFrame();
    double Position(int propertyId);

    cv::VideoCapture video_;
    int storedFourcc_ = 0;  // the container's tag for the stream, 0 when it has none
    cv::Mat firstFrame_;  // frame 0, decoded at open to prove the stream plays
    BottomUpFrame frame_;
    // The back end has grabbed the next frame already (at open, and after each
    // seek so that the place it landed on can be told): the next Grab takes it.
    bool frameHeld_ = false;
    double heldFrames_ = 0;           // the held frame's index
    double heldMsec_ = 0;             // the held frame's time
    bool firstFrameCurrent_ = false;  // the grabbed frame is firstFrame_
    bool grabbed_ = false;            // a frame was grabbed and not yet passed by
    bool flippedCurrent_ = false;     // frame_ holds the grabbed frame
    bool ended_ = false;              // the end of the stream was reached; sticks until a seek
};

bool FileCapture::Open(const char* filename) {
    if (!filename || !*filename) return false;
    TakeOverFfmpegLog();
    if (!video_.open(filename, cv::CAP_FFMPEG)) return false;
    if (!video_.grab() || !RetrieveInto(firstFrame_)) return false;
    storedFourcc_ = StoredFourcc(filename);
    frameHeld_ = true;
    return true;
}

// The back end writes into the picture given when its size and type fit.
bool FileCapture::RetrieveInto(cv::Mat& picture) {
    if (!video_.retrieve(picture) || picture.empty() || picture.depth() != CV_8U) return false;
    if (picture.channels() == 1) cv::cvtColor(picture, picture, cv::COLOR_GRAY2BGR);
    if (picture.channels() == 4) cv::cvtColor(picture, picture, cv::COLOR_BGRA2BGR);
    return picture.type() == CV_8UC3;
}

bool FileCapture::Grab() {
    grabbed_ = false;
    flippedCurrent_ = false;
    firstFrameCurrent_ = false;
    if (ended_) return false;
    if (frameHeld_) {
        frameHeld_ = false;
        firstFrameCurrent_ = !firstFrame_.empty();
    } else if (!video_.grab()) {
        ended_ = true;
        return false;
    }
    grabbed_ = true;
    return true;
}

IplImage* FileCapture::Retrieve() {
    if (!grabbed_) return nullptr;
    if (flippedCurrent_) return frame_.Image();
    IplImage* image = nullptr;
    if (firstFrameCurrent_) {
        image = frame_.Store(firstFrame_);
        firstFrame_.release();
    } else {
        image = frame_.Fill([this](cv::Mat& picture) { return RetrieveInto(picture); });
    }
    flippedCurrent_ = image != nullptr;
    return image;
}

double FileCapture::Property(int propertyId) {
    switch (propertyId) {
    case CV_CAP_PROP_POS_MSEC:
    case CV_CAP_PROP_POS_FRAMES:
    case CV_CAP_PROP_POS_AVI_RATIO:
        return Position(propertyId);
    case CV_CAP_PROP_FRAME_WIDTH:
    case CV_CAP_PROP_FRAME_HEIGHT:
    case CV_CAP_PROP_FPS:
    case CV_CAP_PROP_FRAME_COUNT:
        return video_.get(propertyId);
    case CV_CAP_PROP_FOURCC:
        return storedFourcc_ ? storedFourcc_ : video_.get(propertyId);
    default:
        return 0;
    }
}

// The place is the next frame's (its index and time) while a frame is held,
// else the index after the frame grabbed last and that frame's time. The back
// end's time is missing for streams without timestamps and its ratio does not
// follow the position: both are worked out from the frames then.
double FileCapture::Position(int propertyId) {
    const double frames = frameHeld_ ? heldFrames_ : video_.get(cv::CAP_PROP_POS_FRAMES);
    if (propertyId == CV_CAP_PROP_POS_FRAMES) return frames;
    if (propertyId == CV_CAP_PROP_POS_AVI_RATIO) {
        const double count = video_.get(cv::CAP_PROP_FRAME_COUNT);
        return count > 0 ? std::min(frames / count, 1.0) : 0;
    }
    if (frameHeld_) return heldMsec_;
    const double msec = video_.get(cv::CAP_PROP_POS_MSEC);
    const double fps = video_.get(cv::CAP_PROP_FPS);
    if (msec == 0 && frames > 1 && fps > 0) return (frames - 1) * 1000 / fps;  // the frame grabbed last
    return msec;
}

// A ratio is a fraction of the frames, as the position's ratio reads back;
// the back end would take it as a fraction of the duration in microseconds.
bool FileCapture::Seek(int propertyId, double value) {
    if (propertyId != CV_CAP_PROP_POS_AVI_RATIO) return video_.set(propertyId, value);
    const double count = video_.get(cv::CAP_PROP_FRAME_COUNT);
    const double frame = std::round(std::clamp(value, 0.0, 1.0) * std::max(count, 0.0));
    return video_.set(cv::CAP_PROP_POS_FRAMES, frame);
}

// Grabs the frame a seek landed on and keeps its place: the back end tells
// its place truly only once a frame has been grabbed.
void FileCapture::HoldNextFrame() {
    if (!video_.grab()) {
        ended_ = true;
        return;
    }
    heldMsec_ = Position(CV_CAP_PROP_POS_MSEC);
    heldFrames_ = video_.get(cv::CAP_PROP_POS_FRAMES) - 1;
    frameHeld_ = true;
}

int FileCapture::SetProperty(int propertyId, double value) {
    switch (propertyId) {
    case CV_CAP_PROP_POS_MSEC:
    case CV_CAP_PROP_POS_FRAMES:
    case CV_CAP_PROP_POS_AVI_RATIO:
        frameHeld_ = false;
        firstFrame_.release();
        grabbed_ = false;
        ended_ = false;
        if (!Seek(propertyId, value)) return 0;
        HoldNextFrame();
        return 1;
    default:
        return 0;
    }
}

}  // namespace

CvCapture* OpenFileCapture(const char* filename) {
    auto capture = std::make_unique<FileCapture>();
    if (!capture->Open(filename)) return nullptr;
    return capture.release();
}

}  // namespace vislib
