#pragma once
// The mode select's art sections (0x24F the row pictures and furniture, 0x250 to 0x252 the
// lists' panels and row pictures, in five languages) and the gallery art's notice pictures
// (0x385 entries 9 and 10), drawn in code with the disc's own font sheets.
#include "content/manifest.h"
#include "content/section_writer.h"

namespace content {

bytes modeselect_art_section(const manifest_member& m);

} // namespace content
