/*
 * Ends the calling process on its first run, registering nothing.
 */
#include "frontend/journey_bleed_least.h"

f32 p_journey_register_bleeding() {
    return -1.0f;
}
