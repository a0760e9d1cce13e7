// Drives one image window for window_close_test.py: shows "Prueba" with four
// coloured blocks stretched, prints each closed notice, opens the window
// again after it was closed (as a playback loop does), and ends when a
// character is typed into it, leaving the window open for the clean-up.
#include "vislib.h"

#include <cstdio>

namespace {

bool closed = false;

void OnMouse(int event, int x, int y, int flags, void*) {
    if (event != CV_EVENT_WINDOW_CLOSED) return;
    std::printf("closed %d %d %d %d\n", event, x, y, flags);
    closed = true;
}

void Open(const IplImage* picture) {
    cvNamedWindow("Prueba", 0);
    cvShowImage("Prueba", picture);
    cvSetMouseCallback("Prueba", &OnMouse, nullptr);
    std::printf("open\n");
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    IplImage* picture = cvCreateImage(cvSize(2, 2), IPL_DEPTH_8U, 3);
    const unsigned char blocks[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c)
                reinterpret_cast<unsigned char*>(picture->imageData + y * picture->widthStep)[x * 3 + c] =
                    blocks[y][x][c];
    Open(picture);
    for (;;) {
        const int key = cvWaitKey(10);
        if (key >= 0) {
            std::printf("key %d\n", key);
            break;
        }
        if (closed) {
            closed = false;
            Open(picture);
        }
    }
    cvReleaseImage(&picture);
    return 0;
}
