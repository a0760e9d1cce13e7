// cvWaitKey: dispatches every pending event of the thread (the program's
// forms included) on a millisecond tick until a character is typed into an
// image window or the delay has passed.
//
// The wait runs no event loop of its own: it calls processEvents, so a request
// to end the program's event loop (QCoreApplication::quit or exit) made while
// it waits stays with that loop, which ends once the caller returns to it.
// Closing an image window does not end a timed wait early; a wait without a
// delay ends with -1 once no image window is left, as no character can come.
// A callback's exception kept during the wait ends it: it is rethrown once the
// events at hand have been dispatched.
#include "windows/key_wait.h"

#include "qtapp/application_object.h"
#include "windows/callback_boundary.h"
#include "windows/window_list.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

namespace vislib {

namespace {

constexpr int kNoKey = -1;

// How deep waits are nested is their dispatch level (callback_boundary.h).
struct KeyWaitState {
    int key = kNoKey;   // the character typed during the innermost wait
};
KeyWaitState keyWait;

// One wait: its dispatch level and its own character, the outer wait's
// given back however the wait ends.
class WaitLevel {
public:
    WaitLevel() : outerKey_(keyWait.key) { keyWait.key = kNoKey; }
    ~WaitLevel() { keyWait.key = outerKey_; }
    WaitLevel(const WaitLevel&) = delete;
    WaitLevel& operator=(const WaitLevel&) = delete;

    int Depth() const { return dispatch_.Depth(); }

private:
    int outerKey_;
    DispatchLevel dispatch_;
};

using Clock = std::chrono::steady_clock;

long long TickMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

bool DelayPassed(long long startTick, int delayMs) {
    return delayMs > 0 && TickMs() - startTick >= delayMs;
}

// A timer that wakes the dispatcher at the next tick the wait can end on.
void ArmWakeUp(QTimer& wakeUp, long long startTick, int delayMs) {
    if (delayMs <= 0 || wakeUp.isActive()) return;
    const long long left = startTick + delayMs - TickMs();
    wakeUp.start(static_cast<int>(std::max(0LL, left)));
}

}  // namespace

void OfferKey(int code) {
    if (CurrentDispatchDepth() > 0) keyWait.key = code;
}

}  // namespace vislib

using namespace vislib;

extern "C" int cvWaitKey(int delay) {
    if (!qtapp::EnsureApplication()) return kNoKey;  // no display, no window
    DeleteRetired();
    if (CurrentDispatchDepth() == 0) RethrowKeptError(0);
    if (!AnyWindowOpen()) return kNoKey;
    const long long startTick = TickMs();
    const WaitLevel level;

    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    int key = kNoKey;
    for (;;) {
        RethrowKeptError(level.Depth());
        if (keyWait.key != kNoKey) { key = keyWait.key; break; }
        if (DelayPassed(startTick, delay)) break;
        if (delay <= 0 && !AnyWindowOpen()) break;
        ArmWakeUp(wakeUp, startTick, delay);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        DeleteRetired();
    }
    return key;
}
