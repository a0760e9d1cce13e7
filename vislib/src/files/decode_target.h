// Decoding straight into the array the loader hands back: a cv::Mat whose
// allocator makes the pixel buffer as a new IplImage or CvMat of the core,
// so the decoded pixels are never copied.
#pragma once

#include "common/internal_failure.h"

#include <opencv2/core.hpp>
#include <opencv2/core/core_c.h>

namespace vislib {

enum class ArrayKind { Image, Matrix };

// The result array could not be made: the core cannot describe one that
// large (above 2 GiB of pixels), or memory could not take it. Nothing of it
// is left allocated. The library's internal failure under a name of its own,
// as the loader turns this one alone into its library error.
struct ResultNotAllocated : InternalFailure {
    ResultNotAllocated() : InternalFailure{"result not allocated"} {}
};

// A new array of that kind, as the core's cvCreateImage (origin 0, rows
// padded to 4 bytes) or cvCreateMat makes it; throws ResultNotAllocated.
CvArr* CreateResultArray(ArrayKind kind, int rows, int cols, int type);

// Releases an array of that kind (cvReleaseImage or cvReleaseMat).
void ReleaseArray(ArrayKind kind, CvArr* arr);

// Gives a cv::Mat whose buffer, when created, is the pixel block of a new
// array made by CreateResultArray. Buffers not adopted are released with
// their array. Mat::create takes the default allocator when this one fails,
// so a failure is also noted here for the loader to ask about.
class DecodeTarget final : public cv::MatAllocator {
public:
    explicit DecodeTarget(ArrayKind kind) : kind_(kind) { mat_.allocator = this; }
    ~DecodeTarget() override { mat_.release(); }
    DecodeTarget(const DecodeTarget&) = delete;
    DecodeTarget& operator=(const DecodeTarget&) = delete;

    // The Mat to decode into.
    cv::Mat& mat() { return mat_; }

    // The result array could not be made (whatever the decoder went on with).
    bool AllocationFailed() const { return allocationFailed_; }

    // The array whose buffer the Mat now holds, taken over by the caller
    // (released with cvReleaseImage or cvReleaseMat); null when the Mat is
    // empty or its buffer is not one of ours (a decoder that replaced it).
    CvArr* Adopt();

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override;
    bool allocate(cv::UMatData*, cv::AccessFlag, cv::UMatUsageFlags) const override {
        return false;
    }
    void deallocate(cv::UMatData* u) const override;

private:
    ArrayKind kind_;
    cv::Mat mat_;
    mutable bool allocationFailed_ = false;  // set by allocate, which is const for cv::MatAllocator
};

// A new array of that kind holding a copy of the pixels of `mat` (2-D, at
// most 4 channels). The caller releases it. Throws ResultNotAllocated.
CvArr* CopyToNewArray(const cv::Mat& mat, ArrayKind kind);

}  // namespace vislib
