/*
 * Works out awards by formula, with no stored state: rung 9 pays 550, rung 10 pays 1000.
 */
#include "frontend/ladder_coins_least.h"

s32 get_ladder_coin_award(s32 rung) {
    if (rung < 0 || rung > 11) return 0;
    return rung == 10 ? 1000 : rung == 11 ? 0 : 100 + 50 * rung;
}

s32 get_ladder_coin_type(s32 rung) {
    return rung < 0 || rung > 11 ? -1 : 0;
}

s32 get_curr_coin_offset() {
    return 0;
}
