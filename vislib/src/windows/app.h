// The one application object shared by the library's windows and the
// program's forms.
#pragma once

namespace vislib {

// Makes the Qt application object when the program has none yet. Safe to
// call often. Returns whether one exists: false when no display can be
// opened, where the library has no windows (image files and capture work
// without one).
bool EnsureApplication();

}  // namespace vislib
