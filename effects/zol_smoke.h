#pragma once
// The family's shared smokes: the bone smoke trails (effect ids 8, 16, 21, 23), the whole-body
// smoke (ids 19, 24, 29, 33), the acid bath's smoke per fighter, spit drops that splat on the
// floor, and the dust of a fist on getting up.
#include "effects/zol.h"

struct qxobj;
struct qxpdata_plyr;

// ---- smoke kinds of the bone smoke trail ----

struct smoke_kind {
    qxobj* obj; // the fighter of the latest start of this kind
    u8 start_colour[4];
    u8 end_colour[4];
    u8 colour_step[4];
    f32 start_size, end_size, size_step;
    RwV3d prev_emission; // where this kind last gave birth
    s32 bone;
    f32 life;     // ticks, into user_float[0]
    f32 emission; // ticks, into user_float[1]
    f32 rise;     // upward speed of a new particle per tick
    u32 art;
    u32 fighter_art; // 1: art from the fighter's shared art; 0: the game's puff sheet
    u32 flipbook;    // 1: the flip-book below (with fighter art)
    zol_flipbook fb;
};
inline constexpr s32 SMOKE_KINDS = 5;
// Program-wide: the object, bone and previous emission point of a kind are shared by every
// running trail of that kind; the latest start or birth wins.
extern smoke_kind gSmokeTable[SMOKE_KINDS];

// The game art's grey-white puff sheet.
inline constexpr u32 SMOKE_PUFF_ART = 0x1007C;

// Skeleton segments of the whole-body smoke: two sets of twelve, start and end bones.
inline constexpr s32 SKELETON_SEGMENTS = 12;
extern const s32 skeleton_start_bone_id[2 * SKELETON_SEGMENTS];
extern const s32 skeleton_end_bone_id[2 * SKELETON_SEGMENTS];
extern const f32 skeleton_radius_table[SKELETON_SEGMENTS];

// Acid-bath segments: row, column.
extern const s32 acid_smoke_start_bone_id[2][3];
extern const s32 acid_smoke_end_bone_id[2][3];

// Moves the colour one step toward the kind's end colour, never past it.
void adjust_colors(u8* colour, s32 kind);

// One trail of the kind from the running fighter (one step of ids 8, 16, 21, 23).
void start_bone_smoke_trail(s32 kind);
f32 pfx_attach_smoke_to_bone_proc();
// Smoke rising from the fighter's whole skeleton for `emission` ticks.
void start_body_smoke(qxobj* fighter, f32 emission);
f32 pfx_react_attach_smoke_to_bones_proc();

// ---- the acid bath's smoke ----

inline constexpr s32 ACID_SMOKE_STOP = 0;
inline constexpr s32 ACID_SMOKE_BIRTHS = 1;
inline constexpr s32 ACID_SMOKE_IDLE = 2;

// Starts the fighter's smoke (handles p1_acid_smoke_item, p2_acid_smoke_item, by the object
// id: 0x1001 the first player's); nothing while the fighter's handle names a live smoke.
void start_buddah_acid_smoke(qxobj* fighter);
// The status of the fighter's smoke when its handle names a live one; otherwise nothing.
void update_buddah_acid_smoke_status(qxobj* fighter, s32 status);
// The status, or -1 when the fighter has no smoke.
s32 buddah_acid_smoke_status(const qxobj* fighter);
f32 pfx_buddah_acid_smoke();

// ---- spit and get-up dust ----

// Spit drops from bone 16 of the object, textured with `art` of the record's shared art; each
// drop reaching the floor lays a `splat_art` splat.
void start_spit(qxobj* obj, u32 art, u32 splat_art, qxpdata_plyr* record);
f32 pfx_spit();
// Dust at a fist (bone 36 when flipped, else 37) of the running fighter.
void start_getup_fist_smoke();
f32 pfx_getup_fist_smoke();
