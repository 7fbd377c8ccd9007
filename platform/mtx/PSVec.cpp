/*
 * Basic vector arithmetic in single precision, where the length and normalize calls build on the
 * dot product.
 */
#include "platform/mtx/PSVec.h"

#include <cmath>

// The console's paired-single unit fuses every multiply-add; so does this one.

void PSVECAdd(const Vec* a, const Vec* b, Vec* a_plus_b) {
    *a_plus_b = {a->x + b->x, a->y + b->y, a->z + b->z};
}

void PSVECSubtract(const Vec* a, const Vec* b, Vec* a_minus_b) {
    *a_minus_b = {a->x - b->x, a->y - b->y, a->z - b->z};
}

void PSVECScale(const Vec* src, Vec* dst, f32 scale) {
    *dst = {src->x * scale, src->y * scale, src->z * scale};
}

f32 PSVECDotProduct(const Vec* a, const Vec* b) {
    // Only x times x is rounded by itself; y and z are fused onto it in that order, so regrouping
    // can change the last bits.
    return std::fmaf(a->z, b->z, std::fmaf(a->y, b->y, a->x * b->x));
}

f32 PSVECMag(const Vec* v) { return std::sqrt(PSVECDotProduct(v, v)); }

void PSVECNormalize(const Vec* src, Vec* unit) {
    f32 d = PSVECDotProduct(src, src);
    // For (3, 0, 4) d is 25 and k is 0.2.
    f32 k = d > 0.0f ? 1.0f / std::sqrt(d) : 0.0f;
    PSVECScale(src, unit, k);
}

void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* a_cross_b) {
    // Built apart from the output, which may be a or b.
    Vec r = {std::fmaf(a->y, b->z, -(a->z * b->y)), std::fmaf(a->z, b->x, -(a->x * b->z)),
             std::fmaf(a->x, b->y, -(a->y * b->x))};
    *a_cross_b = r;
}
