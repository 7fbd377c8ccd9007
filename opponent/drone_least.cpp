#include "opponent/drone_least.h"

#include "kernel/qx_proc.h"

f32 drone_start() {
    return 1.0f;
}

f32 drone_entry() {
    jump_sleep(drone_start, 0.0f);
    return 0.0f;
}

void drone_ai_watcher() {}
