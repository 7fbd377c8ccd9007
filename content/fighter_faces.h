#pragma once
// The fighters' faces on the built-in disc: a model section whose costume takes facial damage
// names its figure's texture after the fighter table's face texture and carries three damage
// pictures in an animated-texture block, which with the undamaged face make the four frames.
#include "content/section_writer.h"

#include <string>
#include <vector>

namespace content {
// The face texture name of a fighter model section, or "" for a section without facial damage.
std::string fighter_face_texture(u32 section_id);
// The damage frames' textures, painted over the undamaged head picture `head` (RGBA,
// kHeadTextureSize square), and the block naming them: textures `first_texture` onward.
void add_face_damage_entries(const std::string& face, const std::vector<u8>& head,
                             u32 first_texture, std::vector<section_entry>* entries);
} // namespace content
