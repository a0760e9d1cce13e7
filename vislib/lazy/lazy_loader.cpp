// The heavy libraries (OpenCV's image files and video, FFmpeg) loaded when
// the library first calls into them, not when a program starts: a picture
// viewer that never opens a video or a PNG never loads them, and starts in
// a tenth of the time. Each function the library calls in them has a stub
// of the same name (made at build time by make_stubs.sh) that jumps through
// a slot; the slot first leads to vislib_lazy_resolve, which loads the
// library into the global scope (as a load at start-up would have, so that
// the next definition of a shared name is still found) and puts the
// function's address in the slot. Later calls cost one indirect jump.
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

struct LazySymbol {
    const char* name;
    std::size_t library;  // index into vislib_lazy_libraries
};

}  // namespace

extern "C" {
extern void* vislib_lazy_slots[];
extern const std::size_t vislib_lazy_symbol_count;
extern const LazySymbol vislib_lazy_symbols[];
extern const std::size_t vislib_lazy_library_count;
extern const char* const vislib_lazy_libraries[];

__attribute__((visibility("hidden"))) void* vislib_lazy_resolve(std::size_t index);
}

namespace {

constexpr std::size_t kMaxLibraries = 16;

struct LazyLibraries {
    std::atomic<void*> handles[kMaxLibraries] = {};
};

LazyLibraries lazyLibraries;

// A library the program was built to need is missing: as the loader would
// have at start-up, say which and end.
[[noreturn]] void Unavailable(const char* what) {
    std::fprintf(stderr, "vislib: %s\n", what);
    std::abort();
}

void* Library(std::size_t library) {
    if (library >= kMaxLibraries || library >= vislib_lazy_library_count) Unavailable("bad lazy library index");
    void* handle = lazyLibraries.handles[library].load(std::memory_order_acquire);
    if (handle) return handle;
    handle = dlopen(vislib_lazy_libraries[library], RTLD_NOW | RTLD_GLOBAL);
    if (!handle) Unavailable(dlerror());
    lazyLibraries.handles[library].store(handle, std::memory_order_release);  // the same handle in a race
    return handle;
}

}  // namespace

void* vislib_lazy_resolve(std::size_t index) {
    if (index >= vislib_lazy_symbol_count) Unavailable("bad lazy symbol index");
    const LazySymbol& symbol = vislib_lazy_symbols[index];
    void* address = dlsym(Library(symbol.library), symbol.name);
    if (!address) Unavailable(dlerror());
    __atomic_store_n(&vislib_lazy_slots[index], address, __ATOMIC_RELEASE);
    return address;
}
