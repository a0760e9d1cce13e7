// Image windows and the key wait (not yet written).
#include "vislib.h"

extern "C" {
int cvInitSystem(int, char**) { return 0; }
int cvStartWindowThread(void) { return 0; }
int cvNamedWindow(const char*, int) { return 0; }
void cvShowImage(const char*, const CvArr*) {}
void cvResizeWindow(const char*, int, int) {}
void cvMoveWindow(const char*, int, int) {}
void cvDestroyWindow(const char*) {}
void cvDestroyAllWindows(void) {}
// Returns at once whatever the delay and dispatches no events; -1 cannot be mistaken for a
// character code, which is never negative.
int cvWaitKey(int) { return -1; }
// Neither the value pointer nor the callback is kept, so the caller's variable stays unchanged.
int cvCreateTrackbar(const char*, const char*, int*, int, CvTrackbarCallback) { return 0; }
// Slider positions start at 0, so -1 stays distinct, as in ImageWindow::TrackbarPos.
int cvGetTrackbarPos(const char*, const char*) { return -1; }
void cvSetTrackbarPos(const char*, const char*, int) {}
void cvSetMouseCallback(const char*, CvMouseCallback, void*) {}
void* cvGetWindowHandle(const char*) { return nullptr; }
const char* cvGetWindowName(void*) { return nullptr; }
void cvSetPreprocessFuncWin32(CvWin32WindowCallback) {}
void cvSetPostprocessFuncWin32(CvWin32WindowCallback) {}
}
