// The decode target's allocator. Mat::create asks it for the buffer once
// the decoder knows the size and type; it makes the final array right there
// with the core's own constructor, so the layout cvReleaseImage and
// cvReleaseMat expect is the core's, not ours. The UMatData keeps the array
// in `userdata` until Adopt takes it.
#include "files/decode_target.h"

namespace vislib {

namespace {

CvArr* CreateArray(ArrayKind kind, int rows, int cols, int type) {
    if (kind == ArrayKind::Image)
        return cvCreateImage(cvSize(cols, rows), cvIplDepth(type), CV_MAT_CN(type));
    return cvCreateMat(rows, cols, type);
}

struct ArrayPixels {
    uchar* data;
    size_t rowStep;  // bytes
};

ArrayPixels PixelsOf(ArrayKind kind, CvArr* arr) {
    if (kind == ArrayKind::Image) {
        auto* image = static_cast<IplImage*>(arr);
        return {reinterpret_cast<uchar*>(image->imageData), static_cast<size_t>(image->widthStep)};
    }
    auto* mat = static_cast<CvMat*>(arr);
    return {mat->data.ptr, static_cast<size_t>(mat->step)};
}

}  // namespace

void ReleaseArray(ArrayKind kind, CvArr* arr) {
    if (kind == ArrayKind::Image) {
        auto* image = static_cast<IplImage*>(arr);
        cvReleaseImage(&image);
    } else {
        auto* mat = static_cast<CvMat*>(arr);
        cvReleaseMat(&mat);
    }
}

cv::UMatData* DecodeTarget::allocate(int dims, const int* sizes, int type, void* data,
                                     size_t* step, cv::AccessFlag, cv::UMatUsageFlags) const {
    // Mat::create then falls back to the default allocator; Adopt sees that.
    CV_Assert(dims == 2 && !data && step);
    CvArr* arr = CreateArray(kind_, sizes[0], sizes[1], type);
    const ArrayPixels pixels = PixelsOf(kind_, arr);
    step[0] = pixels.rowStep;
    step[1] = CV_ELEM_SIZE(type);
    auto* u = new cv::UMatData(this);
    u->data = u->origdata = pixels.data;
    u->size = pixels.rowStep * static_cast<size_t>(sizes[0]);
    u->userdata = arr;
    return u;
}

void DecodeTarget::deallocate(cv::UMatData* u) const {
    if (!u) return;
    if (u->userdata) ReleaseArray(kind_, u->userdata);
    delete u;
}

CvArr* DecodeTarget::Adopt() {
    cv::UMatData* u = mat_.u;
    if (mat_.empty() || !u || u->currAllocator != this || mat_.data != u->data ||
        mat_.dims != 2)
        return nullptr;
    CvArr* arr = u->userdata;
    u->userdata = nullptr;
    mat_.release();
    return arr;
}

CvArr* CopyToNewArray(const cv::Mat& mat, ArrayKind kind) {
    CvArr* arr = CreateArray(kind, mat.rows, mat.cols, mat.type());
    cv::Mat view = cv::cvarrToMat(arr);
    mat.copyTo(view);
    return arr;
}

}  // namespace vislib
