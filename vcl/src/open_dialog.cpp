// The open-file dialog: Qt's own dialog rather than the desktop's, so that it
// behaves the same everywhere, over the active form.
#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include "vcl/dialogs.h"

TOpenDialog::TOpenDialog(TComponent* Owner) : TComponent(Owner) {}

bool TOpenDialog::Execute() {
    // No file-type filter: every file is offered.
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(Title),
                       QString::fromStdString(InitialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    return true;
}
