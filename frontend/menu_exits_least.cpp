/*
 * Answers the training question from a settable global and counts profile saves.
 */
#include "frontend/menu_exits_least.h"

s32 journey_first_training_done = 0;
u32 journey_profile_saves = 0;

s32 journey_first_training_complete() {
    return journey_first_training_done;
}

void journey_save_profile() {
    ++journey_profile_saves;
}
