// The set of the library's own handles, and the look-up of the next
// definition. Videoio may call from any thread, so the set is locked.
#include "capture/foreign_handles.h"

#include <dlfcn.h>

#include <mutex>
#include <unordered_set>

namespace vislib {
namespace {

struct OwnHandles {
    std::mutex mutex;
    std::unordered_set<const void*> handles;
};

OwnHandles& Handles() {
    static OwnHandles handles;
    return handles;
}

}  // namespace

void AdoptHandle(const void* handle) {
    std::lock_guard lock(Handles().mutex);
    Handles().handles.insert(handle);
}

void ForgetHandle(const void* handle) {
    std::lock_guard lock(Handles().mutex);
    Handles().handles.erase(handle);
}

bool IsOwnHandle(const void* handle) {
    std::lock_guard lock(Handles().mutex);
    return Handles().handles.count(handle) != 0;
}

// A definition that is this library's own (it was loaded twice) is none.
void* NextDefinition(const char* name, const void* own) {
    void* next = dlsym(RTLD_NEXT, name);
    return next == own ? nullptr : next;
}

}  // namespace vislib
