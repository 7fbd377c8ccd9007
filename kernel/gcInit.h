#pragma once
// The console's hardware start-up step and the display start-up's console hooks.
#include "platform/os/OSTypes.h"

// Starts the disc library and sets the screen size to 640 by 480; always 1.
s32 hardware_init();
s32 select_display_device();
void init_debug_message_handler();
void TurnOffGXVerify();
