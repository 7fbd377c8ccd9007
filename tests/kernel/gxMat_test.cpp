/*
 * Checks the matrix routines against hand-worked numbers and against the scalar versions from
 * qx_math. Inputs come from matrix(), and the two product tests compare the rows exactly through
 * expect_rows_eq, leaving flags to checks of their own. The output of a product may be one of its
 * inputs, and the flags it ends up with depend on that.
 */
#include "kernel/gxMat.h"

#include <gtest/gtest.h>

#include "kernel/qx_math.h"

namespace {

RwMatrix matrix(float base, RwUInt32 flags) {
    RwMatrix m = {};
    m.right = {base, 1, 0}, m.up = {0, base, 2}, m.at = {1, 0, base}, m.pos = {9, 9, 9};
    m.flags = flags;
    return m;
}

void expect_rows_eq(const RwMatrix& a, const RwMatrix& b) {
    const RwV3d* ra[] = {&a.right, &a.up, &a.at};
    const RwV3d* rb[] = {&b.right, &b.up, &b.at};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ra[i]->x, rb[i]->x) << i;
        EXPECT_EQ(ra[i]->y, rb[i]->y) << i;
        EXPECT_EQ(ra[i]->z, rb[i]->z) << i;
    }
}

TEST(gxMat, VectorTimesMatrix) {
    RwMatrix m = matrix(2, 3);
    RwV3d v = {1, 2, 3}, t = {0.5f, 0, -1}, out, want;
    gxMat33Tx31(&out, &v, &m);
    v3_x_mat(&want, &v, &m);
    // v weights the rows: x = 1*2 + 2*0 + 3*1 = 5 and z = 1*0 + 2*2 + 3*2 = 10; t then adds 0.5
    // and -1.
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(out.y, want.y);
    EXPECT_EQ(out.z, 10.0f);
    gxMatV3MatAddV3(&out, &v, &m, &t);
    EXPECT_EQ(out.x, 5.5f);
    EXPECT_EQ(out.z, 9.0f);
    gxMatV3MatAddV3_Check(&out, &v, &m, &t);
    EXPECT_EQ(out.x, 5.5f);
}

TEST(gxMat, ProductIntoADistinctMatrixTakesBothFlags) {
    RwMatrix a = matrix(2, 0x20003), b = matrix(-1, 0x00003), out = matrix(0, 0xFF), want = {};
    mat_x_mat(&want, &a, &b);
    gxMat33x33(&out, &a, &b);
    expect_rows_eq(out, want);
    EXPECT_EQ(out.flags, 0x3u);
    EXPECT_EQ(out.pos.x, 9.0f);
}

TEST(gxMat, ProductInPlaceKeepsItsOwnFlags) {
    RwMatrix a = matrix(2, 0x20003), b = matrix(-1, 0x00001), want = {};
    mat_x_mat(&want, &a, &b);
    RwMatrix in_a = a;
    gxMat33x33(&in_a, &in_a, &b);
    expect_rows_eq(in_a, want);
    EXPECT_EQ(in_a.flags, 0x20003u);
    RwMatrix in_b = b;
    gxMat33x33_Check(&in_b, &a, &in_b);
    expect_rows_eq(in_b, want);
    EXPECT_EQ(in_b.flags, 0x1u);
}

TEST(gxMat, ScaledRows) {
    RwMatrix m = matrix(2, 3), out = matrix(0, 0x20003);
    RwV3d s = {2, 3, 4};
    gxMatScaledByV3(&out, &m, &s);
    EXPECT_EQ(out.right.x, 4.0f);
    EXPECT_EQ(out.up.z, 6.0f);
    EXPECT_EQ(out.at.z, 8.0f);
    // The output keeps its own flags and loses only the low bit; the 3 in m is not copied.
    EXPECT_EQ(out.flags, 0x20002u);
}

} // namespace
