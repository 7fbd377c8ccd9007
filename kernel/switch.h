#pragma once
// Controllers: start-up and rumble (the least the reset and the boot display need until the
// controller driver is built).
#include "platform/os/OSTypes.h"

// Stops the rumble motor of a controller port.
void turn_rumble_off(s32 port);
// Starts the controller library; 1.
s32 init_controller();
