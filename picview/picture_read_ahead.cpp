#include "picture_read_ahead.h"

#include <utility>

namespace {

// An error raised through the core leaves as an exception: on this thread
// it means only that the picture is loaded again where it is shown.
IplImage* LoadQuietly(const std::string& fileName) {
    try {
        return cvLoadImage(fileName.c_str(), 1);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

PictureReadAhead::PictureReadAhead(std::string fileName) : fileName_(std::move(fileName)) {
    if (fileName_.empty()) return;
    reader_ = std::thread([this] { picture_ = LoadQuietly(fileName_); });
}

PictureReadAhead::~PictureReadAhead() {
    if (reader_.joinable()) reader_.join();
    cvReleaseImage(&picture_);
}

IplImage* PictureReadAhead::Take(const std::string& fileName) {
    if (reader_.joinable()) reader_.join();
    if (fileName != fileName_) return nullptr;
    return std::exchange(picture_, nullptr);
}
