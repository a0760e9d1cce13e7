// The platform is chosen before Qt starts, by reaching the display servers
// ourselves: Qt, given a platform it cannot connect to, prints its warnings
// while it tries the next one of a list, and with none left ends the process
// (abort) instead of letting a program that needs no window go on, or one
// that does say so in its own words.
#include "qtapp/application_object.h"

#include <QApplication>
#include <QByteArray>

#include <xcb/xcb.h>

#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qtapp {

namespace {

constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";

// Qt keeps a reference to the argument count, and to the vector, for the
// application's life: both live here, as long as the process.
struct ApplicationArguments {
    int count = 0;
    char name[sizeof "vislib"] = "vislib";
    char* nameAlone[2] = {name, nullptr};
};
ApplicationArguments arguments;

// The X display named by Qt's -display option, else DISPLAY.
bool XServerReachable(const char* displayArgument) {
    if (!displayArgument && qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    xcb_connection_t* connection = xcb_connect(displayArgument, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

// The compositor's socket as the Wayland client library finds it:
// WAYLAND_DISPLAY ("wayland-0" when unset), in XDG_RUNTIME_DIR unless absolute.
bool WaylandCompositorReachable() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return true;  // handed down connected
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty()) path = "wayland-0";
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return false;
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) return false;
    const bool reached = connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(socketFd);
    return reached;
}

// A platform entry as Qt takes it: a name, then options after ':'. Only the
// display servers' platforms can be missing; the others (offscreen, vnc,
// eglfs...) are left to Qt.
bool PlatformUsable(const QByteArray& entry, const char* displayArgument) {
    const qsizetype colon = entry.indexOf(':');
    const QByteArray name = colon < 0 ? entry : entry.left(colon);
    if (name.startsWith("xcb")) return XServerReachable(displayArgument);
    if (name.startsWith("wayland")) return WaylandCompositorReachable();
    return !name.isEmpty();
}

// The value of one of Qt's own options (-platform, -display, also with two
// dashes), which Qt takes before the environment.
const char* QtOption(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i) {
        const char* name = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(name, option) == 0) return argv[i + 1];
    }
    return nullptr;
}

// The first usable entry of a list ("xcb;wayland"), if any.
std::optional<QByteArray> FirstUsable(const QByteArray& list, const char* displayArgument) {
    for (const QByteArray& entry : list.split(';'))
        if (PlatformUsable(entry.trimmed(), displayArgument)) return entry.trimmed();
    return std::nullopt;
}

// What Qt is to start on, as QT_QPA_PLATFORM's value for the application's
// construction; nothing when no display can be opened. The user's choice
// stands, narrowed to the entry of it that answers; without one, X11
// whenever an X server is reachable (on a Wayland desktop too, through its
// XWayland), else Wayland.
std::optional<QByteArray> ChoosePlatform(int argc, char** argv) {
    const char* display = QtOption(argc, argv, "-display");
    if (const char* argument = QtOption(argc, argv, "-platform"))
        return FirstUsable(argument, display) ? std::optional<QByteArray>(qgetenv(kPlatformVariable)) : std::nullopt;
    if (!qEnvironmentVariableIsEmpty(kPlatformVariable)) return FirstUsable(qgetenv(kPlatformVariable), display);
    return FirstUsable("xcb;wayland", display);
}

}  // namespace

bool EnsureApplication(int& argc, char** argv) {
    if (QApplication::instance()) return true;
    const std::optional<QByteArray> platform = ChoosePlatform(argc, argv);
    if (!platform) return false;
    // The choice is this process's own, not one its children should inherit.
    const bool userSet = qEnvironmentVariableIsSet(kPlatformVariable);
    const QByteArray userValue = qgetenv(kPlatformVariable);
    if (!platform->isEmpty()) qputenv(kPlatformVariable, *platform);
    arguments.count = argc;
    new QApplication(arguments.count, argv);  // lives until the process ends
    argc = arguments.count;
    if (userSet)
        qputenv(kPlatformVariable, userValue);
    else
        qunsetenv(kPlatformVariable);
    return true;
}

bool EnsureApplication() {
    int count = 1;
    return EnsureApplication(count, arguments.nameAlone);
}

bool WindowsCanBePlaced() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace qtapp
