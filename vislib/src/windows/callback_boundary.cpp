// The state of the callback boundary: how many dispatches and callbacks are
// on the stack, what waits to be deleted, and the exceptions kept by level.
#include "windows/callback_boundary.h"

#include <algorithm>
#include <vector>

namespace vislib {

namespace {

struct CallbackBoundaryState {
    int running = 0;                        // CallbacksRunning alive
    std::vector<QPointer<QObject>> retired;  // owned until deleted
    int depth = 0;                          // key waits running
    // By dispatch level: the exception that level rethrows. Empty until the
    // first one, so that waits run from static initialisers find it ready.
    std::vector<std::exception_ptr> errors;
};
CallbackBoundaryState boundary;

std::exception_ptr& ErrorOf(int depth) {
    const auto slot = static_cast<size_t>(depth);
    if (boundary.errors.size() <= slot) boundary.errors.resize(slot + 1);
    return boundary.errors[slot];
}

}  // namespace

CallbacksRunning::CallbacksRunning() { ++boundary.running; }

// deleteLater, not delete: Qt's own dispatch of the event that ran the
// callback may still be on the stack above this scope.
CallbacksRunning::~CallbacksRunning() {
    if (--boundary.running > 0) return;
    for (const QPointer<QObject>& object : boundary.retired)
        if (object) object->deleteLater();
}

bool CallbacksRunning::Now() { return boundary.running > 0; }

void RetireLater(QObject* object) {
    auto& retired = boundary.retired;
    retired.erase(std::remove_if(retired.begin(), retired.end(), [](const auto& gone) { return gone.isNull(); }),
                  retired.end());
    retired.push_back(object);
}

void DeleteRetired() {
    if (boundary.running > 0) return;
    std::vector<QPointer<QObject>> retired;
    retired.swap(boundary.retired);
    for (const QPointer<QObject>& object : retired) delete object.data();
}

void KeepCallbackError(std::exception_ptr error) {
    std::exception_ptr& kept = ErrorOf(boundary.depth);
    if (!kept) kept = std::move(error);
}

DispatchLevel::DispatchLevel() : depth_(++boundary.depth) {}

DispatchLevel::~DispatchLevel() {
    ErrorOf(depth_) = nullptr;
    --boundary.depth;
}

int CurrentDispatchDepth() { return boundary.depth; }

void RethrowKeptError(int depth) {
    std::exception_ptr error;
    error.swap(ErrorOf(depth));
    if (error) std::rethrow_exception(error);
}

}  // namespace vislib
