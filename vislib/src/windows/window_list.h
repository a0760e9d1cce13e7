// The image windows that exist, by name. The list owns them.
#pragma once

#include <functional>
#include <string>

namespace vislib {

class ImageWindow;

// The window of that name (bytes compared exactly), or null.
ImageWindow* FindWindow(const char* name);
// The window whose picture area this handle is, or null.
ImageWindow* FindWindowByHandle(const void* handle);
bool AnyWindowOpen();

// Makes, places (from the store) and shows a window; the list keeps it, and
// removes it when the user closes it. Characters typed into it go to keyTyped.
ImageWindow* OpenWindow(const std::string& name, int flags, std::function<void(int code)> keyTyped);

// Stores the window's place, unlinks and deletes it. No notice is sent.
// While an image window's event or a callback runs (callback_boundary.h),
// the window is retired instead: unlinked, hidden and cut off from the
// caller's callbacks and variables at once, deleted once it is safe.
void DestroyWindow(ImageWindow* window);
void DestroyAllWindows();

// The user closed the window (its notice is sent): store, unlink, delete.
void RemoveClosedWindow(ImageWindow* window);

}  // namespace vislib
