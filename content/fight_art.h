#pragma once
// The fight's 2D art: the loading screen's pictures (dusk landscapes with an arena's landmark and
// two fighters squaring up), the continue screen's three pictures, and the life-bar furniture,
// name plates, medals, banners and loading meter of the game art. Drawn in code, text with the
// disc's own font sheets.
#include "content/manifest.h"
#include "content/section_writer.h"

namespace content {

// A loading-picture section: the name tag, then picture A (and B for the halves).
bytes loading_picture_section(const manifest_member& m);
// The continue art: entries 0 to 2.
bytes continue_art_section(const manifest_member& m);
// The game art's texture at entry `row`, when it is a piece of the fight's furniture.
bool fight_hud_texture(u32 row, texture_desc* t);

} // namespace content
