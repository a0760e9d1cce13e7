// The boundary between Qt's event dispatch and the callers' callbacks that
// image windows run (trackbars, mouse, the window-closed notice, the hooks).
// Qt does not let an exception pass through its dispatch, nor a widget be
// deleted while its own event is being dispatched; a callback may do either.
#pragma once

#include <QObject>
#include <QPointer>

#include <exception>

namespace vislib {

// Lives while an image window's event is dispatched or a callback runs.
class CallbacksRunning {
public:
    CallbacksRunning();
    ~CallbacksRunning();
    CallbacksRunning(const CallbacksRunning&) = delete;
    CallbacksRunning& operator=(const CallbacksRunning&) = delete;

    static bool Now();  // one lives
};

// Deletes an object (a window destroyed from a callback) once it is safe:
// handed to the event loop when the outermost CallbacksRunning ends, which
// deletes it after the events on the stack have returned; or at once by
// DeleteRetired, whichever comes first.
void RetireLater(QObject* object);
// Deletes what was retired, unless a CallbacksRunning lives. For the places
// where no image window's code can be on the stack otherwise: the key wait
// between its dispatches, the end of an exported call.
void DeleteRetired();

// Keeps an exception that a callback threw inside Qt's dispatch for the
// dispatch level that ran it (the innermost key wait; level 0 when none
// runs). Only the first of a level is kept.
void KeepCallbackError(std::exception_ptr error);

// A key wait's dispatch level, from its start to its end.
class DispatchLevel {
public:
    DispatchLevel();
    ~DispatchLevel();  // drops what it kept and did not rethrow
    DispatchLevel(const DispatchLevel&) = delete;
    DispatchLevel& operator=(const DispatchLevel&) = delete;

    int Depth() const { return depth_; }

private:
    int depth_;
};
int CurrentDispatchDepth();  // 0 when no key wait runs
// Rethrows and forgets the exception kept for that level, if any.
void RethrowKeptError(int depth);

// Runs an image window's dispatch of one event at the boundary: an exception
// is kept and the event counts as handled; windows destroyed meanwhile are
// retired until the event has returned.
template <class Dispatch>
bool AtEventBoundary(Dispatch&& dispatch) {
    const CallbacksRunning running;
    try {
        return dispatch();
    } catch (...) {
        KeepCallbackError(std::current_exception());
        return true;
    }
}

}  // namespace vislib
