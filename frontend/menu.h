#pragma once
// The menus' row choice switch.
#include "platform/os/OSTypes.h"

// Set while the rows of the active menu cannot be chosen (the cursor still shows).
extern u32 menu_selection_disabled;

void menu_selection_off();
void menu_selection_on();
