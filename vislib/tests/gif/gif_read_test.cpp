// The GIF reader on fixtures built here byte by byte: valid streams of every
// shape the format allows, and faulty ones that must give null.
#include "common/image_holder.h"
#include "gif_builder.h"
#include "gif/gif_decoder.h"
#include "gif/gif_read.h"
#include "test_support.h"
#include "vislib.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <variant>
#include <random>

namespace vislib::test {
namespace {

// Writes the bytes to a real file, since LoadGif takes a path. The static directory is made on the
// first call and shared by later ones, so a fixture of the same name replaces the one before it.
// The holder takes over the pointer, and a failed read gives a holder equal to nullptr.
ImageHolder LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name = "fixture.gif") {
    static TempDir dir;
    std::string path = dir.file(name);
    WriteBytes(path, bytes);
    return ImageHolder(LoadGif(path.c_str()));
}

// Index i gives 85 * i in all three channels, so a swap of red and blue can't show with this
// table; cases that must catch one use other colours.
const std::vector<Rgb> kGrey4 = {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};

// 256 colours, each channel a different function of the index.
std::vector<Rgb> Palette256() {
    std::vector<Rgb> colors;
    // The casts wrap modulo 256: index 10 gives 10, 245 and 381 - 256 = 125. As 37 is odd, the
    // third channel also takes a different value for each index.
    for (int i = 0; i < 256; ++i) colors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 37 + 11)});
    return colors;
}

std::vector<uint8_t> RandomIndices(size_t count, int colors, unsigned seed) {
    // The generator starts from the given seed, so a case gets the same indices on every run.
    // Colors must be 1 to 256 for the remainder to be defined and fit a byte.
    std::mt19937 random(seed);
    std::vector<uint8_t> indices(count);
    for (uint8_t& index : indices) index = uint8_t(random() % colors);
    return indices;
}

// Runs of repeated indices, so that strings grow long.
std::vector<uint8_t> RunIndices(size_t count, int colors, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> indices;
    while (indices.size() < count) indices.insert(indices.end(), 1 + random() % 40, uint8_t(random() % colors));
    // The last run may go past the count, by up to 39 indices, and is cut here.
    indices.resize(count);
    return indices;
}

// Rows in the order an interlaced stream sends them.
std::vector<uint8_t> InterlacedOrder(const std::vector<uint8_t>& indices, int width, int height) {
    std::vector<uint8_t> stream;
    // First row and step of the four passes. Height 5 gives rows 0, then 4, then 2, then 1 and 3.
    // In a low image a pass whose first row is not below the height adds nothing.
    for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < height; y += step)
            stream.insert(stream.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    return stream;
}

// Pixel (x, y) is at y * width + x, with no padding between rows, unlike the image it is compared
// with.
struct Expected {
    int width, height;
    std::vector<Rgb> pixels;  // row after row
};

// Turns indices into the colours a right decoder must give. An index past the table becomes black,
// so index 200 with four colours is 0, 0, 0. There must be at least width * height indices; more
// are ignored.
Expected Through(const std::vector<Rgb>& colors, int width, int height, const std::vector<uint8_t>& indices) {
    Expected expected{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        expected.pixels.push_back(indices[i] < colors.size() ? colors[indices[i]] : Rgb{0, 0, 0});
    return expected;
}

::testing::AssertionResult ImageIs(const IplImage* image, const Expected& want) {
    // This comes first because the checks below read through the pointer.
    if (!image) return ::testing::AssertionFailure() << "no image";
    if (image->width != want.width || image->height != want.height)
        return ::testing::AssertionFailure() << "size: have " << image->width << "x" << image->height
                                             << ", want " << want.width << "x" << want.height;
    // The pixel loop relies on this layout: three bytes a pixel, and the top row first, which
    // origin 0 means.
    if (image->nChannels != 3 || image->depth != IPL_DEPTH_8U || image->origin != 0)
        return ::testing::AssertionFailure() << "format: have " << image->nChannels << " channels, depth "
                                             << image->depth << ", origin " << image->origin;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            // Rows start widthStep bytes apart, which can be more than 3 * width because of
            // padding, so the offset must not be worked out from the width.
            auto* bgr = reinterpret_cast<const uint8_t*>(image->imageData + y * image->widthStep + 3 * x);
            // The image holds blue, green, red; the indices turn that round to the order of Rgb.
            Rgb have{bgr[2], bgr[1], bgr[0]};
            Rgb wanted = want.pixels[y * want.width + x];
            if (have != wanted)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << "): have rgb " << int(have.red) << "," << int(have.green)
                       << "," << int(have.blue) << ", want " << int(wanted.red) << "," << int(wanted.green) << ","
                       << int(wanted.blue);
        }
    return ::testing::AssertionSuccess();
}

// A read that gives null, and the reader's reason for it: the rule the row shows.
struct Fails {
    // Compared as a whole with the text from GifFailureReason, so a change of wording in the
    // reader must be made here too.
    std::string reason;
};

// One row of the table. The result holds either the pixels or the reason for failure, and the kind
// it holds decides which checks the test makes.
struct Case {
    std::string name;
    std::vector<uint8_t> gif;
    std::variant<Expected, Fails> result;
};

// Builds the whole table afresh. Valid rows mostly encode a list of indices and put the same list
// through the palette, so the wanted pixels never come from the reader. Rows of raw codes are for
// streams that need an exact code order.
std::vector<Case> DecodeCases() {
    std::vector<Case> cases;
    const auto colors = Palette256();

    // Minimum code size 2: clear 4, end 5, 3-bit codes, low bit first.
    // 0x44 = 01|000|100  low bits of literal 1, literal 0, clear
    // 0x0A = 0000|101|0  padding, end, last bit of literal 1
    cases.push_back({"HandPackedTwoPixels",
                     GifBytes().Screen(2, 1).GlobalTable(kGrey4).Image(2, 1).Lzw(2, {0x44, 0x0A}).Trailer(),
                     Through(kGrey4, 2, 1, {0, 1})});

    for (int size = 2; size <= 8; ++size) {
        // The seed is the code size, so each size has its own pattern. The indices stay below
        // 2^size, the number of colours in the table: size 3 uses indices 0 to 7 and 8 colours.
        auto indices = RandomIndices(37 * 23, 1 << size, size);
        std::vector<Rgb> table(colors.begin(), colors.begin() + (1 << size));
        cases.push_back({"MinCodeSize" + std::to_string(size),
                         GifBytes().Screen(37, 23).GlobalTable(table).Image(37, 23).Pixels(size, indices).Trailer(),
                         Through(table, 37, 23, indices)});
    }
    // Literals above 255 keep their low byte: 2048 is the clear code here.
    cases.push_back({"MinCodeSize11",
                     GifBytes().Screen(2, 1).GlobalTable(kGrey4).Image(2, 1).Codes(11, {2048, 1, 2, 2049}),
                     Through(kGrey4, 2, 1, {1, 2})});
    // With size 12 the clear code would be 4096, sent in 13 bits, and these bytes do begin with
    // it. GIF codes have at most 12 bits, so the size itself has to be refused.
    cases.push_back({"MinCodeSize12",
                     GifBytes().Screen(2, 1).GlobalTable(kGrey4).Image(2, 1).Lzw(12, {0x00, 0x10, 0x00}).Trailer(),
                     Fails{"bad code size"}});

    {
        // With 8-bit literals, clear and end take the table to 258 entries, leaving 3838 before it
        // is full at 4096. Random indices seldom repeat a string, so 12000 pixels need far more
        // codes than that, and the decoder must go on without adding entries.
        auto random = RandomIndices(120 * 100, 256, 7);
        cases.push_back({"FullTableGoesOnWith12BitCodes",
                         GifBytes().Screen(120, 100).GlobalTable(colors).Image(120, 100)
                             .Pixels(8, random, {.clearWhenFull = false}).Trailer(),
                         Through(colors, 120, 100, random)});
        cases.push_back({"FullTableClearedByEncoder",
                         GifBytes().Screen(120, 100).GlobalTable(colors).Image(120, 100).Pixels(8, random).Trailer(),
                         Through(colors, 120, 100, random)});
        // Runs of one index up to 40 long make strings of many pixels, while the random case above
        // has mostly strings of one or two.
        auto runs = RunIndices(300 * 200, 256, 8);
        cases.push_back({"LongStringsFullTable",
                         GifBytes().Screen(300, 200).GlobalTable(colors).Image(300, 200)
                             .Pixels(8, runs, {.clearWhenFull = false}).Trailer(),
                         Through(colors, 300, 200, runs)});
        // A code size of 4 goes with 16 colours. These indices serve two cases: clear codes amid
        // the data, and data split into tiny blocks.
        auto few = RunIndices(64 * 30, 16, 9);
        std::vector<Rgb> table16(colors.begin(), colors.begin() + 16);
        cases.push_back({"ClearCodesInTheMiddle",
                         GifBytes().Screen(64, 30).GlobalTable(table16).Image(64, 30)
                             .Pixels(4, few, {.clearEvery = 37}).Trailer(),
                         Through(table16, 64, 30, few)});
        // Codes here are at least 5 bits wide, so with one data byte to a block many of them lie
        // across a block boundary. The reader must carry its leftover bits from one block to the
        // next.
        cases.push_back({"OneByteSubBlocks",
                         GifBytes().Screen(64, 30).GlobalTable(table16).Image(64, 30)
                             .Lzw(4, PackCodes(4, LzwCodes(4, few)), 1).Trailer(),
                         Through(table16, 64, 30, few)});
    }

    // Clear 4, end 5; literal 1 then code 6, which is next free: "1 1".
    cases.push_back({"CodeEqualToNextFree",
                     GifBytes().Screen(3, 1).GlobalTable(kGrey4).Image(3, 1).Codes(2, {4, 1, 6, 5}).Trailer(),
                     Through(kGrey4, 3, 1, {1, 1, 1})});
    // Then 8, next free again: "1 2 1", whose last pixel is past the image's sixth.
    cases.push_back({"CodeEqualToNextFreeCutAtTheImageEnd",
                     GifBytes().Screen(6, 1).GlobalTable(kGrey4).Image(6, 1).Codes(2, {4, 1, 2, 6, 8, 5}).Trailer(),
                     Through(kGrey4, 6, 1, {1, 2, 1, 2, 1, 2})});
    {
        // A 7-pixel pattern 100 times: the string over the 460th pixel is a
        // known one of 11 pixels, cut there.
        std::vector<uint8_t> pattern;
        for (int i = 0; i < 100; ++i)
            for (uint8_t index : {0, 1, 2, 3, 2, 1, 0}) pattern.push_back(index);
        // The encoder gets all 700 indices, but the image holds 23 * 20 = 460, so only the first
        // 460 are wanted and the rest must not be written past the buffer.
        cases.push_back({"LongStringCutAtTheImageEnd",
                         GifBytes().Screen(23, 20).GlobalTable(kGrey4).Image(23, 20).Pixels(2, pattern).Trailer(),
                         Through(kGrey4, 23, 20, std::vector<uint8_t>(pattern.begin(), pattern.begin() + 460))});
    }
    // A second clear straight after the first is no error; the literal 2 that follows still counts
    // as the first code after a reset.
    cases.push_back({"ClearTwiceInARow",
                     GifBytes().Screen(2, 1).GlobalTable(kGrey4).Image(2, 1).Codes(2, {4, 3, 4, 4, 2, 5}).Trailer(),
                     Through(kGrey4, 2, 1, {3, 2})});
    // Code 6 is the next free one and means the previous string plus its own first pixel. Straight
    // after a clear there is no previous string, so it can't be resolved.
    cases.push_back({"FirstCodeEqualToNextFree",
                     GifBytes().Screen(3, 1).GlobalTable(kGrey4).Image(3, 1).Codes(2, {4, 6, 5}).Trailer(),
                     Fails{"first code after a reset not a literal"}});
    // The literal 1 before the second clear must be forgotten by the reset. If it were kept as the
    // previous string, code 6 would wrongly decode as "1 1".
    cases.push_back({"FirstCodeAfterMidStreamClearEqualToNextFree",
                     GifBytes().Screen(3, 1).GlobalTable(kGrey4).Image(3, 1).Codes(2, {4, 1, 4, 6, 5}).Trailer(),
                     Fails{"first code after a reset not a literal"}});
    // After literal 1 the next free code is 6. Code 7 has no entry and isn't the one about to be
    // made, so nothing defines it.
    cases.push_back({"CodeAboveNextFree",
                     GifBytes().Screen(3, 1).GlobalTable(kGrey4).Image(3, 1).Codes(2, {4, 1, 7, 5}).Trailer(),
                     Fails{"code above the next free code"}});
    // The table must start out as if a clear had been read: literal 2, then code 6 as "2 2", gives
    // three pixels.
    cases.push_back({"StreamWithoutLeadingClear",
                     GifBytes().Screen(3, 1).GlobalTable(kGrey4).Image(3, 1).Codes(2, {2, 6, 5}).Trailer(),
                     Through(kGrey4, 3, 1, {2, 2, 2})});

    // Heights 1 to 8 leave some passes empty: row 2 first exists at height 3 and row 4 at height
    // 5. Height 9 is the first to give the opening pass a second row.
    for (int height : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 203}) {
        const int width = 5;
        std::vector<uint8_t> indices;
        // Each row starts at 7 * y modulo 256, which differs for all rows below 256, so a row put
        // in the wrong place shows up even at height 203, where the values wrap.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) indices.push_back(uint8_t(y * 7 + x));
        cases.push_back({"InterlacedHeight" + std::to_string(height),
                         GifBytes().Screen(width, height).GlobalTable(colors).Image(width, height).Interlaced()
                             .Pixels(8, InterlacedOrder(indices, width, height)).Trailer(),
                         Through(colors, width, height, indices)});
    }

    {
        // The image is placed at 5, 4 on a 10 by 8 screen and fits there, yet the result is 4 by
        // 3: neither the screen's size nor the position has a part in it.
        auto indices = RandomIndices(4 * 3, 4, 3);
        cases.push_back({"ImageSmallerThanScreenKeepsItsOwnSize",
                         GifBytes().Screen(10, 8).GlobalTable(kGrey4).Image(4, 3, 5, 4).Pixels(2, indices).Trailer(),
                         Through(kGrey4, 4, 3, indices)});
        // One column too wide is enough: 5 against a screen of 4.
        cases.push_back({"ImageLargerThanScreen",
                         GifBytes().Screen(4, 4).GlobalTable(kGrey4).Image(5, 4).Pixels(2, RandomIndices(20, 4, 1))
                             .Trailer(),
                         Fails{"image larger than screen"}});
    }

    {
        const std::vector<Rgb> local = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
        std::vector<uint8_t> indices = {0, 1, 2, 3, 4, 5, 200, 255};
        // A local table overwrites only as many entries as it has. Indices 0 to 3 take the local
        // colours, while 4, 5, 200 and 255 still find those of the global table.
        std::vector<Rgb> merged = colors;
        std::copy(local.begin(), local.end(), merged.begin());
        cases.push_back({"LocalTableOf4OverGlobalOf256",
                         GifBytes().Screen(8, 1).GlobalTable(colors).Image(8, 1).LocalTable(local)
                             .Pixels(8, indices).Trailer(),
                         Through(merged, 8, 1, indices)});
        // The same indices with only four colours: 4, 5, 200 and 255 have no entry in any table
        // and come out black.
        cases.push_back({"IndicesBeyondTheTablesAreBlack",
                         GifBytes().Screen(8, 1).GlobalTable(kGrey4).Image(8, 1).Pixels(8, indices).Trailer(),
                         Through(kGrey4, 8, 1, indices)});
    }

    {
        auto indices = RandomIndices(6 * 4, 4, 5);
        // Ends any given prefix with the same image, so the cases using it differ only in what
        // comes before the image.
        auto image = [&](GifBytes bytes) { return bytes.Image(6, 4).Pixels(2, indices).Trailer(); };
        // Strings with zero bytes are given their length, as they would otherwise end at the first
        // zero. The blocks include the longest possible, 255 bytes, and one extension has no
        // blocks at all.
        cases.push_back({"ExtensionsOfAnyLabelAndStrayZeros",
                         image(GifBytes().Screen(6, 4).GlobalTable(kGrey4).Byte(0x00)
                                   .Extension(0xFF, {"NETSCAPE2.0", std::string("\x01\x00\x00", 3)})
                                   .Extension(0xF9, {std::string("\x04\x00\x00\x02", 4)}).Byte(0x00).Byte(0x00)
                                   .Extension(0xFE, {"a comment", std::string(255, 'x')})
                                   .Extension(0x99, {}).Extension(0x01, {std::string(13, '\0'), "text"})),
                         Through(kGrey4, 6, 4, indices)});
        cases.push_back({"Gif87a", image(GifBytes().Header("GIF87a").Screen(6, 4).GlobalTable(kGrey4)),
                         Through(kGrey4, 6, 4, indices)});
        // The six header bytes are skipped without being compared. The length is needed here
        // because the first byte is zero.
        cases.push_back({"AnySixHeaderBytes",
                         image(GifBytes().Header(std::string("\x00\xFFjunk", 6)).Screen(6, 4).GlobalTable(kGrey4)),
                         Through(kGrey4, 6, 4, indices)});
        // A good image follows the trailer, so the null shows that reading stops at the trailer
        // and doesn't search on.
        cases.push_back({"TrailerBeforeAnyImage",
                         GifBytes().Screen(6, 4).GlobalTable(kGrey4).Trailer().Image(6, 4).Pixels(2, indices),
                         Fails{"trailer before any image"}});
        // 0x2B is one below 0x2C, which introduces an image. It is neither skipped nor taken for
        // one, although a good image comes next.
        cases.push_back({"UnknownIntroducer",
                         GifBytes().Screen(6, 4).GlobalTable(kGrey4).Byte(0x2B).Image(6, 4).Pixels(2, indices),
                         Fails{"unknown block introducer"}});
        // All 24 pixels are in the stream, but a full image is not enough: the end code must have
        // been read as well.
        cases.push_back({"BlockTerminatorBeforeEndCode",
                         GifBytes().Screen(6, 4).GlobalTable(kGrey4).Image(6, 4)
                             .Pixels(2, indices, {.endCode = false}).Trailer(),
                         Fails{"missing end code"}});
        // The 2 is the minimum code size and the 0 a block of length zero, which ends the data
        // before any code.
        cases.push_back({"FirstSubBlockEmpty",
                         GifBytes().Screen(6, 4).GlobalTable(kGrey4).Image(6, 4).Byte(2).Byte(0).Trailer(),
                         Fails{"no image data"}});
        // 24 wanted pixels and 50 more of index 3. The decoder must read on to the end code
        // without storing the surplus.
        auto surplus = indices;
        surplus.insert(surplus.end(), 50, 3);
        cases.push_back({"SurplusPixelsDropped",
                         GifBytes().Screen(6, 4).GlobalTable(kGrey4).Image(6, 4).Pixels(2, surplus).Trailer(),
                         Through(kGrey4, 6, 4, indices)});
        std::vector<uint8_t> few(indices.begin(), indices.begin() + 9);
        auto padded = few;
        padded.resize(indices.size(), 0);
        // Entry 0 is deliberately not black. The 15 pixels after the first nine must have this
        // colour, which tells index 0 apart from pixels left blank.
        const std::vector<Rgb> red0 = {{200, 10, 20}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
        cases.push_back({"TooFewPixelsLeaveIndexZero",
                         GifBytes().Screen(6, 4).GlobalTable(red0).Image(6, 4).Pixels(2, few).Trailer(),
                         Through(red0, 6, 4, padded)});
    }

    // In both screen cases the image itself is a valid 1 by 1, so only the screen can be the cause
    // of the failure.
    cases.push_back({"ScreenWidthZero",
                     GifBytes().Screen(0, 4).GlobalTable(kGrey4).Image(1, 1).Codes(2, {4, 1, 5}).Trailer(),
                     Fails{"empty screen"}});
    cases.push_back({"ScreenHeightZero",
                     GifBytes().Screen(4, 0).GlobalTable(kGrey4).Image(1, 1).Codes(2, {4, 1, 5}).Trailer(),
                     Fails{"empty screen"}});
    // Here the screen is valid and the image has no width, which gives a reason of its own.
    cases.push_back({"ImageWidthZero",
                     GifBytes().Screen(4, 4).GlobalTable(kGrey4).Image(0, 4).Codes(2, {4, 1, 5}).Trailer(),
                     Fails{"empty image"}});
    cases.push_back({"ImageHeightZero",
                     GifBytes().Screen(4, 4).GlobalTable(kGrey4).Image(4, 0).Codes(2, {4, 1, 5}).Trailer(),
                     Fails{"empty image"}});
    // 2^30 + 32768 pixels: refused before anything is allocated.
    cases.push_back({"ScreenAbove2To30Pixels",
                     GifBytes().Screen(32768, 32769).GlobalTable(kGrey4).Image(1, 1).Codes(2, {4, 1, 5}).Trailer(),
                     Fails{"screen too large"}});
    // 65535 * 65535 is 4294836225, which would wrap to -131071 in a signed 32-bit product and slip
    // under an upper limit. There is no image, so the reason must come from the screen alone.
    cases.push_back({"LargestScreenWithoutImage", GifBytes().Screen(65535, 65535).Trailer(), Fails{"screen too large"}});
    return cases;
}

// The reason the reader gives for the bytes, "(none)" when they read.
std::string FailureReason(const std::vector<uint8_t>& bytes) {
    static TempDir dir;
    const std::string path = dir.file("reason.gif");
    WriteBytes(path, bytes);
    const char* reason = GifFailureReason(path.c_str());
    return reason ? reason : "(none)";
}

TEST(GifReader, DecodesTableOfFixtures) {
    for (const Case& row : DecodeCases()) {
        // Adds the row's name to any failure below. The checks are EXPECTs, so one bad row doesn't
        // keep the rest from running.
        SCOPED_TRACE(row.name);
        ImageHolder image = LoadBytes(row.gif);
        if (const auto* expected = std::get_if<Expected>(&row.result)) {
            EXPECT_TRUE(ImageIs(image.get(), *expected));
        } else {
            EXPECT_EQ(image, nullptr);
            // Reads the same bytes a second time from a file of its own: LoadGif tells only that
            // it failed, not why.
            EXPECT_EQ(FailureReason(row.gif), std::get<Fails>(row.result).reason) << "reason";
        }
    }
}

// The peak, not the present use, so it never falls. Linux gives it in KiB, which the limit below
// relies on.
long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A few bytes may claim a huge image: such a read must fail before its index
// buffer (which the decoder would fill to the end) is made.
TEST(GifReader, HugeImagesFailBeforeTheirBuffersAreMade) {
    const struct {
        const char* name;
        int width, height;
        // The first row breaks the pixel limit by 32768. The second meets it exactly and passes,
        // but at three bytes a pixel needs 3221225472 bytes, more than a signed 32-bit size can
        // hold, and fails later for that.
        const char* reason;
    } rows[] = {
        {"above 2^30 pixels", 32768, 32769, "screen too large"},
        {"2^30 pixels, too large for the core's image of 3 GiB", 32768, 32768, "image too large for the core"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto gif = GifBytes().Screen(row.width, row.height).GlobalTable(kGrey4).Image(row.width, row.height)
                       .Codes(2, {4, 1, 5}).Trailer();
        // Taken before both reads, so the difference covers LoadGif and GifFailureReason alike.
        const long before = PeakResidentKiB();
        EXPECT_EQ(LoadBytes(gif), nullptr);
        EXPECT_EQ(FailureReason(gif), row.reason) << "reason";
        // The limit is 256 MiB. An index buffer of 2^30 pixels, filled at even one byte each,
        // would add about 1 GiB.
        EXPECT_LT(PeakResidentKiB() - before, 256 * 1024) << "KiB more at the peak";
    }
}

TEST(GifReader, ColourTableIsClearedForEveryRead) {
    const std::vector<Rgb> bright = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // This read must succeed, or the next would prove nothing: it puts four bright colours in the
    // table that a later read could find there.
    ASSERT_NE(LoadBytes(GifBytes().Screen(4, 1).GlobalTable(bright).Image(4, 1)
                            .Pixels(2, {0, 1, 2, 3}).Trailer()),
              nullptr);
    // With no table in the file, each index must give black. Any bright colour would be left over
    // from the read before.
    ImageHolder noTables = LoadBytes(GifBytes().Screen(4, 1).Image(4, 1).Pixels(2, {0, 1, 2, 3}).Trailer());
    EXPECT_TRUE(ImageIs(noTables.get(), Through({}, 4, 1, {0, 1, 2, 3})));
}

int OpenDescriptors() {
    // The listing itself holds a descriptor open while it counts. That adds the same one to each
    // call, so two counts can still be compared.
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator()));
}

// Every cut before the end code gives null and leaves no file open; the
// sanitizer build checks that no buffer is left either. Only the block
// terminator and the trailer come after the end code, and are never read.
TEST(GifReader, FileCutShortAnywhereGivesNull) {
    const auto colors = Palette256();
    // Has a global table, an extension, an interlaced image and a local table, so the cuts fall
    // inside each kind of block. The indices aren't put in interlaced order, as only null or not
    // null is checked.
    const std::vector<uint8_t> good =
        GifBytes().Screen(20, 9).GlobalTable(colors).Extension(0xF9, {std::string("\x04\x00\x00\x02", 4)})
            .Image(20, 9, 0, 0).Interlaced().LocalTable(kGrey4).Pixels(2, RandomIndices(180, 4, 11)).Trailer();
    const int descriptorsBefore = OpenDescriptors();
    // The 2 is added on the left because the size is unsigned. The loop starts with an empty file
    // and ends with the one that lacks just the last data byte, which holds the end of the end
    // code.
    for (size_t length = 0; length + 2 < good.size(); ++length) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + length);
        EXPECT_EQ(LoadBytes(cut, "cut.gif"), nullptr) << "cut at " << length << " of " << good.size();
        EXPECT_EQ(FailureReason(cut), "truncated input") << "cut at " << length;
    }
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    // The shortest of these stops right after the end code, and so marks the exact border between
    // failure and success.
    for (size_t length : {good.size() - 2, good.size() - 1, good.size()})
        EXPECT_NE(LoadBytes(std::vector<uint8_t>(good.begin(), good.begin() + length)), nullptr)
            << "cut at " << length;
}

TEST(GifReader, MissingFileGivesNull) {
    EXPECT_EQ(LoadGif("/nonexistent/missing.gif"), nullptr);
    // A null path is accepted and treated like a file that can't be opened.
    EXPECT_EQ(LoadGif(nullptr), nullptr);
}

TEST(GifReaderSteps, ReadByteFailsAtEndOfFile) {
    TempDir dir;
    GifBytes().Byte(0x2C).Write(dir.file("one"));
    FILE* file = std::fopen(dir.file("one").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GifReadByte(file), 0x2C);
    // The end of the file is an exception here and not a special value. LoadGif must turn it into
    // null, as the cut files above show.
    EXPECT_THROW(GifReadByte(file), InternalFailure);
    std::fclose(file);
}

TEST(GifReaderSteps, StoreDropsWhatDoesNotFitAndRepeatsOverlappingRuns) {
    uint8_t output[6] = {};
    const uint8_t run[] = {7, 8};
    // The arguments are the buffer, its capacity, the count already used, the source and its
    // length; the result is the new count, to be passed to the next call.
    size_t used = GifStoreStringUpToEnd(output, 6, 0, run, 2);
    EXPECT_EQ(used, 2u);
    // The third pixel is read from position 2, which this same call has just written, so the copy
    // must go forward one by one. A copy that took its source first would put 0 at position 4.
    used = GifStoreStringUpToEnd(output, 6, used, output, 3);  // 7 8 7: the run overlaps its copy
    EXPECT_EQ(used, 5u);
    // Only position 5 is free: the 7 is stored, the 8 dropped, and the count stops at the
    // capacity.
    EXPECT_EQ(GifStoreStringUpToEnd(output, 6, used, run, 2), 6u);
    EXPECT_EQ(std::vector<uint8_t>(output, output + 6), (std::vector<uint8_t>{7, 8, 7, 8, 7, 7}));
}

// The library's loading reaches the reader by the name alone.
class GifEntryRule : public ::testing::Test {
protected:
    // Writes the same valid GIF under any name, so whether it loads can depend on nothing but the
    // name.
    std::string Write(const std::string& name) {
        std::string path = dir_.file(name);
        GifBytes().Screen(3, 2).GlobalTable(kGrey4).Image(3, 2).Pixels(2, {0, 1, 2, 3, 2, 1}).Trailer().Write(path);
        return path;
    }
    // Each test has its own fixture object and thus its own directory, removed from the others'
    // files.
    TempDir dir_;
};

TEST_F(GifEntryRule, NameEndingInGifInAnyCaseLoads) {
    // The last name is an extension with nothing before it, which still counts.
    for (const char* name : {"a.gif", "b.GIF", "c.GiF", ".gif"}) {
        SCOPED_TRACE(name);
        ImageHolder image(cvLoadImage(Write(name).c_str(), CV_LOAD_IMAGE_COLOR));
        EXPECT_TRUE(ImageIs(image.get(), Through(kGrey4, 3, 2, {0, 1, 2, 3, 2, 1})));
    }
}

TEST_F(GifEntryRule, OtherNamesGiveNullWithoutError) {
    // Near misses: a longer ending, no dot, another type, a shorter ending and the bare word. The
    // contents are a good GIF each time, so the refusal comes from the name.
    for (const char* name : {"a.gifx", "agif", "a.png", "a.gi", "gif"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cvLoadImage(Write(name).c_str(), CV_LOAD_IMAGE_COLOR), nullptr);
    }
}

TEST_F(GifEntryRule, MatrixFormGivesACopyOfTheImage) {
    const MatHolder matrix(cvLoadImageM(Write("m.gif").c_str(), CV_LOAD_IMAGE_COLOR));
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(CV_MAT_TYPE(matrix->type), CV_8UC3);
    // The size checks are ASSERTs because the loop below reads two rows of three pixels.
    ASSERT_EQ(matrix->cols, 3);
    ASSERT_EQ(matrix->rows, 2);
    // Indices 0, 1, 2, 3, 2, 1 times 85. One number per pixel is enough, since the palette is
    // grey.
    const uint8_t want[] = {0, 85, 170, 255, 170, 85};
    for (int i = 0; i < 6; ++i) {
        // Pixel 4 is in row 1, column 1. As in the image, rows are a step of bytes apart that may
        // include padding.
        const uint8_t* bgr = matrix->data.ptr + (i / 3) * matrix->step + 3 * (i % 3);
        EXPECT_EQ(bgr[0], want[i]) << "pixel " << i;
        EXPECT_EQ(bgr[2], want[i]) << "pixel " << i;
    }
}

}  // namespace
}  // namespace vislib::test
