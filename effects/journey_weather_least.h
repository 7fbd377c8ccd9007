#pragma once
// The quest map's camera-relative weather before the effect library's map weather exists,
// plainly minimal: each starter counts its calls and starts nothing.
#include "platform/os/OSTypes.h"

void start_journey_rain();
void start_journey_snow();
void start_journey_hail();

// Calls of each starter since start-up: rain, snow, hail.
extern u32 journey_weather_least_starts[3];
