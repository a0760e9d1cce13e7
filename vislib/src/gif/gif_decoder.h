// The GIF reader's steps, one per block of the format, for LoadGif and its
// tests. They work on the calling thread's reader state: one read at a time
// in each thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <opencv2/core/types_c.h>

namespace vislib {

// The reader's one internal failure. Only LoadGif catches it, and
// GifFailureReason for the tests.
struct GifFailure {
    const char* reason;  // the rule the file breaks: "truncated input", "code above the next free code", ...
};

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

// Clears the colour table to black, so that no colour of an earlier file can
// show in this one.
void GifClearColorTable();

// The next byte of the file; at its end, throws GifFailure.
uint8_t GifReadByte(FILE* file);

// The logical screen descriptor and, when flagged, the global colour table.
GifScreenDescriptor GifReadScreenDescriptor(FILE* file);

// 2^(sizeCode+1) red, green, blue entries into the colour table from entry 0.
void GifReadColorTable(FILE* file, int sizeCode);

// Skips an extension's label and data sub-blocks up to its terminator.
void GifSkipExtension(FILE* file);

// The nine bytes after the image separator and, when flagged, the local
// colour table over the global one.
GifImageDescriptor GifReadImageDescriptor(FILE* file);

// A read's result, into which the strings are decoded straight: a 3-channel
// image of the core whose data block holds, in front of the pixels, the 256
// colours as 3-byte strings, and after them room for the decoder's 16-byte
// copies. The block comes from cvAlloc and is imageDataOrigin, so
// cvReleaseImage frees it. Released with the holder unless handed out.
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
// must have been read. Throws GifFailure on a bad code size, a bad code, a
// short sub-block or a missing end code.
void GifDecodeLzw(FILE* file, GifBgrImage& image);

// Starts storing into indices[0, pixelCount) at position 0. The decoder
// stores each index as its colour's 3 bytes, and counts in bytes.
void GifBeginStore(uint8_t* indices, size_t pixelCount);

// Stores a run of bytes at the store position, in order; what does not fit
// is dropped. The run may lie earlier in the output, even overlapping the
// store position (a string that repeats its own start): bytes are copied
// one after the other. Returns the store position afterwards.
size_t GifStoreIndices(const uint8_t* run, size_t length);

// Sets the code table's literals and the decoder registers back to their
// state after a clear code, for the minimum code size of the current read.
void GifResetDecoder();

// Puts the rows, decoded in stream order, at their place: interlaced rows by
// the table of passes, and each row widthStep bytes after the one above.
// The expansion through the colour table itself is fused into
// GifDecodeLzw, whose literal strings are the colours.
void GifExpandIndices(GifBgrImage& image, bool interlaced);

}  // namespace vislib
