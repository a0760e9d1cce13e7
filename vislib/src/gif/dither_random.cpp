// The dither's process-wide generator (see dither_random.h). Not guarded: the
// GIF writer, its only user, allows one call at a time anyway.
#include "gif/dither_random.h"

#include <cstdint>

namespace vislib {

namespace {

constexpr uint64_t kStartState = 0x853C49E6748FEA9BULL;
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;

struct DitherRandomState {
    uint64_t state = kStartState;
};

DitherRandomState generator;

}  // namespace

int DitherRandom() {
    generator.state = generator.state * kMultiplier + kIncrement;
    return static_cast<int>(generator.state >> 33);  // the best 31 bits of the state
}

void ResetDitherRandom() { generator.state = kStartState; }

}  // namespace vislib
