#pragma once
// The vault's pictures and glyph sheets in its arena section (0x127): the title, the buttons,
// the player-name and wallet bars, the confirm dialog and its two questions, the black cover,
// the price warning's pieces, and the label glyphs (coins, digits, 64 letters with the opened
// style from 32 on) that the coffins' label particles draw.
#include "content/menu_picture.h"
#include "content/section_writer.h"

#include <vector>

namespace content {

inline constexpr u32 kKeldrossArtSection = 0x127;

// One past the last entry the vault's art fills in its section (0 for another section): the
// arena's own textures come after it.
u32 keldross_art_rows_end(u32 section_id);
// Puts the art at its entries of the vault's section; other sections are left alone.
void place_keldross_art(u32 section_id, std::vector<section_entry>* entries);

// The section of the vault's picture p ("keldross_prize_NNN.sec", member p of the picture
// container, identifier p + 1002): entry 0 the picture the opening shows, entry 1 the gallery's
// full-screen one, painted after the first cell that shows it (a fighter's or a costume's bust,
// an arena view, a movie still, a sketch, a bag of coins).
inline constexpr u32 kKeldrossPictureSectionBase = 1002;
bytes keldross_prize_section(u32 section_id);
// The 128 by 128 picture of vault picture p (the gallery's thumbnails are made of it).
picture keldross_prize_picture(u32 p);

} // namespace content
