#pragma once
// The effect records the kernel and the renderer keep on lists: effects, effect clones and
// pebbles. Only the fields their destroy operations need exist so far.
#include "kernel/qx_struct.h"

inline constexpr u8 PFX_DESTROYED = 0x80;
inline constexpr u8 PFX_OWNS_RENDER_OBJ = 0x40;
inline constexpr u8 PFX_OWNS_EMITTER_OBJ = 0x20;

struct pfx {
    qxhdr header;
    u8 flags;
    qxitem render_obj;  // destroyed with the effect when PFX_OWNS_RENDER_OBJ is set
    qxitem emitter_obj; // the object the emitter is bound to; destroyed with PFX_OWNS_EMITTER_OBJ
    f32 sort_bias;
    void* particles; // the particle memory (a heap block), freed 3 frames after the effect
    // What the drawing reads of the particle instance: live particles, the current render
    // frame and each frame's drawing matrix (16 floats, translation in 12..14).
    s32 live_count;
    s32 cur_frame;
    f32 frame_matrix[3][16];
};

struct pfx_clone {
    qxhdr header;
    u8 flags;
    qxitem render_obj;
    qxitem emitter_obj;
    pfx* source;
    f32 offset[3];
    f32 sort_bias;
};

struct pebble {
    qxhdr header;
    void* instances; // the instance block, a heap block
};

extern const qxvtbl vtbl_pfx;
extern const qxvtbl vtbl_pfx_clone;
extern const qxvtbl vtbl_pebble;

void vdestroy_pfx(qxhdr* effect);
void vdestroy_pfx_clone(qxhdr* clone);
void vdestroy_pebble(qxhdr* pebble);

// The effects and effect clones to draw.
extern qxlist pfx_render_list;
extern qxlist pfx_clone_render_list;
// The ground-effect templates.
extern void* small_ground_fx;
extern void* large_ground_fx;
// The freeze effect's light and process per fighter.
extern qxitem p1_freeze_light_item;
extern qxitem p2_freeze_light_item;
extern qxitem p1_freeze_proc_item;
extern qxitem p2_freeze_proc_item;
