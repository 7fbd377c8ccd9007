#pragma once
// The code lookup before the code entry screens exist, plainly minimal: the first profile on the
// cards with the code is taken, no choice is offered.
#include "platform/os/OSTypes.h"

struct plyr_profile;

// The profile with the code (not in use), marked in use; result 2 found, 1 none. card and slot
// are the profile's place, -1 for none.
plyr_profile* scan_storage_for_code(s32* result, s32 player, s32 pad, const u8* code, s32* card,
                                    s32* slot, s32 x, s32 y);
