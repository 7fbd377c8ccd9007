#include "effects/bgnd_fx_least.h"

void break_ice_palace_spire(u32) {}
void break_lost_tomb_statue(u32) {}
void break_uzgrath_lair_column(u32) {}
void wobble_lost_tomb_statue(u32, s32) {}

void start_qxpfx_hail() {}
void start_pfx_torch_smoke() {}
void start_pfx_drum_dust() {}
void start_pfx_dust_puff_canvas_proc(s32) {}
void start_pfx_large_dust_puff_proc() {}
void start_pfx_wind_dust() {}
void shake_drum(qxsobj*) {}
void start_pfx_drum_dust_puff() {}
void start_qxpfx_snow() {}
void start_ice_waterfall() {}
void start_pfx_clouds_portal() {}
void start_pfx_clouds_dragonfly() {}
