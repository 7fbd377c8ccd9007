#include "opponent/drone_least.h"

#include "opponent/ai.h"

const char* drone_least_calls[DRONE_TRACE_MAX];
u32 drone_least_call_count = 0;
qxproc_code drone_handoffs[DRONE_TRACE_MAX];
u32 drone_handoff_count = 0;
s32 least_drone_counter_after_block = 0;
s32 least_drone_can_push = 0;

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
} // namespace

s32 drone_ai_should_counter_attack_after_block(DroneAI*) {
    called("counter_after_block");
    return least_drone_counter_after_block;
}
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

s32 drone_ai_should_evade_attack(DroneAI*) { return called("should_evade_attack"); }
s32 drone_ai_can_push(DroneAI*) {
    called("can_push");
    return least_drone_can_push;
}
