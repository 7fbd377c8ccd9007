/*
 * Wraps the paired-single library's quaternion routines and adds an interpolation built on the
 * kernel's own sine and arc cosine.
 */
#include "kernel/gxQuat.h"

#include <cmath>

#include "kernel/gxMath.h"
#include "platform/mtx/PSMtx.h"
#include "platform/mtx/PSQuat.h"

void gxQuatSetZero(RtQuat* q) { *q = {0.0f, 0.0f, 0.0f, 1.0f}; }

void gxQuatCopy(RtQuat* dst, const RtQuat* src) { *dst = *src; }

void gxQuatMul(RtQuat* out, const RtQuat* a, const RtQuat* b) { PSQUATMultiply(a, b, out); }

void gxQuatNorm(RtQuat* q) { PSQUATNormalize(q, q); }

void gxQuatInterpQuat(RtQuat* out, const RtQuat* a, const RtQuat* b, f32 t) {
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    // Linear weights to start with: t = 0.25 takes 0.25 of a and 0.75 of b.
    f32 wa = t, wb = 1.0f - t;
    f32 c = std::fmaf(a->w, b->w, std::fmaf(a->z, b->z, std::fmaf(a->y, b->y, a->x * b->x)));
    f32 sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    // From 0.999 up the linear weights stay, because sin(theta) nears zero and its reciprocal
    // would blow up.
    if (c < 0.999f) {
        f32 theta = gxMathArcCos(c);
        f32 k = 1.0f / gxMathSin(theta);
        wa = k * gxMathSin(t * theta);
        wb = k * gxMathSin((1.0f - t) * theta);
    }
    // q and -q are the same rotation, so flipping b's weight after a negative dot product takes
    // the shorter arc.
    wb *= sign;
    *out = {std::fmaf(wb, b->x, wa * a->x), std::fmaf(wb, b->y, wa * a->y),
            std::fmaf(wb, b->z, wa * a->z), std::fmaf(wb, b->w, wa * a->w)};
    if (c > 1.001f) PSQUATNormalize(out, out); // inputs that were not unit length
}

void gxQuatQuatToMat(RwMatrix* m, const RtQuat* q) {
    Mtx t;
    PSMTXQuat(t, q);
    // The library's matrix takes column vectors; the kit's rows are its columns.
    m->right = {t[0][0], t[1][0], t[2][0]};
    m->up = {t[0][1], t[1][1], t[2][1]};
    m->at = {t[0][2], t[1][2], t[2][2]};
    m->flags = rwMATRIXTYPEORTHONORMAL;
}
