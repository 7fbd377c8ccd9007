/*
 * Builds, combines and inverts the kit's affine matrices. Each operation that computes new rows
 * works on double-precision copies and stores the result at the end, so its sources are fully read
 * before the destination is written. Rotation, translation and scaling each build a matrix of
 * their own and let combine join it to the old one in the caller's mode. Storing rows leaves the
 * flags alone, so the public functions then set them to match what the new rows still guarantee.
 */
#include "platform/kit3d/RwMatrix.h"

#include <cmath>
#include <numbers>

namespace {

// Affine matrix in row form, worked in double so that chains of kit operations stay accurate.
struct Affine {
    double r[4][3]; // right, up, at, pos
};

Affine load(const RwMatrix* m) {
    const RwV3d* rows[4] = {&m->right, &m->up, &m->at, &m->pos};
    Affine a;
    for (int i = 0; i < 4; ++i) {
        a.r[i][0] = rows[i]->x;
        a.r[i][1] = rows[i]->y;
        a.r[i][2] = rows[i]->z;
    }
    return a;
}

void store(RwMatrix* m, const Affine& a) {
    RwV3d* rows[4] = {&m->right, &m->up, &m->at, &m->pos};
    for (int i = 0; i < 4; ++i)
        *rows[i] = {static_cast<f32>(a.r[i][0]), static_cast<f32>(a.r[i][1]),
                    static_cast<f32>(a.r[i][2])};
}

// a then b.
Affine multiply(const Affine& a, const Affine& b) {
    Affine o;
    // The implied fourth column is 0, 0, 0, 1, so the pos row alone (i == 3) picks up b's
    // translation. If a translates by (1, 0, 0) and b scales x by 2, the resulting pos is (2, 0,
    // 0).
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            o.r[i][j] = a.r[i][0] * b.r[0][j] + a.r[i][1] * b.r[1][j] + a.r[i][2] * b.r[2][j] +
                        (i == 3 ? b.r[3][j] : 0.0);
    return o;
}

Affine identity() {
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
}

Affine rotation(const RwV3d* axis, RwReal degrees) {
    double x = axis->x, y = axis->y, z = axis->z;
    double len = std::sqrt(x * x + y * y + z * z);
    // Written as a negated test so that a NaN length also ends here, before the divisions.
    if (!(len > 0.0)) return identity();
    x /= len, y /= len, z /= len;
    double rad = static_cast<double>(degrees) * (std::numbers::pi / 180.0);
    double c = std::cos(rad), s = std::sin(rad), t = 1.0 - c;
    // For 90 degrees about z, c = 0 and s = 1 give right = (0, 1, 0) and up = (-1, 0, 0), so x
    // turns towards y.
    return {{{t * x * x + c, t * x * y + s * z, t * x * z - s * y},
             {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
             {t * x * z + s * y, t * y * z - s * x, t * z * z + c},
             {0, 0, 0}}};
}

// Preconcat applies the new operation before the old matrix, postconcat after it. Any other mode
// replaces, and the flag branches in the callers follow the same split.
Affine combine(const Affine& own, const Affine& old, RwOpCombineType how) {
    switch (how) {
    case rwCOMBINEPRECONCAT:
        return multiply(own, old);
    case rwCOMBINEPOSTCONCAT:
        return multiply(old, own);
    case rwCOMBINEREPLACE:
    default:
        return own;
    }
}

} // namespace

RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angle,
                         RwOpCombineType how) {
    store(matrix, combine(rotation(axis, angle), load(matrix), how));
    // A rotation keeps an orthonormal matrix orthonormal, so the type bits stay and just the
    // identity bit goes.
    if (how == rwCOMBINEPRECONCAT || how == rwCOMBINEPOSTCONCAT)
        matrix->flags &= ~rwMATRIXINTERNALIDENTITY;
    else
        matrix->flags = rwMATRIXTYPEORTHONORMAL;
    return matrix;
}

RwMatrix* RwMatrixTranslate(RwMatrix* matrix, const RwV3d* t, RwOpCombineType how) {
    Affine own = identity();
    own.r[3][0] = t->x, own.r[3][1] = t->y, own.r[3][2] = t->z;
    store(matrix, combine(own, load(matrix), how));
    if (how == rwCOMBINEPRECONCAT || how == rwCOMBINEPOSTCONCAT)
        matrix->flags &= ~rwMATRIXINTERNALIDENTITY;
    else
        matrix->flags = rwMATRIXTYPEORTHONORMAL;
    return matrix;
}

RwMatrix* RwMatrixMultiply(RwMatrix* dst, const RwMatrix* a, const RwMatrix* b) {
    RwUInt32 flags = a->flags & b->flags;
    store(dst, multiply(load(a), load(b)));
    dst->flags = flags;
    return dst;
}

RwMatrix* RwMatrixInvert(RwMatrix* dst, const RwMatrix* src) {
    const Affine m = load(src);
    const double(*r)[3] = m.r;
    // Cofactors of the rotation part, transposed: the adjugate.
    double adj[3][3] = {
        {r[1][1] * r[2][2] - r[1][2] * r[2][1], r[0][2] * r[2][1] - r[0][1] * r[2][2],
         r[0][1] * r[1][2] - r[0][2] * r[1][1]},
        {r[1][2] * r[2][0] - r[1][0] * r[2][2], r[0][0] * r[2][2] - r[0][2] * r[2][0],
         r[0][2] * r[1][0] - r[0][0] * r[1][2]},
        {r[1][0] * r[2][1] - r[1][1] * r[2][0], r[0][1] * r[2][0] - r[0][0] * r[2][1],
         r[0][0] * r[1][1] - r[0][1] * r[1][0]},
    };
    // Expands along the first row. A uniform scale by 2 has 4 on the adjugate's diagonal, so det
    // is 2 * 4 = 8 and the inverse's diagonal is 4 / 8 = 0.5.
    double det = r[0][0] * adj[0][0] + r[0][1] * adj[1][0] + r[0][2] * adj[2][0];
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    Affine inv;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inv.r[i][j] = adj[i][j] / det;
    // The old pos is negated and run through the inverted rows: (4, 0, 0) under that scale by 2
    // becomes (-2, 0, 0).
    for (int j = 0; j < 3; ++j)
        inv.r[3][j] = -(r[3][0] * inv.r[0][j] + r[3][1] * inv.r[1][j] + r[3][2] * inv.r[2][j]);
    RwUInt32 flags = src->flags;
    store(dst, inv);
    dst->flags = flags;
    return dst;
}

RwMatrix* RwMatrixScale(RwMatrix* matrix, const RwV3d* s, RwOpCombineType how) {
    Affine own = identity();
    own.r[0][0] = s->x, own.r[1][1] = s->y, own.r[2][2] = s->z;
    store(matrix, combine(own, load(matrix), how));
    // Scaling changes row lengths and can skew rotated rows, so neither type bit can be kept.
    if (how == rwCOMBINEPRECONCAT || how == rwCOMBINEPOSTCONCAT)
        matrix->flags &= ~(rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEMASK);
    else
        matrix->flags = 0;
    return matrix;
}

RwMatrix* RwMatrixUpdate(RwMatrix* matrix) {
    matrix->flags &= ~(rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEMASK);
    return matrix;
}

RwMatrix* RwMatrixSetIdentity(RwMatrix* matrix) {
    store(matrix, identity());
    matrix->flags = rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY;
    return matrix;
}
