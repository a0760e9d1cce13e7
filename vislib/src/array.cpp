// Arrays: the size query and cvConvertImage (conversion not yet written).
#include "error.h"
#include "vislib.h"

extern "C" {

CvSize cvGetSizeCorrecto(const CvArr* arr) {
    CvSize size = {0, 0};
    if (CV_IS_MAT_HDR(arr)) {
        const auto* mat = static_cast<const CvMat*>(arr);
        // Columns give the width and rows the height, so a matrix of 3 rows and 4 columns yields 4
        // x 3.
        size.width = mat->cols;
        size.height = mat->rows;
    } else if (CV_IS_IMAGE_HDR(arr)) {
        const auto* image = static_cast<const IplImage*>(arr);
        // A region of interest replaces the full size: a 640 x 480 image with a 100 x 50 region
        // yields 100 x 50.
        size.width = image->roi ? image->roi->width : image->width;
        size.height = image->roi ? image->roi->height : image->height;
    } else {
        VISLIB_RAISE(vislib::kErrBadArgument, "cvGetSizeCorrecto", vislib::kMsgNotArray);
    }
    return size;
}

void cvConvertImage(const CvArr*, CvArr*, int) {}

}  // extern "C"
