// The JPEG quality of later saves. Stored without any check: OpenCV's JPEG
// encoder passes it to libjpeg's jpeg_set_quality with baseline tables
// forced, and libjpeg's quality scaling counts at most 0 as 1 and above 100
// as 100. Atomic: one thread may set it while others save.
#include "files/jpeg_quality.h"

#include "vislib.h"

#include <atomic>

namespace vislib {

namespace {

constexpr int kDefaultJpegQuality = 95;

struct JpegQualityState {
    std::atomic<int> quality{kDefaultJpegQuality};  // libjpeg quality, 1..100 once limited
};

JpegQualityState jpegQualityState;

}  // namespace

int JpegQualityForEncode() { return jpegQualityState.quality.load(std::memory_order_relaxed); }

void ResetJpegQuality() { jpegQualityState.quality.store(kDefaultJpegQuality, std::memory_order_relaxed); }

}  // namespace vislib

extern "C" void cvSetJpegQuality(int quality) {
    vislib::jpegQualityState.quality.store(quality, std::memory_order_relaxed);
}
