#pragma once
// The routines a script run continues at, before the move endings and get-ups exist, plainly
// minimal: each goes back to the fighter's idle loop.
#include "platform/os/OSTypes.h"

f32 p_blend_to_stance_in_10();
f32 p_reverse_to_stance_in_10();
f32 p_blend_to_fstance_in_10();
f32 p_chamber_to_stance();
f32 p_chamber_to_stance_2();
f32 p_comboexit_to_stance();
f32 j_exit();
f32 j_getup_back_3();
f32 j_getup_back_6();
f32 j_getup_back_9();
f32 j_getup_back_12();
f32 j_getup_front_12();
f32 j_getup_front_4();
f32 j_getup_sit_12();
f32 j_getup_sit_6();
f32 j_blend_to_stance_in_x();
f32 j_exit_4();
f32 j_exit_6();
