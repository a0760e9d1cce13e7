// Test GIF files built byte by byte: a small builder of the format's blocks,
// an LZW encoder of our own and a code packer that follows the decoder's
// code widths, so that tests can write valid streams and exact faulty ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"

namespace vislib::test {

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Packs codes low bit first at the widths a decoder expects: minimum code
// size + 1 after a clear, one bit more each time the decoder's next free code
// reaches the next power of two, up to 12. Faulty codes are packed as given.
inline std::vector<uint8_t> PackCodes(int minCodeSize, const std::vector<int>& codes) {
    const int clearCode = 1 << minCodeSize;
    int width = minCodeSize + 1;
    int nextCode = clearCode + 2;
    bool havePrevious = false;
    std::vector<uint8_t> bytes;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    for (int code : codes) {
        bitBuffer |= uint32_t(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            bytes.push_back(uint8_t(bitBuffer));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
        if (code == clearCode) {
            width = minCodeSize + 1;
            nextCode = clearCode + 2;
            havePrevious = false;
        } else if (!havePrevious) {
            havePrevious = true;
        } else if (nextCode < 4096) {
            ++nextCode;
            if (nextCode == (1 << width) && nextCode < 4096) ++width;
        }
    }
    if (bitCount > 0) bytes.push_back(uint8_t(bitBuffer));
    return bytes;
}

struct LzwOptions {
    bool clearWhenFull = true;  // false: go on with a full table (12-bit codes)
    int clearEvery = 0;         // codes between extra clear codes, 0 for none
    bool endCode = true;
};

// A plain LZW encoder: greedy longest match over a map of (prefix, byte).
inline std::vector<int> LzwCodes(int minCodeSize, const std::vector<uint8_t>& indices,
                                 LzwOptions options = {}) {
    const int clearCode = 1 << minCodeSize;
    std::map<std::pair<int, int>, int> table;
    int nextCode = clearCode + 2;
    int sinceClear = 0;
    std::vector<int> codes{clearCode};
    int current = -1;
    auto clear = [&] {
        codes.push_back(clearCode);
        table.clear();
        nextCode = clearCode + 2;
        sinceClear = 0;
    };
    for (uint8_t index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        auto found = table.find({current, index});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        codes.push_back(current);
        ++sinceClear;
        if (nextCode < 4096)
            table[{current, index}] = nextCode++;
        else if (options.clearWhenFull)
            clear();
        if (options.clearEvery && sinceClear >= options.clearEvery) clear();
        current = index;
    }
    if (current >= 0) codes.push_back(current);
    if (options.endCode) codes.push_back(clearCode + 1);
    return codes;
}

class GifBytes {
public:
    // Six signature and version bytes; Screen writes "GIF89a" when none came.
    GifBytes& Header(const std::string& six) {
        Append(six);
        return *this;
    }
    GifBytes& Screen(int width, int height) {
        if (bytes_.empty()) Header("GIF89a");
        Append16(width);
        Append16(height);
        screenPacked_ = bytes_.size();
        bytes_.insert(bytes_.end(), {0x00, 0x00, 0x00});  // packed, background, aspect
        return *this;
    }
    GifBytes& GlobalTable(const std::vector<Rgb>& colors) { return Table(screenPacked_, colors); }
    // The image descriptor after its 0x2C separator.
    GifBytes& Image(int width, int height, int left = 0, int top = 0) {
        bytes_.push_back(0x2C);
        Append16(left);
        Append16(top);
        Append16(width);
        Append16(height);
        imagePacked_ = bytes_.size();
        bytes_.push_back(0x00);
        return *this;
    }
    GifBytes& Interlaced() {
        bytes_[imagePacked_] |= 0x40;
        return *this;
    }
    GifBytes& LocalTable(const std::vector<Rgb>& colors) { return Table(imagePacked_, colors); }
    // An extension of any label with the given data sub-blocks.
    GifBytes& Extension(uint8_t label, const std::vector<std::string>& subBlocks) {
        bytes_.push_back(0x21);
        bytes_.push_back(label);
        for (const std::string& block : subBlocks) {
            bytes_.push_back(uint8_t(block.size()));
            Append(block);
        }
        bytes_.push_back(0x00);
        return *this;
    }
    GifBytes& Byte(uint8_t byte) {
        bytes_.push_back(byte);
        return *this;
    }
    // Minimum code size, then the data in sub-blocks of at most blockSize
    // bytes and, unless left out, the block terminator.
    GifBytes& Lzw(int minCodeSize, const std::vector<uint8_t>& data, size_t blockSize = 255,
                  bool terminator = true) {
        bytes_.push_back(uint8_t(minCodeSize));
        for (size_t at = 0; at < data.size(); at += blockSize) {
            size_t length = std::min(blockSize, data.size() - at);
            bytes_.push_back(uint8_t(length));
            bytes_.insert(bytes_.end(), data.begin() + at, data.begin() + at + length);
        }
        if (terminator) bytes_.push_back(0x00);
        return *this;
    }
    GifBytes& Codes(int minCodeSize, const std::vector<int>& codes) {
        return Lzw(minCodeSize, PackCodes(minCodeSize, codes));
    }
    GifBytes& Pixels(int minCodeSize, const std::vector<uint8_t>& indices, LzwOptions options = {}) {
        return Codes(minCodeSize, LzwCodes(minCodeSize, indices, options));
    }
    GifBytes& Trailer() { return Byte(0x3B); }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    operator const std::vector<uint8_t>&() const { return bytes_; }
    void Write(const std::string& path) const;

private:
    void Append(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Append16(int value) {
        bytes_.push_back(uint8_t(value));
        bytes_.push_back(uint8_t(value >> 8));
    }
    // A table of 2^(N+1) entries, padded with black, flagged in the packed byte.
    GifBytes& Table(size_t packedAt, const std::vector<Rgb>& colors) {
        int sizeCode = 0;
        while ((2u << sizeCode) < colors.size()) ++sizeCode;
        bytes_[packedAt] |= uint8_t(0x80 | sizeCode);
        for (int i = 0; i < (2 << sizeCode); ++i) {
            Rgb color = i < int(colors.size()) ? colors[i] : Rgb{0, 0, 0};
            bytes_.insert(bytes_.end(), {color.red, color.green, color.blue});
        }
        return *this;
    }

    std::vector<uint8_t> bytes_;
    size_t screenPacked_ = 0;
    size_t imagePacked_ = 0;
};

inline void GifBytes::Write(const std::string& path) const { WriteBytes(path, bytes_); }

}  // namespace vislib::test
