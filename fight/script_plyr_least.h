#pragma once
// The fighter words and fight facts the script functions use before the fight mechanics hold
// them, plainly minimal: one side record per fighter record, and settable answers for the
// computer opponent's decisions and the move's button log.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

struct plyr_script_words {
    s32 pending_function;
    s32 exit_param[4];
    f32 exit_float1;
    s32 stick_lock;
    s32 block_lock;
    s32 style_switch_count;
    s32 attack_result; // 0 missed, 1 hit, 2 blocked
};
plyr_script_words& script_words(qxpdata_plyr* record);
inline s32& pending_script_function(qxpdata_plyr* record) {
    return script_words(record).pending_function;
}
void reset_script_words();

// Answers of the computer opponent and the move's button log (for tests; 0 and -1 by default).
extern s32 least_drone_super_combo;
extern s32 least_drone_move_level;
extern u32 least_buttons_pressed; // a bit per switch
s32 drone_ai_super_combo_decision();
s32 drone_move_strength_level();
s32 was_button_pressed(s32 sw);
extern s32 g_no_throw_f;
