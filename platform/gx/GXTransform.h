#pragma once
#include "platform/gx/GXStruct.h"

// Matrices are rows of the console's math library: m[row][column], applied to column vectors.
void GXSetProjection(const f32 mtx[4][4], GXProjectionType type);
// The compact form: type, then the six values the projection's type leaves free.
void GXSetProjectionv(const f32 p[7]);
void GXGetProjectionv(f32 p[7]);
void GXLoadPosMtxImm(const f32 mtx[3][4], u32 id);
void GXLoadNrmMtxImm(const f32 mtx[3][4], u32 id);
void GXSetCurrentMtx(u32 id);
// A 2x4 matrix uses the first two rows.
void GXLoadTexMtxImm(const f32 mtx[3][4], u32 id, GXTexMtxType type);
void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz);
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field);
void GXGetViewportv(f32 vp[6]);
void GXSetClipMode(GXClipMode mode);
