#pragma once
// The ship arena's rocking: the world around the ship rolls and pitches, its props sway on
// random phases, its sails swing, the hull creaks and the waves splash when the world rolls far
// to one side. All motion is read from the shared sine table, so it never drifts.
#include "kernel/qx_struct.h"

struct qxsobj;

// The process's data, filled by the arena's set-up: the arena's outer model and its sky.
struct qxpdata_ship_motion {
    qxhdr header;
    qxitem sea;
    qxitem sky;
};

inline constexpr s32 SHIP_PROPS = 18;
inline constexpr s32 SHIP_SAILS = 3;
inline constexpr s32 SHIP_PARTS = SHIP_PROPS + SHIP_SAILS;
extern const u32 ship_ids[SHIP_PARTS];
extern const f32 ship_sail_yaws[SHIP_SAILS];
extern const s32 creak_sounds[3];
inline constexpr s32 SHIP_SPLASH_SOUND = 1371;

struct ship_part {
    qxitem sobj; // a weak reference
    s32 phase;   // in sine-table steps
    f32 base_yaw; // sails only
};
// The parts of the running ship process, valid from its set-up on.
extern ship_part subobject_array[SHIP_PARTS];
// The countdown to the next creak; kept from one visit to the next.
extern f32 pause_ticks;

// The process (priority 14, tiny stack): set-up once, then one pass a tick for ever.
f32 p_ship_motion_ctrl();
