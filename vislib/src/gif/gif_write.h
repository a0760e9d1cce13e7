// The library's GIF writer: one 8-bit image as a GIF89a file.
#pragma once

#include <opencv2/core/core_c.h>

namespace vislib {

// Writes an image of 8-bit unsigned samples as a GIF89a file with one
// image and a 256-entry global colour table: one channel exactly with a grey
// ramp, more channels quantised to 3-3-2 bits after a random dither (drawn
// from DitherRandom, three draws per pixel). Returns 1 when the whole file was
// written and closed; 0 for another depth, no pixels, a side above 65535, or
// a file that cannot be opened, written or closed (the first three create no
// file). The rows go into the file top to bottom as the image's origin gives
// them (a bottom-up image's last row in memory first). Never raises an error.
// The image is only read, so threads may save it, and others, at the same
// time: each save has its own string tree and bit packer, each thread its own
// generator.
int SaveGif(const char* path, const IplImage* image);

}  // namespace vislib
