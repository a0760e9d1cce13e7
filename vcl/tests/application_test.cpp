// The application object: the message loop ends with the main form, whatever
// else is open, and never loses a request to end; errors are shown in a box.
#include "vcl/application.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "message_box_watch.h"
#include "vcl/vcl.h"

namespace {

class TMainForm : public TForm {
public:
    // The base class has read the text and made the components by the time the initialiser of
    // Button1 looks its component up.
    explicit TMainForm(TComponent* Owner)
        : TForm(Owner, "TFORM1", R"(object Form1: TForm1
  Caption = 'Principal'
  object Button1: TButton
    Caption = 'Esperar'
    OnClick = Button1Click
  end
end
)",
                {{"Button1Click", Handler(this, &TMainForm::Button1Click)}}),
          Button1(Component<TButton>("Button1")) {}

    TButton* Button1;

    // Dispatches events for a while, as the image library's key wait does
    // inside a handler; the main form may be closed meanwhile.
    void Button1Click(TObject*) {
        // Runs the full 300 ms even when the form is closed meanwhile, in slices of about 10 ms;
        // handlerReturned therefore says that the handler went to its end.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        handlerReturned = true;
    }

    bool handlerReturned = false;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        Application->CreateForm(form);
    }
    // The main form is cleared before it is deleted, so the application keeps no pointer to it,
    // and the next SetUp's CreateForm makes its own form the main one again.
    void TearDown() override {
        Application->MainForm = nullptr;
        delete form;
    }

    TMainForm* form = nullptr;
};

TEST_F(ApplicationTest, FirstFormCreatedIsTheMainForm) {
    EXPECT_EQ(Application->MainForm, form);
    EXPECT_EQ(form->Owner(), Application);
    TMainForm* second = nullptr;
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm, form);
    delete second;
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsRunWhileAnotherWindowIsOpen) {
    QWidget imageWindow;
    imageWindow.setWindowTitle("Imagen");
    imageWindow.show();
    // Scheduled before Run, which blocks until the loop ends. Qt's own rule, to quit when the last
    // window is closed, would not end it here because imageWindow stays open.
    Later([&] { form->Close(); }, 20);
    Application->Run();
    EXPECT_FALSE(form->Visible);
    EXPECT_TRUE(imageWindow.isVisible());
}

TEST_F(ApplicationTest, CloseDuringANestedDispatchEndsRunOnceTheHandlerReturns) {
    // The click starts 300 ms of nested dispatch and the close comes about 50 ms into it, so the
    // request to end arrives inside the handler's event processing.
    Later([&] {
        Later([&] { form->Close(); }, 50);
        form->Button1->Click();
    });
    Application->Run();
    EXPECT_TRUE(form->handlerReturned);
    EXPECT_FALSE(form->Visible);
}

TEST_F(ApplicationTest, TerminateBeforeRunIsNotLost) {
    Application->Terminate();
    // Would end Run if the request were lost; goes with the form.
    bool closedByTimer = false;
    // The form's widget is the timer's context: once TearDown has destroyed it, the lambda can no
    // longer run with a reference to the dead closedByTimer.
    QTimer::singleShot(10000, form->Handle(), [&] {
        closedByTimer = true;
        form->Close();
    });
    Application->Run();
    EXPECT_FALSE(closedByTimer) << "the request before Run was lost";
}

TEST_F(ApplicationTest, QueuedHandlersRunInOrderInTheLoopWithTheMainFormShownAndTheirErrorsShown) {
    MessageBoxWatch watch;
    std::vector<std::string> ran;
    // This handler throws and the next one must still run; that one also closes the form, which is
    // what ends Run.
    Application->Queue([&] {
        ran.push_back(form->Visible ? "shown" : "hidden");
        throw Exception("Falta el archivo");
    });
    Application->Queue([&] {
        ran.push_back("second");
        form->Close();
    });
    EXPECT_TRUE(ran.empty());
    Application->Run();
    EXPECT_EQ(ran, (std::vector<std::string>{"shown", "second"}));
    EXPECT_EQ(watch.texts, QStringList{"Falta el archivo"});
}

TEST_F(ApplicationTest, ShowExceptionShowsTheMessageAlsoWhenEmpty) {
    MessageBoxWatch watch;
    Application->ShowException(Exception(""));
    Application->ShowException(Exception("Mensaje"));
    EXPECT_EQ(watch.texts, (QStringList{"", "Mensaje"}));
}

TEST_F(ApplicationTest, ErrorOtherThanExceptionInAHandlerIsShownEmpty) {
    MessageBoxWatch watch;
    // A logic_error is not an Exception, so the box comes up without its text.
    form->Button1->OnClick = [](TObject*) { throw std::logic_error("hidden"); };
    form->Show();
    QTest::mouseClick(form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(watch.texts, QStringList{""});
}

TEST(MessageBox, ShowMessageShowsTheTextWithAnOkButton) {
    int buttons = 0;
    // The buttons are counted while the box is up; it is a local of ShowMessage and gone when that
    // returns.
    MessageBoxWatch watch([&](QMessageBox& box) { buttons = box.buttons().size(); });
    ShowMessage("No se puede encontrar ninguna c\xC3\xA1mara.");
    EXPECT_EQ(watch.texts, QStringList{QString::fromUtf8("No se puede encontrar ninguna c\xC3\xA1mara.")});
    EXPECT_EQ(buttons, 1);
}

}  // namespace
