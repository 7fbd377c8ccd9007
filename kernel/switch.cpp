#include "kernel/switch.h"

#include "platform/pad/PAD.h"

void turn_rumble_off(s32 port) { PADControlMotor(port, PAD_MOTOR_STOP); }

s32 init_controller() {
    PADInit();
    return 1;
}
