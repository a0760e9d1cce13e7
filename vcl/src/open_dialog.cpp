// The open-file dialog: Qt's own dialog rather than the desktop's, so that it
// behaves the same everywhere, over the active form.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "vcl/dialogs.h"

namespace {

// As a name is typed, Qt's dialog selects the file it names in its list; the
// selection then wins over the typed text when the dialog is accepted, and
// Qt writes the selected file's bare name over the typed path whenever the
// name field is not the focus widget of the active window at that moment
// (seen on a loaded machine). The typed name is what opens: a name the user
// typed since last picking a file in the list is taken as typed.
class TypedNameDialog final : public QFileDialog {
public:
    TypedNameDialog(QWidget* parent, const QString& caption, const QString& directory)
        : QFileDialog(parent, caption, directory) {
        setOption(QFileDialog::DontUseNativeDialog);  // Qt's widgets exist from here on
        if (auto* name = findChild<QLineEdit*>())
            connect(name, &QLineEdit::textEdited, this, [this](const QString& text) { typed_ = text; });
        // A file picked in the list (a click, the arrow keys) becomes the
        // current one; the selection that typing makes does not.
        connect(this, &QFileDialog::currentChanged, this, [this] { typed_.clear(); });
    }

    // The file chosen: the typed one, or else Qt's choice.
    QString ChosenFile() const {
        if (!typedFile_.isEmpty()) return typedFile_;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.constFirst();
    }

    void accept() override {
        const QFileInfo typed(QDir(directory().absolutePath()).filePath(typed_));
        if (!typed_.isEmpty() && !typed_.startsWith(u'~') && typed.isFile()) {
            typedFile_ = QDir::cleanPath(typed.absoluteFilePath());
            QDialog::accept();
            return;
        }
        typedFile_.clear();
        QFileDialog::accept();  // folders are entered, missing names refused, as Qt does
    }

private:
    QString typed_;      // the name field's text as the user last typed it
    QString typedFile_;  // that name as an existing file, once accepted
};

}  // namespace

TOpenDialog::TOpenDialog(TComponent* Owner) : TComponent(Owner) {}

bool TOpenDialog::Execute() {
    // No file-type filter: every file is offered.
    TypedNameDialog dialog(QApplication::activeWindow(), QString::fromStdString(Title),
                           QString::fromStdString(InitialDir));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QString chosen = dialog.ChosenFile();
    if (chosen.isEmpty()) return false;
    FileName = QFile::encodeName(chosen).toStdString();
    return true;
}
