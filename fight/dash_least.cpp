/*
 * Ends either backward move at once, with no animation or state change.
 */
#include "fight/dash_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_proc.h"

f32 joy_dash_back() {
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}

f32 step_backward() {
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}
