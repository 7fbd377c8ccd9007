#include "frontend/attract.h"

// Not built yet: the press ends at once.
f32 p_atm_rdn_button() {
    return -1.0f;
}
f32 p_atm_start_button() {
    return -1.0f;
}

u32 atm_current_page = 0;
u32 kata_mode = 0;
