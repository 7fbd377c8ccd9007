/*
 * Fills in texture and palette objects and loads them into the slots of the shared state. No texel
 * is decoded here: setting up an object only notes its image with the cache, loading copies the
 * object into its slot, and the decoding is left to tex_bind. An object must be initialised before
 * its filters, wrap modes or user data are changed, because init resets every field.
 */
#include "platform/gx/GXTexture.h"

#include "platform/gx/GXState.h"
#include "platform/gx/GXTexCache.h"
#include "platform/gx/GXTexDecode.h"

using gx::state;

namespace {
void init(GXTexObj* obj, const void* image, u16 w, u16 h, u32 fmt, GXTexWrapMode ws, GXTexWrapMode wt,
          GXBool mip, bool ci, u32 tlut) {
    *obj = GXTexObj{};
    obj->image = image;
    obj->width = w;
    obj->height = h;
    obj->format = u8(fmt);
    obj->wrap_s = u8(ws);
    obj->wrap_t = u8(wt);
    obj->mipmap = mip ? 1 : 0;
    obj->min_filter = mip ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->mag_filter = GX_LINEAR;
    obj->is_ci = ci ? 1 : 0;
    obj->tlut = tlut;
    obj->min_lod = 0.0f;
    obj->max_lod = 0.0f;
    if (mip) {
        u32 m = w > h ? w : h, levels = 0;
        // Counts the halvings down to 1, so 64 x 32 gives a max_lod of 6, which stands for 7
        // levels with the base.
        while (m > 1) { m >>= 1; ++levels; }
        obj->max_lod = f32(levels);
    }
    // Has to come last, since the cache builds its key from the fields set above.
    gx::tex_note_init(*obj);
}
} // namespace

void GXInitTexObj(GXTexObj* obj, const void* image, u16 width, u16 height, GXTexFmt format,
                  GXTexWrapMode wrap_s, GXTexWrapMode wrap_t, GXBool mipmap) {
    init(obj, image, width, height, format, wrap_s, wrap_t, mipmap, false, 0);
}

void GXInitTexObjCI(GXTexObj* obj, const void* image, u16 width, u16 height, GXCITexFmt format,
                    GXTexWrapMode wrap_s, GXTexWrapMode wrap_t, GXBool mipmap, u32 tlut_name) {
    // The palette's slot number is stored unchecked; tex_bind falls back to slot 0 if it is out of
    // range.
    init(obj, image, width, height, format, wrap_s, wrap_t, mipmap, true, tlut_name);
}

// The cache is not told: filters and LOD values are compared at each bind. max_lod also limits how
// many levels a decode makes.
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter min_filt, GXTexFilter mag_filt, f32 min_lod,
                     f32 max_lod, f32 lod_bias, GXBool bias_clamp, GXBool do_edge_lod,
                     GXAnisotropy max_aniso) {
    obj->min_filter = u8(min_filt);
    obj->mag_filter = u8(mag_filt);
    obj->min_lod = min_lod;
    obj->max_lod = max_lod;
    obj->lod_bias = lod_bias;
    obj->bias_clamp = bias_clamp;
    obj->edge_lod = do_edge_lod;
    obj->max_aniso = u8(max_aniso);
}

void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t) {
    obj->wrap_s = u8(s);
    obj->wrap_t = u8(t);
}

void GXInitTexObjUserData(GXTexObj* obj, void* user_data) { obj->user_data = user_data; }
void* GXGetTexObjUserData(const GXTexObj* obj) { return obj->user_data; }
u16 GXGetTexObjWidth(const GXTexObj* obj) { return obj->width; }
u16 GXGetTexObjHeight(const GXTexObj* obj) { return obj->height; }
u32 GXGetTexObjFmt(const GXTexObj* obj) { return obj->format; }

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) {
    // The cast to unsigned turns a negative id into a large one, so one test catches both ends.
    if (u32(id) >= GX_MAX_TEXMAP || !obj) return;
    // The slot holds its own copy, so later changes to obj have no effect until it is loaded
    // again.
    state().texmap[id] = *obj;
    state().texmap_loaded[id] = 1;
}

u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 max_lod) {
    u64 total = 0;
    u32 w = width, h = height;
    const u32 levels = mipmap ? u32(max_lod) + 1 : 1;
    // Stops at 1 x 1 even if max_lod asks for more: 8 x 8 GX_TF_RGB565 with max_lod 10 adds 128 +
    // 32 + 32 + 32 = 224 bytes. A side of 0 is counted as 1.
    for (u32 l = 0; l < levels; ++l) {
        total += gx::tex_level_size(format, w ? w : 1, h ? h : 1);
        if (w == 1 && h == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(total);
}

void GXInitTlutObj(GXTlutObj* tlut, const void* lut, GXTlutFmt fmt, u16 n_entries) {
    tlut->table = lut;
    tlut->format = u8(fmt);
    tlut->entries = n_entries;
}

void GXLoadTlut(const GXTlutObj* tlut, u32 tlut_name) {
    if (tlut_name >= GX_MAX_TLUT || !tlut) return;
    gx::TlutSlot& s = state().tlut[tlut_name];
    // Only the pointer is stored, so the table must outlive its use in the slot. Entries rewritten
    // in place are still noticed, because tex_bind hashes them whenever it looks up a decode.
    s.table = static_cast<const u8*>(tlut->table);
    s.format = tlut->format;
    s.entries = tlut->entries;
    ++s.serial;
}

void GXInvalidateTexAll() { gx::tex_invalidate_all(); }
