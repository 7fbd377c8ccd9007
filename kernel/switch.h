#pragma once
// Controller rumble (the least the reset needs until the controller driver is built).
#include "platform/os/OSTypes.h"

// Stops the rumble motor of a controller port.
void turn_rumble_off(s32 port);
