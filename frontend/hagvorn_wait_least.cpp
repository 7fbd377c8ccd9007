/*
 * Does nothing and returns 1.0, the wait before its next run.
 */
#include "frontend/hagvorn_wait_least.h"

#include "kernel/qx_proc.h"

f32 p_hagvorn_wait() {
    return 1.0f;
}
