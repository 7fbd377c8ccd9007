/*
 * Checks quaternion products and normalisation on exact small values, with components ordered x,
 * y, z, w.
 */
#include "platform/mtx/PSQuat.h"

#include <gtest/gtest.h>

namespace {

TEST(PSQuat, HamiltonProduct) {
    // i j = k, j i = -k, i i = -1.
    Quaternion i = {1, 0, 0, 0}, j = {0, 1, 0, 0}, out;
    PSQUATMultiply(&i, &j, &out);
    EXPECT_EQ(out.z, 1.0f);
    EXPECT_EQ(out.w, 0.0f);
    PSQUATMultiply(&j, &i, &out);
    EXPECT_EQ(out.z, -1.0f);
    // The output is also both inputs here, so the product must not read components it has already
    // overwritten.
    PSQUATMultiply(&i, &i, &i);
    EXPECT_EQ(i.w, -1.0f);
    EXPECT_EQ(i.x, 0.0f);
    Quaternion a = {1, 2, 3, 4}, b = {5, 6, 7, 8};
    // For w: 4*8 - 1*5 - 2*6 - 3*7 = -6.
    PSQUATMultiply(&a, &b, &out);
    EXPECT_EQ(out.x, 24.0f);
    EXPECT_EQ(out.y, 48.0f);
    EXPECT_EQ(out.z, 48.0f);
    EXPECT_EQ(out.w, -6.0f);
}

TEST(PSQuat, Normalise) {
    Quaternion q = {0, 0, 3, 4};
    PSQUATNormalize(&q, &q);
    EXPECT_NEAR(q.z, 0.6f, 1e-7f);
    EXPECT_NEAR(q.w, 0.8f, 1e-7f);
    Quaternion zero = {0, 0, 0, 0};
    // A zero quaternion stays zero instead of turning into NaN.
    PSQUATNormalize(&zero, &zero);
    EXPECT_EQ(zero.w, 0.0f);
}

} // namespace
