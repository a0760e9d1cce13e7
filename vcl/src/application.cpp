// The application object. Its message loop is a loop of its own rather than
// Qt's application loop with quit-on-last-window: the main form's close ends
// it whatever other windows (image windows) stay open, and a Terminate made
// during a nested dispatch is kept as a flag, so it is never lost, and takes
// effect when the nested dispatch has returned to this loop.
#include "vcl/application.h"

#include "qtapp/application_object.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

TApplication* Application = new TApplication;  // one per process, never destroyed

namespace {

struct MessageLoop {
    QPointer<QEventLoop> running;  // the loop of Run, while it runs
};
MessageLoop messageLoop;

// What the form file calls "MS Sans Serif" is not on Linux; these are the
// nearest sans fonts that are, in order of preference.
void SubstituteFormFont() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

}  // namespace

TApplication::TApplication() : TComponent(nullptr) {}

void TApplication::Initialize() {
    qtapp::EnsureApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    SubstituteFormFont();
}

void TApplication::Run() {
    if (MainForm && !terminated_) {
        QEventLoop loop;
        messageLoop.running = &loop;
        MainForm->Show();
        if (!terminated_) loop.exec();
        messageLoop.running = nullptr;
    }
    terminated_ = false;  // a later Run starts afresh
}

void TApplication::Terminate() {
    terminated_ = true;
    if (messageLoop.running) messageLoop.running->quit();
}

void TApplication::Queue(std::function<void()> handler) {
    QTimer::singleShot(0, QApplication::instance(),
                       [handler = std::move(handler)] { vcl::Dispatch(handler); });
}

void TApplication::ShowException(const Exception& error) {
    if (!QApplication::instance()) Initialize();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    QString::fromStdString(error.Message), QMessageBox::Ok);
    box.exec();
}

namespace vcl {

bool Dispatch(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        // Any other error is shown as an Exception with an empty message.
        try {
            throw Exception("");
        } catch (const Exception& error) {
            Application->ShowException(error);
        }
    }
    return false;
}

}  // namespace vcl
