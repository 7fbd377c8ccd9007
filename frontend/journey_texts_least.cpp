/*
 * Formats the trial's progress into a shared buffer and counts the other text calls.
 */
#include "frontend/journey_texts_least.h"

#include "frontend/journey_mode.h"

char journey_progress_text[64] = {};
u32 journey_move_message_draws = 0;
u32 journey_text_removals = 0;

void journey_draw_progress() {
    const trial_record& t = trial_state;
    journey_format_progress(journey_progress_text, sizeof journey_progress_text, t.progress_format,
                            t.progress_done, t.progress_total);
}

void journey_draw_move_message() {
    ++journey_move_message_draws;
}

void journey_remove_trial_texts() {
    // A terminator in front empties the string; the bytes behind it stay.
    journey_progress_text[0] = 0;
    ++journey_text_removals;
}
