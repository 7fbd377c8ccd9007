#pragma once
// Linear RGBA8 pixels to and from the graphics processor's tiled texel formats.
#include "platform/os/OSTypes.h"

namespace kit {

// Encodes w x h RGBA8 pixels (rows top first, `stride` bytes apart) into `dst` in GX format
// fmt (RGBA8, RGB565, RGB5A3, I8, C8 or C4 indices taken from the red byte). dst holds whole
// tiles. False for a format without an encoder.
bool encode_texels(u32 fmt, const u8* rgba, u32 stride, u32 w, u32 h, u8* dst, u32 dstSize);

} // namespace kit
