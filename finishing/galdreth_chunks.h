#pragma once
// Pieces of the victim thrown on a bouncing path to rest on the floor, and props carried on a
// fighter's bone: small no-stack processes over an ordinary object, one payload layout and one
// pair of hooks for both. Neither destroys its object.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qz_fleshchunk_pdata;

inline constexpr u32 PID_QZ_FLESHCHUNK = 0x601C;
inline constexpr s32 PRIORITY_QZ_FLESHCHUNK = 27;
inline constexpr f32 QZ_REST_SPEED = 0.01f;

// Called at each bounce; non-zero makes the chunk rest at once.
using qz_bounce_callback = s32 (*)(qz_fleshchunk_pdata* pdata);

struct qz_fleshchunk_pdata {
    qxhdr header; // the record's back handle
    qxitem object; // qxobj: the chunk or the prop
    s32 bounce_count;
    RwV3d base_velocity; // path: the first velocity, unflipped; carry: the offset in the bone's frame
    f32 gravity;
    qz_bounce_callback callback;
    qxitem carrier; // qxobj: the fighter whose bone carries the prop
    s32 bone;       // carry: index in the carrier's bones; negative: his own frame
    f32 restitution;
    f32 floor_height;
    s32 callback_count; // free for a callback's own count of its calls
};

// The running payload and its object, set by the pre-wake hook, cleared by the post-sleep hook.
extern qz_fleshchunk_pdata* pdata_fleshchunk;
extern qxobj* fleshchunk_obj;

// spin is the x and y spin pair (used without random_spin). The payload, or 0.
qz_fleshchunk_pdata* qz_create_flesh_path(qxobj* obj, const RwV3d* start, s32 flip, s32 random_velocity,
                                          const RwV3d* velocity, s32 random_spin, const f32* spin,
                                          qz_bounce_callback callback, f32 gravity, f32 restitution,
                                          f32 floor_height);
f32 p_qz_bounce_path();
// Starts the carry of prop on the carrier's bone (negative: his frame) at the offset: the
// payload, or 0.
qz_fleshchunk_pdata* qz_start_plyr_attach(qxobj* prop, qxobj* carrier, s32 bone, const RwV3d* offset);
f32 p_qz_plyr_attach();
void qz_fleshchunk_prewake(qxproc* proc);
void qz_fleshchunk_postsleep(qxproc* proc);
// A prop is textured with material_set_texture (stage/bgnd2.h) over its geometry's materials.
