#pragma once
// The arenas' effects before the effect library has them, plainly minimal: nothing is shown.
#include "platform/os/OSTypes.h"

struct qxsobj;

// Scenery.
// Stops emitting while is_torch_hidden() says so.
void start_pfx_torch_smoke();
// The drum arena's dust and wind.
void start_pfx_drum_dust();
void start_pfx_dust_puff_canvas_proc(s32 foot);
void start_pfx_large_dust_puff_proc();
void start_pfx_wind_dust();
// A drum's shake on its sub-object, and its dust (none while is_drum_hidden() says so).
void shake_drum(qxsobj* drum);
void start_pfx_drum_dust_puff();
// The ice temple's frozen waterfall.
void start_ice_waterfall();
// The portal's cloud layer; the dragonfly's clouds.
void start_pfx_clouds_portal();
void start_pfx_clouds_dragonfly();
