#pragma once
// The pause menus of a fight, the quest introduction and the mini-games (menus 0 and 4): their
// pictures in the message overlay above the frozen game, the rows' controls, the quit question
// with its wager warning, and the ways out of a match (mode select, player select), each saving
// both profiles first.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

// Object ids.
inline constexpr u32 OID_PAUSE_FADE_BOX = 0x2057;
inline constexpr u32 OID_PAUSE_MENU = 0x206f;     // background and cursor
inline constexpr u32 OID_QUIT_QUESTION = 0x2020;  // backdrop and wager warning
inline constexpr u32 OID_QUEST_STICKERS = 0x900e;

// Section 1's pictures (found in whichever slot holds the section).
inline constexpr u32 ART_PAUSE_FADE_BOX = 0x10086;
inline constexpr u32 ART_PAUSE_BGND = 0x1008C;
inline constexpr u32 ART_PAUSE_CURSOR = 0x1008D;
inline constexpr u32 ART_QUIT_BKDROP = 0x1008E;
inline constexpr u32 ART_MINIGAME_PAUSE_BGND = 0x1008F;
inline constexpr u32 ART_MINIGAME_QUIT_BKDROP = 0x10090;

// The leaving processes.
inline constexpr u32 PID_FADE_TO_MENU = 0x204d;

// The menu's pictures; fade_box_item (render/image.h) is the leaving fade's box.
extern qxitem pause_menu_fadebox_item;
extern qxitem pause_menu_bgnd_item;
extern qxitem pause_menu_cursor_item;
extern qxitem quitmatch_bkdrop_item;
extern qxitem save_profile_sticker_item;
extern qxitem disable_pselect_sticker_item;

// The quit question: up, answered yes, and whether it is the quest's.
extern u32 f_ask_quitmatch;
extern u32 f_do_quitmatch;
extern u32 f_ask_quitjourney;

// Called by the main loop just before it pushes a pause menu.
void init_pause_menu();
void delete_pause_menu();

void menu_continue_ctrl(s32 row);
void main_menu_movelist_profile_ctrl(s32 row);
void main_menu_goto_pselect_ctrl(s32 row);
void main_menu_goto_modeselect_ctrl(s32 row);
// 1 once the question has been answered yes (the quest's when ask_quest is set).
s32 handle_quitmatch(s32 ask_quest);

void main_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
void hgv_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);

f32 p_fade_to_mode_select_proc();
f32 p_fade_to_pselect_proc();
// Inside a leaving process: fades out, keeps the game paused and saves both profiles with their
// messages.
void do_profile_save();
