// The decode target's allocator. Mat::create asks it for the buffer once
// the decoder knows the size and type; it makes the final array right there
// with the core's own constructor, so the layout cvReleaseImage and
// cvReleaseMat expect is the core's, not ours. The UMatData keeps the array
// in `userdata` until Adopt takes it.
#include "files/decode_target.h"

#include "common/huge_pages.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace vislib {

namespace {

constexpr std::int64_t kImageRowAlign = 4;  // bytes, cvCreateImage's

// The core keeps an array's byte size in an int and, finding it larger,
// raises its error only after its header was allocated, which it then
// leaks: such sizes are refused before the core is called.
bool CoreCanHold(ArrayKind kind, int rows, int cols, int type) {
    if (rows <= 0 || cols <= 0) return true;  // the core's own check raises
    std::int64_t rowBytes = std::int64_t{cols} * CV_ELEM_SIZE(type);
    if (kind == ArrayKind::Image) rowBytes = (rowBytes + kImageRowAlign - 1) / kImageRowAlign * kImageRowAlign;
    return rowBytes <= INT_MAX && rowBytes * rows <= INT_MAX;
}

CvArr* CreateHeader(ArrayKind kind, int rows, int cols, int type) {
    if (kind == ArrayKind::Image)
        return cvCreateImageHeader(cvSize(cols, rows), cvIplDepth(type), CV_MAT_CN(type));
    return cvCreateMatHeader(rows, cols, type);
}

void ReleaseHeader(ArrayKind kind, CvArr* arr) {
    if (kind == ArrayKind::Image) {
        auto* image = static_cast<IplImage*>(arr);
        cvReleaseImageHeader(&image);
    } else {
        auto* mat = static_cast<CvMat*>(arr);
        cvReleaseMat(&mat);
    }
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

// Header first, then the pixels, so that a failed allocation of the pixels
// gives back the header: cvCreateImage and cvCreateMat would leak it.
CvArr* CreateResultArray(ArrayKind kind, int rows, int cols, int type) {
    if (!CoreCanHold(kind, rows, cols, type)) throw ResultNotAllocated();
    CvArr* arr = nullptr;
    try {
        arr = CreateHeader(kind, rows, cols, type);
        cvCreateData(arr);
        // Decoders fill a fresh result once, top to bottom: on huge pages
        // that costs one fault each 2 MB instead of each 4 KB.
        const ArrayPixels pixels = PixelsOf(kind, arr);
        AdviseHugePages(pixels.data, pixels.rowStep * static_cast<size_t>(rows));
    } catch (const cv::Exception& error) {
        if (arr) ReleaseHeader(kind, arr);
        if (error.code == cv::Error::StsNoMem) throw ResultNotAllocated();
        throw;
    } catch (const std::bad_alloc&) {
        if (arr) ReleaseHeader(kind, arr);
        throw ResultNotAllocated();
    }
    return arr;
}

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
    CvArr* arr = nullptr;
    try {
        arr = CreateResultArray(kind_, sizes[0], sizes[1], type);
    } catch (const ResultNotAllocated&) {
        allocationFailed_ = true;
        throw;
    }
    const ArrayPixels pixels = PixelsOf(kind_, arr);
    step[0] = pixels.rowStep;
    step[1] = CV_ELEM_SIZE(type);
    auto* u = new (std::nothrow) cv::UMatData(this);
    if (!u) {
        ReleaseArray(kind_, arr);
        allocationFailed_ = true;
        throw ResultNotAllocated();
    }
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
    CvArr* arr = CreateResultArray(kind, mat.rows, mat.cols, mat.type());
    cv::Mat view = cv::cvarrToMat(arr);
    mat.copyTo(view);  // same size and type: nothing is allocated
    return arr;
}

}  // namespace vislib
