/*
 * Builds a rotation matrix from a known quaternion with from_quat, converts it back with
 * RtQuatConvertFromMatrix and compares the two. One test walks quaternions that differ in their
 * largest component, the other takes a scaled matrix and an all-zero one.
 */
#include "platform/kit3d/RtQuat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Row form of a unit quaternion's rotation.
RwMatrix from_quat(const RtQuat& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    RwMatrix m = {};
    m.right = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    m.up = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    m.at = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    m.flags = 3;
    return m;
}

TEST(RtQuat, ConvertsEveryBranchBack) {
    // Each case has a different largest component: w, x, y, z.
    RtQuat cases[] = {{0.1f, 0.2f, 0.3f, 0.927f}, {0.9f, 0.3f, -0.2f, 0.245f},
                      {0.1f, -0.95f, 0.2f, 0.2f}, {-0.3f, 0.1f, 0.94f, -0.1f},
                      {0, 1, 0, 0}};
    for (RtQuat q : cases) {
        float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // Normalised first: from_quat gives a pure rotation only for a unit quaternion, and the
        // dot product below reaches 1 or -1 only between unit ones.
        q = {q.x / n, q.y / n, q.z / n, q.w / n};
        RwMatrix m = from_quat(q);
        RtQuat back = {};
        ASSERT_TRUE(RtQuatConvertFromMatrix(&back, &m));
        float s = back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w;
        EXPECT_NEAR(std::fabs(s), 1.0f, 1e-6f); // the same rotation, either sign
    }
}

TEST(RtQuat, ScaledRotationAndFailure) {
    RtQuat q = {0, std::sin(0.4f), 0, std::cos(0.4f)};
    RwMatrix m = from_quat(q);
    // Stretches one row to length 3; the conversion must still give back the unscaled q.
    m.right.x *= 3, m.right.y *= 3, m.right.z *= 3;
    RtQuat back = {};
    ASSERT_TRUE(RtQuatConvertFromMatrix(&back, &m));
    EXPECT_NEAR(back.y, q.y, 1e-6f);
    EXPECT_NEAR(back.w, q.w, 1e-6f);

    RwMatrix zero = {};
    RtQuat keep = {1, 2, 3, 4};
    // A zero matrix holds no rotation, so the call fails and leaves its output untouched.
    EXPECT_FALSE(RtQuatConvertFromMatrix(&keep, &zero));
    EXPECT_EQ(keep.w, 4.0f);
}

} // namespace
