// The 24-bit pictures that image windows and paint targets draw: an 8-bit
// image of 1, 3 or 4 channels copied upright into a QImage.
#pragma once

#include <opencv2/core/core_c.h>

class QImage;

namespace vislib {

// Copies the image into the picture, reusing its pixels when the size is
// unchanged; a bottom-up image (origin 1) comes out upright. False, with the
// picture untouched, for other depths or channel counts.
bool CopyIntoPicture(const CvArr* image, QImage& picture);

}  // namespace vislib
