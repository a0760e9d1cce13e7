// The emulated camera's picture, at any frame size W x H (both even):
//   upper half:  red on the left, green on the right;
//   lower half:  blue on the left; on the right the frame number's 16 bits
//                in 2 rows of 8 cells (most significant first, white for 1,
//                black for 0) above a grey patch at the brightness level.
// So a captured frame tells its order (the number), its orientation (where
// each colour sits) and its colours, and a brightness change shows. The
// device draws it; tests read it back from what they captured.
#pragma once

#include <cstddef>
#include <cstdint>

namespace v4l2_device {

constexpr int kFrameNumberBits = 16;

struct PatternRect {
    int x, y, width, height;  // pixels
};

PatternRect FrameNumberCell(int width, int height, int bit);  // bit 15 is the first cell
PatternRect BrightnessPatch(int width, int height);

// Draws frame `frameNumber` (taken modulo 2^16) into 8-bit BGR rows.
void DrawPattern(uint8_t* bgr, size_t rowBytes, int width, int height, uint32_t frameNumber,
                 int brightness);

struct PatternReading {
    bool upright = false;  // red, green and blue each where they belong
    int frameNumber = -1;  // the 16 bits
    int brightness = -1;   // the patch's grey level
};

// Reads a top-down 8-bit BGR picture of the pattern (after a lossy codec,
// colours within a tolerance).
PatternReading ReadPattern(const uint8_t* bgr, size_t rowBytes, int width, int height);

}  // namespace v4l2_device
