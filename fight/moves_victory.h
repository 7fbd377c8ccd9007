#pragma once
// The end-of-round moves and the generic rolls: the winner's victory pose (and the quest's), the
// dizzy loser waiting for the finishing move, the fall of the dead, the wall dodge and the
// rolls. All are fighter-process routines on the running fighter.
#include "platform/os/OSTypes.h"

// Rate of the victory loop by victory program 0..12; any other program loops at 1.0.
inline constexpr s32 NUM_IDEAL_STEP_RATES = 13;
extern const f32 ideal_step_rates[NUM_IDEAL_STEP_RATES];
f32 victory_loop_rate(s32 program);

// Animations of the style table and of the shared table these moves play.
inline constexpr u32 STYLE_ANI_VICTORY = 68;
inline constexpr u32 STYLE_ANI_VICTORY_LOOP = 69;
inline constexpr u32 SHARED_ANI_WALL_DODGE_0 = 100;
inline constexpr u32 SHARED_ANI_WALL_DODGE_1 = 101;
inline constexpr u32 SHARED_ANI_ROLL_UP = 117;
inline constexpr u32 SHARED_ANI_FRONT_ROLL_A = 118;
inline constexpr u32 SHARED_ANI_FRONT_ROLL_B = 119;
inline constexpr u32 SHARED_ANI_BACK_ROLL_A = 120;
inline constexpr u32 SHARED_ANI_BACK_ROLL_B = 121;
inline constexpr u32 SHARED_ANI_FALL_DEAD = 190;
inline constexpr u32 SHARED_ANI_DIZZY = 192;

// On the running winner: near the arena's edge with the camera beyond the fighters' midpoint,
// the camera moves to the mirror side of the midpoint, turned half round.
void turn_victory_camera_near_edge();

// Never return: the winner poses until the round is torn down.
f32 victory();
f32 journey_victory();
// Stands dizzy until the end-of-match phase is over, then falls.
f32 dizzy();
f32 fall_dead();

f32 wall_dodge();
f32 j_front_roll_left();
f32 j_front_roll_right();
f32 j_back_rollup_OUT();
f32 j_back_rollup_IN();
f32 j_ass_rollup();
