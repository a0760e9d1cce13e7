// A capture or video writer closed with its holder, on every path out of a
// test, a failed check's included.
#pragma once

#include "vislib.h"

#include <memory>

namespace vislib::test {

struct CaptureReleaser {
    void operator()(CvCapture* capture) const { cvReleaseCapture(&capture); }
};
using CaptureHolder = std::unique_ptr<CvCapture, CaptureReleaser>;

struct VideoWriterReleaser {
    void operator()(CvVideoWriter* writer) const { cvReleaseVideoWriter(&writer); }
};
using VideoWriterHolder = std::unique_ptr<CvVideoWriter, VideoWriterReleaser>;

}  // namespace vislib::test
