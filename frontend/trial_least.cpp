#include "frontend/trial_least.h"

void increment_trial_state_value(u32, u32) {}
