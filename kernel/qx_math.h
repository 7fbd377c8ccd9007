#pragma once
// The game's scalar vector, angle, matrix and quaternion routines. Vectors are rows (x, y, z);
// a matrix maps v to v.x * right + v.y * up + v.z * at (+ pos for a point). Square roots and
// trigonometry come only from gxMath. Outputs come first and may be one of the inputs.
#include "platform/kit3d/RtQuat.h"
#include "platform/kit3d/RwMatrix.h"

constexpr f32 kQxPi = 3.1415927f;
constexpr f32 kQxTwoPi = 6.2831855f;
constexpr f32 kQxHalfPi = 1.5707964f;
constexpr f32 kQxDegreesPerRadian = 57.29578f;

// Ground plane (x and z only).
f32 dist2_xz_to_xz(const RwV3d* a, const RwV3d* b);
f32 dist_xz_to_xz(const RwV3d* a, const RwV3d* b);
f32 length_xz(const RwV3d* v);
f32 xz_dot_xz(const RwV3d* a, const RwV3d* b);
void scale_xz(RwV3d* out, const RwV3d* v, f32 s); // out.y untouched
void xz_x_v_add_xz(RwV3d* v, const RwV3d* w, f32 s);
void rotate_xz(RwV3d* out, const RwV3d* v, f32 a); // the xz part turned by yaw a
f32 normalize_xz_length(RwV3d* v);                 // returns the old length; zero stays zero
void normalize_xz(RwV3d* v);
void xz_unit_vector(RwV3d* out, const RwV3d* a, const RwV3d* b); // out.y = 0
f32 xz_unit_vector_recip(RwV3d* out, const RwV3d* a, const RwV3d* b); // returns 1 / distance
void uv_v3_to_v3_xy(RwV3d* out, const RwV3d* a, const RwV3d* b);      // zero when a, b coincide

// Space.
void zero_v3(RwV3d* v);
void v3_add_v3(RwV3d* out, const RwV3d* a, const RwV3d* b);
void v3_sub_v3(RwV3d* out, const RwV3d* a, const RwV3d* b);
void v3_add_v3_scaled(RwV3d* out, const RwV3d* a, const RwV3d* b, f32 s); // a + b s
void v3_x_v_add_v3(RwV3d* v, const RwV3d* w, f32 s);                       // v += w s
void v3_x_v(RwV3d* out, const RwV3d* v, f32 s);
void scale_v3(RwV3d* out, const RwV3d* v, f32 s);
void midpoint_v3(RwV3d* out, const RwV3d* a, const RwV3d* b);
void interp_v3(RwV3d* out, const RwV3d* a, const RwV3d* b, f32 t); // b at t = 0, a at t = 1
// w.x a + w.y b + w.z c.
void v3_blend3(RwV3d* out, const RwV3d* w, const RwV3d* a, const RwV3d* b, const RwV3d* c);
f32 v3_dot_v3(const RwV3d* a, const RwV3d* b);
void v3_cross_v3(RwV3d* out, const RwV3d* a, const RwV3d* b);
f32 dist2_v3_to_v3(const RwV3d* a, const RwV3d* b);
f32 dist_v3_to_v3(const RwV3d* a, const RwV3d* b);
f32 length_v3(const RwV3d* v);
f32 normalize_v3_length(RwV3d* v); // returns the old length; zero stays zero
void normalize_v3(RwV3d* v);
void uv_v3_to_v3(RwV3d* out, const RwV3d* a, const RwV3d* b);

// Angles. norm_angle wraps into [0, 2pi) on a 2^20-step circle.
f32 norm_angle(f32 a);
void norm_angles_v3(RwV3d* v);
f32 ang_sub_ang(f32 a, f32 b); // a - b wrapped once into [-pi, pi]
void uv_from_angle_y(RwV3d* out, f32 a);
void uv_from_angles_xy(RwV3d* out, f32 x, f32 y);
void v3_to_xy_ang(RwV3d* out, const RwV3d* v); // out = (elevation, yaw, 0)

// Matrices: only the rotation rows unless pos is named.
void v3_x_mat(RwV3d* out, const RwV3d* v, const RwMatrix* m);
void v3_x_mat_add_v3(RwV3d* out, const RwV3d* v, const RwMatrix* m, const RwV3d* t);
void p3_x_mat(RwV3d* out, const RwV3d* p, const RwMatrix* m);
// Rows scaled by s.x, s.y, s.z; clears out's unit-length flag, keeps out's pos.
void mat_scaled_by_v3(RwMatrix* out, const RwMatrix* m, const RwV3d* s);
// a then b; out's flags become a's AND b's.
void mat_x_mat(RwMatrix* out, const RwMatrix* a, const RwMatrix* b);
void y_angle_to_RwMatrix(RwMatrix* m, f32 a);
// Roll, then pitch, then yaw; pos kept.
void YXZ_angles_to_RwMatrix(const RwV3d* angles, RwMatrix* m);
// Through the kit: x first, z last; pos kept.
void ZYX_angles_to_RwMatrix(const RwV3d* angles, RwMatrix* m);
void quat_to_mat(RwMatrix* m, const RtQuat* q);

// Quaternions (x, y, z, w).
void quat_x_quat(RtQuat* out, const RtQuat* a, const RtQuat* b); // Hamilton product a b
void normalize_quat(RtQuat* q);
void interp_quat(RtQuat* out, const RtQuat* a, const RtQuat* b, f32 t); // b at t = 0, a at 1
void v3_v3_to_quat(RtQuat* out, const RwV3d* a, const RwV3d* b); // turns unit a onto unit b
void YXZ_angles_to_quat(const RwV3d* angles, RtQuat* out);
f32 quat_extract_ang_y(const RtQuat* q); // the yaw of q's rotated z axis, in [0, 2pi)
