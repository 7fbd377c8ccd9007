#pragma once
// Player select: its switch handlers (press processes, pressing player in switch_pdata).
#include "kernel/qx_struct.h"

f32 p_pselect_handicap();
f32 p_pselect_bet_button();
f32 p_psel_l1_button();
f32 p_psel_r1_button();
f32 p_psel_rup_button();
f32 p_psel_rrt_button();
f32 p_psel_rdn_button();
f32 p_psel_rlt_button();
f32 p_pselect_select_button();
f32 p_pselect_start();
f32 p_psel_lup_button();
f32 p_psel_lrt_button();
f32 p_psel_ldn_button();
f32 p_psel_llt_button();
f32 p_pselect_choose();

// A player-select effect reference.
extern qxitem fire_wif_item;
