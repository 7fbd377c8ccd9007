#pragma once
// The boss's eye glow and breath cloud before the effect library has them, plainly minimal: the
// glow's target is kept (for whoever draws it later, and for tests), the cloud counts its starts.
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct uzgrath_eye_target {
    RwRGBA colour;
    f32 blend_ticks;
    s32 fade_mode;
    u32 changes; // calls so far
};
extern uzgrath_eye_target least_uzgrath_eye;
void change_uzgrath_eye_color(RwRGBA colour, f32 blend_ticks, s32 fade_mode);

extern u32 least_uzgrath_breaths;
void start_uzgrath_breath();
