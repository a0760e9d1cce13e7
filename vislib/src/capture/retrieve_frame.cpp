// cvRetrieveFrame, apart from the public header: videoio calls it for its
// own captures with a stream index, which the interface's prototype does
// not have, and the index must reach videoio's function. A caller of the
// interface passes no index, and its captures never need one.
#include "capture/capture_entry.h"
#include "capture/foreign_handles.h"

extern "C" IplImage* cvRetrieveFrame(CvCapture* capture, int streamIndex) {
    if (vislib::IsForeignCapture(capture)) {
        static auto* const next = vislib::NextDefinitionOf("cvRetrieveFrame", &cvRetrieveFrame);
        return next ? next(capture, streamIndex) : nullptr;
    }
    return vislib::RetrieveOwnFrame(capture);
}
