// Capture from a video file through OpenCV's FFmpeg back end. The file is
// accepted only when its first frame decodes; that frame is kept for the
// first grab, so opening costs no seek back. Once a frame is retrieved, the
// next one is grabbed and converted on the capture's own worker while the
// caller shows the last (see BackendAnswers for what the caller is told
// meanwhile).
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "capture/capture.h"
#include "capture/ffmpeg_log.h"
#include "capture/read_ahead_worker.h"
#include "capture/stored_fourcc.h"

namespace vislib {
namespace {

// What the back end answers to the property calls at one moment. While the
// back end is a frame ahead of the caller, the caller is answered from the
// moment it is at: its place, and whatever else a grab or a conversion
// might change in the back end.
class BackendAnswers {
public:
    void Read(cv::VideoCapture& video) {
        for (int id : kIds) values_[id] = video.get(id);
    }
    double Get(int propertyId) const { return values_[propertyId]; }

private:
    static constexpr int kIds[] = {CV_CAP_PROP_POS_MSEC,     CV_CAP_PROP_POS_FRAMES, CV_CAP_PROP_FRAME_WIDTH,
                                   CV_CAP_PROP_FRAME_HEIGHT, CV_CAP_PROP_FPS,        CV_CAP_PROP_FOURCC,
                                   CV_CAP_PROP_FRAME_COUNT};
    std::array<double, CV_CAP_PROP_FRAME_COUNT + 1> values_{};  // by property id
};

// What the worker made of the next frame; an exception is kept to be thrown
// where the caller would have met it, in its grab or in its retrieve.
struct FrameAhead {
    bool grabbed = false;
    std::exception_ptr grabError;
    BackendAnswers afterGrab;
    bool converted = false;  // the frame is in FileCapture::nextFrame_
    std::exception_ptr retrieveError;
};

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
    double Answer(int propertyId);
    void ReadNextAhead();
    void MakeNextFrame();
    bool WorkerGrabbed();
    bool TakeGrabAhead();
    IplImage* TakeFrameAhead();
    void DropFrameAhead();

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

    // Where the back end is against the caller: at its place, reading the
    // next frame ahead (the worker has it until taken), or with the next
    // frame grabbed by the caller and converted ahead.
    enum class Ahead { kNone, kReading, kGrabbed };
    Ahead ahead_ = Ahead::kNone;
    BackendAnswers callerAnswers_;  // the back end's answers at the caller's place, unless kNone
    BottomUpFrame nextFrame_;       // the worker's picture, taken into frame_ at the retrieve
    FrameAhead next_;               // the worker's, while kReading
    bool skipsFrames_ = false;      // the caller grabbed past a frame converted ahead
    ReadAheadWorker worker_;        // last: its thread ends before what it works on goes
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
    if (WorkerGrabbed()) return TakeGrabAhead();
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
    if (ahead_ == Ahead::kGrabbed) {
        image = TakeFrameAhead();
    } else if (firstFrameCurrent_) {
        image = frame_.Store(firstFrame_);
        firstFrame_.release();
    } else {
        image = frame_.Fill([this](cv::Mat& picture) { return RetrieveInto(picture); });
    }
    flippedCurrent_ = image != nullptr;
    if (image) ReadNextAhead();
    return image;
}

// Only after a retrieve, as the frame grabbed could not be retrieved once
// the back end had grabbed the next; and only for a caller that retrieves
// every frame: one that skips would wait for conversions it never uses.
void FileCapture::ReadNextAhead() {
    if (skipsFrames_) return;
    callerAnswers_.Read(video_);
    ahead_ = Ahead::kReading;
    worker_.Start([this] { MakeNextFrame(); });
}

// On the worker, the grab and retrieve the caller would do next.
void FileCapture::MakeNextFrame() {
    next_ = FrameAhead();
    try {
        next_.grabbed = video_.grab();
        next_.afterGrab.Read(video_);
    } catch (...) {
        next_.grabError = std::current_exception();
        return;
    }
    if (!next_.grabbed) return;
    try {
        next_.converted =
            nextFrame_.Fill([this](cv::Mat& picture) { return RetrieveInto(picture); }) != nullptr;
    } catch (...) {
        next_.retrieveError = std::current_exception();
    }
}

// Whether the worker has grabbed the frame the caller grabs now. One that
// has not begun yet is called back: the caller grabs at once itself rather
// than wait for the thread to wake, as a loop doing nothing else between
// frames would. A frame converted ahead and grabbed past was converted for
// nothing, and last: were the back end's converter to fail on a later frame
// (a stream whose picture size changes), it would hand that one out again
// where the caller's last would have come. So a caller that skips reads
// nothing more ahead.
bool FileCapture::WorkerGrabbed() {
    const Ahead ahead = std::exchange(ahead_, Ahead::kNone);
    if (ahead == Ahead::kGrabbed) skipsFrames_ = true;
    return ahead == Ahead::kReading && !worker_.Recall();
}

bool FileCapture::TakeGrabAhead() {
    if (next_.grabError) std::rethrow_exception(next_.grabError);
    if (!next_.grabbed) {
        ended_ = true;
        return false;
    }
    callerAnswers_ = next_.afterGrab;
    ahead_ = Ahead::kGrabbed;
    grabbed_ = true;
    return true;
}

IplImage* FileCapture::TakeFrameAhead() {
    ahead_ = Ahead::kNone;
    if (next_.retrieveError) std::rethrow_exception(next_.retrieveError);
    return next_.converted ? frame_.TakePicture(nextFrame_) : nullptr;
}

// Before the caller moves the back end itself: what was read ahead is
// thrown away, its failures with it, as they are no longer the caller's.
void FileCapture::DropFrameAhead() {
    if (std::exchange(ahead_, Ahead::kNone) == Ahead::kReading) worker_.Recall();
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
        return Answer(propertyId);
    case CV_CAP_PROP_FOURCC:
        return storedFourcc_ ? storedFourcc_ : Answer(propertyId);
    default:
        return 0;
    }
}

// The place is the next frame's (its index and time) while a frame is held,
// else the index after the frame grabbed last and that frame's time. The back
// end's time is missing for streams without timestamps and its ratio does not
// follow the position: both are worked out from the frames then.
double FileCapture::Position(int propertyId) {
    const double frames = frameHeld_ ? heldFrames_ : Answer(cv::CAP_PROP_POS_FRAMES);
    if (propertyId == CV_CAP_PROP_POS_FRAMES) return frames;
    if (propertyId == CV_CAP_PROP_POS_AVI_RATIO) {
        const double count = Answer(cv::CAP_PROP_FRAME_COUNT);
        return count > 0 ? std::min(frames / count, 1.0) : 0;
    }
    if (frameHeld_) return heldMsec_;
    const double msec = Answer(cv::CAP_PROP_POS_MSEC);
    const double fps = Answer(cv::CAP_PROP_FPS);
    if (msec == 0 && frames > 1 && fps > 0) return (frames - 1) * 1000 / fps;  // the frame grabbed last
    return msec;
}

double FileCapture::Answer(int propertyId) {
    return ahead_ == Ahead::kNone ? video_.get(propertyId) : callerAnswers_.Get(propertyId);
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
        DropFrameAhead();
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
