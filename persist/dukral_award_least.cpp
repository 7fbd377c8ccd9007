/*
 * Credits balance and earned total together, once player, coin kind and a positive amount have
 * been checked; the reason is unused.
 */
#include "persist/dukral_award_least.h"

#include "persist/plyrprofile.h"

void give_dukral_award(s32 player, s32 amount, s32 kind, s32) {
    if ((player != 0 && player != 1) || kind < 0 || kind >= NUM_COIN_KINDS || amount <= 0) return;
    plyr_profile& p = player == 0 ? p1_profile : p2_profile;
    p.coins[kind] += u32(amount);
    p.coins_earned[kind] += u32(amount);
}
