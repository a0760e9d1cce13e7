// The application object for programs that have none of their own: one that
// only calls the library gets it at its first window function.
#include "windows/app.h"

#include <QApplication>

namespace vislib {

void EnsureApplication() {
    if (QApplication::instance()) return;
    // Qt keeps references to argc and argv for the application's life.
    static int argc = 1;
    static char name[] = "vislib";
    static char* argv[] = {name, nullptr};
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    new QApplication(argc, argv);  // lives until the process ends
}

}  // namespace vislib
