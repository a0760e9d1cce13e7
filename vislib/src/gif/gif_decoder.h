// The GIF reader's steps, one per block of the format, for LoadGif and its
// tests. Each read makes its own decoder state and passes it to the steps
// that fill or use its tables, so reads share nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <opencv2/core/types_c.h>

#include "common/internal_failure.h"
#include "gif/gif_format.h"

namespace vislib {

// The reader's steps throw InternalFailure with the rule the file breaks
// ("truncated input", "code above the next free code", ...). Only LoadGif
// catches it, and GifFailureReason for the tests.

// Reads the file as LoadGif does and gives the reason its read fails, or
// null when it reads. For the tests, so that a fault case shows it fails by
// its own rule and not by another.
const char* GifFailureReason(const char* path);

struct GifScreenDescriptor {
    int width;   // pixels, 0..65535
    int height;  // pixels, 0..65535
};

struct GifImageDescriptor {
    int width;   // pixels, 0..65535
    int height;  // pixels, 0..65535
    bool interlaced;
};

// Pixel count above which a screen or image fails the read before anything is
// allocated: the installed core's own readers allow no more.
inline constexpr uint64_t kGifMaxPixels = uint64_t{1} << 30;

// One code table entry: a string already decoded into the result's block,
// packed in one word so that the LZW loop loads and stores it at once: its
// length in bytes (3..12288, 3 a pixel) in the low half, its start in bytes
// from the block's base (the literal colours 0..767, the pixels after) in
// the high half. The clear and end codes' entries have kGifNotAString as
// their length, so the loop's one test for a long string also finds them.
using GifCodeString = uint64_t;
inline constexpr uint32_t kGifNotAString = 0xFFFFFFFF;
inline constexpr GifCodeString GifString(uint64_t start, uint32_t length) { return start << 32 | length; }
inline constexpr uint32_t GifStringStart(GifCodeString string) { return static_cast<uint32_t>(string >> 32); }
inline constexpr uint32_t GifStringLength(GifCodeString string) { return static_cast<uint32_t>(string); }

// One read's state, made by the read and handed to each step that fills or
// uses its tables. Entries of the colour table that neither table of the file
// sets are black. Page-aligned: placed otherwise, the decoding loop ran 7%
// slower on a 12-Mpx photo with the same instructions.
struct alignas(4096) GifDecoder {
    uint8_t colorTable[gif::kMaxColors][3] = {};  // red, green, blue
    // Set by GifSetLiterals and the LZW loop; the entry past the last code
    // takes the new entries of a full table, which keeps none.
    GifCodeString codes[gif::kMaxCodes + 1];
};

// The next byte of the file; at its end, throws InternalFailure.
uint8_t GifReadByte(FILE* file);

// The logical screen descriptor and, when flagged, the global colour table.
GifScreenDescriptor GifReadScreenDescriptor(GifDecoder& decoder, FILE* file);

// 2^(sizeCode+1) red, green, blue entries into the colour table from entry 0.
void GifReadColorTable(GifDecoder& decoder, FILE* file, int sizeCode);

// Skips an extension's label and data sub-blocks up to its terminator.
void GifSkipExtension(FILE* file);

// The nine bytes after the image separator and, when flagged, the local
// colour table over the global one.
GifImageDescriptor GifReadImageDescriptor(GifDecoder& decoder, FILE* file);

// A read's result, into which the strings are decoded straight: a 3-channel
// image of the core whose data block holds, in front of the pixels, the 256
// colours as 3-byte strings, and after them room for the up to 31 bytes the
// decoder's copies write past a string. The block comes from cvAlloc and is
// imageDataOrigin, so cvReleaseImage frees it. Released with the holder
// unless handed out.
class GifBgrImage {
public:
    static constexpr size_t kLiteralBytes = 3 * 256;  // a multiple of 64: the pixels stay aligned
    static constexpr size_t kSlackBytes = 32;

    GifBgrImage(int width, int height);
    ~GifBgrImage();
    GifBgrImage(const GifBgrImage&) = delete;
    GifBgrImage& operator=(const GifBgrImage&) = delete;

    IplImage& image() { return *image_; }
    uint8_t* base();             // the literal colours, then the pixels
    uint8_t* pixels();           // imageData
    size_t rowBytes() const;     // width x 3
    size_t streamBytes() const;  // the rows one after the other, without padding
    IplImage* Release();

private:
    IplImage* image_;
};

// Reads the minimum code size and the image data up to the end code and
// stores the decoded pixels' colours, rows one after the other in stream
// order, from the image's first byte; positions the stream never reaches
// take colour 0 (index 0), pixels beyond them are dropped. The colour tables
// must have been read. Throws InternalFailure on a bad code size, a bad code, a
// short sub-block or a missing end code.
void GifDecodeLzw(GifDecoder& decoder, FILE* file, GifBgrImage& image);

// Stores a string's bytes at output[used] on, one after the other, up to
// output[capacity]; the rest of the string is dropped. The string may lie
// earlier in the output, even overlapping where it goes (a string that
// repeats its own start). Returns the position after the bytes stored. For
// the string that reaches past the image's last pixel.
size_t GifStoreStringUpToEnd(uint8_t* output, size_t capacity, size_t used, const uint8_t* string, size_t length);

// Sets the code table's literals for the minimum code size, each a colour's
// 3 bytes, and the clear and end codes' entries. No later entry is put over
// them, so a clear code leaves them as they are.
void GifSetLiterals(GifDecoder& decoder, int minCodeSize);

// Puts the rows, decoded one after the other in stream order, at their
// place: interlaced rows by the table of passes, and each row widthStep
// bytes after the one above.
void GifPlaceRows(GifBgrImage& image, bool interlaced);

}  // namespace vislib
