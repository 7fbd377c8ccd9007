#pragma once
// The arena ambient effects' sheets (content/arena_fx_sheets.cpp): the drum arena's crowds, the
// ship's spray, the portal's debris and the lava shrine's burning rocks, fire bursts and drops.
#include "content/effect_sheets.h"

namespace content {

// The sheets added to the others.
std::vector<effect_sheet> with_arena_fx_sheets(const std::vector<effect_sheet>& others);

} // namespace content
