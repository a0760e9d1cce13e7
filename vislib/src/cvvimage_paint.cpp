// CvvImage's members that paint onto a paint target (not yet written).
#include "vislib.h"

void CvvImage::Show(HDC, int, int, int, int, int, int) {}
void CvvImage::DrawToHDC(HDC, RECT*) {}
