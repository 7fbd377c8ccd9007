#pragma once
// The ice effects' art, painted in code (content/ice_sheets.cpp), and the erupt test's sheet.
#include "content/effect_sheets.h"

namespace content {

// 32: a six-pointed glint of ice with a pale blue halo.
texture_desc ice_sparkle(const char* name, u32 seed);
// 32: a round patch of frost seen from above, crystals radiating from its middle.
texture_desc frosted_patch(const char* name, u32 seed);
// 32: a soft cold mist puff.
texture_desc frosty_mist(const char* name, u32 seed);
// 128: twelve 32 x 42 cells of a clear ice shard tumbling through a turn.
texture_desc ice_shard_sheet(const char* name, u32 seed);
// 128: sixteen 32 x 32 cells of a burst of grit and dust bursting up and settling.
texture_desc eruption_sheet(const char* name, u32 seed);

} // namespace content
