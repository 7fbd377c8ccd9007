#pragma once
// The pause menus' pictures in the game art (entries 0x8C to 0x90: the fight's and the
// mini-games' menu panels, the row cursor and the two quit questions, lettered in the section's
// language), the move-list screen's section 0x353 (the panel in four quarters, the highlight
// bar, the common moves' title and the button hints) and the sound options screen's section
// 0x254 (its backdrop in two halves, lettered with the rows, the two highlight frames, the value
// slot and the title's plate and ornaments). Drawn in code with the disc's font sheets.
#include "content/manifest.h"
#include "content/section_writer.h"

namespace content {

inline constexpr u32 kMovelistArtId = 0x353;
inline constexpr u32 kSoundAdjArtId = 0x254;

// The game art's texture at entry `row` in `language` (0..4), when it is a pause-menu picture.
bool pause_menu_art(u32 row, s32 language, texture_desc* t);
// The move-list art: entries 0 to 6.
bytes movelist_art_section(const manifest_member& m);
// The sound options art: entries 0 to 7.
bytes sound_adj_art_section(const manifest_member& m);

} // namespace content
