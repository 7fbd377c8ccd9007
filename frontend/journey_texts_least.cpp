#include "frontend/journey_texts_least.h"

#include "frontend/journey_mode.h"

#include <cstdio>

char journey_progress_text[64] = {};
u32 journey_move_message_draws = 0;
u32 journey_text_removals = 0;

void journey_draw_progress() {
    const trial_record& t = trial_state;
    // The stored format holds two "%d" and plain text only (journey_checked_progress_format).
    const char* format = t.progress_format ? t.progress_format : "%d/%d";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(journey_progress_text, sizeof journey_progress_text, format,
                  int(t.progress_done), int(t.progress_total));
#pragma GCC diagnostic pop
}

void journey_draw_move_message() {
    ++journey_move_message_draws;
}

void journey_remove_trial_texts() {
    journey_progress_text[0] = 0;
    ++journey_text_removals;
}
