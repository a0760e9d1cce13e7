// The start-up routine: what escapes it is shown in one message box and the
// result is 0 whatever happened.
#include "frame/start_up.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "message_box_watch.h"
#include "vcl/vcl.h"

namespace {

class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* Owner)
        : TForm(Owner, "TFORM1", "object Form1: TForm1\n  Caption = 'Prueba'\nend\n", {}) {}
};

TTestForm* TestForm = nullptr;

// A writable array, since argv takes char* and a string literal is const.
char programName[] = "start_up_test";
char* arguments[] = {programName, nullptr};

TEST(StartUp, ShowsAnEscapingExceptionWithItsMessageAndReturnsZero) {
    MessageBoxWatch watch;
    // The throw comes from the form-creating step, so Run is never reached and no form has to be
    // closed for StartUp to return.
    const int status = StartUp(1, arguments, [] { throw Exception("No hay memoria"); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(watch.texts, QStringList{"No hay memoria"});
}

TEST(StartUp, ShowsAnyOtherErrorAsAnEmptyExceptionAndReturnsZero) {
    // The unary plus turns each lambda into a plain function pointer; two closures have different
    // types and could not share one initializer list.
    for (auto thrower : {+[] { throw std::runtime_error("not shown"); }, +[] { throw 42; }}) {
        MessageBoxWatch watch;
        EXPECT_EQ(StartUp(1, arguments, thrower), 0);
        EXPECT_EQ(watch.texts, QStringList{""});
    }
}

TEST(StartUp, RunsTheMainFormUntilItClosesAndReturnsZero) {
    MessageBoxWatch watch;
    bool wasShown = false;
    const int status = StartUp(1, arguments, [&] {
        Application->CreateForm(TestForm);
        // Handed over before Run starts, since Run blocks until the form closes. Visible is read
        // before Close, as it is false afterwards.
        Later([&] {
            wasShown = TestForm->Visible;
            TestForm->Close();
        });
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(wasShown);
    EXPECT_FALSE(TestForm->Visible);
    EXPECT_TRUE(watch.texts.isEmpty());
}

}  // namespace
