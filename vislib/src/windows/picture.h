// The 24-bit pictures that image windows and paint targets draw: an image of
// 1, 3 or 4 channels copied upright into a QImage, deeper samples scaled into
// 8 bits as cvConvertImage does.
#pragma once

#include <opencv2/core/core_c.h>

class QImage;

namespace vislib {

// Copies the image into the picture, reusing its pixels when the size is
// unchanged; a bottom-up image (origin 1) comes out upright. False, with the
// picture untouched, for other channel counts.
bool CopyIntoPicture(const CvArr* image, QImage& picture);

}  // namespace vislib
