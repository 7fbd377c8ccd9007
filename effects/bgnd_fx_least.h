#pragma once
// The arenas' effects before the effect library has them, plainly minimal: nothing is shown.
#include "platform/os/OSTypes.h"

struct qxsobj;

// Weather and scenery.
void start_qxpfx_hail();
// Stops emitting while is_torch_hidden() says so.
void start_pfx_torch_smoke();
// The drum arena's crowd, dust and wind.
void start_pfx_crowd_flipbook();
void start_pfx_drum_dust();
void start_pfx_dust_puff_canvas_proc(s32 foot);
void start_pfx_large_dust_puff_proc();
void start_pfx_wind_dust();
// A drum's shake on its sub-object, and its dust (none while is_drum_hidden() says so).
void shake_drum(qxsobj* drum);
void start_pfx_drum_dust_puff();
// The ice temple's snow and frozen waterfall.
void start_qxpfx_snow();
void start_ice_waterfall();
// The lava shrine's smoke, falling rocks, fire jets and bubbling sounds.
void start_lavashrine_smoke();
void start_lavashrine_falling_rocks();
void start_lavashrine_fire_jets();
void start_lavashrine_bubble_sounds();
// The portal's flying wood, cloud layer and debris; the dragonfly's clouds.
void start_flying_wood();
void start_pfx_clouds_portal();
void start_pfx_debris();
void start_pfx_clouds_dragonfly();
