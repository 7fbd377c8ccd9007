#pragma once
// The pause menus' pictures in the game art (entries 0x8C to 0x90: the fight's and the
// mini-games' menu panels, the row cursor and the two quit questions, lettered in the section's
// language) and the move-list screen's section 0x353 (the panel in four quarters, the highlight
// bar, the common moves' title and the button hints). Drawn in code with the disc's font sheets.
#include "content/manifest.h"
#include "content/section_writer.h"

namespace content {

inline constexpr u32 kMovelistArtId = 0x353;

// The game art's texture at entry `row` in `language` (0..4), when it is a pause-menu picture.
bool pause_menu_art(u32 row, s32 language, texture_desc* t);
// The move-list art: entries 0 to 6.
bytes movelist_art_section(const manifest_member& m);

} // namespace content
