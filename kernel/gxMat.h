#pragma once
// Matrix routines of the paired-single set. Only the rotation rows are read and written.
#include "platform/kit3d/RwMatrix.h"

void gxMat33Tx31(RwV3d* out, const RwV3d* v, const RwMatrix* m); // v.x right + v.y up + v.z at
void gxMatV3MatAddV3(RwV3d* out, const RwV3d* v, const RwMatrix* m, const RwV3d* t); // ... + t
void gxMatV3MatAddV3_Check(RwV3d* out, const RwV3d* v, const RwMatrix* m, const RwV3d* t);
// Rows scaled by s.x, s.y, s.z; clears out's unit-length flag, keeps out's pos.
void gxMatScaledByV3(RwMatrix* out, const RwMatrix* m, const RwV3d* s);
// out = a then b. A distinct out takes a's AND b's flags; an out that is a or b keeps its own.
void gxMat33x33(RwMatrix* out, const RwMatrix* a, const RwMatrix* b);
void gxMat33x33_Check(RwMatrix* out, const RwMatrix* a, const RwMatrix* b);
