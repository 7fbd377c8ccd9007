#pragma once
// The quest map's own entries of the quest section 0x2BD (content/journey_map_art.cpp): entry 0
// the storm sky (a dome, eight cloud banks 1 to 8 that the lightning lights up, a scrolling
// cloud layer 9), entry 2 the monk (a skinned figure over the crowd skeleton under a root node
// 17), entry 8 the numeral sheet of the trial numbers (digits 0 to 9 in cells 48 to 57 of an
// 8 x 8 grid of 32-texel cells) and entry 10 the quest logo. The section's builder calls it after
// the arena's description has laid out the other entries.
#include "content/section_writer.h"

#include <vector>

namespace content {

inline constexpr u32 JOURNEY_MAP_SECTION = 0x2BD;

void place_journey_map_art(u32 section_id, std::vector<section_entry>* entries);

// The painted sheets, for the checks.
texture_desc journey_numeral_sheet();
texture_desc journey_logo_picture();

} // namespace content
