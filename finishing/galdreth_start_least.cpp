/*
 * Sets the normal state, then leaves through the common exit.
 */
#include "finishing/galdreth_start_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_proc.h"

f32 start_galdreth() {
    set_my_state(ST_NORMAL);
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}
