#pragma once
// Mode select: the hall seen through the game camera, the list of modes at the left (menu 1)
// with its options and content submenus (menus 2 and 3), a picture and a description for the
// row under the cursor, the idle time-out back to the attract mode, and the L1 login of player
// 1. It runs as the top process in game state 11.
#include "fight/game.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

inline constexpr s32 GAME_STATE_MODE_SELECT = 11;

// Lists.
inline constexpr u32 MSEL_MODES = 0;
inline constexpr u32 MSEL_OPTIONS = 1;
inline constexpr u32 MSEL_CONTENT = 2;

// Modes of play a row leads to, beside the fight's (fight/game.h).
inline constexpr u32 MODE_VAULT = 3;
inline constexpr u32 MODE_OPTIONS = 4;
inline constexpr u32 MODE_PROFILE = 5;
inline constexpr u32 MODE_CONTENT = 7;

// option_chosen after the back action of a submenu, and after a mode choice.
inline constexpr s32 OPTION_BACK = 9;
inline constexpr s32 OPTION_NONE = -1;

// Processes.
inline constexpr u32 PID_MSEL_TIMEOUT = 0x2040;
inline constexpr u32 PID_MSEL_GOTO_ATTRACT = 0x201E;
inline constexpr u32 PID_MSEL_L1 = 0x206F;
inline constexpr u32 PID_PROFILE_REQUIRED = 0x9014;
inline constexpr u32 PID_PROFILE_BAR_REFRESH = 0x205F;
inline constexpr u32 PID_CLEAR_PROFILE_P1 = 0x2067;
inline constexpr f32 MSEL_TIMEOUT_TICKS = 2700.0f;

// Object ids.
inline constexpr u32 OID_MSEL_PICTURES = 0x205A;
inline constexpr u32 OID_MSEL_DESCRIPTION = 0x205B;
inline constexpr u32 OID_MSEL_CONTENT_PICTURES = 0x2085;
inline constexpr u32 OID_PROFILE_BAR = 0x205E;
inline constexpr u32 OID_PROFILE_BAR_P1 = 0x205F;

// Sounds.
inline constexpr u32 SND_MSEL_CHOOSE = 1138;
inline constexpr u32 SND_MSEL_REFUSED = 1136;
inline constexpr u32 SND_MSEL_BACK = 466;

// Which list the screen shows; kept across screen changes.
extern u32 active_msel_menu;
extern u32 f_mode_selected;
extern u32 f_option_selected;
// The chosen submenu row 0 to 7, OPTION_BACK, or OPTION_NONE after a mode choice.
extern s32 option_chosen;
// The row whose description is shown, -1 none.
extern s32 mode_menu_last_page;
extern u32 f_l1_processing;
// Per row the weak references of the row picture's two halves, and the backdrop's.
extern qxitem mode_menu_sel_items[8][2];
extern qxitem medralt_menu_sel_items[8][2];
extern qxitem mode_menu_bkdrop_item;

// The camera's resting place and angles in the hall; a submenu raises the third coordinate.
extern const RwV3d msel_camera_home;
inline constexpr f32 MSEL_SUBMENU_RAISE = 5.0f;

// The top-process routine of game state 11.
f32 p_mode_select();
void mode_select_init();
// Restarts the time-out, starts a card scan and keeps the profile bars refreshed.
void create_msel_timeout_proc();
f32 p_modeselect_timeout();
f32 p_back_to_msel();
f32 p_options_menu();
f32 p_msel_medralt_menu();
void options_menu_back();
void medralt_menu_back();
// The notice screen of QX HISTORY; ends in the switch back to mode select.
[[noreturn]] void show_german_history_message();
f32 p_msel_goto_attract();

// Called by the rows' control routines on accept.
void set_mode_selected();
void set_option_selected();
void set_medralt_selected();
// Called by the rows' display routines.
void display_mode_menu_item(s32 x, s32 y, s32 selected, s32 row);
void display_options_menu_item(s32 x, s32 y, s32 selected, s32 row);
void display_medralt_menu_item(s32 x, s32 y, s32 selected, s32 row);
// 1 when two players have a controller.
s32 ok_to_play_versus();

// The rows of menus 1 and 3.
void mode_menu_ctrl(s32 row);
void mode_versus_ctrl(s32 row);
void mode_profile_required_ctrl(s32 row);
void mode_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
void medralt_profile_required_ctrl(s32 row);
void medralt_menu_ctrl(s32 row);
void medralt_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
// The back action of the mode list: leaves for the attract mode.
void main_menu_goto_attract_ctrl();

// The L1 handler of game state 11 and its process.
f32 p_modeselect_l1_button();
f32 p_modeselect_l1_button_bigstack();

// Clears the row and backdrop references (the game's one-time start-up).
void msel_init_global_items();
