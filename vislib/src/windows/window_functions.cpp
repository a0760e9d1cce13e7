// The exported window functions: each finds its window by name and hands the
// work to it. Every one prepares the window system itself when needed; with
// no display to open there is no window, so only making one fails.
#include "vislib.h"

#include "qtapp/application_object.h"
#include "common/error.h"
#include "windows/callback_boundary.h"
#include "windows/image_window.h"
#include "windows/key_wait.h"
#include "windows/window_list.h"

using namespace vislib;

namespace {

// Null names raise -27 as the reference does; the caller returns its clear result.
bool NameGiven(const char* name, const char* function) {
    if (name) return true;
    VISLIB_RAISE(kErrNullPointer, function, kMsgNullName);
    return false;
}

// Gives null in three cases: a null name (the error is then already raised), no application, or no
// window of that name. Callers turn all three into their own empty result, so an unknown name
// passes silently.
ImageWindow* Window(const char* name, const char* function) {
    // The name is tested first, so a null one is reported even without a display and never reaches
    // FindWindow.
    if (!NameGiven(name, function) || !qtapp::EnsureApplication()) return nullptr;
    return FindWindow(name);
}

}  // namespace

extern "C" {

// Returns 0 even when no application could be made; that failure surfaces as an error in
// cvNamedWindow.
int cvInitSystem(int, char**) {
    qtapp::EnsureApplication();
    return 0;
}

// Nothing to start: events are dispatched on the thread that calls cvWaitKey or runs the program's
// event loop.
int cvStartWindowThread(void) { return 0; }

int cvNamedWindow(const char* name, int flags) {
    if (!NameGiven(name, "cvNamedWindow")) return 0;
    if (!qtapp::EnsureApplication()) {
        VISLIB_RAISE(kErrGeneric, "cvNamedWindow", kMsgNoDisplay);
        return 0;
    }
    // A second call with the same name succeeds but leaves the open window as it is; its new flags
    // are ignored.
    if (FindWindow(name)) return 1;
    return OpenWindow(name, flags, &OfferKey) ? 1 : 0;
}

void cvShowImage(const char* name, const CvArr* image) {
    ImageWindow* window = Window(name, "cvShowImage");
    // A null image is skipped without an error, and the window keeps the picture it has.
    if (window && image) window->ShowImage(image);
}

void cvResizeWindow(const char* name, int width, int height) {
    if (ImageWindow* window = Window(name, "cvResizeWindow")) window->ResizePicture(width, height);
}

void cvMoveWindow(const char* name, int x, int y) {
    if (ImageWindow* window = Window(name, "cvMoveWindow")) window->MoveFrame(x, y);
}

void cvDestroyWindow(const char* name) {
    if (ImageWindow* window = Window(name, "cvDestroyWindow")) DestroyWindow(window);
}

void cvDestroyAllWindows(void) { DestroyAllWindows(); }

int cvCreateTrackbar(const char* trackbar_name, const char* window_name, int* value, int count,
                     CvTrackbarCallback on_change) {
    if (!NameGiven(trackbar_name, "cvCreateTrackbar")) return 0;
    ImageWindow* window = Window(window_name, "cvCreateTrackbar");
    // The window's Trackbar record holds the pointer itself, so a non-null value must stay alive
    // until the window is retired.
    return window ? window->CreateTrackbar(trackbar_name, value, count, on_change) : 0;
}

int cvGetTrackbarPos(const char* trackbar_name, const char* window_name) {
    // Failure is -1 here, since 0 is a valid position.
    if (!NameGiven(trackbar_name, "cvGetTrackbarPos")) return -1;
    ImageWindow* window = Window(window_name, "cvGetTrackbarPos");
    return window ? window->TrackbarPos(trackbar_name) : -1;
}

void cvSetTrackbarPos(const char* trackbar_name, const char* window_name, int pos) {
    if (!NameGiven(trackbar_name, "cvSetTrackbarPos")) return;
    if (ImageWindow* window = Window(window_name, "cvSetTrackbarPos"))
        window->SetTrackbarPos(trackbar_name, pos);
    // Must come after SetTrackbarPos has returned: a callback that destroys its own window would
    // otherwise have it deleted while its method still runs.
    DeleteRetired();  // a window the callback destroyed, when no window's event runs
}

void cvSetMouseCallback(const char* window_name, CvMouseCallback on_mouse, void* param) {
    if (ImageWindow* window = Window(window_name, "cvSetMouseCallback"))
        window->SetMouseCallback(on_mouse, param);
}

void* cvGetWindowHandle(const char* name) {
    ImageWindow* window = Window(name, "cvGetWindowHandle");
    // The handle is the address of the picture area, not of the outer frame.
    return window ? static_cast<void*>(window->Picture()) : nullptr;
}

const char* cvGetWindowName(void* window_handle) {
    ImageWindow* window = FindWindowByHandle(window_handle);
    // Points into the window's own string, so it dangles once the window is deleted; callers
    // keeping the name must copy it.
    return window ? window->Name().c_str() : nullptr;
}

void cvSetPreprocessFuncWin32(CvWin32WindowCallback callback) { SetPreprocessHook(callback); }
void cvSetPostprocessFuncWin32(CvWin32WindowCallback callback) { SetPostprocessHook(callback); }

}  // extern "C"
