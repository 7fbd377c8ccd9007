#pragma once
// The move callbacks before they exist, plainly minimal: every entry is empty but the
// projectiles' that are built.
#include "platform/os/OSTypes.h"

// Runs callback n (0..52) when it is set.
void vyk_call(s32 n);
