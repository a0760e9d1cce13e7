// The GIF writer: the file's layout byte for byte, LZW codes and sub-blocks
// read back independently, giflib and Pillow as decoders, the colour dither,
// and the failures that give 0.
#include "gif/gif_write.h"

#include "vislib.h"

#include <array>
#include <filesystem>
#include <set>

#include "gif/dither_random.h"
#include "gif/gif_encoder.h"
#include "gif/gif_read.h"
#include "gif_write_support.h"
#include "test_support.h"

namespace vislib::test {
namespace {

// The 13 bytes of signature and screen descriptor, 768 bytes of global table (256 entries of
// three) and 10 bytes of image descriptor come first: 13 + 768 + 10 = 791. The first sub-block's
// length byte follows at 792.
constexpr size_t kDataOffset = 791;  // the LZW code size byte

// The same encoding rules, built the plain way: every string has its own
// 256-entry child table and bits go through a 64-bit accumulator. Gives the
// code size byte and the sub-blocks.
class ReferenceEncoder {
public:
    // Greedy LZW: the open string grows while the table has a child for the next pixel. At a miss
    // its code is written, the longer string gets the next free code, and the pixel that missed
    // opens a new string. Empty input gives just the clear and end codes.
    Bytes Encode(const Bytes& indices) {
        out_ = {8};
        Reset();
        Put(256, 9);
        // A current of -1 means no string is open yet, which is the case only before the first
        // pixel. Codes 0 to 255 are literals, 256 clears and 257 ends, so 258 is the first one
        // free for a string.
        int current = -1, nextCode = 258, width = 9;
        for (size_t i = 0; i < indices.size(); ++i) {
            const uint8_t pixel = indices[i];
            if (current < 0) {
                current = pixel;
                continue;
            }
            // Zero can stand for "no child" because the codes stored here start at 258.
            if (uint16_t child = children_[current][pixel]) {
                current = child;
                continue;
            }
            children_[current][pixel] = static_cast<uint16_t>(nextCode);
            // The k-th position recorded here (from 0) has k misses before it, so pixels[0, i)
            // encode to k string codes plus one last string left open at the end of the input.
            misses.push_back(i);
            Put(current, width);
            SendIfMore(255);
            // The width is tested before nextCode moves on, because a reader adds its entry one
            // code later than the encoder. With nextCode 512 the code just written still took 9
            // bits, and the next one takes 10.
            if (nextCode == 1 << width) ++width;
            // Code 4094 is the last one given to a string. The clear code goes out at the old
            // width, 12 bits by then, and only afterwards do width and nextCode start again. The
            // pixel that missed is kept and opens the first string of the new table.
            if (++nextCode == 4095) {
                Reset();
                Put(256, width);
                SendIfMore(255);
                nextCode = 258, width = 9;
            }
            current = pixel;
        }
        if (current >= 0) Put(current, width);
        // Room is kept for the end code. With at most 252 bytes waiting, up to 7 pending bits and
        // a 12-bit code make 19 bits, or three more bytes, so the last sub-block never passes 255,
        // the largest length one byte can hold.
        SendIfMore(252);
        // A reader counts the last string code as one more entry even though no pixel follows it,
        // so the end code needs the same widening step as a code inside the loop.
        if (nextCode == 1 << width) ++width;
        Put(257, width);
        // Fewer than 8 bits are left here and the accumulator above them is zero, so the last byte
        // is padded with zero bits.
        if (bitCount_ > 0) waiting_.push_back(static_cast<uint8_t>(bits_));
        bits_ = 0, bitCount_ = 0;
        out_.push_back(static_cast<uint8_t>(waiting_.size()));
        out_.insert(out_.end(), waiting_.begin(), waiting_.end());
        waiting_.clear();
        return out_;
    }

    // Encode appends to this without clearing it, so the positions describe one input only while
    // the object has encoded just once.
    std::vector<size_t> misses;  // pixel positions at which a string code was written

private:
    void Reset() {
        for (auto& table : children_) table.fill(0);
    }
    // Codes are packed low bit first: a new code goes above the bits still pending. At most 7 bits
    // stay behind after a call, so a 12-bit code never needs more than 19 of the 64.
    void Put(int code, int width) {
        bits_ |= static_cast<uint64_t>(code) << bitCount_;
        for (bitCount_ += width; bitCount_ >= 8; bitCount_ -= 8, bits_ >>= 8)
            waiting_.push_back(static_cast<uint8_t>(bits_ & 0xFF));
    }
    // The comparison is strict: exactly length bytes stay waiting until another one arrives. A
    // full block is therefore sent only when something is sure to follow it, and the final block
    // is never empty.
    void SendIfMore(size_t length) {
        if (waiting_.size() <= length) return;
        out_.push_back(static_cast<uint8_t>(length));
        out_.insert(out_.end(), waiting_.begin(), waiting_.begin() + length);
        waiting_.erase(waiting_.begin(), waiting_.begin() + length);
    }

    // Indexed by the code of the open string, then by the next pixel. The tables take 4096 x 256 x
    // 2 bytes, 2 MiB, which the vector keeps on the heap.
    std::vector<std::array<uint16_t, 256>> children_ = std::vector<std::array<uint16_t, 256>>(4096);
    Bytes out_, waiting_;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
};

// The range is taken without a check, so the file must hold at least kDataOffset bytes.
Bytes Tail(const Bytes& file) { return Bytes(file.begin() + kDataOffset, file.end()); }

// Adds what follows the encoder's output in a finished file, the zero-length sub-block and the GIF
// trailer byte, so that a reference encoding can be compared with Tail.
Bytes WithTerminatorAndTrailer(Bytes data) {
    data.push_back(0x00);
    data.push_back(0x3B);
    return data;
}

// Gives the code size byte and the sub-blocks, without terminator or trailer. The stream sets
// buffer and size for good when it is closed, so fclose must come before the copy; the buffer then
// belongs to the caller, who frees it with std::free.
Bytes EncodeToMemory(const Bytes& indices) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    GifEncodeLzw(memory, indices.data(), 8, indices.size());
    std::fclose(memory);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// With a single row there is no padding between pixels, so the writer encodes exactly these bytes
// in this order. The count becomes the image width and so must stay within the writer's limit of
// 65535.
ImageHolder RowImage(const Bytes& pixels) {
    ImageHolder image = MakeImage(static_cast<int>(pixels.size()), 1, 1);
    std::copy(pixels.begin(), pixels.end(), image->imageData);
    return image;
}

// The standard fixes the output of mt19937 for a given seed, so the bytes are the same on each
// run, and a shorter count gives a prefix of a longer one.
Bytes NoiseBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() & 0xFF);
    return bytes;
}

// Smallest complete stream: code size 8, one sub-block of 4 bytes, terminator, trailer. Three
// 9-bit codes make 27 bits, so the fourth byte ends in five zero padding bits.
TEST(GifWriter, OnePixelOfValueFiveGivesClearLiteralAndEndInOneSubBlock) {
    TempDir dir;
    ImageHolder image = MakeImage(1, 1, 1);
    image->imageData[0] = 5;
    ASSERT_EQ(SaveGif(dir.file("one.gif").c_str(), image.get()), 1);
    // 0x00 0x0B 0x04 0x04: clear 256, literal 5, end 257, 9 bits each, low bit first.
    EXPECT_EQ(Tail(ReadBytes(dir.file("one.gif"))), (Bytes{0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00, 0x3B}));
}

TEST(GifWriter, HeaderScreenTableAndImageDescriptorAreExactForEachChannelCount) {
    struct Row {
        const char* name;
        int channels;
        std::array<uint8_t, 3> entry0, entryAE, entry255;  // colour table entries 0, 0xAE, 255
    };
    const Row rows[] = {
        {"grey", 1, {0, 0, 0}, {0xAE, 0xAE, 0xAE}, {255, 255, 255}},
        // 0xAE = 101 011 10: red 0xA0 + 16, green (0x0C << 3) + 16, blue (2 << 6) + 32.
        {"colour", 3, {16, 16, 32}, {176, 112, 160}, {240, 240, 224}},
        {"colour with a fourth sample", 4, {16, 16, 32}, {176, 112, 160}, {240, 240, 224}},
    };
    TempDir dir;
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const Row& row) {
        ImageHolder image = NoiseImage(300, 2, row.channels, 7);
        ASSERT_EQ(SaveGif(dir.file("h.gif").c_str(), image.get()), 1);
        const Bytes file = ReadBytes(dir.file("h.gif"));
        // The least that can follow the table and descriptor is five bytes: code size, block
        // length, one data byte, terminator and trailer. Stopping here keeps the fixed offsets
        // below inside the file.
        ASSERT_GT(file.size(), kDataOffset + 4);
        // GIF89a, width 300 = 0x2C 0x01, height 2, 0xF7, background 0, aspect 0.
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 13),
                  (Bytes{'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0x02, 0x00, 0xF7, 0x00, 0x00}));
        // Separator 0x2C, left and top 0, width 300, height 2, flags 0 (no local table, not
        // interlaced), then code size 8. The second 0x2C is the low byte of the width, not another
        // separator.
        EXPECT_EQ(Bytes(file.begin() + 781, file.begin() + 792),
                  (Bytes{0x2C, 0, 0, 0, 0, 0x2C, 0x01, 0x02, 0x00, 0x00, 0x08}));
        auto entry = [&](int i) { return std::array<uint8_t, 3>{file[13 + 3 * i], file[14 + 3 * i], file[15 + 3 * i]}; };
        EXPECT_EQ(entry(0), row.entry0);
        EXPECT_EQ(entry(0xAE), row.entryAE);
        EXPECT_EQ(entry(255), row.entry255);
        const SubBlocks blocks = ReadSubBlocks(file, kDataOffset + 1);
        // The terminator must be the last byte but one, so nothing lies between the image data and
        // the trailer.
        EXPECT_EQ(blocks.end, file.size() - 2);
        EXPECT_EQ(file.back(), 0x3B);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

// 65535 is 0xFF 0xFF, the most the format's two-byte sides can hold, so a lost or swapped high
// byte shows up in one of the two shapes.
TEST(GifWriter, WidestAndTallestSidesAreStoredAndDecoded) {
    TempDir dir;
    const auto checkSides = [&](int width, int height) {
        ImageHolder image = NoiseImage(width, height, 1, 3);
        ASSERT_EQ(SaveGif(dir.file("side.gif").c_str(), image.get()), 1);
        const Bytes file = ReadBytes(dir.file("side.gif"));
        EXPECT_EQ(file[6] | file[7] << 8, width);
        EXPECT_EQ(file[8] | file[9] << 8, height);
        EXPECT_EQ(DecodeWithGiflib(dir.file("side.gif")).indices, GreyPixels(*image));
    };
    for (auto [width, height] : {std::pair{65535, 1}, std::pair{1, 65535}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        checkSides(width, height);
    }
}

TEST(GifWriter, GreyImagesRoundTripExactlyThroughGiflibPillowAndTheKitsReader) {
    struct Row {
        const char* name;
        int width, height;
        bool noise;
    };
    const Row rows[] = {
        {"1x1", 1, 1, false},          {"2x1", 2, 1, false},
        {"1x300", 1, 300, false},      {"padded rows 5x3", 5, 3, true},
        {"gradient 300x200", 300, 200, false}, {"noise 300x200", 300, 200, true},
        {"noise past code 4094 many times", 1000, 1000, true},
    };
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<Bytes> wanted;
    // The path and the wanted pixels are both stored before the first ASSERT, so the two lists
    // stay in step with rows even when a row stops early; the Pillow loop relies on that to name
    // its rows.
    const auto checkRow = [&](const Row& row) {
        ImageHolder image = row.noise ? NoiseImage(row.width, row.height, 1, 11) : MakeImage(row.width, row.height, 1);
        if (!row.noise)
            for (int y = 0; y < row.height; ++y)
                for (int x = 0; x < row.width; ++x)
                    image->imageData[y * image->widthStep + x] = static_cast<char>((x + 3 * y) & 0xFF);
        paths.push_back(dir.file("rt" + std::to_string(paths.size()) + ".gif"));
        wanted.push_back(GreyPixels(*image));
        ASSERT_EQ(SaveGif(paths.back().c_str(), image.get()), 1);
        const GiflibImage decoded = DecodeWithGiflib(paths.back());
        EXPECT_EQ(decoded.width, row.width);
        EXPECT_EQ(decoded.height, row.height);
        EXPECT_TRUE(decoded.indices == wanted.back()) << "giflib's pixels differ";
        // A grey index i stands for the colour (i, i, i), so each of the three channels the reader
        // returns must equal the original samples.
        ImageHolder loaded(LoadGif(paths.back().c_str()));
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->nChannels, 3);
        Bytes blue, green, red;
        for (int y = 0; y < loaded->height; ++y)
            for (int x = 0; x < loaded->width; ++x) {
                const auto* bgr = reinterpret_cast<const uint8_t*>(loaded->imageData + y * loaded->widthStep) + 3 * x;
                blue.push_back(bgr[0]), green.push_back(bgr[1]), red.push_back(bgr[2]);
            }
        EXPECT_TRUE(blue == wanted.back() && green == wanted.back() && red == wanted.back())
            << "the kit's reader's pixels differ";
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
    // Pillow is started once for all files, after the loop has written them. One file it cannot
    // open makes the whole command fail, and the test stops before reading any output.
    ASSERT_TRUE(DecodeWithPillow(paths));
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_TRUE(ReadBytes(paths[i] + ".pillow") == wanted[i]) << "Pillow's pixels differ";
    }
}

// The upper-case extension checks that the writer is chosen whatever the case of the name. The
// image is grey because colour saves draw from the dither generator, which runs on from one save
// to the next.
TEST(GifWriter, SavingToAGifNameWritesTheSameFile) {
    TempDir dir;
    ImageHolder image = NoiseImage(120, 80, 1, 43);
    ASSERT_EQ(SaveGif(dir.file("direct.gif").c_str(), image.get()), 1);
    ASSERT_EQ(cvSaveImage(dir.file("saved.GIF").c_str(), image.get()), 1);
    EXPECT_TRUE(ReadBytes(dir.file("saved.GIF")) == ReadBytes(dir.file("direct.gif")));
}

TEST(GifWriter, ClearCodeAfterCode4094IsTwelveBitsAndCodesStartAgainAtNine) {
    TempDir dir;
    ImageHolder image = NoiseImage(1000, 1000, 1, 5);
    ASSERT_EQ(SaveGif(dir.file("n.gif").c_str(), image.get()), 1);
    const Bytes file = ReadBytes(dir.file("n.gif"));
    const CodeStream stream = ReadCodes(ReadSubBlocks(file, kDataOffset + 1).data);
    ASSERT_FALSE(stream.codes.empty());
    ASSERT_EQ(stream.codes.back().code, 257);
    std::vector<size_t> clears;
    for (size_t i = 0; i < stream.codes.size(); ++i)
        if (stream.codes[i].code == 256) clears.push_back(i);
    // More than three clears means at least three complete generations for the loop to measure,
    // since the first clear only opens the stream.
    ASSERT_GT(clears.size(), 3u);
    EXPECT_EQ(clears[0], 0u);
    EXPECT_EQ(stream.codes[0].width, 9);
    for (size_t c = 1; c < clears.size(); ++c) {
        SCOPED_TRACE("clear code " + std::to_string(c));
        // Codes 258 .. 4094 are given by the 3837 string codes before the clear.
        EXPECT_EQ(clears[c] - clears[c - 1] - 1, 3837u);
        EXPECT_EQ(stream.codes[clears[c]].width, 12);
        // The index cannot run past the end: the last code was checked to be 257, so a clear code
        // always has one after it.
        EXPECT_EQ(stream.codes[clears[c] + 1].width, 9);
    }
}

TEST(GifWriter, EndCodeIsOneBitWiderWhenTheLastStringGivesAPowerOfTwo) {
    // The wider end code only changes the bytes when the narrower one would
    // end on a byte boundary; whole generations of codes before the last
    // string shift that boundary, so each case is tried after 0 to 7 of them.
    constexpr size_t kCodesPerGeneration = 3837;  // strings 258 .. 4094
    TempDir dir;
    const Bytes noise = NoiseBytes(40000, 17);
    ReferenceEncoder reference;
    // Run only for its miss positions. The encoder never looks ahead, so cutting the noise at one
    // of them leaves all earlier codes as they were.
    reference.Encode(noise);
    for (int nextCode : {512, 1024, 2048}) {
        int byteAligned = 0;
        for (size_t generations = 0; generations < 8; ++generations) {
            SCOPED_TRACE("next code " + std::to_string(nextCode) + " after " + std::to_string(generations) +
                         " generations");
            // A prefix ending just before the miss that would give nextCode a string.
            const size_t miss = generations * kCodesPerGeneration + (nextCode - 258);
            ASSERT_LT(miss, reference.misses.size());
            const Bytes prefix(noise.begin(), noise.begin() + reference.misses[miss]);
            ImageHolder image = RowImage(prefix);
            ASSERT_EQ(SaveGif(dir.file("e.gif").c_str(), image.get()), 1);
            const Bytes file = ReadBytes(dir.file("e.gif"));
            const CodeStream stream = ReadCodes(ReadSubBlocks(file, kDataOffset + 1).data);
            ASSERT_GE(stream.codes.size(), 2u);
            const ReadCode last = stream.codes[stream.codes.size() - 2], end = stream.codes.back();
            EXPECT_EQ(end.code, 257);
            EXPECT_EQ(end.width, last.width + 1);
            EXPECT_EQ(1 << last.width, nextCode);
            EXPECT_TRUE(stream.paddingIsZero);
            EXPECT_EQ(stream.bytesAfterEnd, 0u);
            EXPECT_TRUE(Tail(file) == WithTerminatorAndTrailer(ReferenceEncoder().Encode(prefix)));
            EXPECT_EQ(DecodeWithGiflib(dir.file("e.gif")).indices, prefix);
            size_t bitsBeforeEnd = 0;
            for (size_t i = 0; i + 1 < stream.codes.size(); ++i) bitsBeforeEnd += stream.codes[i].width;
            // Counts the cases where an end code of the narrower width would fill its last byte
            // exactly. There the tenth bit of a 10-bit 257 needs a further byte; elsewhere that
            // bit is zero and looks the same as padding.
            byteAligned += (bitsBeforeEnd + last.width) % 8 == 0;
        }
        EXPECT_GT(byteAligned, 0) << "next code " << nextCode << ": no case where the width shows";
    }
}

TEST(GifEncoder, EverySubBlockButTheLastTwoHolds255Bytes) {
    const Bytes noise = NoiseBytes(3000, 23);
    int before252 = 0, before255 = 0;
    for (size_t length = 1; length <= noise.size(); ++length) {
        const Bytes data = EncodeToMemory(Bytes(noise.begin(), noise.begin() + length));
        const SubBlocks blocks = ReadSubBlocks(data, 1);
        // The encoder writes no terminator, so the walk must stop exactly at the end of the data.
        // A length byte that promised too much would carry it past.
        ASSERT_EQ(blocks.end, data.size()) << "length " << length;
        const std::vector<int>& sizes = blocks.lengths;
        // Written as i + 2 < size because size() - 2 would wrap round for a stream of one
        // sub-block.
        for (size_t i = 0; i + 2 < sizes.size(); ++i)
            ASSERT_EQ(sizes[i], 255) << "length " << length << ", sub-block " << i;
        if (sizes.size() >= 2) {
            const int penultimate = sizes[sizes.size() - 2];
            // 252 appears when more than 252 bytes are waiting after the last string code and room
            // is made for the end code; otherwise the block before the last is an ordinary full
            // one. The counters prove that the lengths tried reach both cases.
            ASSERT_TRUE(penultimate == 255 || penultimate == 252) << "length " << length << ": " << penultimate;
            (penultimate == 252 ? before252 : before255)++;
        }
        ASSERT_GE(sizes.back(), 1);
    }
    EXPECT_GT(before252, 0);
    EXPECT_GT(before255, 0);
}

TEST(GifEncoder, GivesTheSameBytesAsAnEncoderWithATableForEveryString) {
    // Noise gives far more than 19 nodes a second child in every generation.
    for (size_t count : {size_t{1}, size_t{2}, size_t{5000}, size_t{200000}}) {
        SCOPED_TRACE(std::to_string(count) + " pixels");
        const Bytes noise = NoiseBytes(count, 29);
        EXPECT_TRUE(EncodeToMemory(noise) == ReferenceEncoder().Encode(noise));
    }
}

// The indices the 3-3-2 dither gives, drawn the way the writer draws them.
Bytes ReferenceQuantise(const IplImage& image) {
    Bytes indices;
    // Without the clamp a bright sample would wrap into a dark bin: 250 + 15 = 265 is 0x109, and
    // its 0xE0 bits are all zero.
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(image.imageData + y * image.widthStep) + x * image.nChannels;
            // The three draws stand in separate statements to fix their order as red, green, blue.
            // Blue gets twice the spread because its two bits make bins 64 wide instead of 32.
            const int red = clamp(p[2] + DitherRandom() % 31 - 15);
            const int green = clamp(p[1] + DitherRandom() % 31 - 15);
            const int blue = clamp(p[0] + DitherRandom() % 63 - 31);
            // Packed as three bits red, three green, two blue. Samples of 128 with no offset give
            // 0x80 | 0x10 | 2 = 0x92.
            indices.push_back(static_cast<uint8_t>((red & 0xE0) | ((green & 0xE0) >> 3) | (blue >> 6)));
        }
    return indices;
}

// Widths with and without a part of a 16-pixel block at the end of each row,
// and rows narrower than a block: the draws run on across rows exactly as
// one by one.
TEST(GifWriter, ColourNoiseGivesTheReferenceFileFromTheGeneratorsStartState) {
    struct Row {
        int width, height, channels;
    };
    // 400 is 25 whole blocks of 16, 37 is two blocks and 5 pixels, 15 never fills a block, and 16
    // x 1 is exactly one.
    const Row rows[] = {{400, 300, 3}, {400, 300, 4}, {37, 29, 3}, {37, 29, 4}, {15, 7, 3}, {16, 1, 3}};
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + ", " + std::to_string(row.channels) + " channels");
        ImageHolder image = NoiseImage(row.width, row.height, row.channels, 31);
        ResetDitherRandom();
        const Bytes indices = ReferenceQuantise(*image);
        // The reference has used up three draws per pixel, so the generator must go back to its
        // start for the writer to draw the same numbers.
        ResetDitherRandom();
        EXPECT_EQ(SaveGif(dir.file("c.gif").c_str(), image.get()), 1);
        EXPECT_TRUE(Tail(ReadBytes(dir.file("c.gif"))) == WithTerminatorAndTrailer(ReferenceEncoder().Encode(indices)));
    }
}

TEST(GifWriter, ColourIndicesLieInTheBinsTheDitherCanReach) {
    struct Row {
        const char* name;
        int channels;
        int fill;  // every sample, or -1 for noise
        std::set<int> wanted;  // the only indices allowed, when not empty
    };
    const Row rows[] = {
        {"black", 3, 0, {0}},
        {"white", 3, 255, {255}},
        {"white, four channels", 4, 255, {255}},
        // 128 +- 15 spans red and green bins 0x60 and 0x80; 128 +- 31 blue bins 1 and 2.
        {"grey 128", 3, 128, {0x6D, 0x6E, 0x71, 0x72, 0x8D, 0x8E, 0x91, 0x92}},
        {"noise", 3, -1, {}},
        {"noise, four channels", 4, -1, {}},
    };
    TempDir dir;
    const auto checkRow = [&](const Row& row) {
        ImageHolder image = row.fill < 0 ? NoiseImage(64, 48, row.channels, 37) : MakeImage(64, 48, row.channels);
        if (row.fill >= 0) std::fill(image->imageData, image->imageData + image->imageSize, static_cast<char>(row.fill));
        ASSERT_EQ(SaveGif(dir.file("bins.gif").c_str(), image.get()), 1);
        const GiflibImage decoded = DecodeWithGiflib(dir.file("bins.gif"));
        ASSERT_EQ(decoded.indices.size(), 64u * 48u);
        std::set<int> seen;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const auto* p = reinterpret_cast<const uint8_t*>(image->imageData + y * image->widthStep) + x * row.channels;
                const int index = decoded.indices[y * 64 + x];
                seen.insert(index);
                // True when the dithered range, cut to 0..255, overlaps the bin. Sample 128 with
                // spread 15 covers 113 to 143: it reaches bin 96..127 and bin 128..159, but not
                // the one that starts at 160.
                auto reaches = [](int sample, int spread, int bin, int binWidth) {
                    return std::max(0, sample - spread) < bin + binWidth && std::min(255, sample + spread) >= bin;
                };
                ASSERT_TRUE(reaches(p[2], 15, index & 0xE0, 32)) << "red at " << x << "," << y;
                ASSERT_TRUE(reaches(p[1], 15, (index & 0x1C) << 3, 32)) << "green at " << x << "," << y;
                ASSERT_TRUE(reaches(p[0], 31, (index & 0x03) << 6, 64)) << "blue at " << x << "," << y;
            }
        if (!row.wanted.empty()) {
            // Equality also asks that each wanted index turns up, so a dither that never moved a
            // sample would fail on grey 128, where eight indices are expected among 3072 pixels.
            EXPECT_EQ(seen, row.wanted);
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

TEST(GifWriter, RefusedImagesGiveZeroAndCreateNoFile) {
    struct Row {
        const char* name;
        int width, height;
        // Unsigned because the signed IPL depths have the top bit set, which would be a narrowing
        // error in the braces; the value is cast back for MakeImage.
        unsigned depth;
    };
    const Row rows[] = {
        {"16-bit unsigned", 4, 4, IPL_DEPTH_16U}, {"16-bit signed", 4, 4, IPL_DEPTH_16S},
        {"32-bit float", 4, 4, IPL_DEPTH_32F},    {"64-bit float", 4, 4, IPL_DEPTH_64F},
        {"8-bit signed", 4, 4, IPL_DEPTH_8S},     {"wider than 65535", 65536, 1, IPL_DEPTH_8U},
        {"taller than 65535", 1, 65536, IPL_DEPTH_8U},
    };
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageHolder image = MakeImage(row.width, row.height, 1, static_cast<int>(row.depth));
        EXPECT_EQ(SaveGif(dir.file("r.gif").c_str(), image.get()), 0);
        // All rows share one file name, so this also needs the earlier rows to have left nothing
        // behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("r.gif")));
    }
    ImageHolder image = MakeImage(4, 4, 1);
    for (auto [width, height] : {std::pair{0, 4}, std::pair{4, 0}}) {
        SCOPED_TRACE("no pixels");
        // A copy of the header alone: it shares the pixels, which image still owns, so it must not
        // be released.
        IplImage empty = *image;
        empty.width = width, empty.height = height;
        EXPECT_EQ(SaveGif(dir.file("r.gif").c_str(), &empty), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.file("r.gif")));
    }
}

TEST(GifWriter, FilesThatCannotBeWrittenGiveZero) {
    TempDir dir;
    // On Linux each write to /dev/full fails for lack of space. The 1 x 1 file is 799 bytes and
    // stays in the stream's buffer until the close; the 300 x 200 noise outgrows the buffer, so
    // its error comes up during encoding.
    std::filesystem::create_symlink("/dev/full", dir.path() / "full.gif");
    struct Row {
        const char* name;
        std::string path;
        int width, height;
    };
    const Row rows[] = {
        {"full device, failing at close", dir.file("full.gif"), 1, 1},
        {"full device, failing while encoding", dir.file("full.gif"), 300, 200},
        {"missing folder", dir.file("missing/x.gif"), 4, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageHolder image = NoiseImage(row.width, row.height, 1, 41);
        EXPECT_EQ(SaveGif(row.path.c_str(), image.get()), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace vislib::test
