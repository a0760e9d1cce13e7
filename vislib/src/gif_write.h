// The library's GIF writer: one 8-bit image as a GIF89a file.
#pragma once

#include <opencv2/core/core_c.h>

namespace vislib {

// Writes a top-down 8-bit image of 1, 3 or 4 channels; 1 on success, 0 on any
// failure. Never raises an error.
int SaveGif(const char* path, const IplImage* image);

}  // namespace vislib
