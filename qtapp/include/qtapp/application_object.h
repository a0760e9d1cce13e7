// The process's one Qt application object, made the same way whoever needs it
// first: the image library at its first window function, or the form
// library's Application->Initialize.
#pragma once

namespace qtapp {

// Makes the Qt application object unless one exists, from the program's
// arguments (argv must live as long as the process, as main's does), Qt's
// high-DPI scaling left on: sizes are logical pixels, scaled by the screen's
// factor. It lives until the process ends, as the image windows may outlive
// anything the program scopes. Qt takes its own options (-platform ...) out
// of argv, and argc is then the count of those left.
//
// Its platform is Qt's X11 one whenever an X server is reachable, on a
// Wayland desktop too (through its XWayland), since only there can a program
// place its windows; else Wayland. A platform the user chose (QT_QPA_PLATFORM,
// -platform) stands; of a list, the first entry that answers is taken.
//
// Returns whether the object exists afterwards: false, with nothing made and
// nothing printed, when no display can be opened (no X server, no Wayland
// compositor, or none of the user's platforms answers).
bool EnsureApplication(int& argc, char** argv);

// The same for a caller with no arguments to give (the image library in a
// program without forms, a test): the application is named "vislib".
bool EnsureApplication();

// False on a platform where the window system alone places windows (Wayland):
// a program can neither put a window somewhere nor learn where it is.
bool WindowsCanBePlaced();

}  // namespace qtapp
