/*
 * Runs list menus from static row tables. The top id on menu_stack picks a menu_desc, and its
 * cursor_row picks the one row whose control routine runs, while the display pass goes through
 * each row. In a frame the control runs first and the cursor moves after it, so a press acts on
 * the row the cursor was already on. push_menu and pop_menu keep menu_on in step with the stack
 * and lift the selection lock; the accept and back tests leave the pressing player in menu_pad.
 */
#include "frontend/menu.h"

#include "frontend/modeselect.h"
#include "frontend/modeselect_options.h"
#include "frontend/menu_pause.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "render/fonts.h"
#include "sound/snd_req.h"
#include "sound/sound.h"

namespace {

constexpr s32 GAME_STATE_MODE_SELECT = 11;
constexpr u32 PAUSE_MOVE_SOUND = 463;
constexpr u32 MENU_MOVE_SOUND = 1133;

// The tables carry no count: row_count and the row loops stop at the null label, so that closing
// entry must stay last.
const menu_item pause_menu[] = {
    {"CONTINUE", main_menu_disp, menu_continue_ctrl},
    {"MOVELIST/PROFILE", main_menu_disp, main_menu_movelist_profile_ctrl},
    {"PLAYER SELECT", main_menu_disp, main_menu_goto_pselect_ctrl},
    {"MAIN MENU", main_menu_disp, main_menu_goto_modeselect_ctrl},
    {nullptr, nullptr, nullptr},
};

const menu_item mode_select_menu[] = {
    {"ARCADE", mode_menu_disp, mode_menu_ctrl},
    {"VERSUS", mode_menu_disp, mode_versus_ctrl},
    {"PRACTICE", mode_menu_disp, mode_menu_ctrl},
    {"OSTVARIN", mode_menu_disp, mode_profile_required_ctrl},
    {"THE KELDROSS", mode_menu_disp, mode_profile_required_ctrl},
    {"PLAYER PROFILE", mode_menu_disp, mode_menu_ctrl},
    {"OPTIONS", mode_menu_disp, mode_menu_ctrl},
    {"MEDRALT", mode_menu_disp, mode_menu_ctrl},
    {nullptr, nullptr, nullptr},
};

const menu_item options_menu[] = {
    {"GAME OPTIONS", options_menu_disp, options_game_options_ctrl},
    {"SOUND OPTIONS", options_menu_disp, options_sound_ctrl},
    {"CONTROLLER SETUP", options_menu_disp, options_controller_setup_ctrl},
    {"DISPLAY", options_menu_disp, options_display_ctrl},
    {nullptr, nullptr, nullptr},
};

const menu_item medralt_menu[] = {
    {"UNLOCKED", medralt_menu_disp, medralt_profile_required_ctrl},
    {"ENDINGS", medralt_menu_disp, medralt_profile_required_ctrl},
    {"DEVELOPMENT", medralt_menu_disp, medralt_profile_required_ctrl},
    {"PRIZES", medralt_menu_disp, medralt_profile_required_ctrl},
    {"PRODUCTS", medralt_menu_disp, medralt_profile_required_ctrl},
    {"MAKING OF QX", medralt_menu_disp, medralt_menu_ctrl},
    {"QX HISTORY", medralt_menu_disp, medralt_menu_ctrl},
    {"VORLO", medralt_menu_disp, medralt_menu_ctrl},
    {nullptr, nullptr, nullptr},
};

const menu_item hgv_pause_menu[] = {
    {"RESUME", hgv_menu_disp, menu_continue_ctrl},
    {"MAIN MENU", hgv_menu_disp, main_menu_goto_modeselect_ctrl},
    {nullptr, nullptr, nullptr},
};

s32 row_count(const menu_desc& menu) {
    s32 n = 0;
    while (menu.items[n].label) ++n;
    return n;
}

bool is_menu_id(s32 id) {
    return id >= 0 && id < MENU_COUNT;
}

// Outside mode select a player who is not playing (state 0) or whose pad the quest drives
// (state 4) does not move the cursor.
bool moves_cursor(s32 player, s32 sw) {
    if (!check_switch_edge(player, sw)) return false;
    if (game_state == GAME_STATE_MODE_SELECT) return true;
    const u32 state = player == 0 ? p1_state : p2_state;
    return state != 0 && state != 4;
}

bool pressed_by_either(s32 sw) {
    // Both players are tested before the results are joined, so the second test runs even when the
    // first says yes; two presses in one frame still make one step.
    const bool first = moves_cursor(0, sw);
    const bool second = moves_cursor(1, sw);
    return first || second;
}

} // namespace

// Entries must stand in the order of the MENU_ constants, because ids index this table directly.
// Rows run downwards from y: the pause menu starts at 285 with spacing 25, so its four rows are at
// 285, 260, 235 and 210.
menu_desc main_menu_tbl[MENU_COUNT] = {
    {pause_menu, MENU_PAUSE, 232, 285, 0, 0, 25},
    {mode_select_menu, MENU_MODE_SELECT, 20, 375, 0, 0, 37},
    {options_menu, MENU_OPTIONS, 22, 335, 0, 0, 37},
    {medralt_menu, MENU_MEDRALT, 20, 375, 0, 0, 37},
    {hgv_pause_menu, MENU_MINIGAME_PAUSE, 232, 285, 0, 0, 25},
};

s32 menu_stack[MENU_STACK_SIZE] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
s32 menu_stack_ptr = 0;
u32 menu_on = 0;
u32 f_disable_menu_selecting = 0;
u32 menu_pad = 0;
u32 f_back_button_pressed = 0;
u32 pause_pad = 0;
RtCharset* std_charset = nullptr;
RtCharset* debug_charset = nullptr;

// Leaves pause_procs alone, unlike pop_menu, and leaves the cursor rows to push_menu.
void menu_init() {
    for (s32& entry : menu_stack) entry = -1;
    menu_stack_ptr = 0;
    menu_on = 0; // an empty stack holds no menu, and the pause may open again
    menu_selection_on();
}

s32 push_menu(s32 id) {
    // The ninth menu goes into index 8 and leaves the pointer at 9, so a tenth push is refused and
    // index 9 keeps its -1.
    if (menu_stack_ptr >= MENU_STACK_DEPTH) {
        menu_stack_ptr = MENU_STACK_DEPTH;
        debug_error_message("Menu Stack overflow! Too many nested menu's!");
        return 0;
    }
    menu_on = 1;
    menu_stack[menu_stack_ptr++] = id;
    // The cursor is reset on a push but not on a pop, so going back to a parent menu finds its
    // cursor where it was.
    if (is_menu_id(id)) main_menu_tbl[id].cursor_row = 0;
    menu_selection_on();
    return 1;
}

s32 pop_menu() {
    s32 removed = 0;
    if (menu_stack_ptr > 0) {
        menu_stack[--menu_stack_ptr] = -1;
        removed = 1;
    }
    menu_selection_on();
    // This also runs when the stack was already empty, so an extra pop returns 0 but still ends
    // the pause.
    if (menu_stack_ptr == 0) {
        menu_on = 0;
        pause_procs = 0;
    }
    return removed;
}

s32 get_active_menu_id() {
    // The -1 fails is_menu_id, so the handlers do nothing without a menu.
    if (!menu_on || menu_stack_ptr <= 0) return -1;
    return menu_stack[menu_stack_ptr - 1];
}

void menu_selection_on() {
    f_disable_menu_selecting = 0;
}

void menu_selection_off() {
    f_disable_menu_selecting = 1;
}

void menu_ctrl_handler() {
    const s32 id = get_active_menu_id();
    if (is_menu_id(id)) {
        // The menu is fixed before the control runs, so a control that pushes or pops does not
        // make this loop walk another menu's rows.
        const menu_desc& menu = main_menu_tbl[id];
        for (s32 row = 0; menu.items[row].label; ++row)
            if (row == menu.cursor_row && menu.items[row].control) menu.items[row].control(row);
        del_string_obj_by_id(OID_MENU_TEXT);
    }
    // Looks up the active menu again: after a control pushed a menu, the new one's cursor can move
    // in this same frame, and after the last pop nothing moves.
    run_common_menu_ctrl();
}

void run_common_menu_ctrl() {
    const s32 id = get_active_menu_id();
    if (!is_menu_id(id) || f_disable_menu_selecting) return;
    // Set again on each frame the pause menu is unlocked; the lock test above skips this while the
    // quit question is up.
    if (id == MENU_PAUSE || id == MENU_MINIGAME_PAUSE) {
        mute_all_game_sounds();
        pause_procs = 1;
    }
    menu_desc& menu = main_menu_tbl[id];
    const s32 rows = row_count(menu);
    if (rows == 0) return;
    if (pressed_by_either(SW_LDN)) {
        menu_move_sound();
        // Wraps at both ends: with four rows, down from row 3 gives 0 and up from row 0 gives 3.
        if (++menu.cursor_row >= rows) menu.cursor_row = 0;
    }
    if (pressed_by_either(SW_LUP)) {
        menu_move_sound();
        if (--menu.cursor_row < 0) menu.cursor_row = rows - 1;
    }
}

void menu_move_sound() {
    const s32 id = get_active_menu_id();
    if (id == MENU_PAUSE || id == MENU_MINIGAME_PAUSE) snd_req(PAUSE_MOVE_SOUND);
    else if (id >= MENU_MODE_SELECT && id <= MENU_MEDRALT) snd_req(MENU_MOVE_SOUND);
}

void menu_display_handler() {
    if (menu_on) display_menu(get_active_menu_id());
}

void display_menu(s32 id) {
    if (!is_menu_id(id)) return;
    menu_desc& menu = main_menu_tbl[id];
    // A menu drawn while another one is on top gets no selected row.
    const bool active = id == get_active_menu_id();
    s32 y = menu.y;
    for (s32 row = 0; menu.items[row].label; ++row) {
        menu.row_drawn = row;
        const s32 selected = active && row == menu.cursor_row ? 1 : 0;
        if (menu.items[row].display)
            menu.items[row].display(menu.items[row].label, menu.x, y, selected, row);
        y -= menu.row_spacing;
    }
}

s32 ck_modeselect_button() {
    if (f_disable_menu_selecting) return 0;
    for (s32 player = 0; player < 2; ++player) {
        const u32 state = player == 0 ? p1_state : p2_state;
        // State 4 may not accept, but state 0 may: the press itself moves that player to state 2.
        // Player 0 is tested first and wins when both press together.
        if (state == 4) continue;
        if (!check_switch_edge(player, SW_RDN) && !check_switch_edge(player, SW_START)) continue;
        menu_pad = u32(player);
        if (state == 0) set_player_state(player, 2);
        return 1;
    }
    return 0;
}

s32 ck_pad_back() {
    if (f_disable_menu_selecting) return 0;
    for (s32 player = 0; player < 2; ++player) {
        // Unlike the accept test, this one does not look at the player's state.
        if (!check_switch_edge(player, SW_RLT)) continue;
        f_back_button_pressed = 1;
        menu_pad = u32(player);
        return 1;
    }
    return 0;
}

void create_charsets() {
    const RwRGBA text = {200, 200, 200, 255};
    const RwRGBA standard = {80, 80, 80, 255};
    const RwRGBA selected = {80, 0, 0, 255};
    // The two sets share the text colour and differ in the background, grey or dark red.
    std_charset = RtCharsetCreate(&text, &standard);
    debug_charset = RtCharsetCreate(&text, &selected);
}

void destroy_charsets() {
    if (std_charset) RtCharsetDestroy(std_charset);
    if (debug_charset) RtCharsetDestroy(debug_charset);
    // Cleared so that a second call destroys nothing.
    std_charset = debug_charset = nullptr;
}
