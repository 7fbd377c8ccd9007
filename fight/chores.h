#pragma once
// Per-player chores of the fight (the rest are in fight/move_primitives.h: back_to_normal, the
// round's set-up, the end-of-round check and move disabling): the round's clean-up, what a
// lying fighter decides, bleeding, the step-throw, the jump toward the opponent, the feet
// landing and the one-line routines of the scripts. All act on the running fighter.
#include "platform/os/OSTypes.h"

struct scale_key;

// After each round: the computer opponents' records reset and both fighters' bleeding stopped.
void player_postround_chores();

// A lying fighter rolls or gets up by the stick (or the computer opponent's choice), else keeps
// lying: these return, or continue the process at the chosen routine.
void front_rollup_check();
void back_rollup_check();
s32 is_fast_getup();
// A third air hit in one combo is not taken as a juggle: the fighter falls instead.
void chin3_max_air_hit_check();
// Repeat counting of the move choice from a style move entry {kind, target}.
void plyr_going_to_attack_with(const u32 entry[2]);

// Bleeding by level 1 small, 2 medium, 3 large; other levels nothing.
inline constexpr s32 BLOOD_REGION_GUT = 9;
inline constexpr s32 BLOOD_REGION_FACE = 16;
void gut_bleed_me(s32 level);
void face_bleed_me(s32 level);
// The impaled fighter loses 1/2400 of its life a tick.
inline constexpr f32 IMPALE_BLEED_RATE = -1.0f / 2400.0f;
inline constexpr u32 PID_JOURNEY_BLEEDING = 0x9015;
void start_impale_bleeding();

// The step-throw's reach: returns when the throw caught, else retracts and exits.
void step_throw_into_check();
f32 step_throw_outof_retract();

void player_feet_land_chores();
void set_jump_towards_velocities();
// Sleeps one tick when the body animation was already posed in this exec tick.
void avoid_double_ani();

// One-liners.
void zero_my_hit_count();
s32 disable_impale_check();
void set_my_float_1(f32 value);
void weapon_trail_on();
void weapon_trail_off();
// Head tracking: off for fighter 5, and for fighter 20 in style slot 0; on otherwise.
void head_tracking_on();
extern const scale_key scale_script_normal[];
void scale_me_normal();
void set_anim_hiframe(f32 frame);
void plyr_rotate_obj_y180();
