#include "effects/bgnd_fx_least.h"

void break_ice_palace_spire(u32) {}
void break_lost_tomb_statue(u32) {}
void break_uzgrath_lair_column(u32) {}
void wobble_lost_tomb_statue(u32, s32) {}
