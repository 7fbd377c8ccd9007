#pragma once
// Player select's side bars (handicap, wager, arena) before they are built, plainly minimal:
// no bar is made, the bar buttons only restart the time-out, and nothing a bar would change
// changes (no wager, no forced arena, both handicaps full).
#include "platform/os/OSTypes.h"

// Switch handlers of the bars: L2 handicap, R2 wager, R1 arena.
f32 p_pselect_handicap();
f32 p_pselect_bet_button();
f32 p_psel_r1_button();

void clear_psel_bar_items();
// The wager, its coin kind and the kind cursor back to 0.
void reset_psel_wager();
void make_psel_side_bars(s32 player);
// What the move processes hand to an open bar: the wager (switch 12 up, 14 down), the coin
// kind and the handicap (direction 0 left, 1 right), and the arena rows.
void adjust_bet(s32 player, s32 sw);
void psel_change_coin(s32 player, s32 direction);
void psel_change_handicap(s32 player, s32 direction);
void psel_arena_page(s32 player, s32 direction);
// The wager screen's answers and the arena bar's confirmation.
void psel_accept_bet(s32 player);
void psel_refuse_bet(s32 player);
void psel_confirm_arena(s32 player);
// A stake both players paid goes back to them (both bet_paid flags cleared); with no wager
// made, there is no stake to give.
void give_back_paid_stake();
// The arena bar's current row back to none.
void clear_psel_arena_choice();
