// Whether a JPEG stream is whole: libjpeg only warns about a stream cut
// short and fills the missing rows grey, so the loader checks this itself.
#pragma once

#include <cstddef>

namespace vislib {

// True when the stream, walked marker by marker from its SOI, reaches an EOI
// marker (0xFF 0xD9) outside every segment's payload and scan. Bytes after
// the EOI are not looked at.
bool JpegReachesEndOfImage(const unsigned char* bytes, std::size_t size);

}  // namespace vislib
