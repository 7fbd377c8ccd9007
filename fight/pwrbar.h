#pragma once
// The life bars with the fighters' names and plates, the round medals, and the only operations
// that change a life during a fight.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 PID_PWR_BAR = 0x2003;
inline constexpr s32 PRIORITY_PWR_BAR = 28;
inline constexpr u32 OID_PBAR = 0x2015;
inline constexpr u32 OID_PBAR_BACK = 0x2013;
inline constexpr u32 OID_PBAR_NAME = 0x2014;
inline constexpr u32 OID_P1_NAME_PLATE = 0x2050;
inline constexpr u32 OID_P2_NAME_PLATE = 0x2051;
inline constexpr u32 OID_PBAR_CENTRE = 0x204F;
inline constexpr u32 OID_MEDAL = 0x202E;
inline constexpr s32 MEDALS_PER_PLAYER = 4;
inline constexpr u32 SND_LIFE_WARNING = 454;

extern f32 p1_disp_life, p2_disp_life;
extern s32 f_p1_warning_given, f_p2_warning_given;
extern qxitem pwr_bar_proc_item;
extern qxitem p1_pbar_item, p2_pbar_item, p1_pbar_back_item, p2_pbar_back_item,
    p1_pbar_backb_item, p2_pbar_backb_item, p1_bar_icon_item, p2_bar_icon_item, pbar_cntr_item,
    pbar_cntr_dragon_item;
// The ten pieces above, null-ended.
extern qxitem* const pbar_item_list[11];
extern qxitem p1_name_item, p2_name_item;
// Slots 0..3 player 1's medals, 4..7 player 2's; weak references, so that a medal the screen
// change took is never touched again.
extern qxitem medal_objs[2 * MEDALS_PER_PLAYER];

void init_pwr_bars();
void start_powerbar_monitor();
void destroy_pwr_bars();
void update_power_bar_verts();
void update_plyr_medals();
// Change a life by delta; 1 when it has just run out.
s32 adjust_p1_life(f32 delta);
s32 adjust_p2_life(f32 delta);
s32 adjust_player_life(s32 player, f32 delta);
f32 p_power_bar_proc();
f32 p_move_pbars_off_screen();
