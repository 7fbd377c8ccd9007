#include "frontend/pselect_profbar_least.h"

void update_profile_bars() {}
void keep_profile_bar_refreshed() {}
void start_clear_profile_proc(s32) {}
f32 p_psel_l1_button() {
    return -1.0f;
}
