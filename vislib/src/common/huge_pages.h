// Advice to fault a large fresh buffer in on huge pages.
#pragma once

#include <cstddef>

namespace vislib {

// Asks for huge pages over the whole 2 MB pages inside the buffer, before it
// is first touched: fresh memory is then faulted in 2 MB at a time instead
// of 4 KB, which is most of what filling it costs. Advice only: where the
// kernel refuses, the pages stay small. Buffers under 2 MB are left alone.
void AdviseHugePages(void* buffer, std::size_t bytes);

}  // namespace vislib
