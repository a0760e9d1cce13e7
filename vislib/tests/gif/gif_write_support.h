// Helpers of the GIF writer's tests: images, files, an independent reading of
// the data sub-blocks and code stream, and decoding by giflib and Pillow.
#pragma once

#include <gif_lib.h>
#include <opencv2/core/core_c.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "test_support.h"

namespace vislib::test {

// The first width samples of every row, row after row.
inline Bytes GreyPixels(const IplImage& image) {
    Bytes pixels;
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(image.imageData + y * image.widthStep);
        pixels.insert(pixels.end(), row, row + image.width);
    }
    return pixels;
}

// Lengths of the data sub-blocks that start at `offset` (the byte after the
// code size), up to the block terminator, and their bytes joined.
struct SubBlocks {
    std::vector<int> lengths;
    Bytes data;
    size_t end = 0;  // offset of the block terminator
};

inline SubBlocks ReadSubBlocks(const Bytes& file, size_t offset) {
    SubBlocks blocks;
    while (offset < file.size() && file[offset] != 0) {
        int length = file[offset];
        blocks.lengths.push_back(length);
        blocks.data.insert(blocks.data.end(), file.begin() + offset + 1,
                           file.begin() + std::min(file.size(), offset + 1 + length));
        offset += 1 + length;
    }
    blocks.end = offset;
    return blocks;
}

// One code of the stream as a reader takes it: 8-bit literals, clear 256,
// end 257, widening when the next free code reaches 2^width.
struct ReadCode {
    int code;
    int width;
};

struct CodeStream {
    std::vector<ReadCode> codes;  // up to and including the end code
    bool paddingIsZero = true;    // the bits after the end code
    size_t bytesAfterEnd = 0;     // whole bytes after the end code's byte
};

inline CodeStream ReadCodes(const Bytes& data) {
    CodeStream stream;
    size_t bit = 0;
    int width = 9, nextFree = 258;
    bool first = true;
    auto take = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++bit)
            if (bit / 8 < data.size() && (data[bit / 8] >> (bit % 8)) & 1) value |= 1 << i;
        return value;
    };
    while ((bit + width) <= data.size() * 8) {
        int code = take(width);
        stream.codes.push_back({code, width});
        if (code == 257) break;
        if (code == 256) {
            width = 9, nextFree = 258, first = true;
            continue;
        }
        if (!first && nextFree < 4096) ++nextFree;
        first = false;
        if (nextFree == 1 << width && width < 12) ++width;
    }
    while (bit % 8) stream.paddingIsZero &= take(1) == 0;
    stream.bytesAfterEnd = data.size() - bit / 8;
    return stream;
}

// The indices of the first image as giflib decodes the file; empty when it
// cannot.
struct GiflibImage {
    int width = 0, height = 0;
    Bytes indices;
    Bytes colorTable;  // red, green, blue of each global entry
};

inline GiflibImage DecodeWithGiflib(const std::string& path) {
    GiflibImage result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return result;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
        const SavedImage& image = gif->SavedImages[0];
        result.width = image.ImageDesc.Width;
        result.height = image.ImageDesc.Height;
        result.indices.assign(image.RasterBits, image.RasterBits + result.width * result.height);
        if (gif->SColorMap)
            for (int i = 0; i < gif->SColorMap->ColorCount; ++i)
                result.colorTable.insert(result.colorTable.end(),
                                         {gif->SColorMap->Colors[i].Red, gif->SColorMap->Colors[i].Green,
                                          gif->SColorMap->Colors[i].Blue});
    }
    DGifCloseFile(gif, &error);
    return result;
}

// Pillow's decoding of each file: its pixel values (grey or palette indices,
// the same for the grey ramp) beside the file as <path>.pillow.
inline bool DecodeWithPillow(const std::vector<std::string>& paths) {
    std::string command =
        VISLIB_PYTHON " -c 'import sys\nfrom PIL import Image\n"
        "for p in sys.argv[1:]:\n"
        "    im = Image.open(p)\n"
        "    assert im.mode in (\"L\", \"P\"), im.mode\n"
        "    open(p + \".pillow\", \"wb\").write(im.tobytes())\n'";
    for (const std::string& path : paths) command += " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

}  // namespace vislib::test
