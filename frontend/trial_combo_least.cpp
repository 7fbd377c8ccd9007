/*
 * Each combo replaces the last one whole; only the count carries over.
 */
#include "frontend/trial_combo_least.h"

trial_combo last_trial_combo = {};

void trial_register_combo(s32 player, s32 hits, f32 damage) {
    last_trial_combo = {player, hits, damage, last_trial_combo.count + 1};
}
