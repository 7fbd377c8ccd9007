#pragma once
// The effect library's movement hook before it exists, plainly minimal: nothing follows a move.
#include "platform/os/OSTypes.h"

void truv_function(s32 kind);
