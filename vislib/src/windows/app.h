// The one application object shared by the library's windows and the
// program's forms.
#pragma once

namespace vislib {

// Makes the Qt application object when the program has none yet (with
// high-DPI scaling off, so that sizes stay in pixels). Safe to call often.
void EnsureApplication();

}  // namespace vislib
