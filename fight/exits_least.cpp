/*
 * Returns a fighter to his idle loop whichever exit a move picks. Every exit calls to_idle, which
 * jumps the running process to p_joy_start with no delay. The blends, reversals and get-ups are
 * therefore all alike here: none plays an animation or waits before control comes back.
 */
#include "fight/exits_least.h"

#include "fight/fighter_start_least.h"
#include "kernel/qx_proc.h"

namespace {
f32 to_idle() {
    jump_sleep(p_joy_start, 0.0f);
    return 0.0f;
}
} // namespace

f32 p_blend_to_stance_in_10() { return to_idle(); }
f32 p_reverse_to_stance_in_10() { return to_idle(); }
f32 p_blend_to_fstance_in_10() { return to_idle(); }
f32 p_chamber_to_stance() { return to_idle(); }
f32 p_chamber_to_stance_2() { return to_idle(); }
f32 p_comboexit_to_stance() { return to_idle(); }
f32 j_exit() { return to_idle(); }
f32 j_getup_back_3() { return to_idle(); }
f32 j_getup_back_6() { return to_idle(); }
f32 j_getup_back_9() { return to_idle(); }
f32 j_getup_back_12() { return to_idle(); }
f32 j_getup_front_12() { return to_idle(); }
f32 j_getup_front_4() { return to_idle(); }
f32 j_getup_sit_12() { return to_idle(); }
f32 j_getup_sit_6() { return to_idle(); }
f32 j_blend_to_stance_in_x() { return to_idle(); }
f32 j_exit_4() { return to_idle(); }
f32 j_exit_6() { return to_idle(); }
