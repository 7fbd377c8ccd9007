#pragma once
#include "platform/gx/GXStruct.h"

void GXBegin(GXPrimitive type, GXVtxFmt vtxfmt, u16 nverts);
// Immediate drawing: the primitive is drawn here. One with more or fewer vertex bytes than its
// count and format call for is refused (and, inside a display list, fails the list).
void GXEnd();
void GXSetNumTexGens(u8 n);
void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx);
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx,
                       GXBool normalize, u32 pt_mtx);
void GXSetLineWidth(u8 width, u32 tex_offsets);
void GXSetPointSize(u8 size, u32 tex_offsets);
