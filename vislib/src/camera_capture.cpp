// Capture from a camera (not yet written).
#include "capture.h"

extern "C" CvCapture* cvCreateCameraCapture(int) { return nullptr; }
