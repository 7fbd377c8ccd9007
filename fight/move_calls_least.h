#pragma once
// What the move primitives call of later fight code before it exists, plainly minimal: the
// combo text (kept for inspection, not drawn).
#include "platform/os/OSTypes.h"

// The last combo text asked for: player (1 player 1, 0 player 2), hits, percent; shown counts
// the requests.
struct damage_text_request {
    s32 player;
    s32 hits;
    s32 percent;
    u32 shown;
};
extern damage_text_request last_damage_text;

void show_damage_text(s32 player, s32 hits, s32 percent);
