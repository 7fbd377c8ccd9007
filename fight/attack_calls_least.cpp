/*
 * Stands in for the boss's breath with a move that makes no attack: it restores the normal state,
 * blends to the stance and jumps to the common exit.
 */
#include "fight/attack_calls_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "rig/plyr.h"

namespace {
f32 end_at_once() {
    set_my_state(ST_NORMAL);
    blend_to_stance(0.1f);
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}
} // namespace

#define LEAST_MOVE(name)                                                                           \
    f32 name() {                                                                                   \
        return end_at_once();                                                                      \
    }
LEAST_MOVE(uzgrath_bad_breath)
#undef LEAST_MOVE
