/*
 * Applies the rotation rows of a matrix to row vectors and to other matrices, so a product row is
 * v.x right + v.y up + v.z at. The products share one helper, and the _Check forms behave exactly
 * like the plain ones.
 */
#include "kernel/gxMat.h"

#include <cmath>

#include "kernel/qx_math.h"

namespace {

// The x product is rounded first, then y and z join with one rounding each; another order can
// change the last bit.
inline RwV3d row_x(const RwV3d& v, const RwMatrix& m) {
    return {std::fmaf(v.z, m.at.x, std::fmaf(v.y, m.up.x, v.x * m.right.x)),
            std::fmaf(v.z, m.at.y, std::fmaf(v.y, m.up.y, v.x * m.right.y)),
            std::fmaf(v.z, m.at.z, std::fmaf(v.y, m.up.z, v.x * m.right.z))};
}

} // namespace

void gxMat33Tx31(RwV3d* out, const RwV3d* v, const RwMatrix* m) { *out = row_x(*v, *m); }

void gxMatV3MatAddV3(RwV3d* out, const RwV3d* v, const RwMatrix* m, const RwV3d* t) {
    RwV3d r = row_x(*v, *m);
    *out = {r.x + t->x, r.y + t->y, r.z + t->z};
}

void gxMatV3MatAddV3_Check(RwV3d* out, const RwV3d* v, const RwMatrix* m, const RwV3d* t) {
    gxMatV3MatAddV3(out, v, m, t);
}

void gxMatScaledByV3(RwMatrix* out, const RwMatrix* m, const RwV3d* s) {
    mat_scaled_by_v3(out, m, s);
}

void gxMat33x33(RwMatrix* out, const RwMatrix* a, const RwMatrix* b) {
    const bool in_place = out == a || out == b;
    RwUInt32 flags = in_place ? out->flags : a->flags & b->flags;
    // All three rows are computed before out is written, because out may be a or b.
    RwV3d r = row_x(a->right, *b), u = row_x(a->up, *b), t = row_x(a->at, *b);
    out->right = r, out->up = u, out->at = t;
    out->flags = flags;
}

void gxMat33x33_Check(RwMatrix* out, const RwMatrix* a, const RwMatrix* b) {
    gxMat33x33(out, a, b);
}
