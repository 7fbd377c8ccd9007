#pragma once
// What player select needs of the quest before its progress and fight flow exist, plainly
// minimal: the progress read from the quest player's profile, and an entry that has no
// missions to play yet (a plain screen naming itself that returns to mode select), and the
// quest player taken from the loaded profiles.
#include "platform/os/OSTypes.h"

// 1 when the quest player has completed all ten missions of the fighter.
s32 is_journey_complete(s32 fighter);
// The quest player's completed missions over all fighters and the training.
s32 get_total_journey_progress();
f32 p_init_journey_mode();
// The quest player: player 1 when his profile is loaded, else player 2; without any loaded
// profile the player-code gate comes first.
void check_load_journey_profile();
