/*
 * Does nothing: the process routine returns -1.0 to end itself.
 */
#include "pfx/fstyle_sign_least.h"

void show_fighting_style(s32, s32) {}
f32 p_clear_fstyle_signs() {
    return -1.0f;
}
void load_fstyle_signs_async(s32, s32) {}
