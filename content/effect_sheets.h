#pragma once
// The particle effects' textures and flip-book sheets, drawn in code (content/effect_sheets.cpp).
#include "content/section_writer.h"

#include <vector>

namespace content {

struct effect_sheet {
    u32 art_id; // section id << 16 | entry
    texture_desc texture;
};

// Every effect texture of the disc, in art id order.
const std::vector<effect_sheet>& effect_sheets();
// Puts the sheets of the section at their entries (textures pad the entries in between).
void place_effect_sheets(u32 section_id, std::vector<section_entry>* entries);

} // namespace content
