/*
 * Derives directions, a ground-plane angle and a shortest-arc quaternion from vectors, using the
 * kernel's fast square roots and arc cosine.
 */
#include "kernel/gxVect.h"

#include <cmath>

#include "kernel/gxMath.h"
#include "platform/mtx/PSVec.h"

void gxVectUVV3ToV3(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    PSVECSubtract(b, a, out);
    PSVECNormalize(out, out);
}

f32 gxVectAngleZX(const RwV3d* v) {
    f32 a = gxMathArcCos(v->z * fisqrt(std::fmaf(v->z, v->z, v->x * v->x)));
    // The arc cosine covers only [0, pi], so the sign of x picks the side.
    return v->x < 0.0f ? -a : a;
}

void gxVectV3V3ToQuat(RtQuat* out, const RwV3d* a, const RwV3d* b) {
    f32 d = PSVECDotProduct(a, b);
    if (d > 0.9999f) {
        *out = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    RwV3d axis;
    f32 s, w;
    if (d < -0.9999f) {
        // A half turn about an axis perpendicular to a.
        axis = {-a->y, a->x, 0.0f};
        // When a lies along z the first axis is zero, and this one replaces it.
        if (PSVECMag(&axis) < 0.001f) axis = {-a->z, 0.0f, a->x};
        s = 1.0f;
        w = 0.0f;
    } else {
        PSVECCrossProduct(a, b, &axis);
        // Half-angle sine and cosine without trigonometry: d = 0 gives about 0.707 for both.
        s = tsqrt(0.5f * (1.0f - d));
        w = tsqrt(0.5f * (1.0f + d));
    }
    f32 mag = PSVECMag(&axis);
    PSVECScale(&axis, &axis, mag > 0.0f ? s / mag : 0.0f);
    *out = {axis.x, axis.y, axis.z, w};
}
