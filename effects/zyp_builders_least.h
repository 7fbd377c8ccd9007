#pragma once
// The builders of the zyp rows whose effects are not built yet, plainly minimal: each does
// nothing. A member's own builder takes its name out of this list when the member is built.
struct pfx_instance;

#define ZYP_LEAST_BUILDERS(X)                                                                     \
    X(clouds_dragonfly) X(clouds_portal) X(dust_wind)                                           \
    X(dust_puff) X(dust_puff_canvas) X(dust_puff_drum) X(dust_puff_large)                         \
    X(mist_ice) X(splash_seabeast) X(torch_smoke)                                                 \
    X(waterfall_fortress) X(waterfall_ice) X(waterfall_seabeast)

#define ZYP_DECLARE_BUILDER(name) void qxpfx_spawnupdate_##name(pfx_instance* inst);
ZYP_LEAST_BUILDERS(ZYP_DECLARE_BUILDER)
#undef ZYP_DECLARE_BUILDER
