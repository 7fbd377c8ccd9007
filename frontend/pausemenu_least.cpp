/*
 * Pauses the game for the menu and lets the player who paused resume it.
 */
#include "frontend/pausemenu_least.h"

#include "frontend/controller.h"
#include "frontend/menu.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "render/fonts.h"

void init_pause_menu() {
    pause_procs = 1;
    load_font(4);
    load_font(3);
    turn_all_rumble_motors_off();
}

void menu_continue_ctrl(s32) {
    const s32 player = s32(pause_pad);
    if (!check_switch_edge(player, SW_START) && !check_switch_edge(player, SW_RDN)) return;
    pop_menu();
    menu_delay = 30;
    pause_procs = 0;
    update_controller_settings();
    // Both edges are consumed, whichever closed the menu, so that the same press does not act
    // again once the fight resumes.
    eat_switch_edge(player, SW_RDN);
    eat_switch_edge(player, SW_START);
}

void main_menu_movelist_profile_ctrl(s32) {}
void main_menu_goto_pselect_ctrl(s32) {}
void main_menu_goto_modeselect_ctrl(s32) {}
void main_menu_disp(const char*, s32, s32, s32, s32) {}
void hgv_menu_disp(const char*, s32, s32, s32, s32) {}
