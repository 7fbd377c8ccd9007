#pragma once
// Whether a player may do a finishing move now, before the style signs' services exist, plainly
// minimal: finishing moves allowed, the match over and that player (0 or 1) its winner.
#include "platform/os/OSTypes.h"

s32 can_i_do_galdreth_now(s32 player);
