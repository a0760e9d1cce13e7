// The start-up routine: what escapes it is shown in one message box and the
// result is 0 whatever happened.
#include "startup/start_up.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "message_box_watch.h"
#include "vcl/vcl.h"

namespace {

class TTestForm : public TForm {
public:
    // The form's description is passed as text, so the tests need no form file.
    explicit TTestForm(TComponent* Owner)
        : TForm(Owner, "TFORM1", "object Form1: TForm1\n  Caption = 'Prueba'\nend\n", {}) {}
};

// Global so that captureless lambdas can reach it too. It points to a form only after CreateForm
// has run.
TTestForm* TestForm = nullptr;

// Each test's form is the application's main form.
void CreateTestForm() {
    // Application outlasts a single StartUp call, so an earlier test's form may still be the main
    // one. As in the VCL, CreateForm makes a form the main form only while there is none.
    Application->MainForm = nullptr;
    Application->CreateForm(TestForm);
}

// A writable array, because argv takes char* and a string literal does not convert to it.
char programName[] = "start_up_test";
char* arguments[] = {programName, nullptr};

TEST(StartUp, ShowsAnEscapingExceptionWithItsMessageAndReturnsZero) {
    MessageBoxWatch watch;
    // The throw comes before Run is reached, so no form has to be closed for StartUp to return.
    const int status = StartUp(1, arguments, [] { throw Exception("No hay memoria"); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(watch.texts, QStringList{"No hay memoria"});
}

TEST(StartUp, ShowsAnyOtherErrorAsAnEmptyExceptionAndReturnsZero) {
    // The unary plus turns each lambda into a plain function pointer. Both then share one type,
    // which the braced list needs.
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
        // Arranged before Run starts, since Run returns only after the form closes.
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

TEST(StartUp, HandsTheFirstArgumentAsAFullPathToTheOpenerOnceTheFormIsShown) {
    MessageBoxWatch watch;
    // Normalising works on the text alone: "pictures/.." cancels out and "." is dropped, leaving
    // pictures/halves.png under the working folder. Neither the folder nor the file has to exist.
    char relative[] = "pictures/../pictures/./halves.png";
    char second[] = "ignored.png";
    char* withFile[] = {programName, relative, second, nullptr};
    const std::string namedBefore = FirstFileArgument(3, withFile);
    std::string opened;
    bool wasShown = false;
    StartUp(3, withFile, CreateTestForm,
            [&](const std::string& fileName) {
                opened = fileName;
                wasShown = TestForm->Visible;
                TestForm->Close();
            });
    EXPECT_EQ(opened, (std::filesystem::current_path() / "pictures" / "halves.png").string());
    EXPECT_EQ(namedBefore, opened);  // what a program may start reading early
    EXPECT_TRUE(wasShown);
    EXPECT_TRUE(watch.texts.isEmpty());
}

TEST(StartUp, WithoutAFileTheOpenerIsNotCalled) {
    char empty[] = "";
    char* emptyName[] = {programName, empty, nullptr};
    // The first pair fails HasFileArgument on argc, the second on the empty first character.
    for (auto [argc, argv] : {std::pair{1, arguments}, std::pair{2, emptyName}}) {
        bool opened = false;
        StartUp(argc, argv,
                [] {
                    CreateTestForm();
                    // The delay keeps the loop running for a while, so an opener queued by mistake
                    // would get its turn and be noticed.
                    Later([] { TestForm->Close(); }, 50);
                },
                [&](const std::string&) { opened = true; });
        EXPECT_FALSE(opened) << "argc " << argc;
        EXPECT_EQ(FirstFileArgument(argc, argv), "") << "argc " << argc;
    }
}

// Before the application exists nothing could show the error: the early
// name is empty, and StartUp shows the error once it can.
TEST(StartUp, ARelativeFileWhileTheWorkingFolderIsGoneIsAnErrorShownNotACrash) {
    const std::filesystem::path home = std::filesystem::current_path();
    const std::filesystem::path gone = std::filesystem::temp_directory_path() / "start-up-test-gone";
    std::filesystem::create_directories(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    char relative[] = "halves.png";
    char* withFile[] = {programName, relative, nullptr};
    // A value other than the expected empty one, so the check below proves that the assignment
    // took place.
    std::string early = "unset";
    EXPECT_NO_THROW(early = FirstFileArgument(2, withFile));
    MessageBoxWatch watch;
    bool opened = false;
    QObject pending;  // its timer goes with it, should the loop never run
    // The form is created first, then FullPath throws while the queued call is still being built.
    // Neither Queue nor Run is reached, so the opener cannot run.
    StartUp(2, withFile,
            [&] {
                CreateTestForm();
                QTimer::singleShot(50, &pending, [] { TestForm->Close(); });
            },
            [&](const std::string&) { opened = true; });
    // Restored before the checks, so later tests can resolve relative paths again.
    std::filesystem::current_path(home);
    EXPECT_EQ(early, "");
    EXPECT_FALSE(opened);
    EXPECT_EQ(watch.texts.size(), 1);
}

TEST(StartUp, AnErrorOfTheOpenerIsShownAndTheFormGoesOn) {
    MessageBoxWatch watch;
    // Already full and normal, so FullPath leaves it unchanged and the message below can be
    // compared literally.
    char file[] = "/pictures/missing.png";
    char* withFile[] = {programName, file, nullptr};
    bool stillShown = false;
    StartUp(2, withFile,
            CreateTestForm,
            [&](const std::string& fileName) {
                // Must be arranged before the throw, which ends the opener. It looks at the form
                // after the error has left the handler.
                Later([&] {
                    stillShown = TestForm->Visible;
                    TestForm->Close();
                }, 50);
                throw Exception("No se puede abrir " + fileName);
            });
    EXPECT_EQ(watch.texts, QStringList{"No se puede abrir /pictures/missing.png"});
    EXPECT_TRUE(stillShown);
}

}  // namespace
