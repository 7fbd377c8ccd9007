#pragma once
// The opponent's move choice, blocking decisions, movement choosers and opportunity watchers
// before they exist, plainly minimal: every check answers "did not act", no style has a move of
// a category, no fighter a special move, the style change sets the slot. Each check and each
// hand-over is recorded, so that the chain's order can be seen.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

struct drone_move_entry;

struct DroneAI;

// The names of the stand-ins called, in order, and the routines handed over.
inline constexpr u32 DRONE_TRACE_MAX = 64;
extern const char* drone_least_calls[DRONE_TRACE_MAX];
extern u32 drone_least_call_count;
extern qxproc_code drone_handoffs[DRONE_TRACE_MAX];
extern u32 drone_handoff_count;
// The counter decision after a block (0 no, 1 yes).
extern s32 least_drone_counter_after_block;
void drone_least_clear_trace();
void drone_least_record_handoff(qxproc_code routine);

s32 drone_ai_check_attack(DroneAI* rec, s32 a, s32 b);
s32 drone_ai_should_counter_attack_after_block(DroneAI* rec);
s32 drone_ai_check_combo_breakout(DroneAI* rec);
s32 drone_ai_check_for_special_move_reaction(DroneAI* rec);
s32 drone_ai_check_for_normal_blocking(DroneAI* rec);
s32 drone_ai_dizzy_watcher(DroneAI* rec);
s32 drone_ai_freeze_watcher(DroneAI* rec);
s32 drone_ai_attacker_reacting_watcher(DroneAI* rec);
s32 drone_ai_attacker_defenseless_watcher(DroneAI* rec);
s32 drone_ai_attacker_not_facing_watcher(DroneAI* rec);
s32 drone_ai_push_watcher(DroneAI* rec);
s32 drone_ai_taunt_watcher(DroneAI* rec);
s32 drone_ai_charge_up_watcher(DroneAI* rec);
s32 drone_ai_opponent_inair_watcher(DroneAI* rec);
s32 drone_ai_vezhrak_watcher(DroneAI* rec);
s32 drone_ai_vomit_watcher(DroneAI* rec);
s32 drone_ai_duck_watcher(DroneAI* rec);
s32 drone_ai_beating_the_snot_out_of_him_watcher(DroneAI* rec);

// The checks the AI states run.
s32 drone_ai_check_for_passive_movement(DroneAI* rec);
s32 drone_ai_check_change_style(DroneAI* rec);
s32 drone_ai_check_for_throw(DroneAI* rec);
s32 drone_ai_check_for_aggressive_movement(DroneAI* rec);
s32 drone_ai_check_for_defend_movement(DroneAI* rec);
s32 drone_ai_check_for_evade_attack(DroneAI* rec);
s32 drone_ai_check_for_evade_movement(DroneAI* rec);
s32 drone_ai_check_for_uzgrath_passive_movement(DroneAI* rec);
s32 drone_ai_should_evade_attack(DroneAI* rec);
s32 drone_ai_check_for_aggressive_throw(DroneAI* rec);
s32 drone_ai_check_for_uzgrath_aggressive_movement(DroneAI* rec);
s32 drone_ai_check_for_berserker_movement(DroneAI* rec);
s32 drone_ai_check_for_dodge_movement(DroneAI* rec);
s32 drone_ai_check_for_knockdown_movement(DroneAI* rec);
s32 drone_ai_can_push(DroneAI* rec);
// The answer drone_ai_can_push gives (0 no, 1 yes).
extern s32 least_drone_can_push;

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
