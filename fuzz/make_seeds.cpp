// Writes the seed corpus of the GIF fuzz target into the folder named (made
// when missing): small files of each shape the reader handles, made with the
// tests' GIF builder.
#include "gif/gif_builder.h"

#include <filesystem>
#include <random>
#include <string>

using namespace vislib::test;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    std::vector<Rgb> colors;
    // The narrowing to a byte wraps the third channel: entry 37 gives 259, stored as 3.
    for (int i = 0; i < 256; ++i) colors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    // The fixed seed makes each run write the same pixels.
    std::mt19937 random(1);
    std::vector<uint8_t> indices(24 * 17);
    // Values stay within 0 to 3, which the two-bit Pixels calls below need.
    for (uint8_t& index : indices) index = uint8_t(random() % 4);
    std::vector<uint8_t> wide(64 * 64);
    for (uint8_t& index : wide) index = uint8_t(random() % 256);

    GifBytes().Screen(24, 17).GlobalTable({{0, 0, 0}, {9, 9, 9}, {99, 9, 9}, {255, 255, 255}})
        .Image(24, 17).Pixels(2, indices).Trailer().Write(folder + "/plain.gif");
    // The length is given because the bytes hold zeros: built from the bare literal, the string
    // would end after its first byte.
    GifBytes().Screen(24, 17).GlobalTable(colors).Extension(0xF9, {std::string("\x04\x00\x00\x02", 4)})
        .Image(24, 17).Interlaced().LocalTable({{1, 2, 3}, {4, 5, 6}}).Pixels(2, indices).Trailer()
        .Write(folder + "/interlaced-local.gif");
    // Among 256 random values few pairs repeat, so 64 * 64 = 4096 pixels suffice to fill LZW's
    // 4096-code table, and no clear follows.
    GifBytes().Screen(64, 64).GlobalTable(colors).Image(64, 64)
        .Pixels(8, wide, {.clearWhenFull = false}).Trailer().Write(folder + "/full-table.gif");
    // The image is smaller than its screen and takes 10 * 5 = 50 indices.
    GifBytes().Screen(30, 20).GlobalTable(colors).Image(10, 5, 3, 4)
        .Pixels(4, std::vector<uint8_t>(indices.begin(), indices.begin() + 50), {.clearEvery = 7}).Trailer()
        .Write(folder + "/clears.gif");
    // The fifteen indices match 5 * 3 pixels.
    GifBytes().Header("GIF87a").Screen(5, 3).Byte(0).Extension(0xFE, {"comment"}).Image(5, 3)
        .Lzw(3, PackCodes(3, LzwCodes(3, {1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7})), 1).Trailer()
        .Write(folder + "/one-byte-blocks.gif");
    return 0;
}
