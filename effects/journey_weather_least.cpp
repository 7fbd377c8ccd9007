/*
 * Gives each weather starter its own counter in one array; nothing here sets them back.
 */
#include "effects/journey_weather_least.h"

u32 journey_weather_least_starts[3] = {};

void start_journey_rain() {
    ++journey_weather_least_starts[0];
}
void start_journey_snow() {
    ++journey_weather_least_starts[1];
}
void start_journey_hail() {
    ++journey_weather_least_starts[2];
}
