// A video file written over FFmpeg's own libraries, every step checked: a
// frame is stored when its bytes reached the file, and a file that could
// not be finished never takes the place of the target.
#pragma once

#include <opencv2/core.hpp>

#include <memory>

namespace vislib {

class VideoFile {
public:
    // A file at `path` whose container its name chooses, in the codec that
    // `fourcc` names, at `fps`, of `size`, taking 3-channel BGR frames or,
    // when not `colour`, grey ones. Null when any of that cannot be set up,
    // and for a rate the file would not store: slower than a frame an hour,
    // faster than 65535 a second or than the container's clock counts.
    static std::unique_ptr<VideoFile> Create(const char* path, int fourcc, double fps, cv::Size size,
                                             bool colour);
    ~VideoFile();  // an unfinished file is removed (a regular one written in place: emptied)
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Encodes the upright frame, of the size and channel count opened for,
    // and hands its bytes to the file. False once anything failed: that
    // frame and every later one are then not stored.
    bool Write(const cv::Mat& frame);

    // Drains the encoder, writes the container's end and puts the file in
    // place. False when the file could not be finished; the destructor then
    // removes it.
    bool Finish();

private:
    struct Parts;
    explicit VideoFile(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace vislib
