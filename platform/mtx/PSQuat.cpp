/*
 * Multiplies and normalizes quaternions with fused multiply-adds, whose nesting order decides how
 * the last bits round.
 */
#include "platform/mtx/PSQuat.h"

#include <cmath>

void PSQUATMultiply(const Quaternion* p, const Quaternion* q, Quaternion* pq) {
    // Both inputs are copied first, since pq may be either of them.
    const Quaternion a = *p, b = *q;
    Quaternion r;
    r.x = std::fmaf(a.w, b.x, std::fmaf(a.x, b.w, std::fmaf(a.y, b.z, -(a.z * b.y))));
    r.y = std::fmaf(a.w, b.y, std::fmaf(a.y, b.w, std::fmaf(a.z, b.x, -(a.x * b.z))));
    r.z = std::fmaf(a.w, b.z, std::fmaf(a.z, b.w, std::fmaf(a.x, b.y, -(a.y * b.x))));
    r.w = std::fmaf(a.w, b.w, -std::fmaf(a.x, b.x, std::fmaf(a.y, b.y, a.z * b.z)));
    *pq = r;
}

void PSQUATNormalize(const Quaternion* src, Quaternion* unit) {
    const Quaternion q = *src;
    f32 d = std::fmaf(q.w, q.w, std::fmaf(q.z, q.z, std::fmaf(q.y, q.y, q.x * q.x)));
    // Testing d avoids a division by zero; a squared length that underflows to 0 also gives zero.
    f32 k = d > 0.0f ? 1.0f / std::sqrt(d) : 0.0f;
    *unit = {q.x * k, q.y * k, q.z * k, q.w * k};
}
