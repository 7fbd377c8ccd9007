#pragma once
#include "platform/gx/GXStruct.h"

void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
void GXSetVtxAttrFmt(GXVtxFmt vtxfmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac);
// Arrays are read in the game's own byte order (vertex records it writes as plain structs).
void GXSetArray(GXAttr attr, const void* base, u8 stride);
void GXInvalidateVtxCache();
