#pragma once
// Quaternion routines over the paired-single library. Quaternions are (x, y, z, w).
#include "platform/kit3d/RtQuat.h"

void gxQuatSetZero(RtQuat* q); // the identity rotation (0, 0, 0, 1)
void gxQuatCopy(RtQuat* dst, const RtQuat* src);
void gxQuatMul(RtQuat* out, const RtQuat* a, const RtQuat* b); // Hamilton product a b
void gxQuatNorm(RtQuat* q);
// Spherical interpolation the shorter way round: b at t = 0, a at t = 1 (t is clamped).
void gxQuatInterpQuat(RtQuat* out, const RtQuat* a, const RtQuat* b, f32 t);
// The rotation rows of unit quaternion q; flags become orthonormal, pos is kept.
void gxQuatQuatToMat(RwMatrix* m, const RtQuat* q);
