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
void EnsureApplication(int& argc, char** argv);

}  // namespace qtapp
