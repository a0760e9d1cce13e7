/*
 * Advises only the range left after rounding the start up and the end down to 2 MB.
 */
#include "common/huge_pages.h"

#include <cstdint>

#include <sys/mman.h>

namespace vislib {

void AdviseHugePages(void* buffer, std::size_t bytes) {
    constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;
    const auto first = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t start = (first + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t end = (first + bytes) & ~(kHugePageBytes - 1);
    // A small buffer can put end below start, where the unsigned length would wrap.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace vislib
