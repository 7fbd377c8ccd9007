/*
 * Logs primitive calls in a ring of 64 entries, read back from oldest to newest, and keeps the
 * computer opponent's settable answers.
 */
#include "fight/script_primitives_least.h"

namespace {
least_primitive_call g_calls[64];
u32 g_call_count = 0;
} // namespace

u32 least_primitive_call_count() {
    return g_call_count < 64 ? g_call_count : 64;
}
const least_primitive_call* least_primitive_call_at(u32 i) {
    if (i >= least_primitive_call_count()) return nullptr;
    // After 70 calls first is 6, so index 0 reads entry 6, the oldest left, and index 63 wraps to
    // entry 5.
    const u32 first = g_call_count < 64 ? 0 : g_call_count - 64;
    return &g_calls[(first + i) % 64];
}
void least_primitive_calls_clear() {
    g_call_count = 0;
}
void least_primitive_record(const least_primitive_call& call) {
    g_calls[g_call_count++ % 64] = call;
}

s32 least_drone_super_combo = 0;
s32 least_drone_move_level = -1;

s32 drone_ai_super_combo_decision() {
    return least_drone_super_combo;
}

s32 drone_move_strength_level() {
    return least_drone_move_level;
}

void least_answers_reset() {
    least_drone_super_combo = 0;
    least_drone_move_level = -1;
    g_no_throw_f = 0;
}
