#pragma once
// Morph targets: an atomic drawn between two of its geometry's morph targets, as a morph script
// says over time. One process plays every running morph record each tick; a record belongs to
// one atomic of one game object and dies with the object.
#include "kernel/qx_proc.h"
#include "platform/kit3d/RpAtomic.h"

struct qxobj;
struct morph_pdata;

inline constexpr u32 PID_MORPH = 0x500B;
inline constexpr s32 PRIORITY_MORPH = 16;

// Keys in increasing frame order, the first at frame 0; key key_count closes the script, which
// plays frames 0 to its frame - 1.
struct morph_key {
    u16 frame;
    u8 start_target; // drawn at position 0
    u8 end_target;   // drawn at position 1
    f32 position;
};
struct morph_script {
    u32 key_count;
    const morph_key* keys; // key_count + 1
};

using morph_callback = void (*)(morph_pdata* record, f32* frame);

// A generic process data record.
struct morph_pdata {
    qxhdr header;
    RpAtomic* atomic;
    RpInterpolator* interpolator;
    const morph_script* script;
    const morph_key* keys;
    u32 key_count;
    const morph_key* cursor;
    u32 flags; // play mode in bits 0-2, as for animations
    f32 frame;
    f32 lo_frame;
    f32 hi_frame;
    f32 rate; // frames per tick, not scaled by the game speed
    morph_callback callback;
};

extern qxproc* morph_proc;

qxproc* start_morph_proc();
f32 p_morph();
void do_morph(morph_pdata* record);
// On the atomic of obj's sub-object with part id `id` (0: obj's first atomic); played from the
// next tick and destroyed with obj. 0 without memory or without such an atomic.
morph_pdata* obj_start_morph(qxobj* obj, u32 id, const morph_script* script, u32 flags);
s32 morph_set_script(morph_pdata* record, const morph_script* script, u32 flags);
s32 pose_morph(morph_pdata* record);
s32 set_morph_frameno(morph_pdata* record);
const morph_key* morph_find_frame(morph_pdata* record, const morph_key* cursor);
