/*
 * Draws random numbers from one shared table, with mti as the cursor. sgenrand fills the table,
 * genlrand tempers the word at the cursor and steps on, and reload_rnd_tbl twists the table into
 * fresh words. The ranged helpers go through rand16, so each call costs two draws and shifts the
 * sequence for later callers.
 */
#include "kernel/mtRand2.h"

#include <cmath>
#include <cstdio>

u32 mt[kMtWords];
s32 mti = kMtWords;
u32 reseed_rnd_tbl;
const u32 mag01[2] = {0, 0x9908B0DFu};

namespace {

constexpr s32 kShift = 397;

inline u32 twist(u32 upper, u32 lower, u32 far) {
    u32 y = (upper & 0x80000000u) | (lower & 0x7FFFFFFFu);
    return far ^ (y >> 1) ^ mag01[y & 1];
}

// Two draws' low bytes as one 16-bit value.
inline u32 rand16() {
    // Two statements fix which draw becomes the low byte; within one expression the order would be
    // unspecified.
    u32 lo = genlrand() & 0xFF;
    u32 hi = genlrand() & 0xFF;
    return lo | hi << 8;
}

} // namespace

void sgenrand(u32 seed) {
    mt[0] = seed ? seed : 0x12345678u;
    for (s32 i = 1; i < kMtWords; ++i) mt[i] = mt[i - 1] * 69069u;
    u32 v = 373737;
    for (s32 i = 1; i < kMtWords; ++i) {
        // Mixes in a second sequence: from an even seed the multiplications alone would leave
        // every low bit 0.
        mt[i] ^= v;
        u32 w = v * 5531u + 81547u;
        v = w ^ (w >> 9) ^ (w << 19);
    }
    mti = kMtWords;
}

u32 genlrand() {
    s32 i = mti;
    const bool past_end = i < 0 || i >= kMtWords; // right after seeding
    if (past_end) i = 0;
    u32 y = mt[i];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    mt[i] = y;
    if (past_end || i + 1 >= kMtWords) {
        reseed_rnd_tbl = 1;
        mti = 0;
    } else {
        mti = i + 1;
    }
    return y;
}

void reload_rnd_tbl() {
    s32 k = 0;
    for (; k < kMtWords - kShift; ++k) mt[k] = twist(mt[k], mt[k + 1], mt[k + kShift]);
    // The far index wraps here: k = 227 reads word 0, which this reload has already renewed.
    for (; k < kMtWords - 1; ++k) mt[k] = twist(mt[k], mt[k + 1], mt[k + kShift - kMtWords]);
    mt[kMtWords - 1] = twist(mt[kMtWords - 1], mt[0], mt[kShift - 1]);
    mti = 0;
    reseed_rnd_tbl = 0;
}

u32 qx_random() { return genlrand(); }

f32 frand(f32 x) {
    u32 r = rand16();
    return static_cast<f32>(std::fabs(static_cast<f64>(x)) * (r / 65535.0));
}

f32 sfrand(f32 x) { return frand(2.0f * x) - x; }

f32 sfrand_ab(f32 a, f32 b) { return b > a ? a + frand(b - a) : b + frand(a - b); }

u16 randu0(u32 n) {
    u32 m = n & 0xFFFF;
    // The largest product, 65535 * 65535, still fits 32 bits. For m = 10 the top draw gives 655350
    // >> 16 = 9.
    u32 result = (m * rand16()) >> 16;
    if (m != 0 && result >= m) {
        std::printf("Randu0 Error 02: Input: %d  Output: %d\n", static_cast<int>(n),
                    static_cast<int>(result));
        return 0;
    }
    if (m == 0 && result != 0) {
        std::printf("Randu0 Error 04: Input: %d  Output: %d\n", static_cast<int>(n),
                    static_cast<int>(result));
        return 0;
    }
    return static_cast<u16>(result);
}

s32 signrand(s32 n) {
    // For n = 3 the bound is 7, so the draw of 0 to 6 becomes -3 to 3.
    u32 bound = ((2u * static_cast<u32>(n)) & 0xFFFE) + 1;
    return static_cast<s32>(randu0(bound)) - static_cast<s32>(static_cast<u32>(n) & 0xFFFF);
}

// frand can return exactly 1, so <= is what makes p = 1 certain.
s32 random_percent(f32 p) { return frand(1.0f) <= p ? 1 : 0; }
