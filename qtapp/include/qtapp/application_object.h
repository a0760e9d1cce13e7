// The process's one Qt application object, made the same way whoever needs it
// first: the image library at its first window function, or the form
// library's Application->Initialize.
#pragma once

namespace qtapp {

// Makes the Qt application object unless one exists, Qt's high-DPI scaling
// left on: sizes are logical pixels, scaled by the screen's factor. It lives
// until the process ends, as the image windows may outlive anything the
// program scopes; Qt keeps references to argc and argv for as long, so both
// must live as long.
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

// False on a platform where the window system alone places windows (Wayland):
// a program can neither put a window somewhere nor learn where it is.
bool WindowsCanBePlaced();

}  // namespace qtapp
