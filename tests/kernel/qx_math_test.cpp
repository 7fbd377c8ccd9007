/*
 * Checks the angle, vector, matrix and quaternion helpers against hand-worked values, the C
 * library's sine and cosine, and the kit's matrix product. Vectors are rows multiplied from the
 * left, so a product reads in the order the turns happen. Tolerances differ from test to test:
 * zero where the result must be exact, wider where a helper uses a fast series. Output matrices
 * mostly start out filled with odd values, so a helper that touches the position or forgets the
 * flags shows up.
 */
#include "kernel/qx_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/gxMath.h"

namespace {

// A tolerance of 0 asks for exact equality, which many callers use on purpose; `what` names the
// case in a failure.
void expect_v3_near(const RwV3d& got, const RwV3d& want, float tol, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Compares the three rotation rows only. Position and flags are left to the caller, because the
// helpers under test treat them differently.
void expect_rot_near(const RwMatrix& got, const RwMatrix& want, float tol, const char* what = "") {
    expect_v3_near(got.right, want.right, tol, what);
    expect_v3_near(got.up, want.up, tol, what);
    expect_v3_near(got.at, want.at, tol, what);
}

// Compares component by component, so q and -q count as different although they turn a vector the
// same way. Callers align the sign first where it may flip.
void expect_quat_near(const RtQuat& got, const RtQuat& want, float tol, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
    EXPECT_NEAR(got.w, want.w, tol) << what;
}

// Elementary rotations, rows right, up, at, built with the C library.
RwMatrix rot(char axis, float a) {
    // Each row is the image of one axis: for 'y' and a quarter turn, at becomes (1, 0, 0), so +z
    // goes to +x. These matrices fix the sign conventions that the fast helpers are held to.
    float c = std::cos(a), s = std::sin(a);
    RwMatrix m = {};
    if (axis == 'x') m.right = {1, 0, 0}, m.up = {0, c, s}, m.at = {0, -s, c};
    if (axis == 'y') m.right = {c, 0, -s}, m.up = {0, 1, 0}, m.at = {s, 0, c};
    if (axis == 'z') m.right = {c, s, 0}, m.up = {-s, c, 0}, m.at = {0, 0, 1};
    m.flags = rwMATRIXTYPEORTHONORMAL;
    return m;
}

// Applies a first and b second, as row vectors multiply from the left. The kit's product serves as
// the reference for mat_x_mat and for the Euler orders.
RwMatrix then(const RwMatrix& a, const RwMatrix& b) {
    RwMatrix o;
    RwMatrixMultiply(&o, &a, &b);
    return o;
}

// The half angle is what makes this a turn by a about y; the result has unit length for every a.
RtQuat yaw_quat(float a) {
    return {0.0f, std::sin(a / 2), 0.0f, std::cos(a / 2)};
}

// Every element is distinct in size or sign, so swapped rows or columns change a result. The 10 in
// place of 9 keeps the rows independent (determinant -3, not 0), and the flags hold a bit above
// the low two that a rebuilt matrix must lose.
RwMatrix filled_matrix() {
    RwMatrix m;
    m.right = {1, 2, 3}, m.up = {4, 5, 6}, m.at = {7, 8, 10}, m.pos = {-1, -2, -3};
    m.flags = 0x20003, m.pad1 = m.pad2 = m.pad3 = 0;
    return m;
}

TEST(qx_math, NormAngleOnTheMillionStepCircle) {
    EXPECT_NEAR(norm_angle(-0.1f), 6.18319f, 1e-5f);
    // -0.1 is about -16688.6 steps; cut toward zero that is -16688, and 1048576 - 16688 = 1031888.
    // Rounding down instead would land one step lower and fail the exact comparison.
    EXPECT_EQ(norm_angle(-0.1f), 1031888 * 5.99211216e-06f); // truncated to -16688 steps first
    EXPECT_EQ(norm_angle(kQxTwoPi), 0.0f);
    EXPECT_EQ(norm_angle(0.0f), 0.0f);
    EXPECT_NEAR(norm_angle(kQxTwoPi * 3 + 1.0f), 1.0f, 2e-5f);
    // Both angles are far more steps than 32 bits can count, so they must end on the same clamped
    // value; the zero tolerance makes this an equality.
    EXPECT_NEAR(norm_angle(1e12f), norm_angle(3e10f), 0.0f); // saturates, defined
    RwV3d v = {-0.1f, 7.0f, 1.0f};
    norm_angles_v3(&v);
    expect_v3_near(v, {6.18319f, 7.0f - kQxTwoPi, 1.0f}, 2e-5f);
}

TEST(qx_math, AngleDifferenceWrapsOnce) {
    EXPECT_NEAR(ang_sub_ang(0.1f, 6.2f), 0.1832f, 1e-4f);
    EXPECT_NEAR(ang_sub_ang(3.0f, -3.0f), -0.2832f, 1e-4f);
    EXPECT_EQ(ang_sub_ang(1.0f, 0.5f), 0.5f);
}

TEST(qx_math, GroundPlane) {
    // The heights 9 and -3 differ widely so that a y term slipping in would show: the distance is
    // 3*3 + 4*4 = 25 and the dot product 1*4 + 2*6 = 16.
    RwV3d a = {1, 9, 2}, b = {4, -3, 6};
    EXPECT_EQ(dist2_xz_to_xz(&a, &b), 25.0f);
    EXPECT_NEAR(dist_xz_to_xz(&a, &b), 5.0f, 1e-6f);
    EXPECT_NEAR(length_xz(&b), std::sqrt(52.0f), 1e-5f);
    EXPECT_EQ(xz_dot_xz(&a, &b), 16.0f);

    // The 42 must survive both calls, since the ground plane writers leave y alone. The second
    // call adds to what the first left: (2, 4) + 0.5 * (4, 6) = (4, 7).
    RwV3d out = {0, 42, 0};
    scale_xz(&out, &a, 2.0f);
    expect_v3_near(out, {2, 42, 4}, 0);
    xz_x_v_add_xz(&out, &b, 0.5f);
    expect_v3_near(out, {4, 42, 7}, 0);

    // Yaw turns +z toward +x.
    RwV3d z = {0, 5, 1};
    // Input and output are the same vector, so x must not be overwritten before z has been worked
    // out from it.
    rotate_xz(&z, &z, kQxHalfPi);
    expect_v3_near(z, {1, 5, 0}, 1e-4f);
}

TEST(qx_math, GroundPlaneNormalising) {
    // A vertical vector has no ground direction: the length comes back as 0 and the vector stays
    // as it was, with no division.
    RwV3d up = {0, 5, 0};
    EXPECT_EQ(normalize_xz_length(&up), 0.0f);
    expect_v3_near(up, {0, 5, 0}, 0);

    RwV3d v = {3, 7, 4};
    EXPECT_NEAR(normalize_xz_length(&v), 5.0f, 1e-6f);
    expect_v3_near(v, {0.6f, 7, 0.8f}, 1e-6f);

    RwV3d w = {3, 7, 4};
    normalize_xz(&w);
    expect_v3_near(w, {0.6f, 7, 0.8f}, 1e-5f);

    // From a to b the ground offset is (0, 4), so the direction is +z and the returned reciprocal
    // 1/4. The 9s in out prove that y is written as 0 and not left over.
    RwV3d a = {1, 2, 1}, b = {1, 8, 5}, out = {9, 9, 9};
    EXPECT_NEAR(xz_unit_vector_recip(&out, &a, &b), 0.25f, 1e-5f);
    expect_v3_near(out, {0, 0, 1}, 1e-5f);
    EXPECT_EQ(out.y, 0.0f);
    // Two equal points give 0 for the reciprocal and a zero vector, so callers can test the return
    // value before using it.
    EXPECT_EQ(xz_unit_vector_recip(&out, &a, &a), 0.0f);
    expect_v3_near(out, {0, 0, 0}, 0);

    uv_v3_to_v3_xy(&out, &a, &b);
    expect_v3_near(out, {0, 0, 1}, 1e-6f);
    uv_v3_to_v3_xy(&out, &a, &a);
    expect_v3_near(out, {0, 0, 0}, 0);
}

TEST(qx_math, SpaceVectors) {
    RwV3d a = {1, 2, 3}, b = {-2, 0.5f, 4}, out;
    v3_add_v3_scaled(&out, &a, &b, 2.0f);
    expect_v3_near(out, {-3, 3, 11}, 0);
    // The weight belongs to the first vector: 0 gives b and 1 gives a, the reverse of the usual
    // blend from first to second. interp_quat follows the same rule.
    interp_v3(&out, &a, &b, 0.0f);
    expect_v3_near(out, b, 0);
    interp_v3(&out, &a, &b, 1.0f);
    expect_v3_near(out, a, 0);
    midpoint_v3(&out, &a, &b);
    expect_v3_near(out, {-0.5f, 1.25f, 3.5f}, 0);

    // The components of w are the weights of the three vectors: x is 1*1 + 2*(-2) + 3*0 = -3 and z
    // is 3 + 8 + 3 = 14.
    RwV3d w = {1, 2, 3}, c = {0, 0, 1};
    v3_blend3(&out, &w, &a, &b, &c);
    expect_v3_near(out, {-3, 3, 14}, 0);

    EXPECT_EQ(v3_dot_v3(&a, &b), 11.0f);
    RwV3d x = {1, 0, 0}, y = {0, 1, 0};
    v3_cross_v3(&out, &x, &y);
    expect_v3_near(out, {0, 0, 1}, 0);
    v3_cross_v3(&out, &a, &b);
    expect_v3_near(out, {6.5f, -10, 4.5f}, 0);

    EXPECT_EQ(dist2_v3_to_v3(&a, &b), 9 + 2.25f + 1);
    RwV3d n = {0, 3, 4};
    EXPECT_NEAR(normalize_v3_length(&n), 5.0f, 1e-6f);
    expect_v3_near(n, {0, 0.6f, 0.8f}, 1e-6f);
    RwV3d zero = {0, 0, 0};
    EXPECT_EQ(normalize_v3_length(&zero), 0.0f);
    normalize_v3(&zero);
    expect_v3_near(zero, {0, 0, 0}, 0);
    uv_v3_to_v3(&out, &a, &b);
    EXPECT_NEAR(length_v3(&out), 1.0f, 1e-5f);
}

TEST(qx_math, DirectionsFromAngles) {
    RwV3d out;
    uv_from_angle_y(&out, kQxHalfPi);
    expect_v3_near(out, {1, 0, 0}, 1e-4f);
    // A positive pitch tilts +z toward -y.
    uv_from_angles_xy(&out, 0.5f, 0.0f);
    expect_v3_near(out, {0, -std::sin(0.5f), std::cos(0.5f)}, 2e-5f);
    uv_from_angles_xy(&out, 0.3f, -1.2f);
    expect_v3_near(
        out, {std::cos(0.3f) * std::sin(-1.2f), -std::sin(0.3f), std::cos(0.3f) * std::cos(-1.2f)},
        1e-4f);

    // A vector pointing up gives a positive x angle here, while a positive pitch in
    // uv_from_angles_xy points down, so the two calls do not undo each other.
    RwV3d v = {0, 1, 1};
    v3_to_xy_ang(&out, &v);
    // The arc tangent of 1 is the series' 0.7676, not pi/4.
    expect_v3_near(out, {0.7676f, 0.0f, 0.0f}, 1e-4f);
    // With z at 0 there is no quotient to take, so the quarter turn comes out exact. It stays
    // negative and is not wrapped into [0, 2pi).
    RwV3d back = {-2, 0, 0};
    v3_to_xy_ang(&out, &back);
    expect_v3_near(out, {0.0f, -kQxHalfPi, 0.0f}, 0);
}

TEST(qx_math, VectorTimesMatrix) {
    RwMatrix m = filled_matrix();
    RwV3d v = {1, -1, 2}, t = {0.5f, 0.5f, 0.5f}, out;
    v3_x_mat(&out, &v, &m);
    // The rows are weighted by v: right - up + 2 * at = (1 - 4 + 14, 2 - 5 + 16, 3 - 6 + 20). Only
    // p3_x_mat below adds the matrix position as well, giving (10, 11, 14).
    expect_v3_near(out, {11, 13, 17}, 0);
    v3_x_mat_add_v3(&out, &v, &m, &t);
    expect_v3_near(out, {11.5f, 13.5f, 17.5f}, 0);
    p3_x_mat(&out, &v, &m);
    expect_v3_near(out, {10, 11, 14}, 0);
}

TEST(qx_math, MatrixProductAndScale) {
    RwMatrix a = rot('x', 0.4f), b = rot('y', -1.1f);
    a.flags = 0x20003, b.flags = 0x00003;
    RwMatrix out = filled_matrix();
    mat_x_mat(&out, &a, &b);
    expect_rot_near(out, then(a, b), 1e-6f);
    // What remains is the part the two inputs' flags share; the high bit, set in a and in out's
    // old flags, must not survive.
    EXPECT_EQ(out.flags, 0x3u);
    expect_v3_near(out.pos, {-1, -2, -3}, 0); // pos untouched

    RwMatrix s = filled_matrix();
    s.flags = 0x20003;
    RwV3d k = {2, 0.5f, -1};
    // Each component scales one whole row, not a column: right by 2, up by 0.5, at by -1. The
    // source a is only read.
    mat_scaled_by_v3(&s, &a, &k);
    expect_v3_near(s.right, {2, 0, 0}, 0);
    expect_v3_near(s.up, {0, 0.5f * a.up.y, 0.5f * a.up.z}, 0);
    expect_v3_near(s.at, {0, -a.at.y, -a.at.z}, 0);
    EXPECT_EQ(s.flags, 0x20002u); // its own flags, unit-length bit cleared
    expect_v3_near(s.pos, {-1, -2, -3}, 0);
}

TEST(qx_math, EulerOrdersAgainstHandBuiltMatrices) {
    // The angles include values beyond a quarter turn, negative ones and a zero, so a sine or
    // cosine with a wrong sign in some quadrant is caught.
    const RwV3d cases[] = {{0.3f, -1.2f, 0.7f}, {-2.0f, 2.5f, -0.4f}, {1.4f, 0.0f, 3.0f}};
    for (const RwV3d& ang : cases) {
        RwMatrix m = filled_matrix();
        YXZ_angles_to_RwMatrix(&ang, &m);
        // Roll first, then pitch, then yaw.
        expect_rot_near(m, then(then(rot('z', ang.z), rot('x', ang.x)), rot('y', ang.y)), 2e-4f,
                        "YXZ");
        EXPECT_EQ(m.flags, 3u);
        expect_v3_near(m.pos, {-1, -2, -3}, 0);

        RwMatrix k = filled_matrix();
        ZYX_angles_to_RwMatrix(&ang, &k);
        // x first, z last.
        expect_rot_near(k, then(then(rot('x', ang.x), rot('y', ang.y)), rot('z', ang.z)), 1e-5f,
                        "ZYX");
        EXPECT_EQ(k.flags, 3u);
        expect_v3_near(k.pos, {-1, -2, -3}, 0);
    }
}

TEST(qx_math, AngleConventions) {
    RwMatrix m = {};
    RwV3d z = {0, 0, 1}, x = {1, 0, 0}, out;
    RwV3d pitch = {0.5f, 0, 0}, roll = {0, 0, 0.5f};
    YXZ_angles_to_RwMatrix(&pitch, &m);
    v3_x_mat(&out, &z, &m);
    // The exact value is -sin(0.5), about -0.479. The loose bound checks direction only, so this
    // test fails on a flipped sign and not on precision.
    EXPECT_LT(out.y, -0.4f); // +z toward -y
    YXZ_angles_to_RwMatrix(&roll, &m);
    v3_x_mat(&out, &x, &m);
    EXPECT_GT(out.y, 0.4f); // +x toward +y
    y_angle_to_RwMatrix(&m, 0.5f);
    v3_x_mat(&out, &z, &m);
    EXPECT_GT(out.x, 0.4f); // +z toward +x
}

TEST(qx_math, YawOnlyEulerIsTheYawMatrix) {
    for (float a : {0.0f, 0.8f, -2.9f, 4.0f}) {
        RwMatrix yxz = filled_matrix(), y = filled_matrix();
        RwV3d ang = {0, a, 0};
        YXZ_angles_to_RwMatrix(&ang, &yxz);
        y_angle_to_RwMatrix(&y, a);
        // Zero tolerance: with no pitch or roll the full Euler build must give the same floats as
        // the yaw build, so both have to use the same sine and cosine.
        expect_rot_near(yxz, y, 0);
        EXPECT_EQ(y.flags, 3u);
        expect_v3_near(y.pos, {-1, -2, -3}, 0);
    }
}

TEST(qx_math, QuaternionMatrices) {
    RtQuat q = {0.1f, -0.5f, 0.3f, 0.8f};
    normalize_quat(&q);
    RwMatrix m = filled_matrix();
    quat_to_mat(&m, &q);
    EXPECT_EQ(m.flags, 3u);
    expect_v3_near(m.pos, {-1, -2, -3}, 0);
    RtQuat back;
    ASSERT_TRUE(RtQuatConvertFromMatrix(&back, &m));
    // The conversion back may return the opposite sign for the same rotation, so it is flipped to
    // match q before comparing.
    if (back.w * q.w < 0) back = {-back.x, -back.y, -back.z, -back.w};
    expect_quat_near(back, q, 2e-5f);

    RwMatrix y = {};
    RtQuat yq = yaw_quat(0.9f);
    quat_to_mat(&m, &yq);
    y_angle_to_RwMatrix(&y, 0.9f);
    expect_rot_near(m, y, 5e-5f);
}

TEST(qx_math, QuaternionProductComposesRotations) {
    RtQuat a = {0.2f, 0.1f, -0.4f, 0.0f}, b = {-0.3f, 0.6f, 0.2f, 0.5f};
    // The squares of x, y and z add up to 0.21, so this w gives a unit length without normalising.
    a.w = std::sqrt(1 - 0.21f);
    normalize_quat(&b);
    RtQuat ab;
    quat_x_quat(&ab, &a, &b);
    RwMatrix ma = {}, mb = {}, mab = {};
    quat_to_mat(&ma, &a);
    quat_to_mat(&mb, &b);
    quat_to_mat(&mab, &ab);
    expect_rot_near(mab, then(mb, ma), 1e-5f); // b first, then a
    quat_x_quat(&a, &a, &b);                   // reads every input first
    expect_quat_near(a, ab, 0);
}

TEST(qx_math, NormaliseQuaternion) {
    RtQuat near = {0, 0, 0, 1.0004f};
    normalize_quat(&near);
    EXPECT_EQ(near.w, 1.0004f); // inside the band: left alone
    RtQuat q = {0, 0, 0, 2};
    normalize_quat(&q);
    expect_quat_near(q, {0, 0, 0, 1}, 1e-5f);
    RtQuat zero = {0, 0, 0, 0};
    normalize_quat(&zero);
    expect_quat_near(zero, {0, 0, 0, 0}, 0);
}

TEST(qx_math, SlerpEndsAndMiddle) {
    RtQuat a = yaw_quat(1.2f), b = yaw_quat(-0.4f), out;
    // Weight 0 returns b. At 0.25 the yaw is -0.4 + 0.25 * (1.2 + 0.4) = 0, hence the identity
    // expected further down.
    interp_quat(&out, &a, &b, 0.0f);
    expect_quat_near(out, b, 2e-6f);
    interp_quat(&out, &a, &b, 1.0f);
    expect_quat_near(out, a, 2e-6f);
    interp_quat(&out, &a, &b, 7.0f); // clamped
    expect_quat_near(out, a, 2e-6f);
    interp_quat(&out, &a, &b, 0.25f);
    expect_quat_near(out, yaw_quat(0.0f), 2e-4f);

    // The shorter way round: -b is the same rotation as b.
    RtQuat nb = {-b.x, -b.y, -b.z, -b.w};
    interp_quat(&out, &a, &nb, 0.25f);
    expect_quat_near(out, yaw_quat(0.0f), 2e-4f);
    // The input was -b, yet b is expected: the second quaternion is flipped to the side of the
    // first before blending, even at the end point.
    interp_quat(&out, &a, &nb, 0.0f);
    expect_quat_near(out, b, 2e-6f);

    // Opposite inputs blend linearly toward -b, which is a itself.
    RtQuat na = {-a.x, -a.y, -a.z, -a.w};
    interp_quat(&out, &a, &na, 0.3f);
    expect_quat_near(out, a, 1e-6f);

    // Not unit length: renormalised.
    RtQuat big = {0, 0, 0, 2};
    interp_quat(&out, &big, &big, 0.5f);
    expect_quat_near(out, {0, 0, 0, 1}, 1e-4f);
}

TEST(qx_math, ShortestArc) {
    // For opposite vectors the cross product is zero and gives no axis, so one has to be picked;
    // the first two rows pin down which one, with its sign.
    struct Case {
        RwV3d a, b;
        RtQuat want;
    } cases[] = {
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0, 0}},  // half turn about y
        {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0, 0}}, // half turn about x
        {{0, 1, 0}, {0, 1, 0}, {0, 0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        RtQuat q;
        v3_v3_to_quat(&q, &c.a, &c.b);
        expect_quat_near(q, c.want, 2e-5f);
        RwMatrix m = {};
        quat_to_mat(&m, &q);
        RwV3d turned;
        // Also turns a by the result, so the quaternion and quat_to_mat must agree on direction as
        // well as size.
        v3_x_mat(&turned, &c.a, &m);
        expect_v3_near(turned, c.b, 1e-4f);
    }
}

TEST(qx_math, EulerQuaternionMatchesEulerMatrix) {
    RwV3d ang = {0.3f, -1.2f, 0.7f};
    // Starts from 9s so that a component left unwritten spoils the matrix.
    RtQuat q = {9, 9, 9, 9};
    YXZ_angles_to_quat(&ang, &q);
    RwMatrix from_q = {}, direct = {};
    quat_to_mat(&from_q, &q);
    YXZ_angles_to_RwMatrix(&ang, &direct);
    expect_rot_near(from_q, direct, 1e-4f); // the fast cosine leaves the rows 1e-4 off unit
}

TEST(qx_math, YawOfQuaternion) {
    const float pi = kQxPi;
    struct Case {
        float yaw, want, tol;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},
        // s / c lands just above 1, on the reflected side of the arc tangent's jump.
        {pi / 4, 0.8165f, 1e-4f},
        {5 * pi / 4, pi + 0.8165f, 1e-4f},
        {0.3f, 0.3f, 1e-5f},
        {-0.3f, kQxTwoPi - 0.3f, 1e-5f},
        {2.5f, 2.5f, 1e-5f},
        {pi / 2, pi / 2, 0.0f},       // sine positive: +x, not the opposite heading
        {-pi / 2, 3 * pi / 2, 1e-6f}, // sine negative: -x, inside [0, 2pi)
        {pi / 2 + 4e-6f, pi / 2, 0.0f},
    };
    for (const Case& c : cases) {
        // Results lie in [0, 2pi): -0.3 becomes 2pi - 0.3. Around a quarter turn the cosine term
        // is too small to divide by, so the heading comes from the sign of the sine alone, which
        // is why 4e-6 past pi/2 still gives exactly pi/2.
        RtQuat q = yaw_quat(c.yaw);
        EXPECT_NEAR(quat_extract_ang_y(&q), c.want, c.tol) << c.yaw;
    }
    // The cosine term of an exact quarter turn is tiny but not zero.
    RtQuat q = yaw_quat(pi / 2);
    float c = 1 - 2 * (q.x * q.x + q.y * q.y);
    EXPECT_LT(std::fabs(c), 1e-5f);
}

} // namespace
