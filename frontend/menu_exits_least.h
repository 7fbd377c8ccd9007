#pragma once
// What the pause menu's exits need of screens not built yet, plainly minimal: the mode-select
// screen (it only sleeps in its game state) and the quest mode's first-training mark and profile
// save (nothing is trained or saved).
#include "platform/os/OSTypes.h"

// The mode-select screen's top-process routine.
f32 p_mode_select();

// 1 once the quest player finished the first training (settable by tests; 0 by default).
extern s32 journey_first_training_done;
s32 journey_first_training_complete();
// Saves the quest player's profile; counts its calls.
extern u32 journey_profile_saves;
void journey_save_profile();
