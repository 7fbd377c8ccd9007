/*
 * Builds a rotation matrix from a quaternion, folding the normalization into one scale factor so
 * that no square root is needed.
 */
#include "platform/mtx/PSMtx.h"

#include <cmath>

void PSMTXQuat(Mtx m, const Quaternion* q) {
    const f32 x = q->x, y = q->y, z = q->z, w = q->w;
    f32 n = std::fmaf(w, w, std::fmaf(z, z, std::fmaf(y, y, x * x)));
    // For (0, 0, 1, 1) n is 2 and s is 1, giving a quarter turn that takes x to y.
    f32 s = n > 0.0f ? 2.0f / n : 0.0f;
    f32 xs = x * s, ys = y * s, zs = z * s;
    f32 wx = w * xs, wy = w * ys, wz = w * zs;
    f32 xx = x * xs, xy = x * ys, xz = x * zs;
    f32 yy = y * ys, yz = y * zs, zz = z * zs;

    m[0][0] = 1.0f - (yy + zz);
    m[0][1] = xy - wz;
    m[0][2] = xz + wy;
    m[0][3] = 0.0f;
    m[1][0] = xy + wz;
    m[1][1] = 1.0f - (xx + zz);
    m[1][2] = yz - wx;
    m[1][3] = 0.0f;
    m[2][0] = xz - wy;
    m[2][1] = yz + wx;
    m[2][2] = 1.0f - (xx + yy);
    m[2][3] = 0.0f;
}
