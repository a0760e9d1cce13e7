// The library's GIF reader: the first image of a GIF file as a 3-channel BGR image.
#pragma once

#include "common/file_holder.h"

#include <opencv2/core/core_c.h>

namespace vislib {

// The file's first image at its own size: a new 8-bit, 3-channel BGR image
// (origin 0) that the caller releases with cvReleaseImage, or null when the
// file cannot be opened or read as a GIF. Raises nothing through the core's
// error mechanism and lets no exception out. Threads may read at the same
// time: each read has its own tables.
IplImage* LoadGif(const char* path);

// The same for a file already open for binary reading at its start, closed
// by the holder; a null holder gives null. Image loading hands over the file
// it opened to read the signature, so that a file is opened once.
IplImage* LoadGif(FileHolder file);

}  // namespace vislib
