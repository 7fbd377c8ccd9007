#pragma once
// The display's frame size (the least the console set-up needs until the display is built).
#include "platform/os/OSTypes.h"

// The frame size in pixels, set by the console set-up (hardware_init).
extern s32 screen_width;
extern s32 screen_height;
