#pragma once
// What player select needs of the quest before its fight flow exists, plainly minimal: an entry
// that has no missions to play yet (a plain screen naming itself that returns to mode select),
// and the quest player taken from the loaded profiles. The progress itself is
// frontend/journey_mode.h's.
#include "frontend/journey_mode.h"
#include "platform/os/OSTypes.h"

f32 p_init_journey_mode();
// The quest player: player 1 when his profile is loaded, else player 2; without any loaded
// profile the player-code gate comes first.
void check_load_journey_profile();
