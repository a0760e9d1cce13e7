// Shows two image windows for screen_scale_test.py: "fitted" (autosize) with
// a 64 x 48 picture whose every pixel has its own colour, and "stretched"
// with four coloured blocks in a 200 x 100 area. Prints each mouse event in
// picture pixels, "mouse <window> <event> <x> <y>", and ends when a character
// is typed into a window.
#include "vislib.h"

#include <cstdio>

namespace {

void OnMouse(int event, int x, int y, int, void* window) {
    std::printf("mouse %s %d %d %d\n", static_cast<const char*>(window), event, x, y);
}

void SetPixel(IplImage* picture, int x, int y, unsigned char blue, unsigned char green, unsigned char red) {
    auto* pixel = reinterpret_cast<unsigned char*>(picture->imageData + y * picture->widthStep) + x * 3;
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
}

// Blue grows along x, green along y, red constant: each pixel tells its place.
IplImage* Gradient() {
    IplImage* picture = cvCreateImage(cvSize(64, 48), IPL_DEPTH_8U, 3);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) SetPixel(picture, x, y, x * 4, y * 5, 200);
    return picture;
}

// Blue, green / red, white.
IplImage* Blocks() {
    IplImage* picture = cvCreateImage(cvSize(2, 2), IPL_DEPTH_8U, 3);
    SetPixel(picture, 0, 0, 255, 0, 0);
    SetPixel(picture, 1, 0, 0, 255, 0);
    SetPixel(picture, 0, 1, 0, 0, 255);
    SetPixel(picture, 1, 1, 255, 255, 255);
    return picture;
}

void Open(const char* name, int flags, IplImage* picture, int left) {
    cvNamedWindow(name, flags);
    cvMoveWindow(name, left, 100);  // apart, so neither hides the other
    cvShowImage(name, picture);
    cvSetMouseCallback(name, &OnMouse, const_cast<char*>(name));
    cvReleaseImage(&picture);
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Open("fitted", CV_WINDOW_AUTOSIZE, Gradient(), 100);
    Open("stretched", 0, Blocks(), 400);
    cvResizeWindow("stretched", 200, 100);
    std::printf("open\n");
    int key = -1;
    while (key < 0) key = cvWaitKey(10);
    std::printf("key %d\n", key);
    return 0;
}
