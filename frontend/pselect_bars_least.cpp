/*
 * Gives the side bars' calls nearly empty bodies: the three buttons restart the time-out once the
 * screen is initialised, and beyond that only the wager state is ever reset.
 */
#include "frontend/pselect_bars_least.h"

#include "frontend/fight_least.h"
#include "frontend/pselect.h"

namespace {
f32 bar_button() {
    if (f_psel_initialized) restart_psel_timeout();
    return -1.0f;
}
} // namespace

f32 p_pselect_handicap() {
    return bar_button();
}
f32 p_pselect_bet_button() {
    return bar_button();
}
f32 p_psel_r1_button() {
    return bar_button();
}

void clear_psel_bar_items() {}
void reset_psel_wager() {
    current_bet = 0;
}
void make_psel_side_bars(s32) {}
void give_back_paid_stake() {
    // Both players must have paid; with one bit set, the flags and the stake stay as they are.
    if (!(p1_select_flags & SEL_BET_PAID) || !(p2_select_flags & SEL_BET_PAID)) return;
    p1_select_flags &= ~SEL_BET_PAID;
    p2_select_flags &= ~SEL_BET_PAID;
    current_bet = 0;
}
void adjust_bet(s32, s32) {}
void psel_change_coin(s32, s32) {}
void psel_change_handicap(s32, s32) {}
void psel_arena_page(s32, s32) {}
void psel_accept_bet(s32) {}
void psel_refuse_bet(s32) {}
void psel_confirm_arena(s32) {}
void clear_psel_arena_choice() {}
