#pragma once
// Player select's side-bar art: the wager and arena bar, the handicap bar and its strip, the
// wager screen (centre panel, wallets, coins, the not-enough-coins notice, the accept and refuse
// buttons) and the arena frame with every arena's two halves, painted from the arena's own
// description (its floor, walls, sky and landmarks).
#include "content/section_writer.h"

#include <string>

namespace content {

// The picture of entry `entry` of section 0x161 (player select's icons) or 0x14B (its screen
// art) in the language; false when the entry is none of the side bars' art.
bool pselect_bar_art(u32 section_id, u32 entry, s32 language, const std::string& name, texture_desc* out);

} // namespace content
