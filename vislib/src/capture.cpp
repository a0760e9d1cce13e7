// Camera and file capture, video writing (not yet written).
#include "vislib.h"

extern "C" {
CvCapture* cvCreateCameraCapture(int) { return nullptr; }
CvCapture* cvCreateFileCapture(const char*) { return nullptr; }
int cvGrabFrame(CvCapture*) { return 0; }
IplImage* cvRetrieveFrame(CvCapture*) { return nullptr; }
IplImage* cvQueryFrame(CvCapture*) { return nullptr; }
void cvReleaseCapture(CvCapture** capture) {
    // The caller passes the address of its pointer so that it can be set to null here; a null
    // address is ignored, and a repeated call changes nothing.
    if (capture) *capture = nullptr;
}
double cvGetCaptureProperty(CvCapture*, int) { return 0; }
int cvSetCaptureProperty(CvCapture*, int, double) { return 0; }
CvVideoWriter* cvCreateVideoWriter(const char*, int, double, CvSize, int) { return nullptr; }
int cvWriteFrame(CvVideoWriter*, const IplImage*) { return 0; }
void cvReleaseVideoWriter(CvVideoWriter** writer) {
    // As with a capture, the caller's own variable becomes null, and a null address is skipped.
    if (writer) *writer = nullptr;
}
}
