/*
 * Checks the rotation matrices made from unit, scaled and zero quaternions.
 */
#include "platform/mtx/PSMtx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PSMtx, QuaternionRotatesColumnVectors) {
    // A quarter turn about z takes the column (1, 0, 0) to (0, 1, 0).
    float h = std::sqrt(0.5f);
    // Half the angle is 45 degrees, so z and w are both sqrt(0.5).
    Quaternion q = {0, 0, h, h};
    Mtx m;
    PSMTXQuat(m, &q);
    EXPECT_NEAR(m[0][0], 0.0f, 1e-7f);
    EXPECT_NEAR(m[1][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m[0][1], -1.0f, 1e-6f);
    EXPECT_NEAR(m[2][2], 1.0f, 1e-6f);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(m[r][3], 0.0f);
}

TEST(PSMtx, NonUnitAndZeroQuaternions) {
    Quaternion q = {0, 0, 2, 2}, z = {0, 0, 0, 0};
    Mtx m, i;
    PSMTXQuat(m, &q);
    // The squared length is 8, and 2 * (2 * 2) / 8 = 1.
    EXPECT_NEAR(m[1][0], 1.0f, 1e-6f); // the same quarter turn
    // A zero quaternion cannot be scaled to unit length and gives the identity.
    PSMTXQuat(i, &z);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(i[r][c], r == c ? 1.0f : 0.0f);
}

} // namespace
