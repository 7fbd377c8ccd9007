#pragma once
// Mode select: its switch handler (press process).
#include "platform/os/OSTypes.h"

f32 p_modeselect_l1_button();

// Clears the mode-select and content-menu references (none exist yet).
void msel_init_global_items();
