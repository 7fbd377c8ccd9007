#pragma once
// The display's frame size.
#include "platform/os/OSTypes.h"

// The frame size in pixels, set by the console set-up.
extern s32 screen_width;
extern s32 screen_height;
