#pragma once
// The props of the ruins, the portal, the dragonfly's back and the lava shrine that a
// description cannot make (content/arena_props_sky.cpp): the tornado and the dragonfly skinned
// over skeletons whose nodes carry tag ids 1 to 16, the tornado's debris, the face in the rock,
// the dust devil's two halves, the lightning bolt, the bird and the dragonfly's fire trails and
// smoke, with their animated-texture blocks; and the dragonfly's animations.
#include "content/anim_writer.h"
#include "content/section_writer.h"

#include <string>
#include <vector>

namespace content {

// The props of the section with that identifier at their entries; their textures and the
// frames of their animated-texture blocks go after the section's last entry. Other sections are
// left alone.
void place_sky_arena_props(u32 section_id, std::vector<section_entry>* entries);

// True for "dragonfly_anims".
bool is_dragonfly_anim_section(const std::string& file_name);
// Entry 0 the wing beat (300 frames, ten beats and one rise and fall of the body), entry 1 the
// smoke's drift (300 frames); the entries after them repeat the wing beat.
std::vector<anim_desc> dragonfly_anims(u32 count);

} // namespace content
