// The quality of JPEG saves, process-wide and set by cvSetJpegQuality.
#pragma once

namespace vislib {

// The quality a JPEG encode starting now uses: the last value given to
// cvSetJpegQuality, 95 before any call. Unchecked; libjpeg limits it to 1..100.
int JpegQualityForEncode();

// Back to 95, as at process start.
void ResetJpegQuality();

}  // namespace vislib
