// cvWaitKey: the millisecond tick, characters typed into image windows, the
// events of other windows dispatched meanwhile, and quit requests kept.
#include "window_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <chrono>

using namespace vislib::test;

namespace {

using Clock = std::chrono::steady_clock;

// The wait counts whole ticks of the millisecond clock: up to 1 ms of real
// time less than its delay may pass.
constexpr long long kTickSlack = 1;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void SendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

QWidget* PictureArea(const char* name) { return static_cast<QWidget*>(cvGetWindowHandle(name)); }

// Runs the wait with `during` called once the wait dispatches events.
int WaitWith(int delay, const std::function<void()>& during, long long* elapsedMs = nullptr) {
    QTimer::singleShot(5, during);
    const auto start = Clock::now();
    const int key = cvWaitKey(delay);
    if (elapsedMs) *elapsedMs = MsSince(start);
    return key;
}

}  // namespace

TEST_F(WindowTest, WithoutWindowsReturnsAtOnceWhateverTheDelay) {
    for (int delay : {0, -5, 1, 3000}) {
        const auto start = Clock::now();
        EXPECT_EQ(cvWaitKey(delay), -1) << "delay " << delay;
        EXPECT_LT(MsSince(start), 500) << "delay " << delay;
    }
}

TEST_F(WindowTest, TimedWaitEndsAfterTheTickHasMoved) {
    cvNamedWindow("tick", 0);
    for (int delay : {1, 30}) {
        const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
                               Clock::now().time_since_epoch()).count();
        EXPECT_EQ(cvWaitKey(delay), -1);
        const auto end = std::chrono::duration_cast<std::chrono::milliseconds>(
                             Clock::now().time_since_epoch()).count();
        EXPECT_GE(end - start, delay) << "delay " << delay;
    }
}

TEST_F(WindowTest, CharacterTypedIntoAnImageWindowEndsTheWaitAtOnce) {
    // Key, text and modifiers as Qt has them from X11.
    struct Row {
        const char* name;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        int want;
    };
    const Row rows[] = {
        {"letter", Qt::Key_A, "a", {}, 'a'},
        {"capital", Qt::Key_A, "A", Qt::ShiftModifier, 'A'},
        {"Ctrl+A", Qt::Key_A, QString(QChar(1)), Qt::ControlModifier, 1},
        {"Enter", Qt::Key_Return, "\r", {}, 13},
        {"Esc", Qt::Key_Escape, QString(QChar(27)), {}, 27},
        {"Backspace", Qt::Key_Backspace, "\b", {}, 8},
        {"Tab", Qt::Key_Tab, "\t", {}, 9},
        {"Shift+Tab, no text from X11", Qt::Key_Backtab, QString(), Qt::ShiftModifier, 9},
        {"accented", Qt::Key_Ntilde, QString::fromUtf8("ñ"), {}, 0xF1},
        {"keypad Enter", Qt::Key_Enter, "\r", Qt::KeypadModifier, 13},
        {"keypad 7, Num Lock on", Qt::Key_7, "7", Qt::KeypadModifier, '7'},
        {"keypad point, Num Lock on", Qt::Key_Period, ".", Qt::KeypadModifier, '.'},
        {"keypad plus", Qt::Key_Plus, "+", Qt::KeypadModifier, '+'},
        {"keypad divide", Qt::Key_Slash, "/", Qt::KeypadModifier, '/'},
    };
    cvNamedWindow("keys", 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A long delay rather than none, so that a key wrongly ignored fails
        // the row (the wait then gives -1), however long the machine takes.
        EXPECT_EQ(WaitWith(5000, [&] { SendKey(PictureArea("keys"), row.key, row.text, row.modifiers); }), row.want);
    }
}

TEST_F(WindowTest, KeysWithoutCharacterOrSentElsewhereDoNotEndTheWait) {
    cvNamedWindow("keys", 0);
    QWidget form;
    form.show();
    // The keys of a PC keyboard that give no character on the reference
    // platform, with the text X11 gives them (Delete has 127).
    struct Row {
        const char* name;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
    };
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Row rows[] = {
        {"Delete", Qt::Key_Delete, QString(QChar(127)), {}},
        {"Insert", Qt::Key_Insert, {}, {}},
        {"Home", Qt::Key_Home, {}, {}},
        {"End", Qt::Key_End, {}, {}},
        {"Page Up", Qt::Key_PageUp, {}, {}},
        {"Page Down", Qt::Key_PageDown, {}, {}},
        {"arrow", Qt::Key_Left, {}, {}},
        {"F1", Qt::Key_F1, {}, {}},
        {"F12", Qt::Key_F12, {}, {}},
        {"Shift", Qt::Key_Shift, {}, Qt::ShiftModifier},
        {"Ctrl", Qt::Key_Control, {}, Qt::ControlModifier},
        {"Alt", Qt::Key_Alt, {}, Qt::AltModifier},
        {"AltGr", Qt::Key_AltGr, {}, {}},
        {"Windows key", Qt::Key_Meta, {}, Qt::MetaModifier},
        {"Menu", Qt::Key_Menu, {}, {}},
        {"Caps Lock", Qt::Key_CapsLock, {}, {}},
        {"Num Lock", Qt::Key_NumLock, {}, {}},
        {"Scroll Lock", Qt::Key_ScrollLock, {}, {}},
        {"Pause", Qt::Key_Pause, {}, {}},
        {"Print", Qt::Key_Print, {}, {}},
        {"keypad 7, Num Lock off", Qt::Key_Home, {}, keypad},
        {"keypad 8, Num Lock off", Qt::Key_Up, {}, keypad},
        {"keypad 9, Num Lock off", Qt::Key_PageUp, {}, keypad},
        {"keypad 5, Num Lock off", Qt::Key_Clear, {}, keypad},
        {"keypad 1, Num Lock off", Qt::Key_End, {}, keypad},
        {"keypad 3, Num Lock off", Qt::Key_PageDown, {}, keypad},
        {"keypad 0, Num Lock off", Qt::Key_Insert, {}, keypad},
        {"keypad point, Num Lock off", Qt::Key_Delete, {}, keypad},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        long long elapsed = 0;
        EXPECT_EQ(WaitWith(50, [&] { SendKey(PictureArea("keys"), row.key, row.text, row.modifiers); }, &elapsed),
                  -1);
        EXPECT_GE(elapsed, 50 - kTickSlack);
    }
    long long elapsed = 0;
    EXPECT_EQ(WaitWith(50, [&] { SendKey(&form, Qt::Key_A, "a"); }, &elapsed), -1) << "letter to a form";
    EXPECT_GE(elapsed, 50 - kTickSlack);
}

TEST_F(WindowTest, KeyTypedBeforeTheWaitIsNotReturned) {
    cvNamedWindow("keys", 0);
    SendKey(PictureArea("keys"), Qt::Key_A, "a");
    EXPECT_EQ(cvWaitKey(20), -1);
}

TEST_F(WindowTest, DispatchesTheEventsOfOtherWindowsWhileWaiting) {
    cvNamedWindow("busy", 0);
    // Another object's timer fires again and again during the wait; at its
    // fifth time it types the key that ends the wait, which only a wait that
    // kept dispatching can return (a timed-out one gives -1).
    int fired = 0;
    QTimer formTimer;
    QObject::connect(&formTimer, &QTimer::timeout, [&] {
        if (++fired == 5) SendKey(PictureArea("busy"), Qt::Key_A, "a");
    });
    formTimer.start(5);
    EXPECT_EQ(cvWaitKey(10000), 'a');
    EXPECT_GE(fired, 5);
}

TEST_F(WindowTest, ClosingTheWindowDoesNotEndATimedWaitEarly) {
    cvNamedWindow("closed", 0);
    long long elapsed = 0;
    EXPECT_EQ(WaitWith(150, [] { Frame("closed")->windowHandle()->close(); }, &elapsed), -1);
    EXPECT_EQ(cvGetWindowHandle("closed"), nullptr);
    EXPECT_GE(elapsed, 150 - kTickSlack);
}

// Without a delay no character can come once no image window is left.
TEST_F(WindowTest, UntimedWaitEndsWhenTheLastWindowIsClosed) {
    cvNamedWindow("last", 0);
    EXPECT_EQ(WaitWith(0, [] { Frame("last")->windowHandle()->close(); }), -1);
}

TEST_F(WindowTest, QuitRequestedDuringTheWaitEndsTheMainLoopAfterwards) {
    cvNamedWindow("playing", 0);
    int waits = 0;
    // A handler of the main loop that waits the way a playback loop does.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(10, [] { QCoreApplication::exit(7); });
        for (int frame = 0; frame < 20; ++frame, ++waits) cvWaitKey(2);
    });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(99); });  // the quit was lost
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(waits, 20);  // the handler ran to its end first
}

TEST_F(WindowTest, NestedWaitTakesTheCharacterTypedDuringIt) {
    cvNamedWindow("nested", 0);
    int inner = 0;
    const int outer = WaitWith(200, [&] {
        QTimer::singleShot(5, [] { SendKey(PictureArea("nested"), Qt::Key_B, "b"); });
        inner = cvWaitKey(0);
    });
    EXPECT_EQ(inner, 'b');
    EXPECT_EQ(outer, -1);
}
