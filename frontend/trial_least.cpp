/*
 * Keeps trial calls in two global records and acts on none of them.
 */
#include "frontend/trial_least.h"

trial_attack_calls least_trial_attack_calls = {};

trial_state_calls least_trial_state_calls = {};

void increment_trial_state_value(u32 event, u32) {
    trial_state_calls& c = least_trial_state_calls;
    // With a count of 0 this event becomes first_event; later ones only replace last_event.
    c = {c.count + 1, c.count ? c.first_event : event, event};
}
void trial_register_attack(s32 player, s32 attack, s32 region) {
    trial_attack_calls& c = least_trial_attack_calls;
    c = {c.count + 1, player, attack, region};
}
void trial_clear_provision(const void*) {}
