#include "kernel/gxMath.h"

#include <array>
#include <cmath>

namespace {

constexpr f32 kStepsPerRadian = 166886.046875f; // 2^20 / 2pi
constexpr f32 kRadiansPerStep = 5.99211262e-06f;

constexpr f32 kSin3 = -0.166666672f, kSin5 = 0.00833333377f, kSin7 = -0.000191763334f;
constexpr f32 kCos2 = -0.5f, kCos4 = 0.0416666679f, kCos6 = -0.00132934016f;

// Coefficients of the arc-sine series up to x^13, shared by both arc routines.
constexpr f32 kAsin3 = 0.166666672f, kAsin5 = 0.075000003f, kAsin7 = 0.0446428582f,
              kAsin9 = 0.0303819440f, kAsin11 = 0.0223721582f, kAsin13 = 0.0173527636f;

// sqrt(v) for v = num / 2^12 in [1, 4), rounded to nearest single precision, in integers so
// that the table is built at compile time: sqrt(num * 2^34) is the root scaled by 2^23.
constexpr u32 root_significand(u64 num) {
    u64 x = num << 34;
    u64 s = 1ull << 24; // above the root; Newton from above falls to floor(sqrt(x))
    for (u64 next = (s + x / s) / 2; next < s; next = (s + x / s) / 2) s = next;
    if (x - s * s > s) ++s; // x > (s + 1/2)^2; a tie cannot happen for an integer x
    return static_cast<u32>(s);
}

constexpr std::array<u16, 8192> make_sqrt_table() {
    std::array<u16, 8192> t{};
    for (u32 i = 0; i < 8192; ++i) {
        u64 num = 4096 + (i & 0xFFF);
        if (!(i & 0x1000)) num *= 2;
        u32 fraction = root_significand(num) & 0x7FFFFF;
        t[i] = static_cast<u16>((fraction >> 8) & 0x7FFC);
    }
    return t;
}

constexpr std::array<u16, 8192> kSqrtTable = make_sqrt_table();
static_assert(kSqrtTable[0] == 0x3504 && kSqrtTable[4096] == 0);

struct Fold {
    u32 n;
    f32 x; // in [-pi/2, pi/2]
};

// The angle as steps of the circle and the sine fold of it onto a quarter turn.
inline Fold fold_sin(f32 a) {
    u32 n = static_cast<u32>(f32_to_s32(a * kStepsPerRadian));
    u32 q = n & 0x3FFFF;
    if (n & 0x40000) q = 0x40000 - q;
    f32 x = static_cast<f32>(q) * kRadiansPerStep;
    if (n & 0x80000) x = -x;
    return {n, x};
}

inline f32 sin_poly_fused(f32 x) {
    f32 x2 = x * x;
    f32 p = std::fmaf(x2, kSin7, kSin5);
    p = std::fmaf(x2, p, kSin3);
    p = std::fmaf(x2, p, 1.0f);
    return x * p;
}

inline f32 cos_poly_fused(f32 x) {
    f32 x2 = x * x;
    f32 p = std::fmaf(x2, kCos6, kCos4);
    p = std::fmaf(x2, p, kCos2);
    return std::fmaf(x2, p, 1.0f);
}

// x - x^3/3 + x^5/5 - ..., each power from the previous one, summed from the first term on.
template <int Terms> inline f32 atan_series(f32 x) {
    static constexpr auto coef = [] {
        std::array<f32, Terms> c{};
        for (int k = 1; k < Terms; ++k)
            c[k] = (k & 1 ? -1.0f : 1.0f) / static_cast<f32>(2 * k + 1);
        return c;
    }();
    f32 x2 = x * x;
    f32 p = x, sum = x;
    for (int k = 1; k < Terms; ++k) {
        p = p * x2;
        sum = std::fmaf(p, coef[k], sum);
    }
    return sum;
}

inline f32 arctan(f32 x) {
    if (x >= -1.0f && x <= 1.0f) {
        if (x == 0.0f) return 0.0f;
        return atan_series<14>(x);
    }
    f32 s = atan_series<8>(1.0f / x);
    return x > 1.0f ? kGxHalfPi - s : -kGxHalfPi - s;
}

// pi/2 + x (-1 + x^2 (-1/6 + ...)): the arc cosine between -0.825 and 0.825.
inline f32 acos_middle(f32 x) {
    f32 x2 = x * x;
    f32 p = -kAsin13;
    p = -kAsin11 + x2 * p;
    p = -kAsin9 + x2 * p;
    p = -kAsin7 + x2 * p;
    p = -kAsin5 + x2 * p;
    p = -kAsin3 + x2 * p;
    p = -1.0f + x2 * p;
    return kGxHalfPi + x * p;
}

} // namespace

// Hosts with a fused multiply-add instruction get a clone that uses it in place of the C
// library's fmaf; both round once, so the results are the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define GX_FUSED __attribute__((target_clones("fma", "default")))
#else
#define GX_FUSED
#endif

const std::array<u16, 8192> GXMathSqrtTable = kSqrtTable;

GX_FUSED f32 gxMathSin(f32 a) { return sin_poly_fused(fold_sin(a).x); }

GX_FUSED f32 gxMathCos(f32 a) {
    u32 n = static_cast<u32>(f32_to_s32(a * kStepsPerRadian));
    u32 q = n & 0x3FFFF;
    if (n & 0x40000) {
        n ^= 0x80000;
        q = 0x40000 - q;
    }
    f32 c = cos_poly_fused(static_cast<f32>(q) * kRadiansPerStep);
    return (n & 0x80000) ? -c : c;
}

void gxMathCosSin(f32* cos_out, f32* sin_out, f32 a) {
    Fold f = fold_sin(a);
    // Separate multiplies and adds here: may differ from gxMathSin/gxMathCos in the last bit.
    f32 x2 = f.x * f.x;
    f32 s = kSin7;
    s = kSin5 + x2 * s;
    s = kSin3 + x2 * s;
    s = 1.0f + x2 * s;
    f32 c = kCos6;
    c = kCos4 + x2 * c;
    c = kCos2 + x2 * c;
    c = 1.0f + x2 * c;
    bool negate = ((f.n >> 19) ^ (f.n >> 18)) & 1;
    *cos_out = negate ? -c : c;
    *sin_out = f.x * s;
}

f32 gxMathTan(f32 a) {
    f32 c, s;
    gxMathCosSin(&c, &s, a);
    return s / c;
}

GX_FUSED f32 gxMathArcTan(f32 x) { return arctan(x); }

GX_FUSED f32 gxMathArcTanYX(f32 y, f32 x) {
    if (y == 0.0f) return x >= 0.0f ? 0.0f : kGxPi;
    if (x == 0.0f) return y >= 0.0f ? kGxHalfPi : -kGxHalfPi;
    f32 a = arctan(y / x);
    if (x < 0.0f) a = y >= 0.0f ? a + kGxPi : a - kGxPi;
    return a;
}

f32 gxMathArcCos(f32 x) {
    if (x >= -0.825f && x <= 0.825f) return acos_middle(x);
    if (x >= -0.911f && x < -0.825f) return 0.857423425f + -2.04069877f * x;
    if (x >= -0.95f && x < -0.911f) return 0.205412388f + -2.75640798f * x;
    if (x >= -0.986f && x < -0.95f) return -1.13697672f + -4.16944933f * x;
    if (x > -1.0f && x < -0.986f) return -8.8221674f + -11.9637604f * x;
    if (x <= -1.0f) return kGxPi;
    if (x > 0.825f && x <= 0.911f) return 2.28417492f + -2.0406971f * x;
    if (x > 0.911f && x <= 0.95f) return 2.93619132f + -2.75641179f * x;
    if (x > 0.95f && x <= 0.986f) return 4.27857113f + -4.16944313f * x;
    if (x > 0.986f && x < 1.0f) return 11.9642868f + -11.9642868f * x;
    return 0.0f; // x >= 1 (and NaN)
}

f32 gxMathArcSin(f32 x) {
    // Each segment: the arc cosine v at its start s, changing by d over its width w.
    auto seg = [x](f32 s, f32 v, f32 d, f32 w) { return kGxHalfPi - (v + d * (x - s) / w); };
    if (x >= -0.825f && x <= 0.825f) return kGxHalfPi - acos_middle(x);
    if (x >= -0.911f && x < -0.825f) return seg(-0.911f, 2.71650004f, 0.175500154f, -0.0860000253f);
    if (x >= -0.95f && x < -0.911f) return seg(-0.95f, 2.82399988f, 0.107499838f, -0.0389999747f);
    if (x >= -0.986f && x < -0.95f) return seg(-0.986f, 2.97410011f, 0.150100231f, -0.0360000134f);
    if (x > -1.0f && x < -0.986f) return seg(-1.0f, kGxPi, 0.167492628f, -0.0139999986f);
    if (x <= -1.0f) return -kGxHalfPi;
    if (x > 0.825f && x <= 0.911f) return seg(0.825f, 0.600600004f, -0.175500005f, 0.0860000253f);
    if (x > 0.911f && x <= 0.95f) return seg(0.911f, 0.425099999f, -0.107499987f, 0.0389999747f);
    if (x > 0.95f && x <= 0.986f) return seg(0.95f, 0.317600012f, -0.150100008f, 0.0360000134f);
    if (x > 0.986f && x < 1.0f) return seg(0.986f, 0.167500004f, -0.167500004f, 0.0139999986f);
    return kGxHalfPi; // x >= 1 (and NaN)
}
