/*
 * Keeps the names of builders that have no work in one macro list, so that the declarations here
 * and the definitions made from it elsewhere cannot drift apart. Code that uses the list hands it
 * a one-parameter macro, which is expanded once for each name.
 */
#pragma once
// The builders of the yzu rows whose effects are not made yet, plainly minimal: each is named as
// its row and does nothing.
struct pfx_instance;

// A name that gets a real body must leave this list, or the linker meets two definitions of it. A
// line added before the last needs its closing backslash.
#define YZU_LEAST_BUILDERS(X)                                                                      \
    X(qxpfx_spawnupdate_weather_hail)                                                              \
    X(qxpfx_spawnupdate_weather_hailsplash)                                                        \
    X(qxpfx_spawnupdate_weather_hailsplashplyr)                                                    \
    X(qxpfx_spawnupdate_weather_rain)                                                              \
    X(qxpfx_spawnupdate_weather_rainfill)                                                          \
    X(qxpfx_spawnupdate_weather_rainsplash)                                                        \
    X(qxpfx_spawnupdate_weather_rainsplashplyr)                                                    \
    X(qxpfx_spawnupdate_weather_snow)                                                              \
    X(qxpfx_spawnupdate_weather_snowfill)                                                          \
    X(qxpfx_spawnupdate_weather_snowmelt)                                                          \
    X(qxpfx_init_weather_journey_rain)                                                             \
    X(qxpfx_init_weather_journey_map_rainsplash)                                                   \
    X(qxpfx_init_weather_journey_snow)                                                             \
    X(qxpfx_init_weather_snow_melt_journey_map)                                                    \
    X(qxpfx_init_weather_hail_journey_map)                                                         \
    X(qxpfx_init_weather_hail_splash_journey_map)

// The semicolon belongs to this macro, because the list puts nothing between its entries.
#define YZU_DECLARE_BUILDER(name) void name(pfx_instance* inst);
YZU_LEAST_BUILDERS(YZU_DECLARE_BUILDER)
#undef YZU_DECLARE_BUILDER
