#pragma once
// The quest mode's state record, as far as the controller code reads it.
#include "platform/os/OSTypes.h"

struct journey_state {
    // Simulated switch masks of player 0 and player 1 (bit n = switch n); they stand in for
    // the controller of a player whose state is 4.
    u32 sim_switches[2];
};

extern journey_state journey_data;

// The quest mode's state record back to its start values.
void init_journey_data();
// Releases the quest mode's screen resources (none are made yet).
void cleanup_journey_mode();
