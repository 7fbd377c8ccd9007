#pragma once
// The memory-card message window's art in the game art section: the panel (entry 0x54), the
// edge (0x55) and the card picture beside the text (0x57).
#include "content/section_writer.h"

namespace content {

// Whether the game art's entry is one of the window's, and its texture.
bool message_window_art(u32 entry, texture_desc* out);

} // namespace content
