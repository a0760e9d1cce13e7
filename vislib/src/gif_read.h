// The library's GIF reader: the first image of a GIF file as a 3-channel BGR image.
#pragma once

#include <opencv2/core/core_c.h>

namespace vislib {

// A new 8-bit, 3-channel image (origin 0) the caller releases, or null when
// the file cannot be read as a GIF. Never raises an error.
IplImage* LoadGif(const char* path);

}  // namespace vislib
