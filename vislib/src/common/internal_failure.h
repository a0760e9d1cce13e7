// The library's one internal failure.
#pragma once

namespace vislib {

// Thrown by a step that cannot go on, with a short reason ("truncated input",
// "write failed", "result not allocated"), and caught only by the function
// that hands out the step's result, which turns it into that result: null or
// 0 from the GIF reader and writer, the library error "Inner function
// failed." from loading. It never leaves the library; the reason is for the
// tests.
struct InternalFailure {
    const char* reason;
};

}  // namespace vislib
