/*
 * Empty bodies let callers start the arenas' effects as usual, while each call returns without
 * doing anything.
 */
#include "effects/bgnd_fx_least.h"

void start_pfx_torch_smoke() {}
void start_pfx_drum_dust() {}
void start_pfx_dust_puff_canvas_proc(s32) {}
void start_pfx_large_dust_puff_proc() {}
void start_pfx_wind_dust() {}
void shake_drum(qxsobj*) {}
void start_pfx_drum_dust_puff() {}
void start_ice_waterfall() {}
void start_pfx_clouds_portal() {}
void start_pfx_clouds_dragonfly() {}
