#include "effects/bgnd_fx_least.h"

void start_qxpfx_hail() {}
void start_pfx_torch_smoke() {}
void start_pfx_crowd_flipbook() {}
void start_pfx_drum_dust() {}
void start_pfx_dust_puff_canvas_proc(s32) {}
void start_pfx_large_dust_puff_proc() {}
void start_pfx_wind_dust() {}
void shake_drum(qxsobj*) {}
void start_pfx_drum_dust_puff() {}
void start_qxpfx_snow() {}
void start_ice_waterfall() {}
void start_lavashrine_smoke() {}
void start_lavashrine_falling_rocks() {}
void start_lavashrine_fire_jets() {}
void start_lavashrine_bubble_sounds() {}
void start_flying_wood() {}
void start_pfx_clouds_portal() {}
void start_pfx_debris() {}
void start_pfx_clouds_dragonfly() {}
