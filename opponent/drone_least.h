#pragma once
// The opponent's states, perform routines, move choice, blocking decisions, movement choosers
// and opportunity watchers before they exist, plainly minimal: every check answers "did not
// act", every routine ends in the move exit. Each check and each hand-over is recorded, so that
// the chain's order can be seen.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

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
f32 drone_ai_perform_combo_attack();
void drone_ai_perform_taunt(DroneAI* rec);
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
void drone_ai_check_next_AIState(DroneAI* rec);
void drone_ai_process_state(DroneAI* rec);
f32 drone_ai_avoid_danger_area_now();
f32 drone_ai_avoid_position_now();
f32 side_step_to_center_with_jexit();
f32 drone_ai_attack_obstacle_now();
