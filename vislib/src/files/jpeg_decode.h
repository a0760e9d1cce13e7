// JPEG files decoded by libjpeg-turbo straight into the array handed back.
#pragma once

#include "files/decode_target.h"

#include <optional>

namespace vislib {

// The array decoded from the JPEG stream read from `descriptor` (at the
// file's start), with the channels OpenCV 4.6's reader gives for those
// loading flags (cv::ImreadModes); null when the stream is not a whole JPEG
// image libjpeg decodes. std::nullopt for a stream of four components
// (CMYK, YCCK), whose conversion is OpenCV's own: its reader takes those.
// Throws ResultNotAllocated when the result cannot be made.
std::optional<CvArr*> DecodeJpeg(int descriptor, int flags, ArrayKind kind);

}  // namespace vislib
