#pragma once
// The built-in disc's models, made in code.
#include "content/model_writer.h"

namespace content {

// The humanoid fighter: a skinned figure of boxes whose hierarchy carries the human bone tags.
// `colour` tints its one material, which uses texture `texture` ("" none).
model_desc fighter_model(u32 colour, const std::string& texture);
// A prop: a slab with a block on it, two atomics of two materials.
model_desc prop_model(u32 colour, const std::string& texture);

// Node ids of the fighter's hierarchy in node order, and its bind positions (object space).
struct fighter_bone {
    s32 id;
    s32 parent; // index into the same list, -1 for the root
    std::array<f32, 3> bind;
};
const std::vector<fighter_bone>& fighter_skeleton();

// Model entries for a section: `first`/`last` texture as the entry stores them.
section_entry fighter_model_entry(u32 colour, const std::string& texture, s32 first, s32 last);
section_entry packed_fighter_model_entry(u32 colour, const std::string& texture, u32 tex_w,
                                         u32 tex_h);
section_entry prop_model_entry(u32 colour, const std::string& texture, s32 first, s32 last);

} // namespace content
