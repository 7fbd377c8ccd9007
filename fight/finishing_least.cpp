/*
 * Sends the calling process on to x_advance_galdreth if is_galdreth_allowed agrees, otherwise to
 * j_exit.
 */
#include "fight/finishing_least.h"

#include "fight/exit_calls_least.h"
#include "fight/move_primitives.h"
#include "kernel/qx_proc.h"

f32 do_my_galdreth() {
    jump_sleep(is_galdreth_allowed() ? x_advance_galdreth : j_exit, 0.0f);
    return 0.0f;
}
