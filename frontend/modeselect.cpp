#include "frontend/modeselect.h"

// Not built yet: the press ends at once.
f32 p_modeselect_l1_button() {
    return -1.0f;
}

void msel_init_global_items() {}
