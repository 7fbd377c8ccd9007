/*
 * Keeps both fighters' script words and the settable answers in globals, which reset_script_words
 * returns to their defaults.
 */
#include "fight/script_plyr_least.h"

#include "rig/plyr.h"

namespace {
plyr_script_words g_words[2] = {};
}

s32 least_drone_super_combo = 0;
s32 least_drone_move_level = -1;
u32 least_buttons_pressed = 0;
s32 g_no_throw_f = 0;

plyr_script_words& script_words(qxpdata_plyr* record) {
    // A record other than the second, null included, gets the first side's words.
    return g_words[record == &_qxpdata_plyrs[1] ? 1 : 0];
}

void reset_script_words() {
    g_words[0] = g_words[1] = {};
    least_drone_super_combo = 0;
    least_drone_move_level = -1;
    least_buttons_pressed = 0;
    g_no_throw_f = 0;
}

s32 drone_ai_super_combo_decision() {
    return least_drone_super_combo;
}

s32 drone_move_strength_level() {
    return least_drone_move_level;
}

s32 was_button_pressed(s32 sw) {
    // The range test comes first, because shifting a 32-bit value by 32 or more is undefined.
    return sw >= 0 && sw < 32 && (least_buttons_pressed >> sw) & 1;
}
