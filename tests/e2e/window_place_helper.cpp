// Drives image windows for window_place_test.py by commands on its standard
// input, a line at a time, each line answered "done LINE" once it ran, while
// a 10 ms key wait keeps the events going. Commands of one line, separated
// by ';', run one after the other with no event between them, as a
// program's calls do:
//   open NAME FLAGS | move NAME X Y | resize NAME W H | show NAME W H (a
//   green picture) | trackbars NAME N | destroy NAME | quit | exposed NAME
//   (waits up to 10 s for the window system to show the window, for a
//   desktop the test cannot look at; "not exposed NAME" if it does not)
#include "vislib.h"

#include <QWidget>
#include <QWindow>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

void ShowGreen(const std::string& name, int width, int height) {
    IplImage* picture = cvCreateImage(cvSize(width, height), IPL_DEPTH_8U, 3);
    cvSet(picture, cvScalar(0, 255, 0, 0));
    cvShowImage(name.c_str(), picture);
    cvReleaseImage(&picture);
}

void AddTrackbars(const std::string& name, int count) {
    static int values[8];
    for (int i = 0; i < count && i < 8; ++i)
        cvCreateTrackbar(("barra" + std::to_string(i)).c_str(), name.c_str(), &values[i], 10, nullptr);
}

bool Exposed(const std::string& name) {
    const auto* area = static_cast<const QWidget*>(cvGetWindowHandle(name.c_str()));
    const QWindow* handle = area ? area->window()->windowHandle() : nullptr;
    return handle && handle->isExposed();
}

void WaitExposed(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Exposed(name) && std::chrono::steady_clock::now() < deadline) cvWaitKey(10);
    if (!Exposed(name)) std::printf("not exposed %s\n", name.c_str());
}

// Runs one command; false for quit.
bool RunCommand(const std::string& text) {
    std::istringstream words(text);
    std::string command, name;
    int a = 0, b = 0;
    words >> command >> name >> a >> b;
    if (command == "quit") return false;
    if (command == "open") cvNamedWindow(name.c_str(), a);
    else if (command == "move") cvMoveWindow(name.c_str(), a, b);
    else if (command == "resize") cvResizeWindow(name.c_str(), a, b);
    else if (command == "show") ShowGreen(name, a, b);
    else if (command == "trackbars") AddTrackbars(name, a);
    else if (command == "destroy") cvDestroyWindow(name.c_str());
    else if (command == "exposed") WaitExposed(name);
    return true;
}

// Runs the commands of one line; false once one was quit.
bool Run(const std::string& line) {
    std::istringstream commands(line);
    for (std::string command; std::getline(commands, command, ';');)
        if (!RunCommand(command)) return false;
    std::printf("done %s\n", line.c_str());
    return true;
}

bool InputWaiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 5) > 0;  // also paces the loop while no window is open
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    cvInitSystem(0, nullptr);
    std::printf("ready\n");
    for (;;) {
        cvWaitKey(10);
        if (!InputWaiting()) continue;
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) break;
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
        if (!Run(command)) break;
    }
    return 0;
}
