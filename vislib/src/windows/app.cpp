// The application object for programs that have none of their own: one that
// only calls the library gets it at its first window function.
#include "windows/app.h"

#include "qtapp/application_object.h"

namespace vislib {

bool EnsureApplication() {
    // Qt keeps references to argc and argv for the application's life.
    static int argc = 1;
    static char name[] = "vislib";
    static char* argv[] = {name, nullptr};
    return qtapp::EnsureApplication(argc, argv);
}

}  // namespace vislib
