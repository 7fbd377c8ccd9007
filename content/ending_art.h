#pragma once
// The endings' and the gallery's pictures: the champion screen (0x33A: the hero's picture in
// halves, entries 0 and 1, the villains' in 2 and 3), each fighter's ending (0x322 + fighter:
// two full-screen pictures in halves, painted around the fighter's own look), the endings'
// thumbnails (0x321, one per fighter), the vault prizes' thumbnails (0x3E9, entry p for the
// vault's picture p) and the gallery screen's pieces (0x385 entries 0 to 8).
#include "content/manifest.h"
#include "content/section_writer.h"

#include <vector>

namespace content {

inline constexpr u32 kEndingChampionId = 0x33A;
inline constexpr u32 kEndingThumbsId = 0x321;
inline constexpr u32 kEndingFirstId = 0x322;
inline constexpr u32 kKeldrossThumbsId = 0x3E9;

bytes ending_art_section(const manifest_member& m);
// Entries 0 to 8 of the gallery art in a language: the background halves, the cursor, the page
// arrows, the back and more-information prompts, the header pieces.
void gallery_screen_art(s32 language, std::vector<section_entry>* e);

} // namespace content
