/*
 * Checks the matrix calls on row vectors: a point is multiplied by the right, up and at rows, and
 * pos is then added. Rotation and translation are tried in the replace, preconcat and postconcat
 * modes, followed by multiplication and inversion. Expected values are worked out by hand, and
 * outputs often start from junk so that a field left unwritten shows up.
 */
#include "platform/kit3d/RwMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

namespace {

void expect_v3(const RwV3d& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Every field has a known wrong value. The three rows are equal, which also makes the matrix
// singular; the inversion test uses that.
RwMatrix junk() {
    RwMatrix m;
    m.right = {5, 5, 5}, m.up = {5, 5, 5}, m.at = {5, 5, 5}, m.pos = {1, 2, 3};
    m.flags = 0x20003, m.pad1 = m.pad2 = m.pad3 = 0;
    return m;
}

// Each vector takes 12 bytes and is followed by a 4-byte field, so rows start 16 bytes apart and
// flags fills the gap after right.
TEST(RwMatrix, Layout) {
    EXPECT_EQ(sizeof(RwMatrix), 64u);
    EXPECT_EQ(offsetof(RwMatrix, flags), 12u);
    EXPECT_EQ(offsetof(RwMatrix, up), 16u);
    EXPECT_EQ(offsetof(RwMatrix, at), 32u);
    EXPECT_EQ(offsetof(RwMatrix, pos), 48u);
}

TEST(RwMatrix, RotateReplaceAboutEachAxis) {
    const RwV3d x = {1, 0, 0}, y = {0, 2, 0}, z = {0, 0, 3}; // the axis length does not matter
    RwMatrix m = junk();
    RwMatrixRotate(&m, &z, 90.0f, rwCOMBINEREPLACE); // +x toward +y
    expect_v3(m.right, 0, 1, 0);
    expect_v3(m.up, -1, 0, 0);
    expect_v3(m.pos, 0, 0, 0);
    EXPECT_EQ(m.flags, rwMATRIXTYPEORTHONORMAL);
    RwMatrixRotate(&m, &x, 90.0f, rwCOMBINEREPLACE); // +y toward +z
    expect_v3(m.up, 0, 0, 1);
    RwMatrixRotate(&m, &y, 90.0f, rwCOMBINEREPLACE); // +z toward +x
    expect_v3(m.at, 1, 0, 0);
    RwMatrixRotate(&m, &y, 30.0f, rwCOMBINEREPLACE);
    // 0.5235988 is 30 degrees in radians.
    expect_v3(m.right, std::cos(0.5235988f), 0, -std::sin(0.5235988f));
    const RwV3d none = {0, 0, 0};
    // An axis of length zero cannot be normalised; the result is the identity.
    RwMatrixRotate(&m, &none, 30.0f, rwCOMBINEREPLACE);
    expect_v3(m.right, 1, 0, 0);
}

TEST(RwMatrix, RotateCombines) {
    const RwV3d y = {0, 1, 0}, z = {0, 0, 1};
    RwMatrix m = junk();
    RwMatrixRotate(&m, &z, 90.0f, rwCOMBINEREPLACE);
    m.pos = {1, 0, 0};
    RwMatrix pre = m, post = m;
    // Pre: the new rotation first, then the old matrix. (1, 0, 0) -> (0, 0, -1) -> (0, 0, -1).
    RwMatrixRotate(&pre, &y, 90.0f, rwCOMBINEPRECONCAT);
    expect_v3(pre.right, 0, 0, -1);
    // The new turn comes before the old translation, so pos is unaffected.
    expect_v3(pre.pos, 1, 0, 0);
    // Post: the old matrix first. (1, 0, 0) -> (0, 1, 0) -> (0, 1, 0); pos turns too.
    RwMatrixRotate(&post, &y, 90.0f, rwCOMBINEPOSTCONCAT);
    expect_v3(post.right, 0, 1, 0);
    expect_v3(post.pos, 0, 0, -1);
    m.flags = 0x20003;
    RwMatrixRotate(&m, &y, 10.0f, rwCOMBINEPOSTCONCAT);
    // Combining keeps the 0x3 bits and drops 0x20000.
    EXPECT_EQ(m.flags, 0x3u);
}

TEST(RwMatrix, Translate) {
    const RwV3d t = {1, 2, 3}, z = {0, 0, 1};
    RwMatrix m = junk();
    RwMatrixTranslate(&m, &t, rwCOMBINEREPLACE);
    expect_v3(m.right, 1, 0, 0);
    expect_v3(m.pos, 1, 2, 3);
    RwMatrixRotate(&m, &z, 90.0f, rwCOMBINEREPLACE);
    m.pos = {10, 0, 0};
    RwMatrix pre = m, post = m;
    RwMatrixTranslate(&post, &t, rwCOMBINEPOSTCONCAT);
    expect_v3(post.pos, 11, 2, 3);
    expect_v3(post.right, 0, 1, 0);
    RwMatrixTranslate(&pre, &t, rwCOMBINEPRECONCAT); // t goes through the rotation
    // The quarter turn about z takes (1, 2, 3) to (-2, 1, 3); adding the old pos of (10, 0, 0)
    // gives (8, 1, 3).
    expect_v3(pre.pos, 8, 1, 3);
}

TEST(RwMatrix, MultiplyAndInvert) {
    const RwV3d axis = {1, 2, -1}, t = {3, -4, 5};
    RwMatrix a = junk(), b = junk();
    RwMatrixRotate(&a, &axis, 37.0f, rwCOMBINEREPLACE);
    RwMatrixTranslate(&a, &t, rwCOMBINEPOSTCONCAT);
    a.up.x *= 2.0f; // not orthonormal: the general inverse
    a.flags = 0x20003;
    RwMatrix inv;
    ASSERT_NE(RwMatrixInvert(&inv, &a), nullptr);
    EXPECT_EQ(inv.flags, 0x20003u);
    RwMatrix id;
    RwMatrixMultiply(&id, &a, &inv);
    expect_v3(id.right, 1, 0, 0, 1e-5f);
    expect_v3(id.up, 0, 1, 0, 1e-5f);
    expect_v3(id.at, 0, 0, 1, 1e-5f);
    expect_v3(id.pos, 0, 0, 0, 1e-5f);

    // a then b, by hand: rows of a through b's rotation, a's pos through it plus b's pos.
    b.right = {0, 1, 0}, b.up = {0, 0, 2}, b.at = {1, 0, 0}, b.pos = {1, 1, 1}, b.flags = 0x3;
    RwMatrix ab;
    RwMatrixMultiply(&ab, &a, &b);
    // b sends (x, y, z) to x * (0, 1, 0) + y * (0, 0, 2) + z * (1, 0, 0), which is (z, x, 2y).
    expect_v3(ab.right, a.right.z, a.right.x, 2 * a.right.y);
    expect_v3(ab.pos, a.pos.z + 1, a.pos.x + 1, 2 * a.pos.y + 1, 1e-5f);
    EXPECT_EQ(ab.flags, 0x3u);
    // The output is also the second factor. The zero tolerance below demands the same result as
    // with a separate output, so b must not be overwritten while it is still being read.
    RwMatrixMultiply(&b, &a, &b); // in place
    expect_v3(b.right, ab.right.x, ab.right.y, ab.right.z, 0);
    expect_v3(b.pos, ab.pos.x, ab.pos.y, ab.pos.z, 0);

    RwMatrix singular = junk(), keep = junk();
    keep.pos = {7, 7, 7};
    // Equal rows give a determinant of zero: the call returns null and does not touch the output.
    EXPECT_EQ(RwMatrixInvert(&keep, &singular), nullptr);
    EXPECT_EQ(keep.pos.x, 7.0f);
}

} // namespace
