// The GIF codec's entry rule. The comparison is the C runtime's tolower on
// each of the last four bytes, so only ASCII letters change case.
#include "gif/gif_entry.h"

#include <cctype>
#include <cstring>

namespace vislib {

bool HasGifName(const char* path) {
    if (!path) return false;
    const std::size_t length = std::strlen(path);
    if (length <= 3) return false;
    const char* tail = path + length - 4;
    static constexpr char kGifTail[] = ".gif";
    for (int i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kGifTail[i]) return false;
    }
    return true;
}

}  // namespace vislib
