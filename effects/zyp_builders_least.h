#pragma once
// The builders of the zyp rows whose effects are not built yet, plainly minimal: each does
// nothing. A member's own builder takes its name out of this list when the member is built.
struct pfx_instance;

#define ZYP_LEAST_BUILDERS(X)                                                                     \
    X(acid_barf) X(acid_splat) X(acid_steam) X(blood_explosion) X(clouds_dragonfly)               \
    X(clouds_portal) X(debris_portal) X(dust_wind) X(dust_puff) X(dust_puff_canvas)               \
    X(dust_puff_drum) X(dust_puff_large) X(electric_arc)                                          \
    X(falling_rock_lavashrine) X(fire_burst_lavashrine)                                           \
    X(fire_jet_lavashrine) X(fog_coffin_tomb) X(ice_break) X(ice_dust)                            \
    X(lava_splash_lavashrine) X(mist_ice)                                                         \
    X(peasants) X(burned_meat) X(smoke_lavashrine) X(smoke_okthar_qz)                             \
    X(soul_emitted) X(soul_flying) X(soul_flying_high) X(soul_flying_low) X(soul_orbiting)        \
    X(soul_ring) X(soul_tail) X(soul_tail_emitted) X(yrvan_entrance_soul_tail)                    \
    X(spark_okthar_qz) X(spit_chunks) X(splash_seabeast) X(splash_ship)                           \
    X(tongue_zogmar) X(torch_smoke) X(waterfall_fortress) X(waterfall_ice) X(waterfall_seabeast)

#define ZYP_DECLARE_BUILDER(name) void qxpfx_spawnupdate_##name(pfx_instance* inst);
ZYP_LEAST_BUILDERS(ZYP_DECLARE_BUILDER)
#undef ZYP_DECLARE_BUILDER
