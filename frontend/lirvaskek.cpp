#include "frontend/lirvaskek.h"

// Not built yet: the press ends at once.
f32 lirvask_button_1() {
    return -1.0f;
}
f32 lirvask_button_2() {
    return -1.0f;
}
f32 lirvask_button_3() {
    return -1.0f;
}
f32 lirvask_button_4() {
    return -1.0f;
}
f32 lirvask_button_5() {
    return -1.0f;
}
f32 lirvask_button_6() {
    return -1.0f;
}
