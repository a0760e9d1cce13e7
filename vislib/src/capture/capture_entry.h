// What the capture functions need of a capture without the public header,
// for cvRetrieveFrame, whose prototype differs from the header's.
#pragma once

#include <opencv2/core/types_c.h>

struct CvCapture;

namespace vislib {

// A capture not made by this library (one of videoio's own); not null.
bool IsForeignCapture(const CvCapture* capture);

// The frame the library's own capture grabbed last; null for none.
IplImage* RetrieveOwnFrame(CvCapture* capture);

}  // namespace vislib
