#pragma once
// The arena obstacles' break and wobble effects before the effect library has them, plainly
// minimal: nothing is shown.
#include "platform/os/OSTypes.h"

void break_ice_palace_spire(u32 part_id);
void break_lost_tomb_statue(u32 part_id);
void break_uzgrath_lair_column(u32 part_id);
void wobble_lost_tomb_statue(u32 part_id, s32 strength);
