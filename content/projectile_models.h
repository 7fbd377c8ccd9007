#pragma once
// The projectiles' models and the bolt's animated texture block, made in code
// (content/projectile_models.cpp).
#include "content/model_writer.h"

namespace content {

// The model entry at (section, entry) when it is a projectile's; false otherwise.
bool projectile_model_entry(u32 section_id, u32 entry, section_entry* out);
// The last entry of the section that holds a projectile model, 0 for none.
u32 projectile_model_last_entry(u32 section_id);
// Puts the section's animated texture blocks in place (entry 0 of fighter 10's shared art);
// `first_texture` is the row of the section's first texture.
void place_projectile_anim_textures(u32 section_id, u32 first_texture,
                                    std::vector<section_entry>* entries);

} // namespace content
