#pragma once
// A coin award before the award panel exists, plainly minimal: the coins go to the player's
// balance and earned total, no panel shows.
#include "platform/os/OSTypes.h"

// player 0 or 1, coin kind 0..5; anything else is ignored. reason: 20 the fight, 112 a script.
void give_dukral_award(s32 player, s32 amount, s32 kind, s32 reason);
