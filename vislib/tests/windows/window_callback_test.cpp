// Callers' callbacks that destroy their own window or throw: every way the
// library calls one (a trackbar moved by cvSetTrackbarPos or dragged, a mouse
// event, the window-closed notice), also from inside a nested cvWaitKey.
#include "window_test_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <functional>
#include <stdexcept>
#include <string>

using namespace vislib::test;

namespace {

constexpr const char* kName = "victim";

QSlider* Slider(const char* window) { return Frame(window)->findChild<QSlider*>(); }
QWidget* Area(const char* window) { return static_cast<QWidget*>(cvGetWindowHandle(window)); }

// A user's drag of the slider's handle a little to the right.
void DragSlider(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QPoint handle = slider->style()
                              ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                              .center();
    const QPoint dropped = handle + QPoint(slider->width() / 3, 0);
    const QPointer<QSlider> held = slider;
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    QTest::mouseMove(slider, dropped);
    if (held) QTest::mouseRelease(slider, Qt::LeftButton, {}, dropped);  // gone with its window
}

// The ways the library runs a callback; each row sets up the window `kName`
// with `onEvent` as the callback of that kind, then makes it run.
struct CallbackWay {
    const char* name;
    std::function<void(std::function<void()> onEvent)> setUp;
    std::function<void()> trigger;
};

std::function<void()> pending;  // the callback's body for the current row
void RunPending() {
    if (pending) pending();
}
void TrackbarCallback(int) { RunPending(); }
void MouseCallback(int event, int, int, int, void* wanted) {
    if (event == *static_cast<int*>(wanted)) RunPending();
}

int pressEvent = CV_EVENT_LBUTTONDOWN;
int closedEvent = CV_EVENT_WINDOW_CLOSED;

void OpenWithTrackbar(std::function<void()> onEvent) {
    cvNamedWindow(kName, 0);
    static int value;
    value = 0;
    cvCreateTrackbar("level", kName, &value, 100, &TrackbarCallback);
    pending = std::move(onEvent);
}

void OpenWithMouse(int* event, std::function<void()> onEvent) {
    cvNamedWindow(kName, 0);
    cvResizeWindow(kName, 100, 80);
    cvSetMouseCallback(kName, &MouseCallback, event);
    pending = std::move(onEvent);
}

const CallbackWay kWays[] = {
    {"trackbar set", &OpenWithTrackbar,
     [] { cvSetTrackbarPos("level", kName, cvGetTrackbarPos("level", kName) + 20); }},
    {"trackbar dragged", &OpenWithTrackbar, [] { DragSlider(Slider(kName)); }},
    {"mouse press", [](auto onEvent) { OpenWithMouse(&pressEvent, std::move(onEvent)); },
     [] { QTest::mouseClick(Area(kName), Qt::LeftButton, {}, QPoint(10, 10)); }},
    {"window closed", [](auto onEvent) { OpenWithMouse(&closedEvent, std::move(onEvent)); },
     [] { Frame(kName)->windowHandle()->close(); }},
};

// Runs the trigger, directly or from inside a cvWaitKey that a callback of
// another window runs (the wait is then nested inside that callback's event).
void Trigger(const CallbackWay& way, bool nested) {
    if (!nested) {
        way.trigger();
        return;
    }
    static std::function<void()> inner;
    inner = way.trigger;
    cvNamedWindow("outer", 0);
    cvResizeWindow("outer", 100, 80);
    cvSetMouseCallback("outer", [](int event, int, int, int, void*) {
        if (event != CV_EVENT_LBUTTONDOWN) return;
        QTimer::singleShot(0, [] { inner(); });
        cvWaitKey(30);
    });
    QTest::mouseClick(Area("outer"), Qt::LeftButton, {}, QPoint(10, 10));
}

class WindowCallback : public WindowTest {
protected:
    void TearDown() override {
        pending = nullptr;
        WindowTest::TearDown();
    }
};

}  // namespace

// The callback destroys the window it belongs to, then opens one of that
// name at once; the call that ran it returns and the new window works.
TEST_F(WindowCallback, MayDestroyItsOwnWindowAndReopenItAtOnce) {
    // A row's ASSERT ends that row only: every row is reported, each row's
    // windows closed and its callback dropped.
    const auto checkRow = [](const CallbackWay& way, bool nested) {
        bool reopened = false;
        way.setUp([&] {
            pending = nullptr;
            cvDestroyWindow(kName);
            reopened = cvGetWindowHandle(kName) == nullptr && cvNamedWindow(kName, 0) == 1;
        });
        Trigger(way, nested);
        cvWaitKey(5);
        EXPECT_TRUE(reopened);
        ASSERT_NE(Area(kName), nullptr);
        cvShowImage(kName, MakeImage(4, 3, 3, [](int, int) { return cv::Vec3b{0, 0, 255}; }).get());
        cvWaitKey(5);
        EXPECT_EQ(GrabPicture(kName).pixel(0, 0), qRgb(255, 0, 0));
    };
    for (bool nested : {false, true}) {
        for (const CallbackWay& way : kWays) {
            SCOPED_TRACE(std::string(way.name) + (nested ? ", nested wait" : ""));
            checkRow(way, nested);
            pending = nullptr;
            cvDestroyAllWindows();
        }
    }
}

TEST_F(WindowCallback, MayDestroyEveryWindow) {
    for (bool nested : {false, true}) {
        for (const CallbackWay& way : kWays) {
            SCOPED_TRACE(std::string(way.name) + (nested ? ", nested wait" : ""));
            way.setUp([] {
                pending = nullptr;
                cvDestroyAllWindows();
            });
            Trigger(way, nested);
            cvWaitKey(5);
            EXPECT_EQ(Area(kName), nullptr);
            EXPECT_EQ(Area("outer"), nullptr);
        }
    }
}

// A callback's exception reaches the caller of the library function that ran
// it: cvSetTrackbarPos itself, or the cvWaitKey whose dispatch ran it (the
// outer one's, through the outer callback, when the wait is nested). The
// windows stay usable and the next event runs its callback again.
TEST_F(WindowCallback, ExceptionReachesTheCallerOfTheFunctionThatRanIt) {
    for (bool nested : {false, true}) {
        for (const CallbackWay& way : kWays) {
            SCOPED_TRACE(std::string(way.name) + (nested ? ", nested wait" : ""));
            int calls = 0;
            way.setUp([&] {
                if (++calls == 1) throw std::runtime_error(way.name);
            });
            if (&way == &kWays[0]) {
                if (nested) continue;  // the caller's own timer would have to pass it through Qt
                EXPECT_THROW(way.trigger(), std::runtime_error);
            } else {
                static const CallbackWay* current;
                static bool nestedNow;
                current = &way;
                nestedNow = nested;
                QTimer::singleShot(0, [] { Trigger(*current, nestedNow); });
                EXPECT_THROW(cvWaitKey(500), std::runtime_error);
            }
            EXPECT_EQ(calls, 1);
            if (!Area(kName)) way.setUp([&] { ++calls; });  // the closed window, opened anew
            way.trigger();
            cvWaitKey(5);
            EXPECT_EQ(calls, 2) << "the callback after the exception";
            cvDestroyAllWindows();
        }
    }
}

TEST_F(WindowCallback, ExceptionOutsideAnyWaitComesFromTheNextOne) {
    const CallbackWay& press = kWays[2];
    press.setUp([] { throw std::runtime_error("press"); });
    press.trigger();
    EXPECT_THROW(cvWaitKey(5), std::runtime_error);
    EXPECT_EQ(cvWaitKey(5), -1);
}
