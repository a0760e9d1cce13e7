// The library's own process-wide pseudo-random generator, drawn by the GIF
// writer's dither. It is not the C runtime's rand(): that one costs a lock per
// draw, and a program's own srand() would change the library's files.
#pragma once

namespace vislib {

// The next draw, uniform in 0 .. 2^31 - 1: the top 31 bits of a 64-bit linear
// congruential generator (multiplier 6364136223846793005, increment
// 1442695040888963407). Every process starts from the same state and the
// library never seeds it, so a process's sequence of draws is always the same.
int DitherRandom();

// Puts the generator back to its start state; for tests that need the draws
// of a fresh process.
void ResetDitherRandom();

}  // namespace vislib
