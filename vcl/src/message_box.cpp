// The plain message box: the text, an OK button, the program's name as title.
#include <QApplication>
#include <QMessageBox>

#include "vcl/application.h"
#include "vcl/dialogs.h"

void ShowMessage(const std::string& text) {
    if (!QApplication::instance()) Application->Initialize();
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}
