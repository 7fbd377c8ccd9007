#pragma once
// The sheets of shattering ice and charred flesh (content/shatter_sheets.cpp).
#include "content/effect_sheets.h"

namespace content {

// 0x1000005, 128: twelve 32 x 42 cells of a clear ice shard tumbling through a full turn, its
// facets catching the light and a glint flashing off its edge every few cells.
texture_desc ice_shard_sheet();
// 0x80B10019, 64: sixteen 16 x 16 cells of a charred lump turning over, black crust split by
// cracks that glow ember-red.
texture_desc charred_lump_sheet();

} // namespace content
