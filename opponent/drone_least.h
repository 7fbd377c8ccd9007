#pragma once
// The opponent's move choice and movement choosers before they exist, plainly minimal: every
// check answers "did not act", no style has a move of a category, no fighter a special move,
// the style change sets the slot. Each check and each
// hand-over is recorded, so that the chain's order can be seen.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

#include "fight/fight_styles.h"
using drone_move_entry = fstyle_move;

struct DroneAI;

// The names of the stand-ins called, in order, and the routines handed over.
inline constexpr u32 DRONE_TRACE_MAX = 64;
extern const char* drone_least_calls[DRONE_TRACE_MAX];
extern u32 drone_least_call_count;
extern qxproc_code drone_handoffs[DRONE_TRACE_MAX];
extern u32 drone_handoff_count;
void drone_least_clear_trace();
void drone_least_record_handoff(qxproc_code routine);

s32 drone_ai_check_attack(DroneAI* rec, s32 a, s32 b);
s32 drone_ai_check_combo_breakout(DroneAI* rec);

// The checks the AI states run (the defence and opportunity checks are in opponent/ai_defence.h).
s32 drone_ai_check_for_passive_movement(DroneAI* rec);
s32 drone_ai_check_change_style(DroneAI* rec);
s32 drone_ai_check_for_throw(DroneAI* rec);
s32 drone_ai_check_for_aggressive_movement(DroneAI* rec);
s32 drone_ai_check_for_defend_movement(DroneAI* rec);
s32 drone_ai_check_for_evade_attack(DroneAI* rec);
s32 drone_ai_check_for_evade_movement(DroneAI* rec);
s32 drone_ai_check_for_uzgrath_passive_movement(DroneAI* rec);
s32 drone_ai_check_for_aggressive_throw(DroneAI* rec);
s32 drone_ai_check_for_uzgrath_aggressive_movement(DroneAI* rec);
s32 drone_ai_check_for_berserker_movement(DroneAI* rec);
s32 drone_ai_check_for_dodge_movement(DroneAI* rec);
s32 drone_ai_check_for_knockdown_movement(DroneAI* rec);

// Move choice: 1 when the fighter may attack now (its attack lock over, free to act).
s32 drone_ai_prepare_for_attack(DroneAI* rec);
// The first style slot whose style has a move of the category, -1 none.
s32 drone_ai_fetch_fightstyle_num_with_attack(u32 category);
// Switches the active fighter to the slot (0..2); 1 when it is in that slot afterwards.
s32 drone_ai_force_change_style(DroneAI* rec, s32 slot);
// A special move of the fighter's list matching the mask, or 0.
const drone_move_entry* drone_ai_get_random_special_move(u32 mask);
// A combo opener of the style: a moves index, or -1.
s32 drone_ai_get_random_combo_opener(u32 style);
