#pragma once
// The kit's quaternion toolkit.
#include "platform/kit3d/RwMatrix.h"

// Four f32 in the order x, y, z, w: the vector library's record.
using RtQuat = Quaternion;

// The unit quaternion of the matrix's rotation part (the rows are normalised first, so a scaled
// rotation converts too). Fails, returning 0 and leaving q as it was, when the rotation part is
// degenerate or not finite.
RwBool RtQuatConvertFromMatrix(RtQuat* q, const RwMatrix* matrix);
