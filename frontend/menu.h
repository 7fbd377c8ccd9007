#pragma once
// The list menus: a static table of menus, each a list of rows with a display routine and a
// control routine, and a stack of menu ids whose top is the active menu. The main loop runs the
// active menu's cursor row once per frame and the renderer draws the active menu.
#include "platform/kit3d/RtCharset.h"
#include "platform/os/OSTypes.h"

// A row's label names it (it is not drawn: the display routines draw artwork).
using menu_display_routine = void (*)(const char* label, s32 x, s32 y, s32 selected, s32 row);
using menu_control_routine = void (*)(s32 row);

struct menu_item {
    const char* label; // 0 ends the rows
    menu_display_routine display;
    menu_control_routine control;
};

struct menu_desc {
    const menu_item* items;
    s32 id; // its index in main_menu_tbl
    s32 x, y;
    s32 cursor_row;
    s32 row_drawn;
    s32 row_spacing; // taken from y for each following row
};

inline constexpr s32 MENU_PAUSE = 0;
inline constexpr s32 MENU_MODE_SELECT = 1;
inline constexpr s32 MENU_OPTIONS = 2;
inline constexpr s32 MENU_MEDRALT = 3;
inline constexpr s32 MENU_MINIGAME_PAUSE = 4;
inline constexpr s32 MENU_COUNT = 5;

// Texts a row's display routine makes for one frame.
inline constexpr u32 OID_MENU_TEXT = 0x2034;

extern menu_desc main_menu_tbl[MENU_COUNT];

inline constexpr s32 MENU_STACK_SIZE = 10;
// At most nine menus are stacked; free entries hold -1.
inline constexpr s32 MENU_STACK_DEPTH = MENU_STACK_SIZE - 1;
extern s32 menu_stack[MENU_STACK_SIZE];
extern s32 menu_stack_ptr; // menus on the stack
extern u32 menu_on;        // non-zero while a menu is on the stack
// While set the cursor stays and the rows' accept and back tests answer no.
extern u32 f_disable_menu_selecting;
// The player whose press last chose or backed out of a row, and whether it was the back press.
extern u32 menu_pad;
extern u32 f_back_button_pressed;
// The player who opened the pause menu.
extern u32 pause_pad;

void menu_init();
// 1 when id became the active menu; 0 with nine menus stacked (reported).
s32 push_menu(s32 id);
// 1 when a menu was removed; the last one (or an empty stack) ends the menus and the pause.
s32 pop_menu();
s32 get_active_menu_id();
void menu_selection_on();
void menu_selection_off();

void menu_ctrl_handler();
void run_common_menu_ctrl();
void menu_move_sound();
void menu_display_handler();
void display_menu(s32 id);

// The rows' accept test (A or START, player 0 first) and back test (B).
s32 ck_modeselect_button();
s32 ck_pad_back();

// The kit's two debug character sets.
extern RtCharset* std_charset;
extern RtCharset* debug_charset;
void create_charsets();
void destroy_charsets();
