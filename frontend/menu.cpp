#include "frontend/menu.h"

#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "platform/os/OSReport.h"
#include "render/fonts.h"

u32 menu_selection_disabled = 0;
u32 menu_on = 0;
u32 pause_pad = 0;
s32 menu_stack[MENU_STACK_SIZE] = {};
s32 menu_stack_depth = 0;
u32 menu_ctrl_handler_runs = 0;
RtCharset* std_charset = nullptr;
RtCharset* debug_charset = nullptr;

void menu_selection_off() {
    menu_selection_disabled = 1;
}

void menu_selection_on() {
    menu_selection_disabled = 0;
}

s32 push_menu(s32 menu) {
    if (menu_stack_depth >= MENU_STACK_SIZE - 1) {
        menu_stack_depth = MENU_STACK_SIZE - 1;
        OSReport("Menu Stack overflow! Too many nested menu's!\n");
        return 0;
    }
    menu_stack[++menu_stack_depth] = menu;
    menu_on = 1;
    return 1;
}

void menu_init() {
    menu_stack_depth = 0;
    menu_on = 0;
}

void init_pause_menu() {
    pause_procs = 1;
    load_font(4);
    load_font(3);
    turn_all_rumble_motors_off();
}

void menu_ctrl_handler() {
    ++menu_ctrl_handler_runs;
    if (!menu_on || !check_switch_edge(s32(pause_pad), SW_START)) return;
    eat_switch_edge(s32(pause_pad), SW_START);
    if (menu_stack_depth > 0) --menu_stack_depth;
    if (menu_stack_depth == 0) {
        menu_on = 0;
        pause_procs = 0;
    }
}

void menu_display_handler() {}

void create_charsets() {
    const RwRGBA white = {255, 255, 255, 255};
    const RwRGBA clear = {0, 0, 0, 0};
    const RwRGBA yellow = {255, 255, 0, 255};
    std_charset = RtCharsetCreate(&white, &clear);
    debug_charset = RtCharsetCreate(&yellow, &clear);
}

void destroy_charsets() {
    if (std_charset) RtCharsetDestroy(std_charset);
    if (debug_charset) RtCharsetDestroy(debug_charset);
    std_charset = debug_charset = nullptr;
}
