/*
 * Answers a wall hit by sending the running process to j_exit.
 */
#include "fight/chores_calls_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_proc.h"

namespace {
f32 to_exit() {
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}
} // namespace

f32 r_hit_wall() {
    return to_exit();
}

