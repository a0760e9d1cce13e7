// The video writer's functions: frames turned upright and into the file's
// channel count, then stored by the video file (capture/video_file.h), which
// reports every frame it could not store. The prompt and default codecs both
// mean Motion JPEG, which every AVI reader here decodes. A writer that is not
// the library's own (one of videoio's legacy writers) goes on to videoio's
// function of the same name.
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>

#include <memory>

#include "capture/foreign_handles.h"
#include "capture/video_file.h"
#include "vislib.h"

struct CvVideoWriter {
    CvVideoWriter() { vislib::AdoptHandle(this); }
    ~CvVideoWriter() { vislib::ForgetHandle(this); }
    CvVideoWriter(const CvVideoWriter&) = delete;
    CvVideoWriter& operator=(const CvVideoWriter&) = delete;

    std::unique_ptr<vislib::VideoFile> file;
    cv::Size frameSize;  // pixels; every frame must have it
    int channels = 3;    // what the writer takes: 3, or 1 when opened for grey
    cv::Mat upright;     // scratch for bottom-up frames turned upright
    cv::Mat converted;   // scratch for frames of another channel count
};

namespace vislib {
namespace {

int ChosenCodec(int fourcc) {
    if (fourcc == CV_FOURCC_PROMPT) return CV_FOURCC_DEFAULT;
    return fourcc;
}

int ColorConversion(int fromChannels, int toChannels) {
    if (toChannels == 3) return fromChannels == 1 ? cv::COLOR_GRAY2BGR : cv::COLOR_BGRA2BGR;
    return fromChannels == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY;
}

// The frame as the writer takes it: upright, of the writer's channel count;
// a header over the caller's pixels when nothing needs changing. Empty when
// the frame cannot be written.
cv::Mat UprightFrame(CvVideoWriter& writer, const IplImage* image) {
    if (image->depth != IPL_DEPTH_8U) return {};
    cv::Mat pixels = cv::cvarrToMat(image);
    if (pixels.size() != writer.frameSize) return {};
    const int channels = pixels.channels();
    if (channels != 1 && channels != 3 && channels != 4) return {};

    if (image->origin == IPL_ORIGIN_BL) {
        cv::flip(pixels, writer.upright, 0);
        pixels = writer.upright;
    }
    if (channels == writer.channels) return pixels;
    cv::cvtColor(pixels, writer.converted, ColorConversion(channels, writer.channels));
    return writer.converted;
}

}  // namespace
}  // namespace vislib

extern "C" {

// The caller releases the writer with cvReleaseVideoWriter. Which rates a
// file can store is the video file's rule.
CvVideoWriter* cvCreateVideoWriter(const char* filename, int fourcc, double fps, CvSize frame_size,
                                   int is_color) {
    if (!filename || !*filename || frame_size.width <= 0 || frame_size.height <= 0)
        return nullptr;
    auto writer = std::make_unique<CvVideoWriter>();
    writer->frameSize = cv::Size(frame_size.width, frame_size.height);
    writer->channels = is_color ? 3 : 1;
    writer->file = vislib::VideoFile::Create(filename, vislib::ChosenCodec(fourcc), fps, writer->frameSize,
                                             is_color != 0);
    if (!writer->file) return nullptr;
    return writer.release();
}

int cvWriteFrame(CvVideoWriter* writer, const IplImage* image) {
    if (writer && !vislib::IsOwnHandle(writer)) {
        static auto* const next = vislib::NextDefinitionOf("cvWriteFrame", &cvWriteFrame);
        return next ? next(writer, image) : 0;
    }
    if (!writer || !image) return 0;
    const cv::Mat frame = vislib::UprightFrame(*writer, image);
    if (frame.empty()) return 0;
    return writer->file->Write(frame) ? 1 : 0;
}

void cvReleaseVideoWriter(CvVideoWriter** writer) {
    if (!writer) return;
    if (*writer && !vislib::IsOwnHandle(*writer)) {
        static auto* const next = vislib::NextDefinitionOf("cvReleaseVideoWriter", &cvReleaseVideoWriter);
        if (next) next(writer);
        return;
    }
    if (*writer) (*writer)->file->Finish();  // a file that cannot be finished is removed
    delete *writer;
    *writer = nullptr;
}

}  // extern "C"
