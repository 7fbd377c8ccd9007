#pragma once
// The fighting-style signs before they exist, plainly minimal: nothing shows.
#include "platform/os/OSTypes.h"

void show_fighting_style(s32 slot, s32 player);
