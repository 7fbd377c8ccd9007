#include "opponent/drone_least.h"

#include "fight/move_primitives.h"
#include "opponent/ai.h"
#include "rig/plyr.h"

const char* drone_least_calls[DRONE_TRACE_MAX];
u32 drone_least_call_count = 0;
qxproc_code drone_handoffs[DRONE_TRACE_MAX];
u32 drone_handoff_count = 0;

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

s32 drone_ai_check_attack(DroneAI*, s32, s32) { return called("check_attack"); }
s32 drone_ai_check_combo_breakout(DroneAI*) { return called("combo_breakout"); }

s32 drone_ai_check_for_passive_movement(DroneAI*) { return called("passive_movement"); }
s32 drone_ai_check_change_style(DroneAI*) { return called("change_style"); }
s32 drone_ai_check_for_throw(DroneAI*) { return called("throw"); }
s32 drone_ai_check_for_aggressive_movement(DroneAI*) { return called("aggressive_movement"); }
s32 drone_ai_check_for_defend_movement(DroneAI*) { return called("defend_movement"); }
s32 drone_ai_check_for_evade_attack(DroneAI*) { return called("evade_attack"); }
s32 drone_ai_check_for_evade_movement(DroneAI*) { return called("evade_movement"); }
s32 drone_ai_check_for_uzgrath_passive_movement(DroneAI*) { return called("uzgrath_passive_movement"); }
s32 drone_ai_check_for_aggressive_throw(DroneAI*) { return called("aggressive_throw"); }
s32 drone_ai_check_for_uzgrath_aggressive_movement(DroneAI*) {
    return called("uzgrath_aggressive_movement");
}
s32 drone_ai_check_for_berserker_movement(DroneAI*) { return called("berserker_movement"); }
s32 drone_ai_check_for_dodge_movement(DroneAI*) { return called("dodge_movement"); }
s32 drone_ai_check_for_knockdown_movement(DroneAI*) { return called("knockdown_movement"); }

s32 drone_ai_prepare_for_attack(DroneAI*) {
    const qxpdata_plyr* r = plyr_pdata;
    return r && !until_tick_holds(r->attacks_disabled_until) && drone_fighter_free();
}

s32 drone_ai_fetch_fightstyle_num_with_attack(u32) { return -1; }

s32 drone_ai_force_change_style(DroneAI*, s32 slot) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r || slot < 0 || slot > 2) return 0;
    r->active_style_slot = slot;
    r->style_anims = &r->styles[slot];
    return 1;
}

const drone_move_entry* drone_ai_get_random_special_move(u32) { return nullptr; }
s32 drone_ai_get_random_combo_opener(u32) {
    called("combo_opener");
    return -1;
}

