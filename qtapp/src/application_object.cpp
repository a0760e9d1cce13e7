#include "qtapp/application_object.h"

#include <QApplication>

namespace qtapp {

void EnsureApplication(int& argc, char** argv) {
    if (QApplication::instance()) return;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    new QApplication(argc, argv);  // lives until the process ends
}

}  // namespace qtapp
