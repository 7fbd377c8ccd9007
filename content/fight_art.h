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
// A quest load picture: the region's landscape as a left half (512 wide) and a right half (128).
bytes journey_loading_picture_section(const manifest_member& m);
// The continue art: entries 0 to 2.
bytes continue_art_section(const manifest_member& m);
// The game art's texture at entry `row`, when it is a piece of the fight's furniture.
bool fight_hud_texture(u32 row, texture_desc* t);
// The game art's texture at entry `row` when it is one of the effects' 2D pieces: the ice, the
// style signs' skewer and tip, the finishing-move sign and the lens sprites.
bool effect_2d_texture(u32 row, texture_desc* t);
// A style sign section's identifier by its base name ("style_karate"), 0 for other names; its
// one texture (entry 0), the style's name on a plaque of the style's sign width.
// Frame `frame` of the wall crack's growing animation of `frames` ("wallslam_ph", then
// "wallslam_ph01" on).
texture_desc wall_crack_texture(u32 frame, u32 frames);
u32 style_sign_section_id(const std::string& section_name);
bool style_sign_texture(u32 section_id, texture_desc* t);

} // namespace content
