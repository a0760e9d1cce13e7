// Image loading and saving: the choice of reader and writer (not yet written).
#include "gif_read.h"
#include "gif_write.h"
#include "vislib.h"

extern "C" {
IplImage* cvLoadImage(const char*, int) { return nullptr; }
CvMat* cvLoadImageM(const char*, int) { return nullptr; }
int cvSaveImage(const char*, const CvArr*) { return 0; }
void cvSetJpegQuality(int) {}
}
