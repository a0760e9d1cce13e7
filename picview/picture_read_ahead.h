// The picture named on the command line, read on a thread of its own from
// the program's first moment: decoding a large JPEG takes as long as making
// the windows, and the two need not wait for each other.
#pragma once

#include <string>
#include <thread>

#include <vislib.h>

class PictureReadAhead {
public:
    // Starts reading fileName as cvLoadImage(fileName, 1) would; an empty
    // name reads nothing.
    explicit PictureReadAhead(std::string fileName);
    ~PictureReadAhead();
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    // The picture read from fileName, the caller's to release, once the
    // reading has ended; null when another file was read, or none could be
    // (the caller then loads it itself, and meets any error as it would
    // have). Only the first call can give a picture.
    IplImage* Take(const std::string& fileName);

private:
    std::string fileName_;
    IplImage* picture_ = nullptr;
    std::thread reader_;
};
