/*
 * Answers the options menu: the four row handlers share one action, which marks the option as
 * selected on either a back press or the choose button, and the two screens hand a title and the
 * same game state to run_least_screen.
 */
#include "frontend/options_least.h"

#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/screen_least.h"

namespace {
constexpr s32 GAME_STATE_OPTIONS = 18;

void choose_or_back() {
    if (ck_pad_back() || ck_modeselect_button()) set_option_selected();
}
} // namespace

void options_game_options_ctrl(s32) {
    choose_or_back();
}
void options_sound_ctrl(s32) {
    choose_or_back();
}
void options_controller_setup_ctrl(s32) {
    choose_or_back();
}
void options_display_ctrl(s32) {
    choose_or_back();
}
void options_menu_disp(const char*, s32 x, s32 y, s32 selected, s32 row) {
    display_options_menu_item(x, y, selected, row);
}

f32 p_game_options() {
    run_least_screen("GAME OPTIONS", GAME_STATE_OPTIONS);
}
f32 p_adjust_screen() {
    run_least_screen("DISPLAY", GAME_STATE_OPTIONS);
}
