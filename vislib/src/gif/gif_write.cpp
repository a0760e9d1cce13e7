// Writes one image as a GIF89a file: header, logical screen descriptor, a
// 256-entry global colour table, one image descriptor and its LZW data, then
// the trailer. No extension blocks, no local colour table, no interlace.
#include "gif/gif_write.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/file_holder.h"
#include "common/huge_pages.h"
#include "gif/dither_random.h"
#include "gif/gif_encoder.h"
#include "gif/gif_format.h"
#include "gif/gif_quantise.h"

namespace vislib {

namespace {

constexpr int kMaxSide = 65535;  // pixels: the 16-bit size fields
constexpr int kMinCodeSize = 8;
constexpr int kColorCount = 256;

void PutBytes(std::FILE* file, const uint8_t* bytes, size_t count) {
    if (std::fwrite(bytes, 1, count, file) != count) throw InternalFailure{"write failed"};
}

void PutUint16(uint8_t* out, int value) {  // low byte first
    out[0] = static_cast<uint8_t>(value & 0xFF);
    out[1] = static_cast<uint8_t>(value >> 8);
}

// GIF89a sections 17 and 18: signature, version and logical screen.
void GifWriteScreenDescriptor(std::FILE* file, int width, int height) {
    uint8_t bytes[13] = {'G', 'I', 'F', '8', '9', 'a'};
    PutUint16(bytes + 6, width);
    PutUint16(bytes + 8, height);
    bytes[10] = 0xF7;  // global table, 8-bit colour resolution, unsorted, 2^(7+1) entries
    bytes[11] = 0x00;  // background colour index
    bytes[12] = 0x00;  // no aspect ratio given
    PutBytes(file, bytes, sizeof bytes);
}

// GIF89a section 19. Grey: entry i is (i, i, i). 3-3-2: entry i is the centre
// of its bin, red and green bins 32 values wide, blue bins 64.
void GifWriteColorTable(std::FILE* file, bool grey) {
    uint8_t table[3 * kColorCount];
    for (int i = 0; i < kColorCount; ++i) {
        uint8_t* entry = table + 3 * i;
        if (grey) {
            entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
        } else {
            entry[0] = static_cast<uint8_t>((i & 0xE0) + 16);
            entry[1] = static_cast<uint8_t>(((i & 0x1C) << 3) + 16);
            entry[2] = static_cast<uint8_t>(((i & 0x03) << 6) + 32);
        }
    }
    PutBytes(file, table, sizeof table);
}

// GIF89a section 20: the one image covers the whole screen.
void GifWriteImageDescriptor(std::FILE* file, int width, int height) {
    uint8_t bytes[10] = {gif::kImageSeparator};
    PutUint16(bytes + 5, width);
    PutUint16(bytes + 7, height);
    bytes[9] = 0x00;  // no local colour table, not interlaced
    PutBytes(file, bytes, sizeof bytes);
}

// Row y of the picture, counted from its top: a bottom-up image (origin not
// 0) holds its top row last. Rows are read in this order rather than the
// image being turned upright, so the caller's pixels are never written.
const uint8_t* PictureRow(const IplImage& image, int y) {
    const int memoryRow = image.origin == IPL_ORIGIN_TL ? y : image.height - 1 - y;
    return reinterpret_cast<const uint8_t*>(image.imageData) + static_cast<ptrdiff_t>(memoryRow) * image.widthStep;
}

void CopyGreyRows(const IplImage& image, uint8_t* indices) {
    for (int y = 0; y < image.height; ++y)
        std::memcpy(indices + static_cast<size_t>(y) * image.width, PictureRow(image, y), image.width);
}

// The whole image is read, as on the grey path: a region or channel of
// interest is not looked at.
void QuantiseColorRows(const IplImage& image, uint8_t* indices) {
    DitherRandomState& random = ThreadDitherRandom();
    for (int y = 0; y < image.height; ++y)
        GifQuantiseColorRow(PictureRow(image, y), image.nChannels, image.width,
                            indices + static_cast<size_t>(y) * image.width, random);
}

bool Writable(const IplImage* image) {
    if (!image || !image->imageData) return false;
    if (image->depth != IPL_DEPTH_8U) return false;
    if (image->width <= 0 || image->height <= 0) return false;
    if (image->width > kMaxSide || image->height > kMaxSide) return false;
    return true;
}

void GifWriteFile(std::FILE* file, const IplImage& image, std::unique_ptr<uint8_t[]> indices) {
    const bool grey = image.nChannels == 1;
    GifWriteScreenDescriptor(file, image.width, image.height);
    GifWriteColorTable(file, grey);
    if (grey)
        CopyGreyRows(image, indices.get());
    else
        QuantiseColorRows(image, indices.get());
    GifWriteImageDescriptor(file, image.width, image.height);
    GifEncodeLzw(file, indices.get(), kMinCodeSize,
                 static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    const uint8_t tail[2] = {0x00, gif::kTrailer};  // block terminator, then trailer
    PutBytes(file, tail, sizeof tail);
}

}  // namespace

int SaveGif(const char* path, const IplImage* image) {
    if (!path || !Writable(image)) return 0;
    FileHolder file(std::fopen(path, "wb"));
    if (!file) return 0;
    try {
        const size_t pixels = static_cast<size_t>(image->width) * image->height;
        std::unique_ptr<uint8_t[]> indices(new (std::nothrow) uint8_t[pixels]);
        if (!indices) return 0;
        AdviseHugePages(indices.get(), pixels);
        GifWriteFile(file.get(), *image, std::move(indices));
    } catch (const InternalFailure&) {
        return 0;
    }
    // Bytes the file refused at the last flush or at close count as a failed write.
    const bool flushed = std::fflush(file.get()) == 0;
    return std::fclose(file.release()) == 0 && flushed ? 1 : 0;
}

}  // namespace vislib
