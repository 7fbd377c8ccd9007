#pragma once
// The quest map section's trial signs (content/journey_banner_art.cpp): entries 29 to 35 of
// section 0x2BD, placed into the section its builder makes.
#include "content/section_writer.h"

#include <vector>

namespace content {

// Entries 29 and 30 the final banner's halves, 31 and 32 its flashing glow, 33 to 35 the signs of
// a won round; nothing for another section.
void place_journey_banner_art(u32 section_id, std::vector<section_entry>* entries);

} // namespace content
