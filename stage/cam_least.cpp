#include "stage/cam_least.h"

#include "kernel/qx_proc.h"

f32 p_intro_camera() {
    intro_finished = 1;
    for (;;) qxproc_sleep(60.0f);
}

f32 p_attract_camera() {
    return p_camera_proc();
}

void skip_camera_intro() {
    intro_finished = 1;
}

u32 intro_done() {
    return intro_finished;
}

u32 end_round_camera_done() {
    return 1;
}
