#pragma once
// Texture objects over the console's texel data: tiled, big-endian, as it is stored on the disc.
// A texture is decoded once, at its first load after GXInitTexObj or GXInvalidateTexAll; the
// object keeps its nominal size.
#include "platform/gx/GXStruct.h"

void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format,
                  GXTexWrapMode wrap_s, GXTexWrapMode wrap_t, GXBool mipmap);
void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXCITexFmt format,
                    GXTexWrapMode wrap_s, GXTexWrapMode wrap_t, GXBool mipmap, u32 tlut_name);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter min_filt, GXTexFilter mag_filt, f32 min_lod,
                     f32 max_lod, f32 lod_bias, GXBool bias_clamp, GXBool do_edge_lod,
                     GXAnisotropy max_aniso);
void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t);
void GXInitTexObjUserData(GXTexObj* obj, void* user_data);
void* GXGetTexObjUserData(const GXTexObj* obj);
u16 GXGetTexObjWidth(const GXTexObj* obj);
u16 GXGetTexObjHeight(const GXTexObj* obj);
u32 GXGetTexObjFmt(const GXTexObj* obj);
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id);
// Bytes of the texel data, with every mipmap level down to max_lod when mipmap is set; a size
// beyond 32 bits reads 0xFFFFFFFF (which no allocation satisfies), never a wrapped small one.
u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 max_lod);

// Tables hold big-endian 16-bit entries.
void GXInitTlutObj(GXTlutObj* tlut, const void* lut, GXTlutFmt fmt, u16 n_entries);
void GXLoadTlut(const GXTlutObj* tlut, u32 tlut_name);
// Texel data changed in memory: every texture is read again at its next use.
void GXInvalidateTexAll();
