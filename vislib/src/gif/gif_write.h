// The library's GIF writer: one 8-bit image as a GIF89a file.
#pragma once

#include <opencv2/core/core_c.h>

namespace vislib {

// Writes a top-down image of 8-bit unsigned samples as a GIF89a file with one
// image and a 256-entry global colour table: one channel exactly with a grey
// ramp, more channels quantised to 3-3-2 bits after a random dither (drawn
// from DitherRandom, three draws per pixel). Returns 1 when the whole file was
// written and closed; 0 for another depth, no pixels, a side above 65535, or
// a file that cannot be opened, written or closed (the first three create no
// file). Never raises an error. Threads may save at the same time: each has
// its own string tree, bit packer and generator.
int SaveGif(const char* path, const IplImage* image);

}  // namespace vislib
