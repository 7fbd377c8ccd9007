/*
 * Requires both flags, then compares winner with player, counted from 0.
 */
#include "pfx/galdreth_least.h"

#include "fight/game.h"

s32 can_i_do_galdreth_now(s32 player) {
    return f_galdreth_available && f_game_over && winner == player ? 1 : 0;
}
