#pragma once
// The running fighter's bleeding at the gut or the face, before the per-player chores exist:
// level 1 small, 2 medium, 3 large; any other level nothing.
#include "platform/os/OSTypes.h"

void gut_bleed_me(s32 level);
void face_bleed_me(s32 level);
