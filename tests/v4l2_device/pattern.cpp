// Draws and reads the emulated camera's picture (see pattern.h).
#include "pattern.h"

#include <cstdlib>

namespace v4l2_device {
namespace {

// Drawing and reading take their rectangles from the same functions, so both agree on the layout
// at any size. DrawPattern paints the four quarters first, then the white cells and the grey patch
// over the black one. ReadPattern averages the middle of each rectangle and compares the mean with
// the expected colour, which absorbs codec noise. Nothing is kept between calls.
struct Bgr {
    uint8_t b, g, r;
};
constexpr Bgr kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};
// Black accepts channels up to 60 and white from 195, so no colour can match both.
constexpr int kColourTolerance = 60;  // per channel, after YUYV or JPEG

constexpr int kBitColumns = 8;
constexpr int kBitRows = 2;

// The rectangle is not clipped, so it must lie inside the picture. rowBytes may exceed the pixels'
// width * 3 when rows are padded.
void Fill(uint8_t* bgr, size_t rowBytes, const PatternRect& rect, Bgr colour) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t* pixel = bgr + size_t(y) * rowBytes + size_t(rect.x) * 3;
        for (int x = 0; x < rect.width; ++x, pixel += 3) {
            pixel[0] = colour.b;
            pixel[1] = colour.g;
            pixel[2] = colour.r;
        }
    }
}

// The mean colour of the middle half of a rectangle, away from edges a
// codec blurs.
Bgr MeanNearCentre(const uint8_t* bgr, size_t rowBytes, const PatternRect& rect) {
    // A quarter is trimmed from each side: a cell 40 wide is averaged over columns 10 to 29. Below
    // 4 pixels the trim rounds to zero and the full width counts.
    const int x0 = rect.x + rect.width / 4, x1 = rect.x + rect.width - rect.width / 4;
    const int y0 = rect.y + rect.height / 4, y1 = rect.y + rect.height - rect.height / 4;
    long sum[3] = {0, 0, 0};
    long count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x, ++count) {
            const uint8_t* pixel = bgr + size_t(y) * rowBytes + size_t(x) * 3;
            for (int c = 0; c < 3; ++c) sum[c] += pixel[c];
        }
    }
    // Only an empty rectangle gets here, such as a number cell when the right half is under 8
    // pixels wide; its bit then reads as 0.
    if (count == 0) return kBlack;
    return {uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count)};
}

bool Near(Bgr have, Bgr want) {
    return std::abs(have.b - want.b) <= kColourTolerance && std::abs(have.g - want.g) <= kColourTolerance &&
           std::abs(have.r - want.r) <= kColourTolerance;
}

PatternRect UpperLeft(int width, int height) { return {0, 0, width / 2, height / 2}; }
// The right and lower quarters take the remainder, so an odd size leaves no gap: 641 splits into
// 320 and 321.
PatternRect UpperRight(int width, int height) { return {width / 2, 0, width - width / 2, height / 2}; }
PatternRect LowerLeft(int width, int height) { return {0, height / 2, width / 2, height - height / 2}; }
PatternRect LowerRight(int width, int height) {
    return {width / 2, height / 2, width - width / 2, height - height / 2};
}

}  // namespace

// At 640 x 480 the lower right quarter starts at (320, 240) and cells are 40 x 60. Bit 0 is cell
// 15, in column 7 of row 1, so it starts at (600, 300).
PatternRect FrameNumberCell(int width, int height, int bit) {
    const PatternRect area = LowerRight(width, height);
    const int cell = kFrameNumberBits - 1 - bit;  // reading order
    const int cellWidth = area.width / kBitColumns;
    const int cellHeight = area.height / (2 * kBitRows);
    return {area.x + (cell % kBitColumns) * cellWidth, area.y + (cell / kBitColumns) * cellHeight, cellWidth,
            cellHeight};
}

PatternRect BrightnessPatch(int width, int height) {
    const PatternRect area = LowerRight(width, height);
    // The cells' height is rounded down, so they end at or above this half and the patch never
    // covers them.
    return {area.x, area.y + area.height / 2, area.width, area.height - area.height / 2};
}

void DrawPattern(uint8_t* bgr, size_t rowBytes, int width, int height, uint32_t frameNumber,
                 int brightness) {
    Fill(bgr, rowBytes, UpperLeft(width, height), kRed);
    Fill(bgr, rowBytes, UpperRight(width, height), kGreen);
    Fill(bgr, rowBytes, LowerLeft(width, height), kBlue);
    // The black ground supplies the 0 bits, so it must be painted before the white cells.
    Fill(bgr, rowBytes, LowerRight(width, height), kBlack);
    // Only the low 16 bits are drawn, so frame 65537 looks the same as frame 1.
    for (int bit = 0; bit < kFrameNumberBits; ++bit)
        if (frameNumber & (1u << bit)) Fill(bgr, rowBytes, FrameNumberCell(width, height, bit), kWhite);
    const auto grey = uint8_t(brightness < 0 ? 0 : brightness > 255 ? 255 : brightness);
    Fill(bgr, rowBytes, BrightnessPatch(width, height), {grey, grey, grey});
}

PatternReading ReadPattern(const uint8_t* bgr, size_t rowBytes, int width, int height) {
    PatternReading reading;
    // Orientation is judged by the three coloured quarters alone; the number and brightness are
    // read even when this is false.
    reading.upright = Near(MeanNearCentre(bgr, rowBytes, UpperLeft(width, height)), kRed) &&
                      Near(MeanNearCentre(bgr, rowBytes, UpperRight(width, height)), kGreen) &&
                      Near(MeanNearCentre(bgr, rowBytes, LowerLeft(width, height)), kBlue);
    int number = 0;
    for (int bit = 0; bit < kFrameNumberBits; ++bit) {
        const Bgr cell = MeanNearCentre(bgr, rowBytes, FrameNumberCell(width, height, bit));
        if (Near(cell, kWhite)) {
            number |= 1 << bit;
        } else if (!Near(cell, kBlack)) {
            // One unclear cell discards the bits gathered so far, so a partial number is never
            // returned.
            number = -1;  // neither: not a cell of the pattern
            break;
        }
    }
    reading.frameNumber = number;
    const Bgr patch = MeanNearCentre(bgr, rowBytes, BrightnessPatch(width, height));
    // The patch is not checked for being grey: the mean of its channels is reported whatever its
    // colour.
    reading.brightness = (patch.b + patch.g + patch.r) / 3;
    return reading;
}

}  // namespace v4l2_device
