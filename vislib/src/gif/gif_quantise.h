// The GIF writer's colour path: pixels to 3-3-2 indices after a random
// dither. Only the writer and its tests include this header.
#pragma once

#include <cstdint>

#include "gif/dither_random.h"

namespace vislib {

// Quantises one row of `width` pixels of `channels` samples each (2..4;
// blue, green and red the first three, red 0 with two channels) into
// indices: each sample is perturbed, red and green by DitherRandom() % 31 -
// 15 and blue by % 63 - 31, in that order of draws, clamped to 0..255 and
// cut to its bin: red's top 3 bits, then green's, then blue's top 2. The
// generator's draws run on from one row and one save to the next.
void GifQuantiseColorRow(const uint8_t* pixels, int channels, int width, uint8_t* indices,
                         DitherRandomState& random);

}  // namespace vislib
