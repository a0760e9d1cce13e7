// The GIF codec's entry rule, shared by loading and saving: which names the
// library hands to its GIF reader or writer once OpenCV's own have declined.
#pragma once

namespace vislib {

// True when the path is longer than three characters and its last four,
// each lowered by the C runtime's tolower, are ".gif".
bool HasGifName(const char* path);

}  // namespace vislib
