#pragma once
// The finishing-move tune before the music Parts exist, plainly minimal: nothing plays.
#include "platform/os/OSTypes.h"
#include "sound/snd_req.h"

void finish_music();
