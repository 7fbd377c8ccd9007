#pragma once
// The memory-card icon "title.tpl": the game's emblem drawn at 32 x 32 and written as a texture
// palette file of one RGB5A3 picture (a 64-byte header, then the picture in 4 x 4 tiles).
#include "content/section_writer.h"

namespace content {

inline constexpr u32 kCardIconSize = 32;
inline constexpr u32 kTplHeaderSize = 64;

// The emblem as 32 x 32 RGBA, rows top to bottom.
std::vector<u8> card_icon_rgba();

// A texture palette file holding one w x h RGB5A3 picture (w and h multiples of 4).
bytes write_tpl_rgb5a3(u32 w, u32 h, const std::vector<u8>& rgba);

// "title.tpl": exactly 2112 bytes.
bytes card_icon_tpl();

} // namespace content
