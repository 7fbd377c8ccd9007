#include "fight/chores_calls_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_proc.h"

u32 powerup_banners_shown = 0;

void show_powerup() {
    ++powerup_banners_shown;
}

namespace {
f32 to_exit() {
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}
} // namespace

f32 r_hit_wall() {
    return to_exit();
}
f32 r_enough_air_already() {
    return to_exit();
}
f32 j_front_roll_left() {
    return to_exit();
}
f32 j_front_roll_right() {
    return to_exit();
}
f32 j_ass_rollup() {
    return to_exit();
}
f32 j_back_rollup_IN() {
    return to_exit();
}
f32 j_back_rollup_OUT() {
    return to_exit();
}

void ani_to_frame_x_col(s32, s32, s32, f32 end_frame, f32, f32, f32) {
    ani_to_frame_x(end_frame);
}
