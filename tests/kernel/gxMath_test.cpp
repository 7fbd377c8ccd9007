#include "kernel/gxMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

TEST(gxMath, SqrtTableFollowsItsRule) {
    // Independently of the integer construction: the float root of the float argument.
    for (int i = 0; i < 8192; ++i) {
        float v = 1.0f + static_cast<float>(i & 0xFFF) / 4096.0f;
        if (!(i & 0x1000)) v *= 2.0f;
        u32 fraction = std::bit_cast<u32>(std::sqrt(v)) & 0x7FFFFF;
        ASSERT_EQ(GXMathSqrtTable[i], (fraction >> 8) & 0x7FFC) << "entry " << i;
    }
}

TEST(gxMath, SqrtTableFirstMiddleLargest) {
    EXPECT_EQ(GXMathSqrtTable[0], 0x3504);
    EXPECT_EQ(GXMathSqrtTable[4096], 0x0000);
    u16 largest = 0;
    for (u16 e : GXMathSqrtTable) largest = e > largest ? e : largest;
    EXPECT_EQ(largest, 0x7FFC);
}

TEST(gxMath, PinnedSquareRoots) {
    EXPECT_EQ(tsqrt(2.0f), 1.4142135f);
    EXPECT_EQ(tsqrt(10.0f), 3.1622775f);
    EXPECT_EQ(fisqrt(4.0f), 0.49999785f);
    EXPECT_EQ(fisqrt(0.25f), 1.9999914f);
    for (float x : {0.0f, -4.0f, -0.0f}) {
        EXPECT_EQ(tsqrt(x), 0.0f);
        EXPECT_EQ(fisqrt(x), 0.0f);
    }
}

TEST(gxMath, SquareRootsAcrossExponents) {
    for (float x = 1e-30f; x < 1e30f; x *= 3.7f) {
        EXPECT_NEAR(tsqrt(x), std::sqrt(x), std::sqrt(x) * 2e-7f) << x;
        EXPECT_NEAR(fisqrt(x), 1.0f / std::sqrt(x), 1e-5f / std::sqrt(x)) << x;
    }
}

TEST(gxMath, SineAndCosineAtQuarterTurns) {
    EXPECT_NEAR(gxMathSin(kGxHalfPi), 1.0f, 1e-6f);
    EXPECT_NEAR(gxMathCos(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(gxMathCos(kGxPi), -1.0f, 1e-6f);
    EXPECT_NEAR(gxMathSin(-kGxHalfPi), -1.0f, 1e-6f);
}

TEST(gxMath, SineCosineFollowTheLibraryOverTwoTurns) {
    for (int i = -2000; i <= 2000; ++i) {
        float a = static_cast<float>(i) * 0.00628f;
        float c, s;
        gxMathCosSin(&c, &s, a);
        // The short polynomials are off by up to 1.5e-5 (sine) and 9.3e-5 (cosine, near
        // a quarter turn), the fold by up to one step of 6e-6.
        EXPECT_NEAR(gxMathSin(a), std::sin(a), 2.2e-5f) << a;
        EXPECT_NEAR(gxMathCos(a), std::cos(a), 1e-4f) << a;
        EXPECT_NEAR(s, gxMathSin(a), 2e-7f) << a;
        EXPECT_NEAR(c, gxMathCos(a), 2e-7f) << a;
    }
}

TEST(gxMath, WholeTurnsAreIgnoredUpToTheFactorsPrecision) {
    EXPECT_EQ(gxMathSin(6.2831855f + 0.1f), gxMathSin(0.1f));
    // 2000 pi + 0.1 lands 48 steps short of 0.1's 16688 steps within the turn.
    float far = static_cast<float>(2000.0 * 3.14159265358979323846 + 0.1);
    float step = 5.99211262e-06f;
    EXPECT_EQ(gxMathSin(far), gxMathSin(16640 * step));
    EXPECT_EQ(gxMathSin(0.1f), gxMathSin(16688 * step));
}

TEST(gxMath, AnglesOutsideTheIntegerRangeSaturate) {
    // Too large: INT_MAX steps, one step short of a whole turn. Too small, and NaN as on the
    // console: INT_MIN steps, a whole number of turns.
    EXPECT_EQ(gxMathSin(1e30f), gxMathSin(3e9f));
    EXPECT_NEAR(gxMathSin(1e30f), -5.99211262e-06f, 1e-10f);
    EXPECT_EQ(gxMathSin(-1e30f), 0.0f);
    EXPECT_EQ(gxMathSin(NAN), 0.0f);
    EXPECT_EQ(gxMathCos(NAN), 1.0f);
    EXPECT_EQ(f32_to_s32(3e9f), INT_MAX);
    EXPECT_EQ(f32_to_s32(-3e9f), INT_MIN);
    EXPECT_EQ(f32_to_s32(-2147483648.0f), INT_MIN);
    EXPECT_EQ(f32_to_s32(-7.9f), -7);
}

TEST(gxMath, TangentIsSineOverCosine) {
    float c, s;
    gxMathCosSin(&c, &s, 0.7f);
    EXPECT_EQ(gxMathTan(0.7f), s / c);
}

TEST(gxMath, ArcTanKeepsItsJumpAtOne) {
    EXPECT_NEAR(gxMathArcTan(1.0f), 0.7676f, 1e-4f);
    EXPECT_NEAR(gxMathArcTan(1.0001f), 0.8165f, 1e-4f);
    EXPECT_NEAR(gxMathArcTan(-1.0f), -0.7676f, 1e-4f);
    EXPECT_NEAR(gxMathArcTan(-1.0001f), -0.8165f, 1e-4f);
    EXPECT_NEAR(gxMathArcTan(0.5f), 0.4636f, 5e-5f);
    EXPECT_EQ(gxMathArcTan(0.0f), 0.0f);
    EXPECT_NEAR(gxMathArcTan(1000.0f), std::atan(1000.0f), 1e-6f);
}

TEST(gxMath, ArcTanYX) {
    struct Case {
        float y, x, want, tol;
    } cases[] = {
        {0.0f, -1.0f, kGxPi, 0.0f},      {0.0f, 2.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, kGxHalfPi, 0.0f},   {-1.0f, 0.0f, -kGxHalfPi, 0.0f},
        {-0.0001f, -1.0f, -kGxPi, 2e-4f}, {1.0f, -2.0f, 2.677945f, 1e-5f},
        {-1.0f, -2.0f, -2.677945f, 1e-5f}, {0.3f, 0.4f, 0.643501f, 1e-5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gxMathArcTanYX(c.y, c.x), c.want, c.tol) << c.y << ", " << c.x;
}

TEST(gxMath, ArcSinArcCosFollowTheBrokenLine) {
    EXPECT_EQ(gxMathArcCos(1.5f), 0.0f);
    EXPECT_EQ(gxMathArcCos(1.0f), 0.0f);
    EXPECT_EQ(gxMathArcCos(-2.0f), kGxPi);
    EXPECT_EQ(gxMathArcSin(2.0f), kGxHalfPi);
    EXPECT_EQ(gxMathArcSin(-1.0f), -kGxHalfPi);
    // A truncated series in the middle (0.0019 off at its ends), chords towards +-1 (0.0114,
    // 0.042 in the last one).
    for (float x = -0.9999f; x < 1.0f; x += 0.0007f) {
        float tol = std::fabs(x) <= 0.825f ? 2e-3f : std::fabs(x) <= 0.986f ? 0.012f : 0.042f;
        EXPECT_NEAR(gxMathArcCos(x), std::acos(x), tol) << x;
        EXPECT_NEAR(gxMathArcSin(x), std::asin(x), tol) << x;
        EXPECT_NEAR(gxMathArcSin(x), kGxHalfPi - gxMathArcCos(x), 2e-6f) << x;
    }
    // The chords meet; the polynomial ends 0.0019 from the first chord.
    for (float x : {0.911f, 0.95f, 0.986f}) {
        EXPECT_NEAR(gxMathArcCos(std::nextafter(x, 1.0f)), gxMathArcCos(x), 2e-6f) << x;
        EXPECT_NEAR(gxMathArcCos(std::nextafter(-x, -1.0f)), gxMathArcCos(-x), 2e-6f) << x;
    }
    EXPECT_NEAR(gxMathArcCos(0.825f) - gxMathArcCos(0.82500005f), 0.0019f, 1e-4f);
    EXPECT_NEAR(gxMathArcSin(0.5f), 0.5235988f, 1e-6f);
}

} // namespace
