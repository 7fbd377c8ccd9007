#pragma once
// What the pause menu's exits need of the quest before it is built, plainly minimal: the first
// training's mark and the profile save (nothing is trained or saved). Mode select is
// frontend/modeselect.h's.
#include "frontend/modeselect.h"
#include "platform/os/OSTypes.h"

// 1 once the quest player finished the first training (settable by tests; 0 by default).
extern s32 journey_first_training_done;
s32 journey_first_training_complete();
// Saves the quest player's profile; counts its calls.
extern u32 journey_profile_saves;
void journey_save_profile();
