/*
 * Checks the quaternion routines against the scalar set from qx_math and against rotations with
 * known results. expect_quat_near compares component by component, so q and -q count as different
 * although they turn alike. yaw_quat supplies rotations about y for the interpolation tests, where
 * the expected angle can be worked out by hand.
 */
#include "kernel/gxQuat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/qx_math.h"

namespace {

void expect_quat_near(const RtQuat& got, const RtQuat& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
    EXPECT_NEAR(got.w, want.w, tol);
}

RtQuat yaw_quat(float a) { return {0.0f, std::sin(a / 2), 0.0f, std::cos(a / 2)}; }

TEST(gxQuat, BasicsMatchTheScalarSet) {
    RtQuat q = {1, 2, 3, 4};
    gxQuatSetZero(&q);
    expect_quat_near(q, {0, 0, 0, 1}, 0);
    RtQuat a = {0.1f, 0.7f, -0.1f, 0.7f}, b = {-0.5f, 0.5f, 0.5f, 0.5f}, ab, want;
    gxQuatMul(&ab, &a, &b);
    quat_x_quat(&want, &a, &b);
    expect_quat_near(ab, want, 1e-7f);
    gxQuatCopy(&q, &ab);
    expect_quat_near(q, ab, 0);

    RtQuat n = {0, 3, 0, 4};
    gxQuatNorm(&n);
    expect_quat_near(n, {0, 0.6f, 0, 0.8f}, 1e-7f);
}

TEST(gxQuat, SlerpEnds) {
    RtQuat a = yaw_quat(2.0f), b = yaw_quat(0.5f), out;
    gxQuatInterpQuat(&out, &a, &b, 0.0f);
    // The weight belongs to the first input: 0 gives b, 1 gives a, and 0.5 gives the yaw halfway,
    // (2.0 + 0.5) / 2 = 1.25.
    expect_quat_near(out, b, 2e-6f);
    gxQuatInterpQuat(&out, &a, &b, 1.0f);
    expect_quat_near(out, a, 2e-6f);
    gxQuatInterpQuat(&out, &a, &b, 0.5f);
    expect_quat_near(out, yaw_quat(1.25f), 2e-4f);
    RtQuat big = {0, 0, 0, 3};
    gxQuatInterpQuat(&out, &big, &big, 0.5f);
    expect_quat_near(out, {0, 0, 0, 1}, 1e-6f); // renormalised through the library
}

TEST(gxQuat, ToMatrixMatchesTheScalarSet) {
    RtQuat q = {0.1f, -0.5f, 0.3f, 0.0f};
    // The squares of x, y and z add up to 0.35, so this w makes q a unit quaternion.
    q.w = std::sqrt(1 - 0.35f);
    RwMatrix gx = {}, qx = {};
    gx.pos = {5, 6, 7};
    gx.flags = 0x20000;
    gxQuatQuatToMat(&gx, &q);
    quat_to_mat(&qx, &q);
    const RwV3d* g[] = {&gx.right, &gx.up, &gx.at};
    const RwV3d* s[] = {&qx.right, &qx.up, &qx.at};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(g[i]->x, s[i]->x, 1e-6f) << i;
        EXPECT_NEAR(g[i]->y, s[i]->y, 1e-6f) << i;
        EXPECT_NEAR(g[i]->z, s[i]->z, 1e-6f) << i;
    }
    // The conversion replaces the old flags outright but leaves pos alone.
    EXPECT_EQ(gx.flags, 3u);
    EXPECT_EQ(gx.pos.z, 7.0f);
}

} // namespace
