#pragma once
// The shell game's own art in arena 17's section 0x10E, beyond the arena's scene: entry 1 the
// shell (a wooden cup: sub-object 2 the cup, 3 the coin shown above it, 4 the empty marker, 5 its
// shadow on the table), 3 the title sign, 4 and 5 the win and failure pictures, 6 and 7 the
// platinum and onyx coins, 8 and 9 the two halves of the HUD board. Other sections are left
// as they are.
#include "content/section_writer.h"

#include <vector>

namespace content {

void place_lirvask_art(u32 section_id, std::vector<section_entry>* e);

} // namespace content
