#pragma once
// Fast trigonometry and square roots. Angles are radians folded onto a 2^20-step circle; the
// polynomials and segments are fixed single-precision constants, so results are the same bits
// on every host. Nothing here calls the C library's trigonometry or square root.
#include <array>
#include <bit>
#include <climits>

#include "platform/os/OSTypes.h"

constexpr f32 kGxPi = 3.14159274f;
constexpr f32 kGxHalfPi = 1.57079637f;

// Truncation toward zero that saturates out of range (NaN gives INT_MIN), as the console's
// conversion does, instead of being undefined.
inline s32 f32_to_s32(f32 x) {
    if (x >= 2147483648.0f) return INT_MAX;
    if (x > -2147483904.0f) return static_cast<s32>(x); // the next float below -2^31 overflows
    return INT_MIN;
}

f32 gxMathSin(f32 a);
f32 gxMathCos(f32 a);
void gxMathCosSin(f32* cos_out, f32* sin_out, f32 a);
f32 gxMathTan(f32 a);
// Power series inside [-1, 1], reflection beyond: it jumps at +-1 (0.7676 at 1, 0.8165 just above).
f32 gxMathArcTan(f32 x);
// The angle of the point (x, y), in (-pi, pi].
f32 gxMathArcTanYX(f32 y, f32 x);
// Both clamp outside [-1, 1].
f32 gxMathArcSin(f32 x);
f32 gxMathArcCos(f32 x);

// Square-root fractions: entry (e << 12 | m) holds bits 22..10 of the fraction of
// sqrt(1 + m/4096), or of sqrt(2 (1 + m/4096)) when e is 0, at bits 14..2.
extern const std::array<u16, 8192> GXMathSqrtTable;

// Table square root: the table's estimate and one Newton step. x <= 0 gives 0.
inline f32 tsqrt(f32 x) {
    if (x <= 0.0f) return 0.0f;
    u32 b = std::bit_cast<u32>(x);
    u32 frac = static_cast<u32>(GXMathSqrtTable[(b >> 11) & 0x1FFF]) << 8;
    u32 expo = (((b & 0x7F800000u) + 0x3F800000u) >> 1) & 0x7F800000u;
    f32 y0 = std::bit_cast<f32>(frac | expo);
    return 0.5f * y0 * (3.0f - y0 * y0 / x);
}

// Fast inverse square root: an integer estimate and two Newton steps folded into one
// expression (about five correct digits). x <= 0 gives 0.
inline f32 fisqrt(f32 x) {
    if (x <= 0.0f) return 0.0f;
    f32 y0 = std::bit_cast<f32>(0x5F375A00u - (std::bit_cast<u32>(x) >> 1));
    f32 h = x * y0 * y0;
    f32 g = 3.0f - h;
    return 0.0625f * y0 * g * (12.0f - h * (g * g));
}
