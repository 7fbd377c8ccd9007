#pragma once
// Copies out of the embedded frame buffer: to an external frame buffer for display, and into
// texture memory. Both are GL textures kept under the destination's address (see GXFrame.h).
#include "platform/gx/GXStruct.h"

extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXEurgb60Hz480IntDf;

void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetDispCopyDst(u16 wd, u16 ht);
f32 GXGetYScaleFactor(u16 efb_height, u16 xfb_height);
// Returns the external-buffer lines the copy makes.
u32 GXSetDispCopyYScale(f32 vscale);
void GXSetCopyClear(GXColor clear_clr, u32 clear_z);
void GXSetCopyFilter(GXBool aa, const u8 sample_pattern[12][2], GXBool vf, const u8 vfilter[7]);
void GXSetDispCopyGamma(GXGamma gamma);
void GXSetFieldMode(GXBool field_mode, GXBool half_aspect_ratio);
// The copied rectangle is cleared to the copy-clear colour and depth when clear is set, as far as
// the colour, alpha and depth updates allow.
void GXCopyDisp(void* dest, GXBool clear);
void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht);
// With mipmap set the copy is box-filtered to half the width and height.
void GXSetTexCopyDst(u16 wd, u16 ht, u32 fmt, GXBool mipmap);
void GXCopyTex(void* dest, GXBool clear);
