#pragma once
// The finishing-move tune and a fighter's own voices before the music and voice tables exist,
// plainly minimal: nothing plays.
#include "platform/os/OSTypes.h"

void finish_music();
// Voice n of the running fighter's own voice set.
void plyr_snd_req(s32 n);
