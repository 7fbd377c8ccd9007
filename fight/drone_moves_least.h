#pragma once
// What the computer opponent's perform routines call of the fight mechanics before they exist,
// plainly minimal: the block, the steps, jumps and dash and the per-fighter callbacks (the
// ground-contact effect hook is the effect library's). Each move plays its animation to its end
// and returns or continues in the move exit, as the real one would.
#include "effects/zyp.h" // truv_function
#include "fight/fight_styles.h"
#include "fight/joy_attack.h"
#include "kernel/qx_proc.h"
#include "opponent/ai.h"
#include "platform/os/OSTypes.h"

f32 x_block();
void step_forward();
void step_backward();
f32 joy_dash_back();
void jump_towards_opponent();
void jump_away_opponent();
void vyk_call(s32 n);
void dodge_3d_scan();
