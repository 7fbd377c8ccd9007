/*
 * Checks the vector helpers that turn points and directions into unit vectors, angles and
 * quaternions. Expected values are worked by hand or taken from the scalar set in qx_math, with
 * tolerances wide enough for the approximate inverse square root. Degenerate input has defined
 * results here: equal points, a vector straight up and exactly opposite directions.
 */
#include "kernel/gxVect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/gxMath.h"
#include "kernel/qx_math.h"

namespace {

TEST(gxVect, UnitVectorBetweenPoints) {
    RwV3d a = {1, 2, 3}, b = {1, 5, 7}, out;
    gxVectUVV3ToV3(&out, &a, &b);
    EXPECT_NEAR(out.x, 0.0f, 1e-7f);
    // The difference b - a is (0, 3, 4) with length 5, hence 0.6 and 0.8.
    EXPECT_NEAR(out.y, 0.6f, 1e-6f);
    EXPECT_NEAR(out.z, 0.8f, 1e-6f);
    gxVectUVV3ToV3(&a, &a, &b); // out may be an input
    EXPECT_NEAR(a.y, 0.6f, 1e-6f);
}

TEST(gxVect, EqualPointsGiveZero) {
    RwV3d a = {4, -2, 9}, out = {1, 1, 1};
    gxVectUVV3ToV3(&out, &a, &a);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
}

TEST(gxVect, AngleFromPlusZ) {
    struct Case {
        RwV3d v;
        float want, tol;
    } cases[] = {
        {{0, 5, 2}, 0.0f, 1e-3f},
        {{3, 0, 0}, kGxHalfPi, 1e-6f},
        {{-3, 0, 0}, -kGxHalfPi, 1e-6f},
        {{0, 0, -1}, kGxPi, 1e-4f}, // the inverse root leaves -0.9999957
        {{0, 7, 0}, kGxHalfPi, 0.0f}, // no ground-plane direction
        {{1, 0, 1}, 0.785398f, 2e-3f},
        {{-1, 0, -1}, -2.356194f, 2e-3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gxVectAngleZX(&c.v), c.want, c.tol) << c.v.x << " " << c.v.z;
}

TEST(gxVect, ShortestArcMatchesTheScalarSet) {
    const RwV3d pairs[][2] = {
        {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{0, 1, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},  {{0.6f, 0.8f, 0}, {0, 0.6f, -0.8f}},
    };
    for (const auto& p : pairs) {
        RtQuat gx, qx;
        gxVectV3V3ToQuat(&gx, &p[0], &p[1]);
        v3_v3_to_quat(&qx, &p[0], &p[1]);
        EXPECT_NEAR(gx.x, qx.x, 2e-5f);
        EXPECT_NEAR(gx.y, qx.y, 2e-5f);
        EXPECT_NEAR(gx.z, qx.z, 2e-5f);
        EXPECT_NEAR(gx.w, qx.w, 2e-5f);
    }
    RwV3d x = {1, 0, 0}, nx = {-1, 0, 0};
    RtQuat q;
    gxVectV3V3ToQuat(&q, &x, &nx);
    // Opposite directions fix no axis of their own; for x to -x the result must be the half turn
    // about y, (0, 1, 0, 0).
    EXPECT_EQ(q.y, 1.0f);
    EXPECT_EQ(q.w, 0.0f);
}

} // namespace
