/*
 * Reports no defeat and sends both intro routines straight on to p_joy_start.
 */
#include "fight/uzgrath_least.h"

#include "fight/fighter_start_least.h"

s32 g_uzgrath_intro_tap_out_f = 0;

s32 ck_uzgrath_defeated() {
    return 0;
}

void ck_uzgrath_defeated_fade_away() {}

void play_uzgrath_wins_music() {}

f32 uzgrath_taunt_cam_cut() {
    return p_joy_start();
}

f32 uzgrath_wait_for_intro() {
    return p_joy_start();
}
