// The open-file dialog: Qt's own dialog rather than the desktop's, so that it
// behaves the same everywhere, over the active form.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include "vcl/dialogs.h"

namespace {

// As a name is typed, Qt's dialog selects the file it names in its list; the
// selection then wins over the typed text when the dialog is accepted, and
// Qt writes the selected file's bare name over the typed path whenever the
// name field is not the focus widget of the active window at that moment
// (seen on a loaded machine). The typed name is what opens.
void KeepTypedNames(QFileDialog& dialog) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name) QObject::disconnect(name, SIGNAL(textChanged(QString)), &dialog, SLOT(_q_autoCompleteFileName(QString)));
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* Owner) : TComponent(Owner) {}

bool TOpenDialog::Execute() {
    // No file-type filter: every file is offered.
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(Title),
                       QString::fromStdString(InitialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    KeepTypedNames(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    return true;
}
