#pragma once
#include "platform/gx/GXStruct.h"

// Front faces wind clockwise on screen.
void GXSetCullMode(GXCullMode mode);
void GXSetCoPlanar(GXBool enable);
// Rectangle from the frame's top-left corner.
void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht);
void GXGetScissor(u32* left, u32* top, u32* wd, u32* ht);
