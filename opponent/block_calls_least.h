#pragma once
// The computer opponent's guard decisions before they exist, plainly minimal: no minimum time in
// the guard, never a fake-out, never a change of guard after a blocked attack.
#include "platform/os/OSTypes.h"

u32 drone_ai_get_min_time_in_block();
s32 drone_ai_check_block_fakeout();
s32 drone_ai_check_next_block_state();
