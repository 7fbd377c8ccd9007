#include "frontend/journey_mode.h"

journey_state journey_data = {};
