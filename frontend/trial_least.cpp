#include "frontend/trial_least.h"

void increment_trial_state_value(u32, u32) {}
void trial_register_attack(s32, s32, s32) {}
void trial_clear_provision(const void*) {}
