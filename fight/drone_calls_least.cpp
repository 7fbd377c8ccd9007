/*
 * Sends both airborne kicks straight to the exit, without launching the fighter or testing hits.
 */
#include "fight/drone_calls_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"

#include <cmath>

f32 j_flying_kick() {
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}

f32 j_flying_kick2() {
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}
