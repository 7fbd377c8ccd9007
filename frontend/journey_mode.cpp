#include "frontend/journey_mode.h"

journey_state journey_data = {};

void init_journey_data() {
    journey_data = {};
}

void cleanup_journey_mode() {}
