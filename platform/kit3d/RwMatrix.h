#pragma once
// The kit's matrix: rows right, up, at and pos, each followed by a word. Vectors are rows: a
// direction v maps to v.x * right + v.y * up + v.z * at, a point adds pos. Game code reads and
// writes the rows and the flags directly.
#include "platform/kit3d/rwcore.h"

enum RwMatrixType : RwUInt32 {
    rwMATRIXTYPEMASK = 0x00000003,
    rwMATRIXTYPENORMAL = 0x00000001,      // the rotation rows have unit length
    rwMATRIXTYPEORTHOGONAL = 0x00000002,  // the rotation rows are perpendicular
    rwMATRIXTYPEORTHONORMAL = 0x00000003, // both: a pure rotation
    rwMATRIXINTERNALIDENTITY = 0x00020000, // the matrix is known to be the identity
};

struct RwMatrix {
    RwV3d right;
    RwUInt32 flags;
    RwV3d up;
    RwUInt32 pad1;
    RwV3d at;
    RwUInt32 pad2;
    RwV3d pos;
    RwUInt32 pad3;
};
static_assert(sizeof(RwMatrix) == 64, "the kit's matrix is 64 bytes");

// Rotation by angle degrees about axis (any nonzero length; a zero axis rotates by nothing),
// turning counter-clockwise when seen from the axis tip. Replace leaves pos at zero.
RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angle,
                         RwOpCombineType combine);
// Translation by t. Replace sets the identity rotation.
RwMatrix* RwMatrixTranslate(RwMatrix* matrix, const RwV3d* t, RwOpCombineType combine);
// dst = a then b (row form a * b); dst may be a or b. dst's flags become a's AND b's.
RwMatrix* RwMatrixMultiply(RwMatrix* dst, const RwMatrix* a, const RwMatrix* b);
// dst = the inverse of src (any invertible affine matrix); dst may be src. A singular matrix
// gives 0 and leaves dst as it was.
RwMatrix* RwMatrixInvert(RwMatrix* dst, const RwMatrix* src);
// Scale by s. Replace sets a pure scale (flags: none of the type bits).
RwMatrix* RwMatrixScale(RwMatrix* matrix, const RwV3d* scale, RwOpCombineType combine);
// The matrix was written directly: it is no longer known to be the identity or orthonormal.
RwMatrix* RwMatrixUpdate(RwMatrix* matrix);
RwMatrix* RwMatrixSetIdentity(RwMatrix* matrix);
