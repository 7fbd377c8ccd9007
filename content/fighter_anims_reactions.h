#pragma once
// The shared animations of the hit reactions, blocks, counters, falls and get-ups.
#include "content/anim_writer.h"

#include <optional>

namespace content {

// The shared animation at index i when it is one of the reactions' own, else nothing.
std::optional<anim_desc> reaction_shared_anim(u32 index);

} // namespace content
