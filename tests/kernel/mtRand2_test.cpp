/*
 * Checks the random generator through its globals: the table mt, the index mti and the flag
 * reseed_rnd_tbl. A draw tempers the current word, writes it back and raises the flag when the
 * index wraps, but it never refills the table; the caller does that with reload_rnd_tbl. The first
 * tests compare the raw words with fixed values and with std::mt19937. The later ones use next_r
 * to pin the next draws, so that the derived functions can be checked at the exact ends of their
 * ranges.
 */
#include "kernel/mtRand2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace {

// The output step of MT19937, written out separately so that a draw can be predicted from a table
// word.
u32 temper(u32 y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

TEST(mtRand2, SeedingFixedValues) {
    sgenrand(1);
    EXPECT_EQ(mt[0], 1u);
    EXPECT_EQ(mt[1], 0x0004BE24u);
    EXPECT_EQ(mt[2], 0x2BA2A413u);
    EXPECT_EQ(mt[3], 0x9396F4D8u);
    EXPECT_EQ(mt[623], 0x770B1C2Fu);
    EXPECT_EQ(mti, 624);
}

TEST(mtRand2, SeedZeroStandsForItsDefault) {
    sgenrand(0x12345678);
    u32 want[kMtWords];
    std::copy(mt, mt + kMtWords, want);
    sgenrand(0);
    EXPECT_TRUE(std::equal(mt, mt + kMtWords, want));
}

TEST(mtRand2, SeedingLeavesTheFlagAlone) {
    // Tried with both values, since one alone would also pass if seeding forced the flag to it.
    reseed_rnd_tbl = 0;
    sgenrand(5);
    EXPECT_EQ(reseed_rnd_tbl, 0u);
    reseed_rnd_tbl = 1;
    sgenrand(5);
    EXPECT_EQ(reseed_rnd_tbl, 1u);
}

TEST(mtRand2, FirstDrawAfterSeedingTakesTheFirstWordAndWraps) {
    sgenrand(1);
    reseed_rnd_tbl = 0;
    // Seeding leaves mti at 624, so this draw wraps to word 0. Tempering 1 gives 0x81, then
    // 0x400081, then 0x400091.
    EXPECT_EQ(genlrand(), 0x00400091u);
    EXPECT_EQ(mt[0], 0x00400091u); // written back
    EXPECT_EQ(mti, 0);
    EXPECT_EQ(reseed_rnd_tbl, 1u);
    EXPECT_EQ(genlrand(), 0x24444100u); // the same word tempered again
    EXPECT_EQ(mti, 1);
    EXPECT_EQ(genlrand(), temper(0x0004BE24u)); // then on through the table
    EXPECT_EQ(mti, 2);
}

TEST(mtRand2, ValuesAfterRegeneration) {
    sgenrand(1);
    reload_rnd_tbl();
    EXPECT_EQ(mti, 0);
    EXPECT_EQ(reseed_rnd_tbl, 0u);
    EXPECT_EQ(genlrand(), 0xF1CE9C56u);
    EXPECT_EQ(genlrand(), 0xE2F16001u);
    EXPECT_EQ(genlrand(), 0xF18BCEB9u);
}

TEST(mtRand2, RegenerationIsTheStandardTwist) {
    // The library's engine, loaded with the seeded words and asked to regenerate first.
    sgenrand(0xC0FFEE);
    std::stringstream state;
    for (u32 w : mt) state << w << ' ';
    // This is the engine's position: 624 means that all words are used, so its first draw
    // regenerates.
    state << 624;
    std::mt19937 reference;
    state >> reference;
    ASSERT_FALSE(state.fail());
    reload_rnd_tbl();
    for (int i = 0; i < kMtWords; ++i) ASSERT_EQ(genlrand(), reference()) << i;
}

TEST(mtRand2, WrapRaisesTheFlagAndReTempers) {
    sgenrand(77);
    reload_rnd_tbl();
    u32 first = 0;
    for (int i = 0; i < kMtWords; ++i) {
        u32 v = genlrand();
        if (i == 0) first = v;
        // Only the 624th draw, i = 623, may raise the flag.
        EXPECT_EQ(reseed_rnd_tbl, i == kMtWords - 1 ? 1u : 0u) << i;
    }
    EXPECT_EQ(mti, 0);
    EXPECT_EQ(genlrand(), temper(first)); // the 625th draw
    reload_rnd_tbl();
    EXPECT_EQ(reseed_rnd_tbl, 0u);
}

// Pins the next two draws so that the 16-bit value built from their low bytes is r.
void next_r(u32 r) {
    // With the index at 0 the next two draws read mt[0] and mt[1], the low byte first: 0xABCD
    // needs 0xCD, then 0xAB. Draws overwrite their words, so call this again before each value.
    mti = 0;
    mt[0] = 0, mt[1] = 0;
    // Tempering is invertible; find words whose tempered low bytes are r's.
    auto untemper = [](u32 y) {
        y ^= y >> 18;
        y ^= (y << 15) & 0xEFC60000u;
        u32 x = y;
        // The low 7 bits are right from the start and each turn settles 7 more, so five turns
        // cover all 32. The loop below does the same from the top, 11 bits at a time.
        for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9D2C5680u);
        y = x;
        x = y;
        for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
        return x;
    };
    mt[0] = untemper(r & 0xFF);
    mt[1] = untemper(r >> 8);
}

TEST(mtRand2, PinningHelperWorks) {
    for (u32 r : {0u, 1u, 0xABCDu, 0xFFFFu}) {
        next_r(r);
        EXPECT_EQ(temper(mt[0]), r & 0xFF);
        EXPECT_EQ(temper(mt[1]), r >> 8);
    }
}

TEST(mtRand2, FloatDrawsReachBothEnds) {
    next_r(0);
    EXPECT_EQ(frand(3.0f), 0.0f);
    next_r(65535);
    EXPECT_EQ(frand(-3.0f), 3.0f); // the magnitude
    next_r(65535);
    EXPECT_EQ(sfrand(1.0f), 1.0f);
    next_r(0);
    EXPECT_EQ(sfrand(1.0f), -1.0f);
    next_r(0);
    EXPECT_EQ(sfrand(-2.0f), 2.0f); // a negative x gives [|x|, 3|x|]
    next_r(65535);
    EXPECT_EQ(sfrand_ab(5.0f, 2.0f), 5.0f);
    next_r(0);
    EXPECT_EQ(sfrand_ab(5.0f, 2.0f), 2.0f);
    next_r(32768);
    // The divisor is 65535, not 65536, which is what lets r = 65535 reach the upper end exactly.
    EXPECT_EQ(frand(1.0f), static_cast<f32>(32768 / 65535.0));
}

TEST(mtRand2, IntegerDraws) {
    struct Case {
        u32 n, r;
        u16 want;
    } cases[] = {
        {1, 65535, 0},      {0, 65535, 0},      {65536, 65535, 0}, {65537, 65535, 0},
        {7, 65535, 6},      {7, 0, 0},          {100, 32768, 50},  {65535, 65535, 65534},
    };
    // The wanted values fit n * r / 65536 rounded down, with n cut to 16 bits: 7 * 65535 / 65536
    // gives 6, while 65536 is cut to 0 and gives 0.
    for (const Case& c : cases) {
        next_r(c.r);
        EXPECT_EQ(randu0(c.n), c.want) << c.n << " " << c.r;
    }
    next_r(0);
    EXPECT_EQ(signrand(3), -3);
    next_r(65535);
    EXPECT_EQ(signrand(3), 3);
    next_r(65535);
    EXPECT_EQ(signrand(0), 0);
}

TEST(mtRand2, RangesOverManyDraws) {
    sgenrand(1234);
    int low = 0, high = 0;
    for (int i = 0; i < 20000; ++i) {
        // Without the refill, the draws would go on tempering the same words.
        if (reseed_rnd_tbl) reload_rnd_tbl();
        u16 r = randu0(7);
        ASSERT_LT(r, 7);
        s32 s = signrand(3);
        ASSERT_GE(s, -3);
        ASSERT_LE(s, 3);
        low += s == -3, high += s == 3;
        f32 f = sfrand_ab(5.0f, 2.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 5.0f);
        f32 g = frand(-3.0f);
        ASSERT_GE(g, 0.0f);
        ASSERT_LE(g, 3.0f);
    }
    // Seven equally likely results give each end about 20000 / 7 = 2857 hits, so 2000 leaves room
    // for chance.
    EXPECT_GT(low, 2000);
    EXPECT_GT(high, 2000);
}

TEST(mtRand2, PercentTests) {
    next_r(0);
    EXPECT_EQ(random_percent(0.0f), 1); // a draw of exactly 0 passes even p = 0
    next_r(1);
    EXPECT_EQ(random_percent(0.0f), 0);
    next_r(65535);
    EXPECT_EQ(random_percent(1.0f), 1);
    // 40000 / 65535 is about 0.61, above 0.5, and 30000 / 65535 is about 0.46, below it.
    next_r(40000);
    EXPECT_EQ(random_percent(0.5f), 0);
    next_r(30000);
    EXPECT_EQ(random_percent(0.5f), 1);
}

TEST(mtRand2, RandomIsADraw) {
    sgenrand(9);
    reload_rnd_tbl();
    u32 a = qx_random();
    sgenrand(9);
    reload_rnd_tbl();
    EXPECT_EQ(a, genlrand());
}

} // namespace
