// A form is built in visible steps: defaults, then the form file read for its
// class (components made, properties set, handlers bound by name).
#include "vcl/form.h"

#include <QFile>
#include <QFont>
#include <QPalette>

#include "form_file_parser.h"
#include "form_reader.h"
#include "form_widget.h"
#include "vcl/application.h"

namespace {

// Forms are compiled into the program as Qt resources under this prefix,
// named by their resource name (vcl_add_form in vcl/CMakeLists.txt).
std::string LoadFormResource(const std::string& resourceName) {
    QFile file(QString::fromStdString(":/forms/" + resourceName));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Form resource " + resourceName + " not found in the program");
    return file.readAll().toStdString();
}

}  // namespace

TForm::TForm(TComponent* Owner, const std::string& resourceName, const THandlerTable& handlers)
    : TForm(Owner, resourceName, LoadFormResource(resourceName), handlers) {}

TForm::TForm(TComponent* Owner, const std::string& resourceName, const std::string& formText,
             const THandlerTable& handlers)
    : TComponent(Owner),
      Caption([this] { return window_->windowTitle().toStdString(); },
              [this](const std::string& text) { window_->setWindowTitle(QString::fromStdString(text)); }),
      Left([this] { return window_->frameGeometry().x(); },
           [this](int x) { window_->move(x, window_->frameGeometry().y()); }),
      Top([this] { return window_->frameGeometry().y(); },
          [this](int y) { window_->move(window_->frameGeometry().x(), y); }),
      Width([this] { return window_->OuterSize().width(); },
            [this](int width) { window_->SetOuterSize({width, window_->OuterSize().height()}); }),
      Height([this] { return window_->OuterSize().height(); },
             [this](int height) { window_->SetOuterSize({window_->OuterSize().width(), height}); }),
      ClientWidth([this] { return window_->width(); },
                  [this](int width) { window_->SetClientSize({width, window_->height()}); }),
      ClientHeight([this] { return window_->height(); },
                   [this](int height) { window_->SetClientSize({window_->width(), height}); }),
      Position([this] { return window_->Centred() ? poScreenCenter : poDesigned; },
               [this](TPosition position) { window_->SetCentred(position == poScreenCenter); }),
      Visible([this] { return window_->isVisible(); }, [this](bool visible) { window_->setVisible(visible); }),
      window_(new vcl::FormWidget) {
    try {
        SetDefaults();
        ReadFormFile(resourceName, formText, handlers);
    } catch (...) {
        DestroyComponents();
        delete window_;
        throw;
    }
}

TForm::~TForm() {
    DestroyComponents();  // their widgets are children of the window
    delete window_;
}

// The class library's default form: button-face colour, window-text colour,
// "MS Sans Serif" at height -11, i.e. 11 pixels (the application maps the
// family to an installed sans font).
void TForm::SetDefaults() {
    window_->setAttribute(Qt::WA_QuitOnClose, false);
    window_->SetColor(window_->palette().color(QPalette::Button));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    window_->setFont(font);
    window_->closeQuery = [this] {
        bool canClose = true;
        if (OnCloseQuery && !vcl::Dispatch([&] { OnCloseQuery(this, canClose); })) return false;
        return canClose;
    };
    window_->closed = [this] {
        if (Application->MainForm == this) Application->Terminate();
    };
}

void TForm::ReadFormFile(const std::string& resourceName, const std::string& formText,
                         const THandlerTable& handlers) {
    vcl::ReadForm(*this, vcl::ParseFormFile(resourceName, formText), resourceName, handlers);
}

void TForm::Show() {
    vcl::FocusFirstControl(*this);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TForm::Close() { window_->close(); }

QWidget* TForm::Handle() const { return window_; }
