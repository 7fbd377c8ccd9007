#pragma once
// The ambient effects' statics as a new program has them: the torch draught, the cloud bursts,
// the ship's creak pause and the weather's fighter-splash row counters carry over from one visit
// of their arena to the next, so a scene shot twice in one test program puts them back first.
#include "effects/yzu_weather.h"
#include "effects/zyp_clouds.h"
#include "effects/zyp_ship.h"
#include "effects/zyp_torch.h"

inline void restart_ambient_statics() {
    portal_clouds = {0.0f, 1.0f};
    dragonfly_clouds = {0, 1, 1};
    lost_tomb_wind_velocity = {0.0f, 0.0f, 0.0f};
    wind_counter = 0;
    wind_change_time = 0;
    pause_ticks = 0.0f;
    weather_psplash_row = 0;
    weather_hail_plyr_row = 0;
}
