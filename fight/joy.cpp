#include "fight/joy.h"

// No fighters exist yet: every press ends at once.
f32 p_block() {
    return -1.0f;
}
f32 switch_proc_advance_moveset() {
    return -1.0f;
}
f32 p_join_in() {
    return -1.0f;
}
f32 switch_proc_up() {
    return -1.0f;
}
f32 switch_proc_right() {
    return -1.0f;
}
f32 switch_proc_down() {
    return -1.0f;
}
f32 switch_proc_left() {
    return -1.0f;
}
