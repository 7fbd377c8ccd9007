#pragma once
// The lava shrine's morphing scene (content/lava_shrine_model.cpp): a rock floor ringed by a
// lava lake, and the four morphing parts the arena's morph processes drive. It lies beside the
// arena's own model, at an entry of its own, until the arena's model carries those parts.
#include "content/model_writer.h"

namespace content {

inline constexpr u32 LAVA_SHRINE_SECTION = 0x102;
inline constexpr u32 LAVA_SHRINE_MODEL_ENTRY = 64;

model_desc lava_shrine_model();
// Puts the model at its entry of the lava shrine's section (raw blocks pad the entries before it).
void place_lava_shrine_model(u32 section_id, std::vector<section_entry>* entries);

} // namespace content
