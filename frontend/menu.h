#pragma once
// The menu stack, the pause menu, and the kit's debug character sets the menus print with.
//
// Only the least of the menus exists: a menu on the stack has no rows and draws nothing; the
// control routine closes the menu on top when its player presses Start, and closing the last
// menu ends the pause.
#include "platform/kit3d/RtCharset.h"
#include "platform/os/OSTypes.h"

// Set while the rows of the active menu cannot be chosen (the cursor still shows).
extern u32 menu_selection_disabled;

void menu_selection_off();
void menu_selection_on();

inline constexpr s32 MENU_STACK_SIZE = 10;
inline constexpr s32 MENU_PAUSE = 0;
inline constexpr s32 MENU_MINIGAME_PAUSE = 4;

// 1 while a menu is up.
extern u32 menu_on;
// The player (0 or 1) whose Start press opened the pause menu.
extern u32 pause_pad;
extern s32 menu_stack[MENU_STACK_SIZE];
extern s32 menu_stack_depth;
// Runs of menu_ctrl_handler since start-up.
extern u32 menu_ctrl_handler_runs;

// Pushes a menu; 0 (with a message) when the stack would grow past its depth.
s32 push_menu(s32 menu);
// Empties the menu stack.
void menu_init();
// Pauses the processes and prepares the pause menu.
void init_pause_menu();
void menu_ctrl_handler();
void menu_display_handler();

// The kit's two debug character sets.
extern RtCharset* std_charset;
extern RtCharset* debug_charset;
void create_charsets();
void destroy_charsets();
