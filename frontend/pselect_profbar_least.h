#pragma once
// Player select's profile login before it is built, plainly minimal: L1 does nothing. The bars
// are mode select's least forms (frontend/modeselect_bars_least.h).
#include "frontend/modeselect_bars_least.h"
#include "platform/os/OSTypes.h"

f32 p_psel_l1_button();
