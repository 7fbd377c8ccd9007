#pragma once
// Stand-ins for the primitives the script functions call before the fight mechanics, camera,
// quest, attract and effect calls exist, plainly minimal: each records its call (slot and its
// parameters in the primitive's order) and does nothing else; a query answers 0. Also the few
// answers the hand-written script functions ask of the computer opponent, the move's button
// log and the hit window before those exist.
#include "fight/move_primitives_hit.h"
#include "platform/os/OSTypes.h"

struct least_primitive_call {
    u32 slot;
    u32 count;
    double value[16];      // integers, floats and code words
    const void* pointer[16]; // texts and animations
};
// The calls since the last clear (the latest 64).
u32 least_primitive_call_count();
const least_primitive_call* least_primitive_call_at(u32 i);
void least_primitive_calls_clear();
void least_primitive_record(const least_primitive_call& call);

// Answers of the computer opponent (settable by tests; 0 and -1 by default), and the hit
// window's no-throw word.
extern s32 least_drone_super_combo;
extern s32 least_drone_move_level;
s32 drone_ai_super_combo_decision();
s32 drone_move_strength_level();
// Back to the defaults above.
void least_answers_reset();
