#include "qtapp/application_object.h"

#include <QApplication>

namespace qtapp {

namespace {

// Qt tries the platforms of the list in turn: X11 first when DISPLAY names a
// server, Wayland when that server cannot be reached.
constexpr const char* kX11First = "xcb;wayland";

bool ChoosePlatform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    qputenv("QT_QPA_PLATFORM", kX11First);
    return true;
}

}  // namespace

void EnsureApplication(int& argc, char** argv) {
    if (QApplication::instance()) return;
    const bool chosen = ChoosePlatform();
    new QApplication(argc, argv);  // lives until the process ends
    // The choice is this process's own, not one its children should inherit.
    if (chosen) qunsetenv("QT_QPA_PLATFORM");
}

bool WindowsCanBePlaced() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace qtapp
