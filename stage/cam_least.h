#pragma once
// The camera the fight needs before the camera Parts exist, plainly minimal: init_camera makes
// the kit camera and the camera process, whose programs hold one fixed view of the fight line;
// the round intro reports done at once.
#include "kernel/qx_proc.h"

inline constexpr u32 PID_CAMERA = 0x5005;
inline constexpr s32 PRIORITY_CAMERA = 25;

extern qxproc* camera_proc;
extern u32 force_midpoint_calculation_update;
extern u32 intro_finished;

// 1 when it made the camera, 0 when one exists or it could not be made.
s32 init_camera();
void turn_camera_on();
f32 p_camera_proc();
f32 p_intro_camera();
f32 p_attract_camera();
void skip_camera_intro();
u32 intro_done();
void reset_camera_paths();
u32 end_round_camera_done();
