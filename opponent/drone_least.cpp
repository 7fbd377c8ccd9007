#include "opponent/drone_least.h"

#include "fight/move_primitives.h"

const char* drone_least_calls[DRONE_TRACE_MAX];
u32 drone_least_call_count = 0;
qxproc_code drone_handoffs[DRONE_TRACE_MAX];
u32 drone_handoff_count = 0;
s32 least_drone_counter_after_block = 0;

void drone_least_clear_trace() {
    drone_least_call_count = 0;
    drone_handoff_count = 0;
}

void drone_least_record_handoff(qxproc_code routine) {
    if (drone_handoff_count < DRONE_TRACE_MAX) drone_handoffs[drone_handoff_count++] = routine;
}

namespace {
s32 called(const char* name) {
    if (drone_least_call_count < DRONE_TRACE_MAX) drone_least_calls[drone_least_call_count++] = name;
    return 0;
}

f32 to_exit() {
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}
} // namespace

s32 drone_ai_check_attack(DroneAI*, s32, s32) { return called("check_attack"); }
f32 drone_ai_perform_combo_attack() {
    called("perform_combo_attack");
    return to_exit();
}
void drone_ai_perform_taunt(DroneAI*) { called("perform_taunt"); }
s32 drone_ai_should_counter_attack_after_block(DroneAI*) {
    called("counter_after_block");
    return least_drone_counter_after_block;
}
s32 drone_ai_check_combo_breakout(DroneAI*) { return called("combo_breakout"); }
s32 drone_ai_check_for_special_move_reaction(DroneAI*) { return called("special_move_reaction"); }
s32 drone_ai_check_for_normal_blocking(DroneAI*) { return called("normal_blocking"); }
s32 drone_ai_dizzy_watcher(DroneAI*) { return called("dizzy"); }
s32 drone_ai_freeze_watcher(DroneAI*) { return called("freeze"); }
s32 drone_ai_attacker_reacting_watcher(DroneAI*) { return called("attacker_reacting"); }
s32 drone_ai_attacker_defenseless_watcher(DroneAI*) { return called("attacker_defenseless"); }
s32 drone_ai_attacker_not_facing_watcher(DroneAI*) { return called("attacker_not_facing"); }
s32 drone_ai_push_watcher(DroneAI*) { return called("push"); }
s32 drone_ai_taunt_watcher(DroneAI*) { return called("taunt"); }
s32 drone_ai_charge_up_watcher(DroneAI*) { return called("charge_up"); }
s32 drone_ai_opponent_inair_watcher(DroneAI*) { return called("opponent_inair"); }
s32 drone_ai_vezhrak_watcher(DroneAI*) { return called("vezhrak"); }
s32 drone_ai_vomit_watcher(DroneAI*) { return called("vomit"); }
s32 drone_ai_duck_watcher(DroneAI*) { return called("duck"); }
s32 drone_ai_beating_the_snot_out_of_him_watcher(DroneAI*) { return called("beating"); }
void drone_ai_check_next_AIState(DroneAI*) { called("next_AIState"); }
void drone_ai_process_state(DroneAI*) { called("process_state"); }
f32 drone_ai_avoid_danger_area_now() { return to_exit(); }
f32 drone_ai_avoid_position_now() { return to_exit(); }
f32 side_step_to_center_with_jexit() { return to_exit(); }
f32 drone_ai_attack_obstacle_now() { return to_exit(); }
