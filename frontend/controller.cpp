#include "frontend/controller.h"

// Not built yet: the press ends at once.
f32 p_cnt_setup_l2_button() {
    return -1.0f;
}
f32 p_cnt_setup_r2_button() {
    return -1.0f;
}
f32 p_cnt_setup_l1_button() {
    return -1.0f;
}
f32 p_cnt_setup_r1_button() {
    return -1.0f;
}
f32 p_cnt_setup_rup_button() {
    return -1.0f;
}
f32 p_cnt_setup_rrt_button() {
    return -1.0f;
}
f32 p_cnt_setup_rdn_button() {
    return -1.0f;
}
f32 p_cnt_setup_rlt_button() {
    return -1.0f;
}
f32 p_cnt_setup_select_button() {
    return -1.0f;
}
f32 p_cnt_setup_las_button() {
    return -1.0f;
}
f32 p_cnt_setup_start_button() {
    return -1.0f;
}
f32 p_cnt_setup_lup_button() {
    return -1.0f;
}
f32 p_cnt_setup_lrt_button() {
    return -1.0f;
}
f32 p_cnt_setup_ldn_button() {
    return -1.0f;
}
f32 p_cnt_setup_llt_button() {
    return -1.0f;
}

u32 p1_use_temp_pad_array = 0;
u32 p2_use_temp_pad_array = 0;

void update_controller_settings() {}
