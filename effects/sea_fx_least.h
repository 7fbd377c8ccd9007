#pragma once
// The weather and water effects of the arenas before the effect library has them, plainly
// minimal: nothing is shown. The rain keeps its strengths, so that
// the arenas' choices can be seen.
#include "kernel/qx_struct.h"

struct qxsobj;

struct qxpfx_rain_request {
    s32 starts; // calls since the count was last cleared
    s32 rain;
    s32 splash;
};
extern qxpfx_rain_request qxpfx_rain_setting;
void start_qxpfx_rain(s32 rain, s32 splash);
