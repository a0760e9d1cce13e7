// The GIF reader: the first image of a file, at its own size, through its
// colour tables into a new 3-channel BGR image. Extensions are skipped; the
// signature, the image's place on the screen, the background, transparency
// and every later image are ignored. Nothing after the end code is read.
//
// Speed: the LZW decoder writes each string straight into the index buffer by
// copying the earlier occurrence of its prefix (every table entry is a string
// already output: its start and length), so no string is gathered byte by
// byte. The index buffer holds the rows in stream order; the expansion through
// the colour table puts interlaced rows at their place.
#include "gif_read.h"

#include "gif_decoder.h"
#include "gif_format.h"

#include <opencv2/core/core_c.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vislib {

namespace {

// One code table entry: a string already in the index buffer.
struct CodeString {
    uint32_t start;   // index buffer position of its first byte
    uint32_t length;  // bytes, 1..4096
};

// Registers of the LZW decoder, set by GifResetDecoder.
struct LzwRegisters {
    int minCodeSize;   // bits, 0..11
    int clearCode;     // 2^minCodeSize
    int endCode;       // clearCode + 1
    int nextCode;      // first free table entry, clearCode + 2..4096
    int codeWidth;     // bits, minCodeSize + 1..12
    uint32_t codeMask; // 2^codeWidth - 1
    bool havePrevious; // false for the first code after a reset
};

// The store position: how much of the index buffer the stream has filled.
struct StorePosition {
    uint8_t* indices;
    size_t used;      // positions filled, 0..capacity
    size_t capacity;  // image width x height
};

// The reader's process-wide state: one read at a time in the whole process.
struct GifReaderState {
    uint8_t colorTable[gif::kMaxColors][3];  // red, green, blue
    CodeString codes[gif::kMaxCodes];
    LzwRegisters registers;
    StorePosition store;
};

GifReaderState state;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHolder = std::unique_ptr<FILE, FileCloser>;

int Read16(FILE* file) {
    int low = GifReadByte(file);
    return low | GifReadByte(file) << 8;
}

// Copies a string that lies earlier in the buffer: at least 8 bytes back it
// goes a word at a time (each word read before this copy reaches it), closer
// it goes byte by byte, which also repeats a string that overlaps its copy.
// Up to 7 bytes past the end may be written; the caller leaves room.
inline void CopyEarlierString(uint8_t* to, const uint8_t* from, size_t length) {
    if (to - from >= 8) {
        for (size_t done = 0; done < length; done += 8) std::memcpy(to + done, from + done, 8);
    } else {
        for (size_t i = 0; i < length; ++i) to[i] = from[i];
    }
}

}  // namespace

void GifClearColorTable() { std::memset(state.colorTable, 0, sizeof state.colorTable); }

uint8_t GifReadByte(FILE* file) {
    int byte = std::getc(file);
    if (byte == EOF) throw GifFailure{"truncated input"};
    return static_cast<uint8_t>(byte);
}

// GIF89a section 18. The colour resolution, sort flag, background colour and
// aspect ratio are not used.
GifScreenDescriptor GifReadScreenDescriptor(FILE* file) {
    GifScreenDescriptor screen;
    screen.width = Read16(file);
    screen.height = Read16(file);
    uint8_t packed = GifReadByte(file);
    GifReadByte(file);  // background colour index
    GifReadByte(file);  // pixel aspect ratio
    if (packed & gif::kColorTableFlag) GifReadColorTable(file, packed & gif::kColorTableSizeMask);
    return screen;
}

// GIF89a sections 19 and 21.
void GifReadColorTable(FILE* file, int sizeCode) {
    int entries = 2 << sizeCode;
    for (int i = 0; i < entries; ++i)
        for (int channel = 0; channel < 3; ++channel) state.colorTable[i][channel] = GifReadByte(file);
}

// GIF89a sections 23 to 26: any label, its data sub-blocks skipped.
void GifSkipExtension(FILE* file) {
    GifReadByte(file);  // label
    while (int length = GifReadByte(file))
        for (int i = 0; i < length; ++i) GifReadByte(file);
}

// GIF89a section 20. The left and top offsets are not used.
GifImageDescriptor GifReadImageDescriptor(FILE* file) {
    Read16(file);  // left
    Read16(file);  // top
    GifImageDescriptor image;
    image.width = Read16(file);
    image.height = Read16(file);
    uint8_t packed = GifReadByte(file);
    image.interlaced = (packed & gif::kInterlaceFlag) != 0;
    if (packed & gif::kColorTableFlag) GifReadColorTable(file, packed & gif::kColorTableSizeMask);
    return image;
}

void GifResetDecoder() {
    LzwRegisters& r = state.registers;
    r.nextCode = r.clearCode + 2;
    r.codeWidth = r.minCodeSize + 1;
    r.codeMask = (1u << r.codeWidth) - 1;
    r.havePrevious = false;
}

void GifBeginStore(uint8_t* indices, size_t pixelCount) { state.store = {indices, 0, pixelCount}; }

size_t GifStoreIndices(const uint8_t* run, size_t length) {
    StorePosition& store = state.store;
    size_t fitting = std::min(length, store.capacity - store.used);
    uint8_t* to = store.indices + store.used;
    for (size_t i = 0; i < fitting; ++i) to[i] = run[i];
    store.used += fitting;
    return store.used;
}

// GIF89a section 22 and appendix F. One loop over the codes, in the format's
// order of cases: above the table, end, clear, first after a reset, known
// string, string not yet in the table. The registers and the store position
// live in locals while the loop runs (the index stores would otherwise make
// the compiler reload them) and go back to the state around calls that use it.
void GifDecodeLzw(FILE* file, uint8_t* indices, size_t pixelCount) {
    int minCodeSize = GifReadByte(file);
    if (minCodeSize > gif::kMaxMinCodeSize) throw GifFailure{"bad code size"};
    state.registers.minCodeSize = minCodeSize;
    state.registers.clearCode = 1 << minCodeSize;
    state.registers.endCode = state.registers.clearCode + 1;
    GifResetDecoder();
    GifBeginStore(indices, pixelCount);

    // A first length of 0 is image data without a single code.
    int blockLength = GifReadByte(file);
    if (blockLength == 0) throw GifFailure{"no image data"};

    LzwRegisters r = state.registers;
    CodeString* codes = state.codes;
    size_t used = 0;
    uint32_t previousStart = 0;   // index buffer position of the previous string
    uint32_t previousLength = 0;  // bytes
    uint32_t bitBuffer = 0;
    int bitCount = 0;             // bits held in bitBuffer, 0..19
    uint8_t block[256];

    for (;;) {
        if (std::fread(block, 1, blockLength, file) != static_cast<size_t>(blockLength))
            throw GifFailure{"truncated input"};
        for (int i = 0; i < blockLength; ++i) {
            bitBuffer |= uint32_t{block[i]} << bitCount;
            bitCount += 8;
            while (bitCount >= r.codeWidth) {
                int code = static_cast<int>(bitBuffer & r.codeMask);
                bitBuffer >>= r.codeWidth;
                bitCount -= r.codeWidth;

                if (code > r.nextCode) throw GifFailure{"bad LZW code"};
                if (code == r.endCode) {
                    state.store.used = used;
                    std::memset(indices + used, 0, pixelCount - used);
                    return;
                }
                if (code == r.clearCode) {
                    GifResetDecoder();
                    r = state.registers;
                    continue;
                }
                uint32_t start = static_cast<uint32_t>(used);
                if (!r.havePrevious) {
                    // Right after a reset the table holds only literals: the
                    // next free code names nothing this table generation wrote.
                    if (code == r.nextCode) throw GifFailure{"bad LZW code"};
                    if (used < pixelCount) indices[used++] = static_cast<uint8_t>(code);
                    r.havePrevious = true;
                    previousStart = start;
                    previousLength = 1;
                    continue;
                }

                uint32_t length;
                if (code < r.clearCode) {
                    length = 1;
                    if (used < pixelCount) indices[used++] = static_cast<uint8_t>(code);
                } else {
                    // A known string is copied from where it was output; the
                    // string not yet in the table is the previous one and its
                    // own first byte, which the overlapping copy repeats.
                    CodeString from = code < r.nextCode ? codes[code]
                                                        : CodeString{previousStart, previousLength + 1};
                    length = from.length;
                    if (used + length + 8 <= pixelCount) {
                        CopyEarlierString(indices + used, indices + from.start, length);
                        used += length;
                    } else if (used < pixelCount) {
                        state.store.used = used;
                        used = GifStoreIndices(indices + from.start, length);
                    }
                }

                // The new entry is the previous string and this one's first
                // byte, which now follows it in the buffer. A full table takes
                // no entry and codes stay 12 bits wide until a clear code.
                if (r.nextCode < gif::kMaxCodes) {
                    codes[r.nextCode] = {previousStart, previousLength + 1};
                    ++r.nextCode;
                    if (r.nextCode == (1 << r.codeWidth) && r.nextCode < gif::kMaxCodes) {
                        ++r.codeWidth;
                        r.codeMask = (1u << r.codeWidth) - 1;
                    }
                }
                previousStart = start;
                previousLength = length;
            }
        }
        // The block terminator before the end code: the stream is cut, even
        // if every pixel has arrived.
        blockLength = GifReadByte(file);
        if (blockLength == 0) throw GifFailure{"missing end code"};
    }
}

void GifExpandIndices(const uint8_t* indices, bool interlaced, IplImage* image) {
    // Each entry as one little-endian word: blue, green, red, and a spare byte
    // that the next pixel overwrites.
    uint32_t bgr[gif::kMaxColors];
    for (int i = 0; i < gif::kMaxColors; ++i) {
        const uint8_t* rgb = state.colorTable[i];
        bgr[i] = uint32_t{rgb[2]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[0]} << 16;
    }
    const int width = image->width;
    const int height = image->height;
    auto expandRow = [&](const uint8_t* row, int y) {
        uint8_t* to = reinterpret_cast<uint8_t*>(image->imageData) + static_cast<size_t>(y) * image->widthStep;
        for (int x = 0; x + 1 < width; ++x) std::memcpy(to + 3 * x, &bgr[row[x]], 4);
        std::memcpy(to + 3 * (width - 1), &bgr[row[width - 1]], 3);
    };
    static constexpr gif::InterlacePass kSequential[1] = {{0, 1}};
    const gif::InterlacePass* passes = interlaced ? gif::kInterlacePasses : kSequential;
    const int passCount = interlaced ? 4 : 1;
    const uint8_t* row = indices;
    for (int pass = 0; pass < passCount; ++pass)
        for (int y = passes[pass].firstRow; y < height; y += passes[pass].rowStep, row += width)
            expandRow(row, y);
}

namespace {

// The steps of LoadGif in order; every failure throws.
IplImage* ReadGif(const char* path) {
    FileHolder file(std::fopen(path, "rb"));
    if (!file) throw GifFailure{"cannot open"};
    GifClearColorTable();

    for (int i = 0; i < gif::kHeaderSize; ++i) GifReadByte(file.get());  // signature, not checked
    GifScreenDescriptor screen = GifReadScreenDescriptor(file.get());
    uint64_t screenPixels = uint64_t(screen.width) * uint64_t(screen.height);
    if (screenPixels == 0) throw GifFailure{"empty screen"};
    if (screenPixels > kGifMaxPixels) throw GifFailure{"screen too large"};

    for (;;) {
        uint8_t introducer = GifReadByte(file.get());
        if (introducer == gif::kImageSeparator) break;
        if (introducer == 0x00) continue;  // stray padding between blocks
        if (introducer == gif::kExtensionIntroducer) {
            GifSkipExtension(file.get());
            continue;
        }
        throw GifFailure{"no image"};  // the trailer 0x3B or any other byte
    }

    GifImageDescriptor image = GifReadImageDescriptor(file.get());
    uint64_t imagePixels = uint64_t(image.width) * uint64_t(image.height);
    if (imagePixels == 0) throw GifFailure{"empty image"};
    if (imagePixels > screenPixels) throw GifFailure{"image larger than screen"};

    // Sized for the image, which fits the screen; uninitialised because the
    // decoder writes every position, the unreached ones as 0.
    auto indices = std::make_unique_for_overwrite<uint8_t[]>(imagePixels);
    GifDecodeLzw(file.get(), indices.get(), imagePixels);

    IplImage* result = cvCreateImage(cvSize(image.width, image.height), IPL_DEPTH_8U, 3);
    if (!result) throw GifFailure{"no memory"};
    GifExpandIndices(indices.get(), image.interlaced, result);
    return result;
}

}  // namespace

// The caller releases the result with cvReleaseImage. Every failure, also an
// allocation or the core's own error inside cvCreateImage, gives null: the
// file is closed and the buffers freed by their holders.
IplImage* LoadGif(const char* path) {
    if (!path) return nullptr;
    try {
        return ReadGif(path);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace vislib
