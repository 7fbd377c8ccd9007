#pragma once
// The controller set-up screen's entry until the screen is built: a plain screen naming itself.
#include "platform/os/OSTypes.h"

f32 p_controller_setup();
