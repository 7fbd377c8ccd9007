#pragma once
// Writers of the disc's own formats: art sections, animation sections, textures and containers,
// from the layouts the game reads (assets/section_format.h).
#include "assets/section_format.h"

#include <string>
#include <vector>

namespace content {

using bytes = std::vector<u8>;

// A texture in the graphics processor's RGB5A3 texels (4x4 tiles, big-endian 16-bit texels).
struct texture_desc {
    std::string name;
    u32 width = 8, height = 8;
    u32 original_width = 8, original_height = 8;
    u8 r = 255, g = 255, b = 255, a = 255; // a two-tone checker of this colour and its half
    bool alpha_map_follows = false;         // sets the alpha flag of the row
    std::vector<u8> rgba;                   // when given: the image (rows top first), not a checker
};

// One directory entry: its type word and data, or a texture (laid out where it lands).
struct section_entry {
    u32 type_word = SEC_TYPE_RAW_DATA;
    bytes data;
    bool is_texture = false;
    texture_desc texture;
};

section_entry raw_entry(bytes data);
// A stream model entry with no clump yet: first texture 0, last -1 (none).
section_entry empty_model_entry();
section_entry anim_texture_entry(u32 frames, u32 first_frame, bool alpha);
section_entry texture_entry(const texture_desc& texture, u32 type = SEC_TYPE_TEXTURE3);

// An art section: header, directory, entries in order, each on a 32-byte boundary.
bytes write_section(u32 section_id, const std::vector<section_entry>& entries);
// An animation section: the same header and directory over the given records.
bytes write_anim_section(u32 section_id, const std::vector<bytes>& records);

// RGB5A3 texels of a w x h image (multiples of 4) from a colour per texel.
bytes encode_rgb5a3(u32 w, u32 h, u8 r, u8 g, u8 b, u8 a);
// RGB5A3 texels of a w x h RGBA image (multiples of 4).
bytes encode_rgb5a3_image(u32 w, u32 h, const std::vector<u8>& rgba);

// A container over its members: offsets of the members, and the file bytes.
struct container_layout {
    std::vector<u32> offsets;
    bytes file;
};
container_layout write_container(const std::vector<const bytes*>& members, u32 first_offset);

} // namespace content
