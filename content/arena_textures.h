#pragma once
// Textures of the built-in disc's arenas, painted in code from a pattern and two colours, and the
// shared animated fire.
#include "content/section_writer.h"

#include <array>
#include <string>

namespace content {

using rgb = std::array<u8, 3>;

// The patterns: tiles, flagstone, bricks, planks, sand, rock, marble, water, lava, ice, grass,
// metal, carpet, sky, night, mountains, fire. False for an unknown pattern.
bool is_arena_pattern(const std::string& pattern);
// A size x size texture (a multiple of 4) of the pattern in colours a and b.
texture_desc arena_texture(const std::string& name, const std::string& pattern, rgb a, rgb b,
                           u32 size = 64);
// Frame i of n of the flames of the shared animated fire (translucent at the edges).
texture_desc fire_frame(const std::string& name, u32 i, u32 n);

} // namespace content
