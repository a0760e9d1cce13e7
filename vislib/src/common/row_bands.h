// Work over the rows of a picture split into bands, run on a few threads of
// the library's own that sleep between jobs: OpenCV's pool, used before,
// keeps its workers spinning for a while after each loop, which a video
// loop calling it each frame paid in CPU time all along, and its first use
// costs a program start-up tens of milliseconds.
#pragma once

#include <functional>

namespace vislib {

// Calls band(first, end) for consecutive bands covering rows [first, end)
// of [0, rows), at most `bands` of them, on the calling thread and on the
// pool's threads at once; returns when every band is done. Calls from
// several threads take turns.
void RunInRowBands(int rows, int bands, const std::function<void(int first, int end)>& band);

}  // namespace vislib
