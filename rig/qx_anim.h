#pragma once
// Animation players: one game object's current and previous animation (the previous one is the
// source of a cross-fade), an overall weight, and a key cursor per channel of each. The records
// themselves live in animation sections (rig/anim_record.h) and are not owned by players.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "rig/anim_record.h"

struct qxobj;
struct mirror_map;
struct qxpdata_anim;

// Called at wraps and ends, and at every pose in play mode 4, with the slot's frame.
using anim_callback = void (*)(qxpdata_anim* player, f32* frame);

// Slot flags.
inline constexpr u32 ANIM_MODE_MASK = 0x07;
inline constexpr u32 ANIM_MODE_LOOP = 0;
inline constexpr u32 ANIM_MODE_LOOP1 = 1;
inline constexpr u32 ANIM_MODE_PINGPONG = 2;
inline constexpr u32 ANIM_MODE_HOLD = 3;
inline constexpr u32 ANIM_MODE_CALLBACK = 4; // the callback at every pose; 5 to 7 play on
inline constexpr u32 ANIM_MIRRORED = 0x08;
inline constexpr u32 ANIM_PROPORTIONAL = 0x10;        // start at the previous one's relative place
inline constexpr u32 ANIM_ROOT_PASS_WEIGHT = 0x20;    // root position written with the pass weight
inline constexpr u32 ANIM_ROOT_ZERO_WEIGHT = 0x40;    // root position written with weight 0
inline constexpr u32 ANIM_NO_CAPTURE = 0x80;          // a transition keeps the previous animation
inline constexpr u32 ANIM_FROM_CAPTURE = 0x100;       // cross-fading from the captured pose
inline constexpr u32 ANIM_YAW_TURNS_OBJECT = 0x200;   // kind-2 yaw turns the object
inline constexpr u32 ANIM_REFERENCE_BONES = 0x400;    // reference-bone channels apply
inline constexpr u32 ANIM_ATTACHED_FULL_ONLY = 0x800; // object slots 1-3 only at full weight
inline constexpr u32 ANIM_PREV_TURNED = 0x1000;       // previous: root turned half a turn

struct anim_slot {
    const qxa_hdr* anim;
    u32 flags;
    f32 frame;
    f32 lo_frame;
    f32 hi_frame;
    f32 rate; // frames per tick
    anim_callback callback;
    RwV3d root_last; // root position last decoded, before weighting
    f32 yaw_last;
    f32 yaw_base;
    f32 obj_move_weight; // read from cur only
    f32 root_weight;     // read from cur only
};

// A word kept by the routine that runs on the player.
union anim_user_word {
    u32 u;
    s32 s;
    f32 f;
};

struct qxpdata_anim {
    qxhdr header;
    qxproc* proc;
    u32 proc_id;
    qxitem obj;  // qxobj
    qxitem plyr; // the object's fighter record, or none
    u32 posed_tick;
    u32 posed_count;
    anim_slot cur;
    anim_slot prev;
    f32 xfade; // weight of cur in a cross-fade; 1 = none
    f32 xfade_rate;
    f32 weight;
    f32 weight_rate;
    f32 weight_cap;
    u32 cursor_count;   // capacity of each half of cursors
    const u8** cursors; // cur's channels, then prev's from cursor_count on; wave heap
    const qxa_hdr* pose_b;
    const qxa_hdr* pose_a;
    f32 pose_blend;
    u32 pose_flags;
    anim_user_word user[7];
};

extern const qxvtbl vtbl_qxpdata_anim;

// The mirroring of the slot that _set_frameno or _set_old_frameno last decided (pose evaluation
// reads them too): the object's mirror bone table and -1, or none and +1.
extern const mirror_map* flipped_bones;
extern f32 flip_factor;

qxpdata_anim* get_qxpdata_anim();
void vdestroy_qxpdata_anim(qxhdr* player);

// The speed factor of the player's steps: the game speed, or 1 for an object that ignores it.
f32 anim_speed_factor(const qxpdata_anim* p);
// Steps 1 to 4 of advance_anim (weights and frames, no range test).
void advance_anim_weights_and_frames(qxpdata_anim* p);
s32 advance_anim(qxpdata_anim* p);
s32 _set_frameno(qxpdata_anim* p);
s32 _set_old_frameno(qxpdata_anim* p);

void get_animation_movement(qxpdata_anim* p, RwV3d* out);
void set_root_and_obj_movement_weights(qxpdata_anim* p, f32 root_weight, f32 obj_weight);
void toggle_obj_and_ani_flips(qxpdata_anim* p);
void anim_set_hiframe(qxpdata_anim* p, f32 frame);

// The player's object while it is the same instance, else 0.
qxobj* anim_player_obj(const qxpdata_anim* p);
