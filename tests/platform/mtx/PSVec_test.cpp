/*
 * Checks componentwise arithmetic, products, length and normalisation of three-component vectors
 * against values worked out by hand.
 */
#include "platform/mtx/PSVec.h"

#include <gtest/gtest.h>

namespace {

TEST(PSVec, Arithmetic) {
    Vec a = {1, 2, 3}, b = {4, -5, 6}, out;
    PSVECAdd(&a, &b, &out);
    EXPECT_EQ(out.y, -3.0f);
    PSVECSubtract(&a, &b, &out);
    EXPECT_EQ(out.x, -3.0f);
    EXPECT_EQ(out.y, 7.0f);
    PSVECScale(&a, &out, -2.0f);
    EXPECT_EQ(out.z, -6.0f);
    EXPECT_EQ(PSVECDotProduct(&a, &b), 12.0f);
    PSVECCrossProduct(&a, &b, &out);
    // x = 2*6 - 3*(-5) = 27, y = 3*4 - 1*6 = 6, z = 1*(-5) - 2*4 = -13.
    EXPECT_EQ(out.x, 27.0f);
    EXPECT_EQ(out.y, 6.0f);
    EXPECT_EQ(out.z, -13.0f);
    PSVECCrossProduct(&a, &b, &a); // output may be an input
    EXPECT_EQ(a.z, -13.0f);
}

TEST(PSVec, MagnitudeAndNormalise) {
    Vec v = {0, 3, 4}, u;
    EXPECT_EQ(PSVECMag(&v), 5.0f);
    PSVECNormalize(&v, &u);
    EXPECT_NEAR(u.y, 0.6f, 1e-7f);
    EXPECT_NEAR(u.z, 0.8f, 1e-7f);
    Vec zero = {0, 0, 0};
    // There is no direction to scale, so a zero vector must come back as zero rather than NaN.
    PSVECNormalize(&zero, &zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

} // namespace
