#pragma once
// The ladder's and the wager's coin kinds and amounts before the ladder screen owns them,
// plainly minimal: one coin kind (0) for every rung and wager, the rung's amount rising by 50
// from 100 and 1000 for the finished ladder.
#include "platform/os/OSTypes.h"

s32 get_ladder_coin_award(s32 rung);
// -1 for a rung outside 0..11.
s32 get_ladder_coin_type(s32 rung);
s32 get_curr_coin_offset();
