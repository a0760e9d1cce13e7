#include "qtapp/application_object.h"

#include <QApplication>

namespace qtapp {

void EnsureApplication(int& argc, char** argv) {
    if (QApplication::instance()) return;
    new QApplication(argc, argv);  // lives until the process ends
}

}  // namespace qtapp
