// The list of image windows and its clean-up at the end of the program.
//
// Windows still open when the program ends are stored by the clean-up, on
// whichever end comes first: the application's main loop returning (the
// windows are destroyed then), the application object's destruction, or the
// process's exit. The last two only store: the window system may already be
// gone, so the frames come from what each window last saw, and the widgets
// stay reachable from the list until the process is gone.
#include "windows/window_list.h"

#include "windows/callback_boundary.h"
#include "windows/image_window.h"
#include "windows/window_store.h"

#include "qtapp/application_object.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vislib {

namespace {

struct WindowListState {
    std::vector<ImageWindow*> windows;  // owned; in the order they were made
    std::vector<ImageWindow*> leftAtExit;  // stored at process end, never deleted
    QPointer<QCoreApplication> cleanUpApplication;  // whose aboutToQuit is connected
    bool exitHandlerSet = false;
    // Read when a window opens, as the platform is gone by the process's end.
    bool placesKnown = true;
};

// Never destroyed: the exit handler still finds it.
WindowListState& List() {
    static auto* state = new WindowListState;
    return *state;
}

void Unlink(ImageWindow* window) {
    auto& windows = List().windows;
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

// Where the window system alone places windows, a frame's place is not known:
// only its size is stored, and a place stored by an earlier run stays.
void StoreFrame(const ImageWindow& window, const QRect& frame) {
    const QString name = QString::fromUtf8(window.Name().c_str());
    if (List().placesKnown)
        StoreWindowPlace(name, frame);
    else
        StoreWindowSize(name, frame.size());
}

void StorePlace(ImageWindow* window) { StoreFrame(*window, window->OuterRect()); }

void StoreAllLeftOpen() {
    auto& state = List();
    for (ImageWindow* window : state.windows) {
        StoreFrame(*window, window->LastOuterRect());
        state.leftAtExit.push_back(window);
    }
    state.windows.clear();
}

// Qt's quit closes every window before it ends the loop; those close events
// are no user's, so the windows are destroyed as at the program's end first.
class QuitWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) DestroyAllWindows();
        return false;
    }
};

// aboutToQuit and the quit request of the application in use; the exit paths
// once per process.
void SetUpCleanUp() {
    auto& state = List();
    QCoreApplication* application = QCoreApplication::instance();
    if (application && state.cleanUpApplication != application) {
        state.cleanUpApplication = application;
        application->installEventFilter(new QuitWatch(application));
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, &DestroyAllWindows);
        qAddPostRoutine(&StoreAllLeftOpen);
    }
    if (!state.exitHandlerSet) {
        // Set after the store was first read, so the settings' own state outlives it.
        std::atexit(&StoreAllLeftOpen);
        state.exitHandlerSet = true;
    }
}

}  // namespace

ImageWindow* FindWindow(const char* name) {
    for (ImageWindow* window : List().windows)
        if (window->Name() == name) return window;
    return nullptr;
}

ImageWindow* FindWindowByHandle(const void* handle) {
    for (ImageWindow* window : List().windows)
        if (static_cast<const void*>(window->Picture()) == handle) return window;
    return nullptr;
}

bool AnyWindowOpen() { return !List().windows.empty(); }

ImageWindow* OpenWindow(const std::string& name, int flags, std::function<void(int code)> keyTyped) {
    auto* window = new ImageWindow(name, flags, WindowOwner{std::move(keyTyped), &RemoveClosedWindow});
    List().placesKnown = qtapp::WindowsCanBePlaced();
    List().windows.push_back(window);
    window->OpenAt(LoadWindowPlace(QString::fromUtf8(name.c_str())));
    SetUpCleanUp();
    return window;
}

void DestroyWindow(ImageWindow* window) {
    StorePlace(window);
    Unlink(window);
    if (!CallbacksRunning::Now()) {
        delete window;
        return;
    }
    window->Retire();
    RetireLater(window);
}

void DestroyAllWindows() {
    // Newest first, as each is unlinked while the list is walked.
    while (!List().windows.empty()) DestroyWindow(List().windows.back());
}

void RemoveClosedWindow(ImageWindow* window) {
    if (std::find(List().windows.begin(), List().windows.end(), window) == List().windows.end()) return;
    DestroyWindow(window);
}

}  // namespace vislib
