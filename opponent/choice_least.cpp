/*
 * Answers move counts from two settable globals, whatever style or mask is asked for.
 */
#include "opponent/choice_least.h"

#include "opponent/ai.h"

s32 least_drone_moves_in_category[DRONE_NUM_CATEGORIES] = {};
s32 least_drone_special_moves = 0;

// A category of 13 or more gives 0 instead of reading past the table.
s32 drone_ai_get_num_moves_fightstyle(u32, u32 category) {
    return category < DRONE_NUM_CATEGORIES ? least_drone_moves_in_category[category] : 0;
}

// Three times the single-style count: 2 gives 6.
s32 drone_ai_get_num_moves_fightstyle_in_any(u32 category) {
    return 3 * drone_ai_get_num_moves_fightstyle(0, category);
}

s32 drone_ai_get_num_moves_special(u32) {
    return least_drone_special_moves;
}

s32 drone_ai_check_good_time_for_range_attack(DroneAI* rec) {
    return rec->dist_sq > DRONE_MIDDLE_SQ && drone_ai_get_num_moves_special(0x28) > 0;
}
