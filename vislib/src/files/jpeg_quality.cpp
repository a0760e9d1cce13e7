// The JPEG quality of later saves. Stored without any check: OpenCV's JPEG
// encoder passes it to libjpeg's jpeg_set_quality with baseline tables
// forced, and libjpeg's quality scaling counts at most 0 as 1 and above 100
// as 100. Unguarded: the library is called from one thread.
#include "files/jpeg_quality.h"

#include "vislib.h"

namespace vislib {

namespace {

constexpr int kDefaultJpegQuality = 95;

struct JpegQualityState {
    int quality = kDefaultJpegQuality;  // libjpeg quality, 1..100 once limited
};

JpegQualityState jpegQualityState;

}  // namespace

int JpegQualityForEncode() { return jpegQualityState.quality; }

void ResetJpegQuality() { jpegQualityState = JpegQualityState{}; }

}  // namespace vislib

extern "C" void cvSetJpegQuality(int quality) { vislib::jpegQualityState.quality = quality; }
