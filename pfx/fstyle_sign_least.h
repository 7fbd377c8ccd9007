#pragma once
// The fighting-style signs before they exist, plainly minimal: nothing shows.
#include "platform/os/OSTypes.h"

void show_fighting_style(s32 slot, s32 player);
// Process routine: both players' signs go (none show yet: it ends at once).
f32 p_clear_fstyle_signs();
