/*
 * Declares the calls that set lighting channels, their colours and the lights; a light object is
 * filled in first and then loaded.
 */
#pragma once
#include "platform/gx/GXStruct.h"

void GXSetNumChans(u8 n);
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc amb_src, GXColorSrc mat_src,
                   u32 light_mask, GXDiffuseFn diff_fn, GXAttnFn attn_fn);
void GXSetChanAmbColor(GXChannelID chan, GXColor color);
void GXSetChanMatColor(GXChannelID chan, GXColor color);
void GXInitLightColor(GXLightObj* lt, GXColor color);
// Position in view space.
void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z);
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz);
void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2);
// Copies the object, so later changes to it need another load.
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light);
