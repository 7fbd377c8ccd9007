#pragma once
// Injected random draws: the next randu0 calls return chosen values. Each randu0 takes two words
// of the generator's table (their low bytes); the words are written untempered, so that the
// generator's tempering gives back exactly the wanted bytes.
#include "kernel/mtRand2.h"

#include <cassert>
#include <initializer_list>
#include <utility>

namespace drawtest {

inline u32 temper(u32 y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

inline u32 untemper(u32 t) {
    u32 y = t ^ (t >> 18);
    y ^= (y << 15) & 0xEFC60000u;
    u32 x = y;
    for (int i = 0; i < 5; ++i)
        x = y ^ ((x << 7) & 0x9D2C5680u);
    u32 z = x;
    for (int i = 0; i < 3; ++i)
        z = x ^ (z >> 11);
    return z;
}

// {draw, n}: randu0(n) returns draw. The draws start at the table's first word.
template <typename Draws> inline void inject_randu0_from(const Draws& draws) {
    mti = 0;
    reseed_rnd_tbl = 0;
    s32 i = 0;
    for (const auto& [r, n] : draws) {
        assert(n > 0 && r < n && i + 1 < kMtWords);
        const u32 v = (r * 65536u + n - 1) / n; // (n * v) >> 16 == r
        for (u32 byte : {v & 0xFF, v >> 8}) {
            const u32 word = untemper(byte);
            assert(temper(word) == byte);
            mt[i++] = word;
        }
    }
}

inline void inject_randu0(std::initializer_list<std::pair<u32, u32>> draws) {
    inject_randu0_from(draws);
}

} // namespace drawtest
