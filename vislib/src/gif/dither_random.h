// The library's own pseudo-random generator, drawn by the GIF writer's
// dither; each thread has its own. It is not the C runtime's rand(): that one
// costs a lock per draw, and a program's own srand() would change the
// library's files.
#pragma once

#include <cstdint>

namespace vislib {

// A generator: a 64-bit linear congruential generator (multiplier
// 6364136223846793005, increment 1442695040888963407) whose draws are the top
// 31 bits of its state.
struct DitherRandomState {
    static constexpr uint64_t kStart = 0x853C49E6748FEA9BULL;
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    static constexpr uint64_t kIncrement = 1442695040888963407ULL;
    uint64_t state = kStart;
};

// The calling thread's generator, for a run of draws that looks it up once.
// Every thread starts from the same state and the library never seeds it, so
// a thread's sequence of draws is always the same, whatever other threads
// draw meanwhile.
DitherRandomState& ThreadDitherRandom();

// The generator's next draw, uniform in 0 .. 2^31 - 1.
inline int DitherRandom(DitherRandomState& generator) {
    generator.state = generator.state * DitherRandomState::kMultiplier + DitherRandomState::kIncrement;
    return static_cast<int>(generator.state >> 33);  // the best 31 bits of the state
}

// The calling thread's next draw.
inline int DitherRandom() { return DitherRandom(ThreadDitherRandom()); }

// Puts the calling thread's generator back to its start state; for tests
// that need the draws of a fresh thread.
inline void ResetDitherRandom() { ThreadDitherRandom() = DitherRandomState{}; }

}  // namespace vislib
