#pragma once
// Controller set-up screen: its switch handlers (press processes).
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

// Applies the stored controller settings; the defaults stay until settings are stored.
void update_controller_settings();
