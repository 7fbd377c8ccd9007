#pragma once
// The boss fighter's rules before they exist, plainly minimal: no intro taunt, no defeat.
#include "platform/os/OSTypes.h"

inline constexpr s32 FIGHTER_UZGRATH = 8;

extern s32 g_uzgrath_intro_tap_out_f;
// 1 when the boss has just been beaten.
s32 ck_uzgrath_defeated();
void ck_uzgrath_defeated_fade_away();
// The boss's win music: nothing plays yet.
void play_uzgrath_wins_music();
// Routines of the boss's main process in round 1.
f32 uzgrath_taunt_cam_cut();
f32 uzgrath_wait_for_intro();
