/*
 * Does vector, angle, matrix and quaternion arithmetic on the kit's types and keeps no state
 * between calls. Vectors are rows: rows_x weighs a matrix's right, up and at by x, y and z, and
 * the transforms, the matrix product and the three-way blend all rest on it. Angles are in
 * radians, and heading 0 faces +z while a quarter turn faces +x. Some normalizing routines test
 * the length and give zero for a zero vector; those built on fisqrt make no such test.
 */
#include "kernel/qx_math.h"

#include <cmath>

#include "kernel/gxMath.h"

// Sums of products are fused, one multiply-add per further term.

namespace {

constexpr f32 kNormStepsPerRadian = 166886.09375f; // 2^20 / 2pi, as the angle wrap has it
constexpr f32 kNormRadiansPerStep = 5.99211216e-06f;

inline f32 dot3(f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz) {
    // The first product is rounded by itself and the others are fused into the sum, so reordering
    // the terms can change the last bits.
    return std::fmaf(az, bz, std::fmaf(ay, by, ax * bx));
}

inline f32 dot(const RwV3d* a, const RwV3d* b) { return dot3(a->x, a->y, a->z, b->x, b->y, b->z); }

// v.x * r0 + v.y * r1 + v.z * r2 + t, per component.
inline RwV3d rows_x(const RwV3d& v, const RwV3d& r0, const RwV3d& r1, const RwV3d& r2,
                    const RwV3d& t) {
    // The result is complete before the caller stores it, so out may be the same vector as the
    // input.
    return {std::fmaf(v.z, r2.x, std::fmaf(v.y, r1.x, std::fmaf(v.x, r0.x, t.x))),
            std::fmaf(v.z, r2.y, std::fmaf(v.y, r1.y, std::fmaf(v.x, r0.y, t.y))),
            std::fmaf(v.z, r2.z, std::fmaf(v.y, r1.z, std::fmaf(v.x, r0.z, t.z)))};
}

inline RwV3d rows_x(const RwV3d& v, const RwV3d& r0, const RwV3d& r1, const RwV3d& r2) {
    return {std::fmaf(v.z, r2.x, std::fmaf(v.y, r1.x, v.x * r0.x)),
            std::fmaf(v.z, r2.y, std::fmaf(v.y, r1.y, v.x * r0.y)),
            std::fmaf(v.z, r2.z, std::fmaf(v.y, r1.z, v.x * r0.z))};
}

} // namespace

// Ground plane.

f32 dist2_xz_to_xz(const RwV3d* a, const RwV3d* b) {
    f32 dx = b->x - a->x, dz = b->z - a->z;
    return std::fmaf(dz, dz, dx * dx);
}

f32 dist_xz_to_xz(const RwV3d* a, const RwV3d* b) { return tsqrt(dist2_xz_to_xz(a, b)); }

f32 length_xz(const RwV3d* v) { return tsqrt(std::fmaf(v->z, v->z, v->x * v->x)); }

f32 xz_dot_xz(const RwV3d* a, const RwV3d* b) { return std::fmaf(a->z, b->z, a->x * b->x); }

// Leaves out->y as it was, whereas xz_unit_vector_recip sets it to 0.
void scale_xz(RwV3d* out, const RwV3d* v, f32 s) {
    out->x = v->x * s;
    out->z = v->z * s;
}

void xz_x_v_add_xz(RwV3d* v, const RwV3d* w, f32 s) {
    v->x = std::fmaf(w->x, s, v->x);
    v->z = std::fmaf(w->z, s, v->z);
}

void rotate_xz(RwV3d* out, const RwV3d* v, f32 a) {
    f32 c, s;
    gxMathCosSin(&c, &s, a);
    // Both inputs are read first so that out may be v. The turn has the sense of
    // y_angle_to_RwMatrix: a quarter turn takes +z to +x.
    f32 x = v->x, z = v->z;
    out->x = std::fmaf(z, s, x * c);
    out->z = std::fmaf(z, c, -(x * s));
}

f32 normalize_xz_length(RwV3d* v) {
    f32 len = length_xz(v);
    // A zero vector stays zero and the returned length is 0, with no division.
    f32 k = len > 0.0f ? 1.0f / len : 0.0f;
    v->x *= k;
    v->z *= k;
    return len;
}

void normalize_xz(RwV3d* v) {
    f32 k = fisqrt(std::fmaf(v->z, v->z, v->x * v->x));
    v->x *= k;
    v->z *= k;
}

// Points from a to b with the heights ignored, and returns 1 / distance. An offset of (3, 9, 4)
// gives about (0.6, 0, 0.8) and returns about 0.2.
f32 xz_unit_vector_recip(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    f32 dx = b->x - a->x, dz = b->z - a->z;
    f32 k = fisqrt(std::fmaf(dz, dz, dx * dx));
    *out = {dx * k, 0.0f, dz * k};
    return k;
}

void xz_unit_vector(RwV3d* out, const RwV3d* a, const RwV3d* b) { xz_unit_vector_recip(out, a, b); }

// Uses x and z and ignores the heights; two points on the same vertical line give the zero vector.
void uv_v3_to_v3_xy(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    f32 dx = b->x - a->x, dz = b->z - a->z;
    f32 len = tsqrt(std::fmaf(dz, dz, dx * dx));
    if (len > 0.0f)
        *out = {dx / len, 0.0f, dz / len};
    else
        *out = {0.0f, 0.0f, 0.0f};
}

// Space.

void zero_v3(RwV3d* v) { *v = {0.0f, 0.0f, 0.0f}; }

void v3_add_v3(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z};
}

void v3_sub_v3(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
}

void v3_add_v3_scaled(RwV3d* out, const RwV3d* a, const RwV3d* b, f32 s) {
    *out = {std::fmaf(b->x, s, a->x), std::fmaf(b->y, s, a->y), std::fmaf(b->z, s, a->z)};
}

// v serves as both target and first operand, which works because all three sums are formed before
// the target is written.
void v3_x_v_add_v3(RwV3d* v, const RwV3d* w, f32 s) { v3_add_v3_scaled(v, v, w, s); }

void v3_x_v(RwV3d* out, const RwV3d* v, f32 s) { *out = {v->x * s, v->y * s, v->z * s}; }

void scale_v3(RwV3d* out, const RwV3d* v, f32 s) { v3_x_v(out, v, s); }

void midpoint_v3(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    *out = {0.5f * (a->x + b->x), 0.5f * (a->y + b->y), 0.5f * (a->z + b->z)};
}

// t is the weight of a, not of b: t = 1 gives a, t = 0 gives b. interp_quat weighs its inputs the
// same way.
void interp_v3(RwV3d* out, const RwV3d* a, const RwV3d* b, f32 t) {
    f32 u = 1.0f - t;
    *out = {std::fmaf(a->x, t, b->x * u), std::fmaf(a->y, t, b->y * u),
            std::fmaf(a->z, t, b->z * u)};
}

// w holds the weights of a, b and c. They are not normalized, so they must add up to 1 for a point
// in the plane of the three.
void v3_blend3(RwV3d* out, const RwV3d* w, const RwV3d* a, const RwV3d* b, const RwV3d* c) {
    const RwV3d k = *w;
    *out = rows_x(k, *a, *b, *c);
}

f32 v3_dot_v3(const RwV3d* a, const RwV3d* b) { return dot(a, b); }

// Swapping a and b flips the sign; +x cross +y gives +z.
void v3_cross_v3(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    *out = {std::fmaf(a->y, b->z, -(a->z * b->y)), std::fmaf(a->z, b->x, -(a->x * b->z)),
            std::fmaf(a->x, b->y, -(a->y * b->x))};
}

f32 dist2_v3_to_v3(const RwV3d* a, const RwV3d* b) {
    f32 dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    return dot3(dx, dy, dz, dx, dy, dz);
}

f32 dist_v3_to_v3(const RwV3d* a, const RwV3d* b) { return tsqrt(dist2_v3_to_v3(a, b)); }

f32 length_v3(const RwV3d* v) { return tsqrt(dot(v, v)); }

f32 normalize_v3_length(RwV3d* v) {
    f32 len = length_v3(v);
    v3_x_v(v, v, len > 0.0f ? 1.0f / len : 0.0f);
    return len;
}

void normalize_v3(RwV3d* v) { v3_x_v(v, v, fisqrt(dot(v, v))); }

void uv_v3_to_v3(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    RwV3d d;
    v3_sub_v3(&d, b, a);
    v3_x_v(out, &d, fisqrt(dot(&d, &d)));
}

// Angles.

f32 norm_angle(f32 a) {
    // Splits a turn into 2^20 steps, so the mask below drops whole turns, for negative angles too:
    // -pi/2 is step -262144, which masks to 786432, or 3pi/2. The step count must fit an s32,
    // which holds up to about 12,867 radians.
    u32 n = static_cast<u32>(f32_to_s32(a * kNormStepsPerRadian));
    return static_cast<f32>(n & 0xFFFFF) * kNormRadiansPerStep;
}

void norm_angles_v3(RwV3d* v) { *v = {norm_angle(v->x), norm_angle(v->y), norm_angle(v->z)}; }

// Gives the signed shorter way from b to a. One correction is enough for angles that norm_angle
// has wrapped: 0.1 - 6.2 = -6.1 becomes about 0.18.
f32 ang_sub_ang(f32 a, f32 b) {
    f32 d = a - b;
    if (d > kQxPi) return d - kQxTwoPi;
    if (d < -kQxPi) return d + kQxTwoPi;
    return d;
}

void uv_from_angle_y(RwV3d* out, f32 a) {
    f32 c, s;
    gxMathCosSin(&c, &s, a);
    *out = {s, 0.0f, c};
}

void uv_from_angles_xy(RwV3d* out, f32 x, f32 y) {
    f32 cx, sx, cy, sy;
    // The negated angle makes a positive x point downwards, matching the at row of
    // YXZ_angles_to_RwMatrix.
    gxMathCosSin(&cx, &sx, -x);
    gxMathCosSin(&cy, &sy, y);
    *out = {cx * sy, sx, cx * cy};
}

void v3_to_xy_ang(RwV3d* out, const RwV3d* v) {
    const RwV3d d = *v;
    // Here x is positive upwards, so it must be negated before uv_from_angles_xy gives the same
    // direction back.
    f32 h = tsqrt(std::fmaf(d.z, d.z, d.x * d.x));
    *out = {gxMathArcTanYX(d.y, h), gxMathArcTanYX(d.x, d.z), 0.0f};
}

// Matrices.

void v3_x_mat(RwV3d* out, const RwV3d* v, const RwMatrix* m) {
    *out = rows_x(*v, m->right, m->up, m->at);
}

void v3_x_mat_add_v3(RwV3d* out, const RwV3d* v, const RwMatrix* m, const RwV3d* t) {
    *out = rows_x(*v, m->right, m->up, m->at, *t);
}

// Adds the matrix position, which suits points; v3_x_mat leaves it out, which suits directions.
void p3_x_mat(RwV3d* out, const RwV3d* p, const RwMatrix* m) {
    *out = rows_x(*p, m->right, m->up, m->at, m->pos);
}

void mat_scaled_by_v3(RwMatrix* out, const RwMatrix* m, const RwV3d* s) {
    const RwV3d k = *s;
    v3_x_v(&out->right, &m->right, k.x);
    v3_x_v(&out->up, &m->up, k.y);
    v3_x_v(&out->at, &m->at, k.z);
    // Scaled rows may no longer have unit length, so that flag goes. The other flags and the
    // position stay as out had them.
    out->flags &= ~rwMATRIXTYPENORMAL;
}

void mat_x_mat(RwMatrix* out, const RwMatrix* a, const RwMatrix* b) {
    // The rows and flags are worked out before anything is stored, so out may be a or b. Applied
    // to a vector, the product does a first, then b; out->pos is not written.
    RwV3d r = rows_x(a->right, b->right, b->up, b->at);
    RwV3d u = rows_x(a->up, b->right, b->up, b->at);
    RwV3d t = rows_x(a->at, b->right, b->up, b->at);
    RwUInt32 flags = a->flags & b->flags;
    out->right = r, out->up = u, out->at = t;
    out->flags = flags;
}

void y_angle_to_RwMatrix(RwMatrix* m, f32 a) {
    f32 c, s;
    gxMathCosSin(&c, &s, a);
    m->right = {c, 0.0f, -s};
    m->up = {0.0f, 1.0f, 0.0f};
    m->at = {s, 0.0f, c};
    m->flags = rwMATRIXTYPEORTHONORMAL;
}

// A vector is turned about z first, then x, then y. The at row therefore does not depend on the z
// angle. The position is left alone.
void YXZ_angles_to_RwMatrix(const RwV3d* angles, RwMatrix* m) {
    f32 cx, sx, cy, sy, cz, sz;
    gxMathCosSin(&cx, &sx, angles->x);
    gxMathCosSin(&cy, &sy, angles->y);
    gxMathCosSin(&cz, &sz, angles->z);
    f32 sxsy = sx * sy, sxcy = sx * cy;
    m->right = {std::fmaf(sxsy, sz, cy * cz), cx * sz, std::fmaf(sxcy, sz, -(sy * cz))};
    m->up = {std::fmaf(sxsy, cz, -(cy * sz)), cx * cz, std::fmaf(sxcy, cz, sy * sz)};
    m->at = {sy * cx, -sx, cy * cx};
    m->flags = rwMATRIXTYPEORTHONORMAL;
}

void ZYX_angles_to_RwMatrix(const RwV3d* angles, RwMatrix* m) {
    static const RwV3d x_axis = {1.0f, 0.0f, 0.0f}, y_axis = {0.0f, 1.0f, 0.0f},
                       z_axis = {0.0f, 0.0f, 1.0f};
    // The replacing rotation below clears the position, so it is saved here and added back last,
    // where no rotation can turn it.
    const RwV3d pos = m->pos;
    const RwV3d a = *angles;
    // Runs even for a zero angle, because this step replaces the old contents. The later ones go
    // in front, so a vector is turned about x, then y, then z.
    RwMatrixRotate(m, &z_axis, a.z * kQxDegreesPerRadian, rwCOMBINEREPLACE);
    if (a.y != 0.0f) RwMatrixRotate(m, &y_axis, a.y * kQxDegreesPerRadian, rwCOMBINEPRECONCAT);
    if (a.x != 0.0f) RwMatrixRotate(m, &x_axis, a.x * kQxDegreesPerRadian, rwCOMBINEPRECONCAT);
    RwMatrixTranslate(m, &pos, rwCOMBINEPOSTCONCAT);
}

// Expects a unit quaternion. A quarter turn about y, (0, 0.707, 0, 0.707), gives right (0, 0, -1)
// and at (1, 0, 0), as y_angle_to_RwMatrix does.
void quat_to_mat(RwMatrix* m, const RtQuat* q) {
    const f32 x = q->x, y = q->y, z = q->z, w = q->w;
    m->right = {1.0f - 2.0f * std::fmaf(z, z, y * y), 2.0f * std::fmaf(w, z, x * y),
                2.0f * std::fmaf(x, z, -(w * y))};
    m->up = {2.0f * std::fmaf(x, y, -(w * z)), 1.0f - 2.0f * std::fmaf(z, z, x * x),
             2.0f * std::fmaf(w, x, y * z)};
    m->at = {2.0f * std::fmaf(w, y, x * z), 2.0f * std::fmaf(y, z, -(w * x)),
             1.0f - 2.0f * std::fmaf(y, y, x * x)};
    m->flags = rwMATRIXTYPEORTHONORMAL;
}

// Quaternions.

void quat_x_quat(RtQuat* out, const RtQuat* a, const RtQuat* b) {
    // The copies let out be a or b. The product turns by b first and then by a, the reverse of
    // mat_x_mat's order.
    const RtQuat p = *a, q = *b;
    *out = {std::fmaf(p.w, q.x, std::fmaf(p.x, q.w, std::fmaf(p.y, q.z, -(p.z * q.y)))),
            std::fmaf(p.w, q.y, std::fmaf(p.y, q.w, std::fmaf(p.z, q.x, -(p.x * q.z)))),
            std::fmaf(p.w, q.z, std::fmaf(p.z, q.w, std::fmaf(p.x, q.y, -(p.y * q.x)))),
            std::fmaf(p.w, q.w, -std::fmaf(p.x, q.x, std::fmaf(p.y, q.y, p.z * q.z)))};
}

void normalize_quat(RtQuat* q) {
    f32 s = std::fmaf(q->w, q->w, dot3(q->x, q->y, q->z, q->x, q->y, q->z));
    // s is the squared length; a quaternion this close to unit length is kept unchanged.
    if (s >= 0.999f && s <= 1.001f) return;
    f32 k = fisqrt(s);
    *q = {q->x * k, q->y * k, q->z * k, q->w * k};
}

void interp_quat(RtQuat* out, const RtQuat* a, const RtQuat* b, f32 t) {
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    f32 wa = t, wb = 1.0f - t;
    f32 c = std::fmaf(a->w, b->w, dot3(a->x, a->y, a->z, b->x, b->y, b->z));
    f32 sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        // A quaternion and its negative are the same rotation, so flipping b's weight takes the
        // shorter arc.
        sign = -1.0f;
    }
    // Under about 2.6 degrees between the quaternions the sine nears 0 and the division would lose
    // accuracy, so the plain weights t and 1 - t stay.
    if (c < 0.999f) {
        f32 theta = gxMathArcCos(c);
        f32 k = 1.0f / gxMathSin(theta);
        wa = k * gxMathSin(t * theta);
        wb = k * gxMathSin((1.0f - t) * theta);
    }
    wb *= sign;
    *out = {std::fmaf(wb, b->x, wa * a->x), std::fmaf(wb, b->y, wa * a->y),
            std::fmaf(wb, b->z, wa * a->z), std::fmaf(wb, b->w, wa * a->w)};
    // c exceeds 1 noticeably only when the inputs are longer than unit length.
    if (c > 1.001f) normalize_quat(out);
}

// a and b must be unit vectors, since their dot product is taken as the cosine of the angle
// between them.
void v3_v3_to_quat(RtQuat* out, const RwV3d* a, const RwV3d* b) {
    f32 d = dot(a, b);
    if (d > 0.9999f) {
        *out = {0.0f, 0.0f, 0.0f, 1.0f};
    } else if (d < -0.9999f) {
        // A half turn about an axis perpendicular to a.
        RwV3d p = {-a->y, a->x, 0.0f};
        // The first choice of axis vanishes when a lies along z, so a second perpendicular is used
        // there.
        if (tsqrt(std::fmaf(a->y, a->y, a->x * a->x)) < 0.001f) p = {-a->z, 0.0f, a->x};
        f32 k = fisqrt(dot(&p, &p));
        *out = {p.x * k, p.y * k, p.z * k, 0.0f};
    } else {
        RwV3d c;
        v3_cross_v3(&c, a, b);
        v3_x_v(&c, &c, fisqrt(dot(&c, &c)));
        // Half-angle formulas turn the cosine d into the sine and cosine of half the angle: d = 0,
        // a quarter turn, gives 0.707 for both.
        f32 s = tsqrt(0.5f * (1.0f - d));
        *out = {c.x * s, c.y * s, c.z * s, tsqrt(0.5f * (1.0f + d))};
    }
}

// Goes through the matrix so that the order of turns stays that of YXZ_angles_to_RwMatrix.
void YXZ_angles_to_quat(const RwV3d* angles, RtQuat* out) {
    RwMatrix m = {};
    YXZ_angles_to_RwMatrix(angles, &m);
    RtQuatConvertFromMatrix(out, &m);
}

f32 quat_extract_ang_y(const RtQuat* q) {
    // s and c are the x and z of the turned z axis, the same terms as in quat_to_mat's at row.
    f32 s = 2.0f * std::fmaf(q->x, q->z, q->w * q->y);
    f32 c = 1.0f - 2.0f * std::fmaf(q->x, q->x, q->y * q->y);
    if (c >= 1e-5f) {
        f32 r = gxMathArcTan(s / c);
        return r < 0.0f ? r + kQxTwoPi : r;
    }
    // The arctangent covers only the half turn around +z, so headings facing -z need pi added: s =
    // 1, c = -1 gives pi - pi/4 = 3pi/4.
    if (c <= -1e-5f) return kQxPi + gxMathArcTan(s / c);
    // Within 0.00001 of a quarter turn the sine tells the heading.
    if (s > 0.0f) return kQxHalfPi;
    if (s < 0.0f) return kQxPi + kQxHalfPi;
    return c >= 0.0f ? -kQxHalfPi : kQxHalfPi; // the z axis points straight up or down
}
