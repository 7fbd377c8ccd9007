#pragma once
// 2D quads: a fixed pool of 100 textured quads with per-corner alpha, placed by a position and a
// scale in screen pixels (origin bottom-left, y up), queued during a list walk and drawn as one
// batch through direct graphics-processor calls.
#include "platform/kit3d/RwTexture.h"
#include "platform/os/OSTypes.h"

struct pfx2d_corner {
    f32 x, y; // texture pixels
    f32 u, v; // 0..1; v = 0 is the image's bottom edge
    u8 alpha;
};

// As the graphics processor reads a corner (indexed arrays of stride 16).
struct pfx2d_gx_corner {
    u8 r, g, b, a;
    f32 s, t;
    s16 x, y;
};
static_assert(sizeof(pfx2d_gx_corner) == 16);

struct pfx2d_obj {
    pfx2d_corner corners[4];
    u32 dirty;         // corners, position or scale changed since the quad was last queued
    s32 width, height; // the texture's nominal size, taken by the default geometry
    s32 x, y;
    f32 scale_x, scale_y;
    u32 src_blend, dst_blend; // the kit's blend modes
    pfx2d_gx_corner gx_corners[4];
    RwTexture* alpha_map; // its green channel multiplies the alpha; 0 = none
    s32 drawn_x, drawn_y;
    f32 drawn_scale_x, drawn_scale_y;
    RwTexture* texture;
    u32 pool_index;
};

inline constexpr s32 PFX2D_POOL_SIZE = 100;

extern pfx2d_obj pfx_2d_buffer[PFX2D_POOL_SIZE];
extern u8 is_allocated[PFX2D_POOL_SIZE];
extern s32 first_potentially_available_location;
extern u32 must_draw[PFX2D_POOL_SIZE];
extern s32 num_visible_objects;

// The first free slot from the search start on (wrapping); 0 when all are in use. The caller
// sets the texture and builds the geometry.
pfx2d_obj* pfx2d_alloc_obj();
void pfx2d_free_obj(pfx2d_obj* quad);
// Corners (0,0), (0,1), (1,1), (1,0) over the texture's nominal size, alpha 255, at (0, 0),
// scale 1.
void pfx2d_build_default_geometry(pfx2d_obj* quad);

void pfx2d_begin_render();
// Queues the quad; a quad beyond the queue's 100 places is not drawn.
void pfx2d_render(pfx2d_obj* quad);
// Draws the queue with the kit's render states changed around it, then restores them.
void pfx2d_end_render();
// Draws the queue with only the GX set-up, for callers that keep their own states.
void pfx2d_end_render_raw();

void native2d_init();
void native2d_begin_render();
void native2d_init_object(pfx2d_obj* quad);
void native2d_instance_geometry(pfx2d_obj* quad);
void native2d_set_renderstate();
void native2d_draw(pfx2d_obj* quad);
void native2d_reset_renderstate();
