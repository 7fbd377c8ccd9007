#pragma once
// The ladder before it exists, plainly minimal: the rung's arena is the one set here.
#include "platform/os/OSTypes.h"

// Set by the ladder; the arena of rung 0 until then.
extern s32 ladder_current_bgnd;
// The arena id of the current ladder rung.
s32 ladder_get_current_bgnd();
