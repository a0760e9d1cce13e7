// Drives one image window for wayland_test.py: opens the window named on the
// command line with a picture, prints the window system the library chose
// ("platform xcb"), then follows lines on its input: "move X Y" moves the
// window with cvMoveWindow, "end" (or the input's end) destroys it, which
// stores its frame, and ends the program.
#include "vislib.h"

#include <QGuiApplication>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string pending;  // input read but not yet taken as commands

// The next whole line of input, "" while none has arrived, "end" once the
// input is closed. Never waits: the window's events go on meanwhile.
std::string NextCommand() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (pending.find('\n') == std::string::npos && poll(&input, 1, 0) > 0) {
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) return "end";
        pending.append(buffer, static_cast<size_t>(count));
    }
    const size_t end = pending.find('\n');
    if (end == std::string::npos) return "";
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* name = argc > 1 ? argv[1] : "Lugar";
    IplImage* picture = cvCreateImage(cvSize(4, 4), IPL_DEPTH_8U, 3);
    cvSet(picture, cvScalar(255, 128, 0));
    cvNamedWindow(name, 0);
    cvShowImage(name, picture);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    for (;;) {
        cvWaitKey(10);
        const std::string command = NextCommand();
        int x = 0, y = 0;
        if (std::sscanf(command.c_str(), "move %d %d", &x, &y) == 2) {
            cvMoveWindow(name, x, y);
            std::printf("moved\n");
        } else if (command == "end") {
            break;
        }
    }
    cvDestroyWindow(name);
    cvReleaseImage(&picture);
    return 0;
}
