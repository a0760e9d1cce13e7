// The GIF writer's colour path: each pixel's samples perturbed by the dither
// generator's draws and cut to 3-3-2 bins.
//
// Speed: three draws a pixel, each a 64-bit multiply, cost more than the
// LZW encoding after them when made one by one. On processors with AVX2 a
// row goes 16 pixels at a time: the generator's 48 draws of the block come
// from 48 lanes, each lane's state set from the generator's by a jump of
// its own draw's distance and moved on 48 draws a block, so that the draws
// are exactly those made one by one; the remainders are taken by multiplying
// with a reciprocal, and the samples are perturbed with saturating byte
// arithmetic. The generator itself follows by one jump a block, and the
// row's last pixels are made one by one.
#include "gif/gif_quantise.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VISLIB_GIF_QUANTISE_AVX2 1
#define VISLIB_AVX2 __attribute__((target("avx2")))
#endif

namespace vislib {

namespace {

uint8_t Clamp(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Perturbs each sample (red and green by -15..15, blue by -31..31) before it
// is cut to its bin, so that smooth colours come out as a mix of bins.
uint8_t QuantisePixel(int blue, int green, int red, DitherRandomState& random) {
    const uint8_t r = Clamp(red + DitherRandom(random) % 31 - 15);
    const uint8_t g = Clamp(green + DitherRandom(random) % 31 - 15);
    const uint8_t b = Clamp(blue + DitherRandom(random) % 63 - 31);
    return static_cast<uint8_t>((r & 0xE0) | ((g & 0xE0) >> 3) | (b >> 6));
}

void QuantiseRowOneByOne(const uint8_t* pixels, int channels, int width, uint8_t* indices,
                         DitherRandomState& random) {
    for (int x = 0; x < width; ++x, pixels += channels)
        indices[x] = QuantisePixel(pixels[0], pixels[1], channels > 2 ? pixels[2] : 0, random);
}

#ifdef VISLIB_GIF_QUANTISE_AVX2

constexpr int kBlockPixels = 16;
constexpr int kBlockDraws = 3 * kBlockPixels;

// The generator `draws` draws on: state' = multiplier * state + increment.
struct Jump {
    uint64_t multiplier;
    uint64_t increment;
};

constexpr Jump JumpOf(int draws) {
    Jump jump{1, 0};
    for (int i = 0; i < draws; ++i)
        jump = {jump.multiplier * DitherRandomState::kMultiplier,
                jump.increment * DitherRandomState::kMultiplier + DitherRandomState::kIncrement};
    return jump;
}

constexpr Jump kBlockJump = JumpOf(kBlockDraws);

// The lanes: for the red, green and blue draws (c = 0, 1, 2), four vectors
// whose lane i of vector k is pixel 4i + k of the block, whose draw is the
// block's (3 (4i + k) + c)-th; a lane holds the state that draw returns.
struct LaneJumps {
    alignas(32) uint64_t multiplier[3][4][4];
    alignas(32) uint64_t increment[3][4][4];
};

constexpr LaneJumps MakeLaneJumps() {
    LaneJumps lanes{};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i) {
                const Jump jump = JumpOf(3 * (4 * i + k) + c + 1);
                lanes.multiplier[c][k][i] = jump.multiplier;
                lanes.increment[c][k][i] = jump.increment;
            }
    return lanes;
}

constexpr LaneJumps kLaneJumps = MakeLaneJumps();

// pshufb masks that gather one sample (0 blue, 1 green, 2 red) of 16 pixels
// from each 16-byte piece of the block's samples; 0x80 takes nothing.
template <int kChannels>
struct GatherMasks {
    alignas(16) uint8_t mask[3][kChannels][16];
};

template <int kChannels>
constexpr GatherMasks<kChannels> MakeGatherMasks() {
    GatherMasks<kChannels> masks{};
    for (int sample = 0; sample < 3; ++sample)
        for (int piece = 0; piece < kChannels; ++piece)
            for (int pixel = 0; pixel < kBlockPixels; ++pixel) {
                const int at = kChannels * pixel + sample;
                masks.mask[sample][piece][pixel] = at / 16 == piece ? static_cast<uint8_t>(at % 16) : 0x80;
            }
    return masks;
}

template <int kChannels>
constexpr GatherMasks<kChannels> kGatherMasks = MakeGatherMasks<kChannels>();

// a * b modulo 2^64 in each lane, from the 32-bit halves.
VISLIB_AVX2 inline __m256i Multiply64(__m256i a, __m256i b) {
    const __m256i low = _mm256_mul_epu32(a, b);
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), b),
                                           _mm256_mul_epu32(a, _mm256_srli_epi64(b, 32)));
    return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
}

VISLIB_AVX2 inline __m256i Load(const uint64_t* lanes) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

// The draw of each lane (the top 31 bits of its state) modulo 31 or 63, as
// draw - modulus * (draw * reciprocal >> shift); for draws below 2^31 the
// quotient is exact (checked for every one).
template <uint32_t kModulus>
VISLIB_AVX2 inline __m256i Remainder(__m256i state) {
    static_assert(kModulus == 31 || kModulus == 63);
    constexpr uint32_t kReciprocal = kModulus == 31 ? 2216757315u : 2181570691u;  // ceil(2^shift / modulus)
    constexpr int kShift = kModulus == 31 ? 36 : 37;
    const __m256i draw = _mm256_srli_epi64(state, 33);
    const __m256i quotient = _mm256_srli_epi64(_mm256_mul_epu32(draw, _mm256_set1_epi64x(kReciprocal)), kShift);
    return _mm256_sub_epi64(draw, _mm256_mul_epu32(quotient, _mm256_set1_epi64x(kModulus)));
}

// A channel's 16 remainders as bytes in pixel order: vector k's lane i is
// pixel 4i + k, so byte k of each lane's low word, then those words in
// order.
template <uint32_t kModulus>
VISLIB_AVX2 inline __m128i Remainders(const __m256i states[4]) {
    const __m256i bytes =
        _mm256_or_si256(_mm256_or_si256(Remainder<kModulus>(states[0]), _mm256_slli_epi64(Remainder<kModulus>(states[1]), 8)),
                        _mm256_or_si256(_mm256_slli_epi64(Remainder<kModulus>(states[2]), 16),
                                        _mm256_slli_epi64(Remainder<kModulus>(states[3]), 24)));
    const __m256i words = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    return _mm256_castsi256_si128(words);
}

// clamp(sample + remainder - offset) with saturating bytes: the sample goes
// up by what the remainder has above the offset and down by what it lacks.
VISLIB_AVX2 inline __m128i Perturb(__m128i samples, __m128i remainders, uint8_t offset) {
    const __m128i middle = _mm_set1_epi8(static_cast<char>(offset));
    const __m128i up = _mm_subs_epu8(remainders, middle);
    const __m128i down = _mm_subs_epu8(middle, remainders);
    return _mm_subs_epu8(_mm_adds_epu8(samples, up), down);
}

template <int kChannels>
VISLIB_AVX2 inline __m128i GatherSample(const __m128i pieces[kChannels], int sample) {
    __m128i gathered = _mm_setzero_si128();
    for (int piece = 0; piece < kChannels; ++piece) {
        const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kGatherMasks<kChannels>.mask[sample][piece]));
        gathered = _mm_or_si128(gathered, _mm_shuffle_epi8(pieces[piece], mask));
    }
    return gathered;
}

template <int kChannels>
VISLIB_AVX2 void QuantiseRowAvx2(const uint8_t* pixels, int width, uint8_t* indices, DitherRandomState& random) {
    const int blocks = width / kBlockPixels;
    if (blocks > 0) {
        __m256i states[3][4];
        const __m256i start = _mm256_set1_epi64x(static_cast<long long>(random.state));
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 4; ++k)
                states[c][k] = _mm256_add_epi64(Multiply64(start, Load(kLaneJumps.multiplier[c][k])),
                                                Load(kLaneJumps.increment[c][k]));
        const __m256i blockMultiplier = _mm256_set1_epi64x(static_cast<long long>(kBlockJump.multiplier));
        const __m256i blockIncrement = _mm256_set1_epi64x(static_cast<long long>(kBlockJump.increment));
        for (int block = 0; block < blocks; ++block) {
            const uint8_t* from = pixels + block * kBlockPixels * kChannels;
            __m128i pieces[kChannels];
            for (int piece = 0; piece < kChannels; ++piece)
                pieces[piece] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * piece));
            const __m128i red = Perturb(GatherSample<kChannels>(pieces, 2), Remainders<31>(states[0]), 15);
            const __m128i green = Perturb(GatherSample<kChannels>(pieces, 1), Remainders<31>(states[1]), 15);
            const __m128i blue = Perturb(GatherSample<kChannels>(pieces, 0), Remainders<63>(states[2]), 31);
            const __m128i index =
                _mm_or_si128(_mm_and_si128(red, _mm_set1_epi8(static_cast<char>(0xE0))),
                             _mm_or_si128(_mm_and_si128(_mm_srli_epi16(green, 3), _mm_set1_epi8(0x1C)),
                                          _mm_and_si128(_mm_srli_epi16(blue, 6), _mm_set1_epi8(0x03))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(indices + block * kBlockPixels), index);
            for (auto& channel : states)
                for (__m256i& state : channel)
                    state = _mm256_add_epi64(Multiply64(state, blockMultiplier), blockIncrement);
            random.state = random.state * kBlockJump.multiplier + kBlockJump.increment;
        }
    }
    const int done = blocks * kBlockPixels;
    QuantiseRowOneByOne(pixels + done * kChannels, kChannels, width - done, indices + done, random);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

}  // namespace

void GifQuantiseColorRow(const uint8_t* pixels, int channels, int width, uint8_t* indices,
                         DitherRandomState& random) {
#ifdef VISLIB_GIF_QUANTISE_AVX2
    if (HasAvx2()) {
        if (channels == 3) return QuantiseRowAvx2<3>(pixels, width, indices, random);
        if (channels == 4) return QuantiseRowAvx2<4>(pixels, width, indices, random);
    }
#endif
    QuantiseRowOneByOne(pixels, channels, width, indices, random);
}

}  // namespace vislib
