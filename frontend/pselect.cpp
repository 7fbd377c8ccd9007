#include "frontend/pselect.h"

// Not built yet: the press ends at once.
f32 p_pselect_handicap() {
    return -1.0f;
}
f32 p_pselect_bet_button() {
    return -1.0f;
}
f32 p_psel_l1_button() {
    return -1.0f;
}
f32 p_psel_r1_button() {
    return -1.0f;
}
f32 p_psel_rup_button() {
    return -1.0f;
}
f32 p_psel_rrt_button() {
    return -1.0f;
}
f32 p_psel_rdn_button() {
    return -1.0f;
}
f32 p_psel_rlt_button() {
    return -1.0f;
}
f32 p_pselect_select_button() {
    return -1.0f;
}
f32 p_pselect_start() {
    return -1.0f;
}
f32 p_psel_lup_button() {
    return -1.0f;
}
f32 p_psel_lrt_button() {
    return -1.0f;
}
f32 p_psel_ldn_button() {
    return -1.0f;
}
f32 p_psel_llt_button() {
    return -1.0f;
}
f32 p_pselect_choose() {
    return -1.0f;
}

qxitem fire_wif_item = {};
