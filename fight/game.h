#pragma once
// Fight globals that the kernel reads and the screen change resets.
#include "platform/os/OSTypes.h"

// The two fighters' life: 1.0 full, 0.0 knocked out.
extern f32 p1_life;
extern f32 p2_life;
// Not 0 while the 3D display is switched off.
extern u32 display_off;
// Non-zero while a loading screen with a load meter is up.
extern s32 f_load_meter_active;
// Debug switch: the frame render draws the collision shapes when set.
extern s32 b_render_collision_regions;

// The forced arena, -1 for none.
extern s32 force_bgnd_num;
// Attract-mode loops played.
extern u32 attract_loops;
// Non-zero while the strength-test or the shell-game mini-game runs.
extern u32 hagvorn_game;
extern u32 lirvask_game;

// Fight flags; every screen change clears them and sets f_game_over.
extern u32 fight_on;
extern u32 f_round_over;
extern u32 f_game_over;
extern u32 f_galdreth_finished;
extern u32 f_galdreth_available;
extern u32 f_galdreth_was_done;
extern u32 f_plyr_finished_game;
extern u32 b_game_timer_off;
