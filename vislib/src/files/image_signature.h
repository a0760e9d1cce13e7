// The choice of image reader by a file's first bytes.
#pragma once

#include <cstddef>

namespace vislib {

enum class ImageReader { None, Bmp, Jpeg, SunRaster, Pxm, Tiff, Png };

// The most first bytes any signature compares.
inline constexpr std::size_t kSignatureBytes = 8;

// The reader of the first signature row that matches the first `count` bytes
// (at most kSignatureBytes are looked at); None when no row matches. A row
// is considered only when at least as many bytes as it compares were read.
ImageReader ReaderForSignature(const unsigned char* bytes, std::size_t count);

}  // namespace vislib
