#pragma once
// What the computer opponent's perform routines call of the fight mechanics before they exist,
// plainly minimal: the fighting-style rows' stepping values and button moves (no attack lists
// yet), the attack preparation, the block, the steps, jumps and dash, the per-fighter callbacks
// and the ground-contact effect hook. Each move plays its animation to its end and returns or
// continues in the move exit, as the real one would.
#include "kernel/qx_proc.h"
#include "opponent/ai.h"
#include "platform/os/OSTypes.h"

// The stepping values of a fighting style's row.
struct fstyle_step_values {
    f32 step_fwd_rate;
    f32 step_fwd_scale;
    f32 step_back_rate;
    f32 step_back_scale;
    f32 walk_fwd_rate;
    f32 walk_back_rate;
    f32 side_step_frames;
};
const fstyle_step_values& fstyle_steps(u32 style);
// The style's button move at moves index 0..24, or 0.
const drone_move_entry* fstyle_move(u32 style, u32 index);
// No style has attack lists yet: always -1.
s32 get_random_fighting_style_attack(u32 style, u32 category);
// The routine a native move's target names, or 0.
qxproc_code fstyle_native_routine(u32 target);

void pre_attack_chores();
f32 x_block();
void step_forward();
void step_backward();
f32 joy_dash_back();
void jump_towards_opponent();
void jump_away_opponent();
void vyk_call(s32 n);
void truv_function(s32 code);
void dodge_3d_scan();
