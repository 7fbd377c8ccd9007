#include "render/display.h"

s32 screen_width = 0;
s32 screen_height = 0;
