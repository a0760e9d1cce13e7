// Byte values and tables of the GIF format (GIF89a specification), shared by
// the reader and the writer.
#pragma once

#include <cstdint>

namespace vislib::gif {

inline constexpr uint8_t kExtensionIntroducer = 0x21;  // section 23 and following
inline constexpr uint8_t kImageSeparator = 0x2C;       // section 20
inline constexpr uint8_t kTrailer = 0x3B;              // section 27
inline constexpr int kMaxCodes = 4096;                 // 12-bit codes, appendix F
inline constexpr int kMaxCodeWidth = 12;               // bits

inline constexpr int kHeaderSize = 6;              // "GIF87a" or "GIF89a", section 17
inline constexpr uint8_t kColorTableFlag = 0x80;   // packed byte of screen and image descriptor
inline constexpr uint8_t kInterlaceFlag = 0x40;    // packed byte of the image descriptor
inline constexpr uint8_t kColorTableSizeMask = 0x07;  // 2^(N+1) entries
inline constexpr int kMaxColors = 256;
inline constexpr int kMaxMinCodeSize = 11;  // literals, clear and end code must fit 4096 codes

// Interlaced rows come in four passes of {first row, row step} (appendix E).
struct InterlacePass {
    int firstRow;
    int rowStep;
};
inline constexpr InterlacePass kInterlacePasses[4] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

}  // namespace vislib::gif
