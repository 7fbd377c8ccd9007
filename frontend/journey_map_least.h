#pragma once
// What the quest needs of its map screen before the map exists, plainly minimal: the current
// trial's script is loaded and its briefing run, the opponent is set and the fight begins.
#include "platform/os/OSTypes.h"

void init_journey_mode();
f32 p_journey_mode_map();
// Sets the fight's opponent from the trial's set-up (the map's last step before the fight).
void journey_set_opponent();
