#pragma once
// The trial's on-screen texts before the quest's fight screens draw them, plainly minimal: the
// progress text is formatted into a buffer, the move message and the removals are counted.
#include "platform/os/OSTypes.h"

extern char journey_progress_text[64];
extern u32 journey_move_message_draws;
extern u32 journey_text_removals;

// The progress format filled with progress done and total.
void journey_draw_progress();
void journey_draw_move_message();
void journey_remove_trial_texts();
