#pragma once
// Controller set-up screen: its switch handlers (press processes).
#include "kernel/switch.h"
#include "platform/os/OSTypes.h"

f32 p_cnt_setup_l2_button();
f32 p_cnt_setup_r2_button();
f32 p_cnt_setup_l1_button();
f32 p_cnt_setup_r1_button();
f32 p_cnt_setup_rup_button();
f32 p_cnt_setup_rrt_button();
f32 p_cnt_setup_rdn_button();
f32 p_cnt_setup_rlt_button();
f32 p_cnt_setup_select_button();
f32 p_cnt_setup_las_button();
f32 p_cnt_setup_start_button();
f32 p_cnt_setup_lup_button();
f32 p_cnt_setup_lrt_button();
f32 p_cnt_setup_ldn_button();
f32 p_cnt_setup_llt_button();

// Per-player use of the temporary button mapping.
extern u32 p1_use_temp_pad_array;
extern u32 p2_use_temp_pad_array;

// The players' temporary maps: the map set up without a profile, or the one being edited.
extern pad_table tmp_pad1_array[NUM_SWITCHES];
extern pad_table tmp_pad2_array[NUM_SWITCHES];

// Copies player 0 or 1's live map: destination 1 into the temporary map, 2 into the player's
// profile with the live rumble switch, 3 into the default profile. 1 done, 0 another destination.
s32 save_controller_settings(s32 player, s32 destination);
// Fills the live map: source 0 the defaults, 1 the temporary map, 2 the profile (with its rumble
// switch). A stored map whose masks are not each of the 17 buttons once gives the defaults.
// 1 done, 0 another source.
s32 load_controller_settings(s32 player, s32 source);
// Each of the 17 buttons exactly once: anything else would leave a function without a button or
// give a row a mask the dispatch cannot name.
bool masks_are_buttons(const struct stored_pad_entry* stored);
// The maps for the moment: the defaults outside a running fight; in one, each player's profile
// map, else the temporary map when the player set one up, else the defaults.
void update_controller_settings();
