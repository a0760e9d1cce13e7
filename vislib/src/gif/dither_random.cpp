// The dither's generators (see dither_random.h), one per thread: threads that
// save at the same time neither race on one nor change each other's draws.
#include "gif/dither_random.h"

namespace vislib {

namespace {

thread_local DitherRandomState generator;

}  // namespace

DitherRandomState& ThreadDitherRandom() { return generator; }

}  // namespace vislib
