/*
 * Draws textured 2D quads from a fixed pool through GX. A frame runs in three steps:
 * pfx2d_begin_render empties the queue, pfx2d_render converts a quad's corners to screen form and
 * queues its slot number, and one of the two end calls sets up the 2D projection, draws the queue
 * in order and restores the projection. The pfx2d functions handle the pool, the queue and the
 * kit's render states, while the native2d functions talk to the graphics hardware.
 */
#include "render/gc_2d.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RxPipeline.h"
#include "platform/os/OSCache.h"
#include "render/gc_state.h"

#include <cmath>
#include <cstdint>
#include <cstring>

pfx2d_obj pfx_2d_buffer[PFX2D_POOL_SIZE];
u8 is_allocated[PFX2D_POOL_SIZE];
// Where the next search starts; a hint, not a promise that the slot is free.
s32 first_potentially_available_location = 0;
u32 must_draw[PFX2D_POOL_SIZE];
s32 num_visible_objects = 0;

namespace {

// Clamps before the cast, since converting an out-of-range float to s16 is undefined: 40000
// becomes 32767. The negated test also catches NaN, which becomes 0. Other values are cut toward
// zero.
s16 to_s16(f32 v) {
    if (!(v > -32768.0f)) return v != v ? 0 : -32768;
    if (v >= 32767.0f) return 32767;
    return s16(v);
}

void* as_value(u32 v) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(v));
}

u32 get_state(RwRenderState state) {
    u32 v = 0;
    RwRenderStateGet(state, &v);
    return v;
}

void draw_queue() {
    for (s32 i = 0; i < num_visible_objects; ++i)
        native2d_draw(&pfx_2d_buffer[must_draw[i]]);
}

} // namespace

// Searches round the pool from just past the last slot given out, and returns null when all are
// taken. Texture, corners, position and scale keep what the slot's former user left, so the caller
// has to set them.
pfx2d_obj* pfx2d_alloc_obj() {
    for (s32 n = 0; n < PFX2D_POOL_SIZE; ++n) {
        const s32 i = (first_potentially_available_location + n) % PFX2D_POOL_SIZE;
        if (is_allocated[i]) continue;
        is_allocated[i] = 1;
        pfx2d_obj* q = &pfx_2d_buffer[i];
        q->pool_index = u32(i);
        q->src_blend = rwBLENDSRCALPHA;
        q->dst_blend = rwBLENDINVSRCALPHA;
        native2d_init_object(q);
        first_potentially_available_location = (i + 1) % PFX2D_POOL_SIZE;
        return q;
    }
    return nullptr;
}

// Marks the slot free but does not take it out of the queue: a quad already queued is still drawn
// from its slot.
void pfx2d_free_obj(pfx2d_obj* quad) {
    if (quad) is_allocated[quad->pool_index] = 0;
}

void pfx2d_build_default_geometry(pfx2d_obj* quad) {
    const RwRaster* r = quad->texture ? quad->texture->raster : nullptr;
    quad->width = r ? r->originalWidth : 0;
    quad->height = r ? r->originalHeight : 0;
    // The corners run round the edge, as GX_QUADS needs. A 64 x 32 texture gives (0,0), (0,32),
    // (64,32), (64,0); without a raster all four fall on (0,0).
    static const f32 uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (s32 i = 0; i < 4; ++i) {
        pfx2d_corner& c = quad->corners[i];
        c.u = uv[i][0];
        c.v = uv[i][1];
        c.x = f32(quad->width) * c.u;
        c.y = f32(quad->height) * c.v;
        c.alpha = 255;
    }
    quad->x = quad->y = 0;
    quad->scale_x = quad->scale_y = 1.0f;
    quad->dirty = 1;
}

void pfx2d_begin_render() {
    // The end calls leave the count as it is, so without this reset the previous frame's quads
    // would be drawn again.
    num_visible_objects = 0;
    native2d_begin_render();
}

void pfx2d_render(pfx2d_obj* quad) {
    // One place per pool slot: a quad listed twice cannot overrun the queue.
    if (num_visible_objects >= PFX2D_POOL_SIZE) return;
    // Position, scale and corner alpha are fixed here, while textures and blend modes are read at
    // the end call. A quad queued twice has one set of converted corners, so both draws show the
    // later geometry.
    native2d_instance_geometry(quad);
    quad->drawn_x = quad->x;
    quad->drawn_y = quad->y;
    quad->drawn_scale_x = quad->scale_x;
    quad->drawn_scale_y = quad->scale_y;
    quad->dirty = 0;
    must_draw[num_visible_objects++] = quad->pool_index;
}

void pfx2d_end_render() {
    native2d_set_renderstate();
    // The cull mode is the one state saved and put back; depth and blend states end at fixed
    // values whatever they were before.
    const u32 cull = get_state(rwRENDERSTATECULLMODE);
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, as_value(0));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, as_value(0));
    // A negative scale on one axis reverses the winding, and culling could then drop the quad.
    RwRenderStateSet(rwRENDERSTATECULLMODE, as_value(rwCULLMODECULLNONE));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, as_value(1));
    for (s32 i = 0; i < num_visible_objects; ++i) {
        pfx2d_obj* q = &pfx_2d_buffer[must_draw[i]];
        RwRenderStateSet(rwRENDERSTATESRCBLEND, as_value(q->src_blend));
        RwRenderStateSet(rwRENDERSTATEDESTBLEND, as_value(q->dst_blend));
        native2d_draw(q);
    }
    native2d_reset_renderstate();
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, as_value(1));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, as_value(1));
    RwRenderStateSet(rwRENDERSTATECULLMODE, as_value(cull));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, as_value(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, as_value(rwBLENDINVSRCALPHA));
}

// Leaves the kit's depth, cull and blend states as the caller set them, so each quad's own
// src_blend and dst_blend have no effect.
void pfx2d_end_render_raw() {
    native2d_set_renderstate();
    draw_queue();
    native2d_reset_renderstate();
}

void native2d_init() {}
void native2d_begin_render() {}

void native2d_init_object(pfx2d_obj* quad) {
    std::memset(quad->gx_corners, 0, sizeof(quad->gx_corners));
    quad->alpha_map = nullptr;
}

void native2d_instance_geometry(pfx2d_obj* quad) {
    const RwRaster* r = quad->texture ? quad->texture->raster : nullptr;
    const f32 W = r ? f32(r->originalWidth) : 1.0f;
    const f32 H = r ? f32(r->originalHeight) : 1.0f;
    for (s32 i = 0; i < 4; ++i) {
        const pfx2d_corner& c = quad->corners[i];
        pfx2d_gx_corner& g = quad->gx_corners[i];
        const f32 sx = quad->scale_x * c.x + f32(quad->x);
        const f32 sy = quad->scale_y * c.y + f32(quad->y);
        g.x = to_s16(sx);
        // Quad y grows upward and screen y downward: y 100 with a corner at 32 and scale 1 gives
        // 480 - 132 = 348.
        g.y = to_s16(480.0f - sy);
        // Maps 0..1 onto the centres of the first and last texels, so filtering does not reach
        // past the edge: at W = 64, u 0 gives 0.5/64 and u 1 gives 63.5/64. v is flipped to match
        // the y flip.
        g.s = W > 0 ? ((W - 1) * c.u + 0.5f) / W : 0.0f;
        g.t = H > 0 ? ((H - 1) * (1 - c.v) + 0.5f) / H : 0.0f;
        g.r = g.g = g.b = 255;
        g.a = c.alpha;
    }
}

// Pair this with native2d_reset_renderstate, which restores the projection saved here.
void native2d_set_renderstate() {
    GXClearVtxDesc();
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
    GXSetNumChans(1);
    disable_vertex_lights();
    apply_texture_with_alphamap();
    save_projection_matrix();
    set_2d_projection();
    set_2d_position(0, 0);
}

void native2d_draw(pfx2d_obj* quad) {
    if (quad->alpha_map) {
        GXSetNumTevStages(2);
        _rwDlRenderStateSetTexture(quad->alpha_map, GX_TEXMAP1);
    } else {
        GXSetNumTevStages(1);
    }
    _rwDlRenderStateSetTexture(quad->texture, GX_TEXMAP0);
    // The graphics processor reads the corners from main memory, so they must leave the CPU cache
    // first. Its own vertex cache may still hold older data for these addresses, hence the
    // invalidation.
    DCFlushRange(quad->gx_corners, sizeof(quad->gx_corners));
    GXInvalidateVtxCache();
    GXSetArray(GX_VA_POS, &quad->gx_corners[0].x, sizeof(pfx2d_gx_corner));
    GXSetArray(GX_VA_CLR0, &quad->gx_corners[0].r, sizeof(pfx2d_gx_corner));
    GXSetArray(GX_VA_TEX0, &quad->gx_corners[0].s, sizeof(pfx2d_gx_corner));
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // One index serves all three arrays, which step through the same corner structure. GXBegin
    // announced four vertices, so exactly four must follow, with attributes in this order.
    for (u8 i = 0; i < 4; ++i) {
        GXPosition1x8(i);
        GXColor1x8(i);
        GXTexCoord1x8(i);
    }
    GXEnd();
}

void native2d_reset_renderstate() {
    restore_projection_matrix();
    reset_tev_stages();
}
