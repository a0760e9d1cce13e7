// The GIF reader: the first image of a file, at its own size, through its
// colour tables into a new 3-channel BGR image. Extensions are skipped; the
// signature, the image's place on the screen, the background, transparency
// and every later image are ignored. Nothing after the end code is decoded.
// Each read has its own tables (GifDecoder) and its loop its own registers,
// so threads read files at the same time.
//
// Speed: the LZW decoder writes each string straight into the result by
// copying its earlier occurrence (every table entry is a string already
// output: its start and length), so no string is gathered byte by byte, and
// codes are taken from the image data 8 bytes at a time. The literal strings
// are the colours, so the strings copied are pixels already; the rows come
// in stream order, and interlaced rows are then put at their place. A read
// allocates the result image (and for large images a read buffer), nothing
// per code or per pixel.
#include "gif/gif_read.h"

#include "common/file_holder.h"
#include "common/huge_pages.h"
#include "common/image_holder.h"
#include "gif/gif_decoder.h"
#include "gif/gif_format.h"

#include <opencv2/core/core_c.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vislib {

namespace {

constexpr uint32_t kBytesPerPixel = 3;  // blue, green, red
constexpr size_t kFileChunkBytes = 64 * 1024;     // image data taken from the file at a time
constexpr size_t kBytesBeforeChunks = 64 * 1024;  // image data first taken only as needed

int Read16(FILE* file) {
    int low = GifReadByte(file);
    return low | GifReadByte(file) << 8;
}

// 16 bytes anywhere, and 8, as values that may alias any other: a copy
// through them is one load and one store, with no copy kept on the stack.
typedef uint8_t Bytes16 __attribute__((vector_size(16), aligned(1), may_alias));
typedef uint64_t Bytes8 __attribute__((aligned(1), may_alias));

// Copies 16 bytes, loaded before they are stored: a short string's copy,
// which may overlap its source.
inline void CopyShortString(uint8_t* to, const uint8_t* from) {
    *reinterpret_cast<Bytes16*>(to) = *reinterpret_cast<const Bytes16*>(from);
}

// Copies a string that ends at or before `to`, its first 16 bytes and then
// 32 at a time, each chunk loaded before it is stored: the string's own
// bytes all lie before `to`, so what a chunk reads beyond them is only the
// copy's own surplus. Up to 31 bytes past the end are written; the buffer's
// slack takes them.
inline void CopyEarlierString(uint8_t* to, const uint8_t* from, size_t length) {
    CopyShortString(to, from);
    for (size_t done = 16; done < length; done += 32) {
        const Bytes16 first = *reinterpret_cast<const Bytes16*>(from + done);
        const Bytes16 second = *reinterpret_cast<const Bytes16*>(from + done + 16);
        *reinterpret_cast<Bytes16*>(to + done) = first;
        *reinterpret_cast<Bytes16*>(to + done + 16) = second;
    }
}

// The bits held from the image data: the next code in the lowest bits.
struct HeldBits {
    uint64_t bits;
    int count;  // 0..63
};

// The image data's sub-blocks as one run of bytes for the bit reader. The
// LZW loop keeps the run's next and end in registers of its own, takes codes
// from it 8 bytes at a time, and calls FillSlowly when fewer than 8 are
// left: the next sub-blocks are then joined after them, as many as the
// buffer holds once the file is read a chunk at a time, else one. When the
// stream ends there (the block terminator, the end of the file, a short
// sub-block) the bytes already held are still decoded, and only a code that
// needs more fails the read, as if each sub-block were read when its first
// byte is needed.
class SubBlockReader {
public:
    explicit SubBlockReader(FILE* file) : file_(file) {}

    // The first length byte: 0 is image data without a single code.
    void Start() {
        int length = GifReadByte(file_);
        if (length == 0) throw InternalFailure{"no image data"};
        ReadBlock(length);
        if (end_ == buffer_) throw InternalFailure{"truncated input"};
    }

    const uint8_t* next() const { return next_; }
    const uint8_t* end() const { return end_; }

    // Whole bytes of the 8 at `next` above the bits held, up to 56 bits or
    // more held; gives the byte after them.
    [[gnu::always_inline]] static const uint8_t* FillWord(const uint8_t* next, HeldBits& held) {
        held.bits |= *reinterpret_cast<const Bytes8*>(next) << held.count;
        next += (63 - held.count) >> 3;
        held.count |= 56;
        return next;
    }

    // With fewer than 8 bytes left from `next` (the loop's own): at least
    // `width` bits held after it, or throws where the stream ends. The next
    // and end to go on with are then next() and end().
    [[gnu::noinline]] HeldBits FillSlowly(const uint8_t* next, HeldBits held, int width) {
        next_ = next;
        if (more_) NextBlocks();
        if (end_ - next_ >= 8) {
            next_ = FillWord(next_, held);
            return held;
        }
        while (held.count < width) {
            if (next_ == end_) {
                if (!more_) throw InternalFailure{reason_};
                NextBlocks();
                continue;
            }
            held.bits |= uint64_t{*next_++} << held.count;
            held.count += 8;
        }
        return held;
    }

private:
    static constexpr size_t kJoinedBytes = 16 * 255;  // sub-blocks joined at most

    // Moves the bytes left to the front and appends the next sub-block, and
    // once the file is read a chunk at a time, those after it that fit.
    void NextBlocks() {
        size_t left = static_cast<size_t>(end_ - next_);
        std::memmove(buffer_, next_, left);
        next_ = buffer_;
        end_ = buffer_ + left;
        do {
            int length = NextByte();
            if (length == EOF || length == 0) {
                // The block terminator before the end code: the stream is
                // cut, even if every pixel has arrived.
                more_ = false;
                reason_ = length == 0 ? "missing end code" : "truncated input";
                return;
            }
            ReadBlock(length);
        } while (more_ && chunk_ && end_ + 255 <= buffer_ + 8 + kJoinedBytes);
    }

    void ReadBlock(int length) {
        size_t got = NextBytes(end_, static_cast<size_t>(length));
        if (got != static_cast<size_t>(length)) {
            more_ = false;  // a short sub-block counts with none of its bytes
            return;
        }
        end_ += length;
    }

    // The file's bytes after the first sub-block's length. The first
    // kBytesBeforeChunks are taken from the stream as each piece is needed,
    // so that a small file asks for no byte past its end (a read call that
    // would only find the end); past them, a chunk at a time into a buffer
    // of the reader's own, so that a large image makes one read call per
    // chunk and not one per 4 KB, the stream buffer's size. Reading past the
    // image data is harmless: nothing after it is read.
    size_t NextBytes(uint8_t* to, size_t count) {
        if (taken_ < kBytesBeforeChunks || !HasChunk()) {
            const size_t got = fread_unlocked(to, 1, count, file_);  // the file is this read's own
            taken_ += got;
            return got;
        }
        size_t copied = 0;
        while (copied < count) {
            if (chunkNext_ == chunkEnd_ && !Refill()) break;
            const size_t piece = std::min(count - copied, static_cast<size_t>(chunkEnd_ - chunkNext_));
            std::memcpy(to + copied, chunkNext_, piece);
            chunkNext_ += piece;
            copied += piece;
        }
        return copied;
    }

    int NextByte() {
        uint8_t byte;
        return NextBytes(&byte, 1) == 1 ? byte : EOF;
    }

    // Without memory for the chunk, the stream goes on as each piece is needed.
    bool HasChunk() {
        if (!chunk_) chunk_.reset(new (std::nothrow) uint8_t[kFileChunkBytes]);
        return chunk_ != nullptr;
    }

    // False at the end of the file or on a read error.
    bool Refill() {
        const size_t got = fread_unlocked(chunk_.get(), 1, kFileChunkBytes, file_);
        chunkNext_ = chunk_.get();
        chunkEnd_ = chunkNext_ + got;
        return got > 0;
    }

    FILE* file_;
    size_t taken_ = 0;  // bytes taken from the stream as needed
    std::unique_ptr<uint8_t[]> chunk_;
    const uint8_t* chunkNext_ = nullptr;
    const uint8_t* chunkEnd_ = nullptr;
    uint8_t buffer_[8 + kJoinedBytes + 8];  // bytes left over, the sub-blocks joined, read-ahead room
    const uint8_t* next_ = buffer_;
    uint8_t* end_ = buffer_;
    bool more_ = true;
    const char* reason_ = "truncated input";
};

}  // namespace

uint8_t GifReadByte(FILE* file) {
    // The file is this read's own: no other thread holds it, so its lock is
    // not taken for every byte.
    int byte = getc_unlocked(file);
    if (byte == EOF) throw InternalFailure{"truncated input"};
    return static_cast<uint8_t>(byte);
}

// GIF89a section 18. The colour resolution, sort flag, background colour and
// aspect ratio are not used.
GifScreenDescriptor GifReadScreenDescriptor(GifDecoder& decoder, FILE* file) {
    GifScreenDescriptor screen;
    screen.width = Read16(file);
    screen.height = Read16(file);
    uint8_t packed = GifReadByte(file);
    GifReadByte(file);  // background colour index
    GifReadByte(file);  // pixel aspect ratio
    if (packed & gif::kColorTableFlag) GifReadColorTable(decoder, file, packed & gif::kColorTableSizeMask);
    return screen;
}

// GIF89a sections 19 and 21.
void GifReadColorTable(GifDecoder& decoder, FILE* file, int sizeCode) {
    const size_t bytes = size_t{3} << (sizeCode + 1);
    // One read for the whole table; the file is this read's own (see GifReadByte).
    if (fread_unlocked(decoder.colorTable, 1, bytes, file) != bytes) throw InternalFailure{"truncated input"};
}

// GIF89a sections 23 to 26: any label, its data sub-blocks skipped.
void GifSkipExtension(FILE* file) {
    GifReadByte(file);  // label
    while (int length = GifReadByte(file))
        for (int i = 0; i < length; ++i) GifReadByte(file);
}

// GIF89a section 20. The left and top offsets are not used.
GifImageDescriptor GifReadImageDescriptor(GifDecoder& decoder, FILE* file) {
    Read16(file);  // left
    Read16(file);  // top
    GifImageDescriptor image;
    image.width = Read16(file);
    image.height = Read16(file);
    uint8_t packed = GifReadByte(file);
    image.interlaced = (packed & gif::kInterlaceFlag) != 0;
    if (packed & gif::kColorTableFlag) GifReadColorTable(decoder, file, packed & gif::kColorTableSizeMask);
    return image;
}

GifBgrImage::GifBgrImage(int width, int height) : image_(cvCreateImageHeader(cvSize(width, height), IPL_DEPTH_8U, 3)) {
    if (!image_) throw InternalFailure{"no memory"};
    // cvReleaseImage frees imageDataOrigin, which cvAlloc gave.
    const size_t bytes = kLiteralBytes + static_cast<size_t>(image_->imageSize) + kSlackBytes;
    auto* block = static_cast<uint8_t*>(cvAlloc(bytes));
    AdviseHugePages(block, bytes);
    image_->imageDataOrigin = reinterpret_cast<char*>(block);
    image_->imageData = reinterpret_cast<char*>(block + kLiteralBytes);
}

GifBgrImage::~GifBgrImage() { cvReleaseImage(&image_); }

uint8_t* GifBgrImage::base() { return reinterpret_cast<uint8_t*>(image_->imageDataOrigin); }

uint8_t* GifBgrImage::pixels() { return reinterpret_cast<uint8_t*>(image_->imageData); }

size_t GifBgrImage::rowBytes() const { return static_cast<size_t>(image_->width) * 3; }

size_t GifBgrImage::streamBytes() const { return rowBytes() * static_cast<size_t>(image_->height); }

IplImage* GifBgrImage::Release() { return std::exchange(image_, nullptr); }

void GifSetLiterals(GifDecoder& decoder, int minCodeSize) {
    const int clearCode = 1 << minCodeSize;
    // Literals above 255 (minimum code sizes 9 to 11) keep their low byte.
    for (int code = 0; code < clearCode; ++code)
        decoder.codes[code] = GifString(uint32_t(code & 0xFF) * kBytesPerPixel, kBytesPerPixel);
    decoder.codes[clearCode] = decoder.codes[clearCode + 1] = GifString(0, kGifNotAString);
}

size_t GifStoreStringUpToEnd(uint8_t* output, size_t capacity, size_t used, const uint8_t* string, size_t length) {
    const size_t fitting = std::min(length, capacity - used);
    uint8_t* to = output + used;
    for (size_t i = 0; i < fitting; ++i) to[i] = string[i];
    return used + fitting;
}

namespace {

// The minimum code size and the first sub-block; the literals in the table.
int GifStartLzw(GifDecoder& decoder, FILE* file, SubBlockReader& reader) {
    const int minCodeSize = GifReadByte(file);
    if (minCodeSize > gif::kMaxMinCodeSize) throw InternalFailure{"bad code size"};
    GifSetLiterals(decoder, minCodeSize);
    reader.Start();
    return minCodeSize;
}

// The LZW loop of GifDecodeLzw (GIF89a section 22 and appendix F) over
// strings of 3 bytes a pixel: base holds the 256 literal strings, then the
// output of `capacity` bytes and slack for what copies write past a string.
// Each turn of the outer loop is one generation of the table, from the start
// or a clear code; its first code, when the table holds only literals, is
// read apart, so the inner loop needs no test for it. The inner loop takes a
// short string (up to 16 bytes, most strings), the clear code and the end
// code through one test of the string's length, and a code not yet in the
// table through one test of the code. The registers, the output position and
// the image data's next byte are the loop's own locals, never in memory the
// output stores could reach, so no store makes the compiler load them again.
// Returns the output bytes the stream filled.
size_t GifDecodeCodes(GifDecoder& decoder, SubBlockReader& reader, const int minCodeSize, uint8_t* const base,
                      const size_t capacity) {
    constexpr size_t kOutputAt = gif::kMaxColors * kBytesPerPixel;
    constexpr uint32_t kShortString = 16;  // bytes: one copy
    GifCodeString* const codes = decoder.codes;
    const uint32_t clearCode = 1u << minCodeSize;
    const size_t outputEnd = kOutputAt + capacity;  // output positions are bytes from base
    const size_t lastShortCopy = outputEnd - kShortString;  // a short string's copy fits up to here
    size_t at = kOutputAt;  // the next output byte, kOutputAt..outputEnd
    const uint8_t* next = reader.next();
    const uint8_t* end = reader.end();
    HeldBits held{0, 0};
    int width;              // bits, minCodeSize + 1..12
    uint32_t mask;          // 2^width - 1
    uint32_t nextCode;      // first free table entry
    GifCodeString previous;  // the previous code's string

    // Always inlined: its locals then stay in registers.
    auto nextCodeBits = [&] [[gnu::always_inline]] {
        if (held.count < width) {
            if (end - next >= 8) {
                next = SubBlockReader::FillWord(next, held);
            } else {
                held = reader.FillSlowly(next, held, width);
                next = reader.next();
                end = reader.end();
            }
        }
        const uint32_t code = static_cast<uint32_t>(held.bits) & mask;
        held.bits >>= width;
        held.count -= width;
        return code;
    };

    for (;;) {
        width = minCodeSize + 1;
        mask = (1u << width) - 1;
        nextCode = clearCode + 2;

        // Right after a reset the table holds only literals: the next free
        // code names nothing this table generation wrote.
        uint32_t code;
        do code = nextCodeBits();
        while (code == clearCode);
        if (code == clearCode + 1) break;
        if (code >= nextCode) throw InternalFailure{"first code after a reset not a literal"};
        previous = GifString(at, kBytesPerPixel);
        if (at < outputEnd) {
            std::memcpy(base + at, base + GifStringStart(codes[code]), kBytesPerPixel);
            at += kBytesPerPixel;
        }

        for (;;) {
            code = nextCodeBits();
            const size_t start = at;
            uint32_t length;
            // A known string is copied from where it was output; the string
            // not yet in the table is the previous one and its own first pixel.
            if (code < nextCode) [[likely]] {
                const GifCodeString string = codes[code];
                length = GifStringLength(string);
                const uint8_t* const from = base + GifStringStart(string);
                if (length <= kShortString && at <= lastShortCopy) [[likely]] {
                    CopyShortString(base + at, from);
                    at += length;
                } else if (length == kGifNotAString) {
                    if (code == clearCode) break;
                    return at - kOutputAt;  // the end code
                } else if (at + length <= outputEnd) {
                    CopyEarlierString(base + at, from, length);
                    at += length;
                } else if (at < outputEnd) {
                    at = kOutputAt + GifStoreStringUpToEnd(base + kOutputAt, capacity, at - kOutputAt, from, length);
                }
            } else {
                if (code > nextCode) throw InternalFailure{"code above the next free code"};
                const uint32_t previousLength = GifStringLength(previous);
                const uint8_t* const from = base + GifStringStart(previous);
                length = previousLength + kBytesPerPixel;
                if (at + length <= outputEnd) {
                    CopyEarlierString(base + at, from, previousLength);
                    std::memcpy(base + at + previousLength, from, kBytesPerPixel);
                    at += length;
                } else if (at < outputEnd) {
                    at = kOutputAt + GifStoreStringUpToEnd(base + kOutputAt, capacity, at - kOutputAt, from, length);
                }
            }

            // The new entry is the previous string and this one's first
            // pixel, which now follows it in the output. A full table keeps
            // no entry (they go to the spare one past it) and codes stay 12
            // bits wide until a clear code.
            codes[nextCode] = previous + kBytesPerPixel;
            // Minimum code sizes 0 and 1 start above 2^width and never widen.
            if (++nextCode > mask) [[unlikely]] {
                if (nextCode >= gif::kMaxCodes) {
                    nextCode = gif::kMaxCodes;
                } else if (nextCode == mask + 1) {
                    ++width;
                    mask = (1u << width) - 1;
                }
            }
            previous = GifString(start, length);
        }
    }
    return at - kOutputAt;
}

}  // namespace

// The literal strings are the colours, so every string copied is already
// blue, green and red, and the rows are the image's own.
void GifDecodeLzw(GifDecoder& decoder, FILE* file, GifBgrImage& image) {
    uint8_t* const literals = image.base();
    for (int i = 0; i < gif::kMaxColors; ++i) {
        literals[3 * i + 0] = decoder.colorTable[i][2];
        literals[3 * i + 1] = decoder.colorTable[i][1];
        literals[3 * i + 2] = decoder.colorTable[i][0];
    }
    SubBlockReader reader(file);
    const size_t capacity = image.streamBytes();
    const int minCodeSize = GifStartLzw(decoder, file, reader);
    // Positions the stream never reaches hold index 0: colour 0.
    for (size_t used = GifDecodeCodes(decoder, reader, minCodeSize, literals, capacity); used < capacity; used += 3)
        std::memcpy(image.pixels() + used, literals, 3);
}

// The rows arrive in stream order, one after the other; each goes to its
// place in the image: interlaced rows by the table of passes, and every row
// widthStep bytes from the last. Interlaced rows are first put in image
// order by following the cycles of the permutation, one row held aside;
// then, when rows are padded, they are spread from the last one up, each to
// a place at or after its own, so no row is overwritten before it moved.
void GifPlaceRows(GifBgrImage& result, bool interlaced) {
    IplImage& image = result.image();
    const size_t rowBytes = result.rowBytes();
    uint8_t* const rows = result.pixels();
    if (interlaced) {
        std::vector<int> streamRowOf(static_cast<size_t>(image.height));  // by image row
        int streamRow = 0;
        for (const gif::InterlacePass& pass : gif::kInterlacePasses)
            for (int y = pass.firstRow; y < image.height; y += pass.rowStep) streamRowOf[y] = streamRow++;
        std::vector<uint8_t> aside(rowBytes);
        std::vector<bool> placed(static_cast<size_t>(image.height));
        for (int first = 0; first < image.height; ++first) {
            if (placed[first]) continue;
            std::memcpy(aside.data(), rows + first * rowBytes, rowBytes);
            int y = first;
            for (; streamRowOf[y] != first; y = streamRowOf[y]) {
                std::memcpy(rows + y * rowBytes, rows + streamRowOf[y] * rowBytes, rowBytes);
                placed[y] = true;
            }
            std::memcpy(rows + y * rowBytes, aside.data(), rowBytes);
            placed[y] = true;
        }
    }
    const size_t step = static_cast<size_t>(image.widthStep);
    if (step == rowBytes) return;
    for (int y = image.height - 1; y > 0; --y) std::memmove(rows + y * step, rows + y * rowBytes, rowBytes);
}

namespace {

// The steps of LoadGif in order, on this read's own decoder; every failure
// throws.
IplImage* ReadGif(FileHolder file) {
    if (!file) throw InternalFailure{"cannot open"};
    GifDecoder decoder;

    for (int i = 0; i < gif::kHeaderSize; ++i) GifReadByte(file.get());  // signature, not checked
    GifScreenDescriptor screen = GifReadScreenDescriptor(decoder, file.get());
    uint64_t screenPixels = uint64_t(screen.width) * uint64_t(screen.height);
    if (screenPixels == 0) throw InternalFailure{"empty screen"};
    // A few bytes may claim 4 Gpixels: refused before anything is allocated.
    if (screenPixels > kGifMaxPixels) throw InternalFailure{"screen too large"};

    for (;;) {
        uint8_t introducer = GifReadByte(file.get());
        if (introducer == gif::kImageSeparator) break;
        if (introducer == 0x00) continue;  // stray padding between blocks
        if (introducer == gif::kExtensionIntroducer) {
            GifSkipExtension(file.get());
            continue;
        }
        if (introducer == gif::kTrailer) throw InternalFailure{"trailer before any image"};
        throw InternalFailure{"unknown block introducer"};
    }

    GifImageDescriptor image = GifReadImageDescriptor(decoder, file.get());
    uint64_t imagePixels = uint64_t(image.width) * uint64_t(image.height);
    // An image without pixels has no result the core could hold.
    if (imagePixels == 0) throw InternalFailure{"empty image"};
    if (imagePixels > screenPixels) throw InternalFailure{"image larger than screen"};
    // The core's image keeps its byte size in an int (rows padded to 4
    // bytes): a larger result would only fail after the decoding.
    uint64_t resultBytes = ((uint64_t(image.width) * 3 + 3) & ~uint64_t{3}) * uint64_t(image.height);
    if (resultBytes > uint64_t(INT_MAX)) throw InternalFailure{"image too large for the core"};

    GifBgrImage result(image.width, image.height);
    GifDecodeLzw(decoder, file.get(), result);
    GifPlaceRows(result, image.interlaced);
    return result.Release();
}

}  // namespace

// The caller releases the result with cvReleaseImage. Every failure, also an
// allocation or the core's own error inside cvCreateImage, gives null: the
// file is closed and the buffers freed by their holders.
IplImage* LoadGif(const char* path) {
    if (!path) return nullptr;
    return LoadGif(FileHolder(std::fopen(path, "rb")));
}

IplImage* LoadGif(FileHolder file) {
    try {
        return ReadGif(std::move(file));
    } catch (...) {
        return nullptr;
    }
}

const char* GifFailureReason(const char* path) {
    try {
        const ImageHolder image(ReadGif(FileHolder(std::fopen(path, "rb"))));
        return nullptr;
    } catch (const InternalFailure& failure) {
        return failure.reason;
    } catch (...) {
        return "an error other than the reader's own";
    }
}

}  // namespace vislib
