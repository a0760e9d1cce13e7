// The window-closed notice: event 10 once when the user closes a window, then
// the window is removed and its place stored; none when the library destroys
// windows itself, nor at the end of the program.
#include "window_test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <vector>

using namespace vislib::test;

namespace {

struct Notice {
    int event, x, y, flags;
    void* param;
};
std::vector<Notice> notices;

void Record(int event, int x, int y, int flags, void* param) {
    if (event == CV_EVENT_WINDOW_CLOSED) notices.push_back({event, x, y, flags, param});
}

// The window system's close request, as the close box or Alt+F4 give it.
void CloseAsTheUserDoes(const char* name) {
    Frame(name)->windowHandle()->close();
    QCoreApplication::processEvents();
}

constexpr const char* kExitVariable = "VISLIB_CLOSE_AT_EXIT";

// Started as a child with kExitVariable set: opens a window with a callback
// that prints any notice, and returns from main with the window open.
const bool exitChildRan = [] {
    if (!std::getenv(kExitVariable)) return false;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    cvNamedWindow("left open", 0);
    cvMoveWindow("left open", 77, 66);
    cvSetMouseCallback("left open", [](int event, int, int, int, void*) {
        if (event == CV_EVENT_WINDOW_CLOSED) std::printf("notice\n");
    });
    cvWaitKey(5);
    std::exit(0);  // as returning from main does
}();

int ParamTarget = 0;

}  // namespace

class WindowClosedTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        notices.clear();
    }
};

TEST_F(WindowClosedTest, UserCloseSendsEvent10OnceThenRemovesTheWindow) {
    cvNamedWindow("closing", 0);
    cvMoveWindow("closing", 40, 30);
    QCoreApplication::processEvents();
    const QRect frame = Frame("closing")->frameGeometry();
    cvSetMouseCallback("closing", &Record, &ParamTarget);

    CloseAsTheUserDoes("closing");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].event, 10);
    EXPECT_EQ(notices[0].x, 0);
    EXPECT_EQ(notices[0].y, 0);
    EXPECT_EQ(notices[0].flags, 0);
    EXPECT_EQ(notices[0].param, &ParamTarget);
    EXPECT_EQ(cvGetWindowHandle("closing"), nullptr);
    EXPECT_EQ(vislib::LoadWindowPlace("closing"), std::optional<QRect>(frame));

    cvWaitKey(5);  // nothing more once it is gone
    EXPECT_EQ(notices.size(), 1u);
    cvNamedWindow("closing", 0);  // the name is free again, and opens where it was
    EXPECT_EQ(Frame("closing")->frameGeometry(), frame);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(WindowClosedTest, WindowWithoutCallbackClosesQuietly) {
    cvNamedWindow("plain", 0);
    CloseAsTheUserDoes("plain");
    EXPECT_EQ(cvGetWindowHandle("plain"), nullptr);
    EXPECT_TRUE(vislib::LoadWindowPlace("plain"));
}

TEST_F(WindowClosedTest, LibrarysOwnDestructionSendsNoNotice) {
    struct Row {
        const char* name;
        std::function<void()> destroy;
    };
    const Row rows[] = {
        {"cvDestroyWindow", [] { cvDestroyWindow("quiet"); }},
        {"cvDestroyAllWindows", [] { cvDestroyAllWindows(); }},
        {"main loop ending", [] {
             QTimer::singleShot(0, [] { QCoreApplication::quit(); });
             QCoreApplication::exec();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        notices.clear();
        cvNamedWindow("quiet", 0);
        cvSetMouseCallback("quiet", &Record, nullptr);
        row.destroy();
        cvWaitKey(5);
        QCoreApplication::processEvents();
        EXPECT_EQ(cvGetWindowHandle("quiet"), nullptr);
        EXPECT_TRUE(notices.empty());
        EXPECT_TRUE(vislib::LoadWindowPlace("quiet"));
    }
}

// The callback may destroy the window it is told about, or open it again.
TEST_F(WindowClosedTest, CallbackMayDestroyOrReopenTheClosingWindow) {
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopen" : "destroy");
        static bool reopenInCallback;
        reopenInCallback = reopen;
        cvNamedWindow("busy", 0);
        cvSetMouseCallback("busy", [](int event, int, int, int, void*) {
            if (event != CV_EVENT_WINDOW_CLOSED) return;
            cvDestroyWindow("busy");
            if (reopenInCallback) cvNamedWindow("busy", 0);
        });
        CloseAsTheUserDoes("busy");
        cvWaitKey(5);
        EXPECT_EQ(cvGetWindowHandle("busy") != nullptr, reopen);
        cvDestroyAllWindows();
    }
}

TEST_F(WindowClosedTest, WindowLeftOpenAtExitIsStoredWithoutNotice) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kExitVariable, "1");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.readAllStandardOutput(), QByteArray());
    const auto place = vislib::LoadWindowPlace("left open");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->topLeft(), QPoint(77, 66));
}
