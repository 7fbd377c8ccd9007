/*
 * Stores the newest combo text request together with a running count.
 */
#include "fight/move_calls_least.h"

damage_text_request last_damage_text = {};

void show_damage_text(s32 player, s32 hits, s32 percent) {
    last_damage_text = {player, hits, percent, last_damage_text.shown + 1};
}
