// Trackbars above the picture and mouse callbacks in picture pixels.
#include "window_test_support.h"

#include <QCoreApplication>
#include <QSlider>
#include <QtTest/QTest>

#include <vector>

using namespace vislib::test;

namespace {

// Positions passed to the trackbar callback, in call order. The callback is a plain function
// without a user pointer, so it can only record into a global.
std::vector<int> moves;
void RecordMove(int pos) { moves.push_back(pos); }

// Finds one slider among the frame's descendants, so it identifies a trackbar only while the
// window has a single one.
QSlider* Slider(const char* window) { return Frame(window)->findChild<QSlider*>(); }

struct MouseEvent {
    int event, x, y, flags;
};
std::vector<MouseEvent> mouseEvents;
void RecordMouse(int event, int x, int y, int flags, void*) { mouseEvents.push_back({event, x, y, flags}); }

}  // namespace

// Each test starts with an empty record and a window "bars" that has no trackbar yet. The base
// SetUp runs before the window is made.
class TrackbarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        moves.clear();
        cvNamedWindow("bars", 0);
    }
};

// The start value 150 is cut to the maximum 100 without a call. An unknown window gives 0 on
// creation and -1 for the position, as does an unknown trackbar in a known window.
TEST_F(TrackbarTest, StartsAtTheValueLimitedToTheRangeWithoutCallback) {
    int value = 150;
    EXPECT_EQ(cvCreateTrackbar("level", "bars", &value, 100, &RecordMove), 1);
    EXPECT_EQ(cvGetTrackbarPos("level", "bars"), 100);
    EXPECT_EQ(Slider("bars")->maximum(), 100);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(cvCreateTrackbar("level", "nowhere", &value, 100, nullptr), 0);
    EXPECT_EQ(cvGetTrackbarPos("level", "nowhere"), -1);
    EXPECT_EQ(cvGetTrackbarPos("other", "bars"), -1);
}

TEST_F(TrackbarTest, SitsAboveThePicture) {
    cvCreateTrackbar("level", "bars", nullptr, 10, nullptr);
    // The layout places the new row while events are processed; positions read before that could
    // be stale.
    QCoreApplication::processEvents();
    auto* area = static_cast<QWidget*>(cvGetWindowHandle("bars"));
    // Both edges are mapped into the frame's coordinates, since the slider and the picture area
    // need not share a parent.
    const int barBottom = Slider("bars")->mapTo(Frame("bars"), QPoint(0, Slider("bars")->height())).y();
    EXPECT_LE(barBottom, area->mapTo(Frame("bars"), QPoint(0, 0)).y());
    EXPECT_GT(area->height(), 0);
}

// The size asked for is the picture's, the rows on top: asked right after the
// rows were made (before the layout placed them) and again once shown.
TEST_F(TrackbarTest, ResizeGivesThePictureItsSizeUnderTheRows) {
    for (const char* name : {"red", "green", "blue"}) cvCreateTrackbar(name, "bars", nullptr, 255, nullptr);
    auto* area = static_cast<QWidget*>(cvGetWindowHandle("bars"));
    for (QSize size : {QSize(200, 100), QSize(150, 120)}) {
        cvResizeWindow("bars", size.width(), size.height());
        QCoreApplication::processEvents();
        EXPECT_EQ(area->size(), size);
        // With the picture's lower edge on the frame's lower edge, the height of the three rows
        // must have been added to the frame, not taken from the picture.
        EXPECT_EQ(area->mapTo(Frame("bars"), QPoint(0, size.height())).y(), Frame("bars")->height())
            << "the picture at the bottom";
    }
}

TEST_F(TrackbarTest, MovingStoresThePositionAndCallsBack) {
    int value = 3;
    cvCreateTrackbar("level", "bars", &value, 10, &RecordMove);
    // A single step is 1 by default in Qt, which takes the slider from 3 to 4.
    Slider("bars")->triggerAction(QSlider::SliderSingleStepAdd);  // as a user's click does
    EXPECT_EQ(value, 4);
    EXPECT_EQ(moves, std::vector<int>{4});
}

TEST_F(TrackbarTest, SetPositionIsLimitedAndCallsBackOnlyOnChange) {
    int value = 0;
    cvCreateTrackbar("level", "bars", &value, 10, &RecordMove);
    struct Row {
        int set, position;
        std::vector<int> calls;
    };
    // The rows build on each other and must stay in order: 7 moves from 0, the second 7 changes
    // nothing and so makes no call, 25 is cut to 10, and -3 to 0.
    const Row rows[] = {{7, 7, {7}}, {7, 7, {}}, {25, 10, {10}}, {-3, 0, {0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set);
        moves.clear();
        cvSetTrackbarPos("level", "bars", row.set);
        EXPECT_EQ(cvGetTrackbarPos("level", "bars"), row.position);
        EXPECT_EQ(value, row.position);
        EXPECT_EQ(moves, row.calls);
    }
}

TEST_F(TrackbarTest, CreatingAgainTakesTheNewValueRangeAndCallback) {
    int first = 2, second = 40;
    cvCreateTrackbar("level", "bars", &first, 10, nullptr);
    // The new value 40 lies outside the old range of 0 to 10, so it survives only if the new
    // maximum is in force when the value is set. That jump from 2 to 40 makes no call: the record
    // at the end holds just 45.
    cvCreateTrackbar("level", "bars", &second, 50, &RecordMove);
    EXPECT_EQ(Frame("bars")->findChildren<QSlider*>().size(), 1);
    EXPECT_EQ(cvGetTrackbarPos("level", "bars"), 40);
    cvSetTrackbarPos("level", "bars", 45);
    EXPECT_EQ(second, 45);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(moves, std::vector<int>{45});
}

TEST_F(WindowTest, MouseReportsPicturePixelsScaledBackAndItsFlags) {
    cvNamedWindow("mouse", 0);
    cvResizeWindow("mouse", 200, 100);
    cvShowImage("mouse", MakeImage(50, 25, 3, [](int, int) { return cv::Vec3b{0, 0, 0}; }).get());
    cvSetMouseCallback("mouse", &RecordMouse, nullptr);
    auto* area = static_cast<QWidget*>(cvGetWindowHandle("mouse"));
    // Every expected position below rests on this size: 200 x 100 over a 50 x 25 picture is four
    // area pixels to one picture pixel.
    ASSERT_EQ(area->size(), QSize(200, 100));

    struct Row {
        const char* name;
        std::function<void()> act;
        MouseEvent want;
    };
    // Positions are divided by 4 and rounded down: (100, 50) gives (25, 12) and the last pixel
    // (199, 99) gives (49, 24), still inside the picture. The flags show the buttons held after
    // the event, so a press includes its own button and a release does not. Each release follows
    // the press of the same button.
    const Row rows[] = {
        {"move", [&] { QTest::mouseMove(area, QPoint(40, 60)); }, {CV_EVENT_MOUSEMOVE, 10, 15, 0}},
        {"left press", [&] { QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 50)); },
         {CV_EVENT_LBUTTONDOWN, 25, 12, CV_EVENT_FLAG_LBUTTON}},
        {"left release", [&] { QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(199, 99)); },
         {CV_EVENT_LBUTTONUP, 49, 24, 0}},
        {"right press with Ctrl",
         [&] { QTest::mousePress(area, Qt::RightButton, Qt::ControlModifier, QPoint(8, 4)); },
         {CV_EVENT_RBUTTONDOWN, 2, 1, CV_EVENT_FLAG_RBUTTON | CV_EVENT_FLAG_CTRLKEY}},
        {"right release with Shift and Alt",
         [&] { QTest::mouseRelease(area, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(8, 4)); },
         {CV_EVENT_RBUTTONUP, 2, 1, CV_EVENT_FLAG_SHIFTKEY | CV_EVENT_FLAG_ALTKEY}},
        {"middle double click", [&] { QTest::mouseDClick(area, Qt::MiddleButton, {}, QPoint(3, 3)); },
         {CV_EVENT_MBUTTONDBLCLK, 0, 0, CV_EVENT_FLAG_MBUTTON}},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const Row& row) {
        mouseEvents.clear();
        row.act();
        QCoreApplication::processEvents();
        // An action may send more than the event looked for, as a double click also sends presses,
        // so the last event of the wanted kind is taken. The pointer stays valid because nothing
        // is recorded after the events were processed.
        const MouseEvent* found = nullptr;
        for (const MouseEvent& e : mouseEvents)
            if (e.event == row.want.event) found = &e;
        ASSERT_NE(found, nullptr) << "event " << row.want.event << " not reported";
        EXPECT_EQ(found->x, row.want.x);
        EXPECT_EQ(found->y, row.want.y);
        EXPECT_EQ(found->flags, row.want.flags);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}
