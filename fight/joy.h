#pragma once
// A human fighter's control loop and the fight's switch handlers. The handlers run as press
// processes with the pressing player in switch_pdata and end them with a negative result; the
// loop and the stick moves run in the fighter's own process with the active-fighter context.
#include "platform/os/OSTypes.h"

f32 p_block();
f32 switch_proc_advance_moveset();
f32 switch_proc_up();
f32 switch_proc_right();
f32 switch_proc_down();
f32 switch_proc_left();

// The first code of a human fighter's main process.
f32 p_joy_start();
// Where every move of a human fighter ends: settles it and goes on to the loop or the crouch.
f32 p_joy_entry();
// Once per tick: hands the stick to the moves; 1.0 when nothing is held.
f32 p_joy_loop();
f32 joy_duck_loop();
f32 x_angle_jump_left();
f32 x_angle_jump_right();
// The side step along the stick's side, rising to the dodge when the opponent attacks close by;
// a held stick turns it into the side walk. Returns to the caller.
void joy_step_3d(u32 step_anim, u32 walk_anim);
// The dodge speed-up of a side step, once per tick.
void dodge_3d_scan();
// sign: -1.0 for a right press, +1.0 for a left press.
void dash_back_check(f32 sign);
void angle_duck_scan();

// Exec ticks within which a second press away from the opponent dashes back.
inline constexpr u32 DASH_BACK_WINDOW = 13;
// The side step's dodge: its move lock, the squared distance within which it dodges.
inline constexpr u32 MOVE_SIDE_STEP_DODGE = 0x6004;
inline constexpr f32 DODGE_DISTANCE_SQ = 9.0f;
