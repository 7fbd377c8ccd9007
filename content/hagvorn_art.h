#pragma once
// The mini-games' own art: their loading pictures (two halves each) and the strength test's
// objects and screen pieces in the arena's section 0x108.
#include "content/manifest.h"
#include "content/section_writer.h"

#include <vector>

namespace content {

// "loading_hgv_N.sec" and "loading_lvk_N.sec": entry 0 the left half (512 x 256), entry 1 the
// right (128 x 256) of a drawn scene of the game.
bytes minigame_loading_section(const manifest_member& m);

// Section 0x108 beyond the arena's scene (entries 0 and 5 to 0x25): the eight objects on the
// pedestal (each with its whole part 2 and its halves 3 and 4), the might bar's flame, back,
// bar and arrow, the intro sign, the result pictures, the item bar, the object labels and two
// coins. The arena's own model entries and the crowd's frames are renumbered past the textures
// that come before them. Other sections are left as they are.
void place_hagvorn_art(u32 section_id, std::vector<section_entry>* e);

// The objects' names in level order, as their labels spell them.
extern const char* const kStrengthObjectNames[8];

} // namespace content
