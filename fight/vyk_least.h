#pragma once
// The move callbacks before they exist, plainly minimal: every entry is empty.
#include "platform/os/OSTypes.h"

// Runs callback n (0..52) when it is set.
void vyk_call(s32 n);
