// The library's GIF reader: the first image of a GIF file as a 3-channel BGR image.
#pragma once

#include <opencv2/core/core_c.h>

namespace vislib {

// The file's first image at its own size: a new 8-bit, 3-channel BGR image
// (origin 0) that the caller releases with cvReleaseImage, or null when the
// file cannot be opened or read as a GIF. Raises nothing through the core's
// error mechanism and lets no exception out. Threads may read at the same
// time: each has its own tables.
IplImage* LoadGif(const char* path);

}  // namespace vislib
