// An image or matrix of the core released with its holder, on every path out
// of the code that made it; release() hands it on to a caller.
#pragma once

#include <opencv2/core/core_c.h>

#include <memory>

namespace vislib {

struct ImageReleaser {
    void operator()(IplImage* image) const { cvReleaseImage(&image); }
};
using ImageHolder = std::unique_ptr<IplImage, ImageReleaser>;

struct MatReleaser {
    void operator()(CvMat* mat) const { cvReleaseMat(&mat); }
};
using MatHolder = std::unique_ptr<CvMat, MatReleaser>;

}  // namespace vislib
