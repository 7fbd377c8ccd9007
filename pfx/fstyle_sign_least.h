#pragma once
// The fighting-style signs before they exist, plainly minimal: nothing shows.
#include "platform/os/OSTypes.h"

void show_fighting_style(s32 slot, s32 player);
// Process routine: both players' signs go (none show yet: it ends at once).
f32 p_clear_fstyle_signs();
// Queues the player's fighting-style signs for loading (none exist yet: nothing is queued).
void load_fstyle_signs_async(s32 player, s32 fighter);
