#pragma once
// Sound requests before the sound table exists: plainly minimal, nothing plays.
#include "platform/os/OSTypes.h"

void snd_req(u32 sound);
