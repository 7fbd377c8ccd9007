#pragma once
// The built-in disc's models, made in code.
#include "content/fighter_looks.h"
#include "content/model_writer.h"

namespace content {

// The humanoid fighter: a smooth skinned figure dressed by its look, whose hierarchy carries the
// human bone tags; its head takes `head_texture`, the rest `body_texture`.
model_desc fighter_model(const fighter_look& look, const std::string& head_texture,
                         const std::string& body_texture);
// A prop: a slab with a block on it, two atomics of two materials.
model_desc prop_model(u32 colour, const std::string& texture);

// Node ids of the fighter's hierarchy in node order, and its bind positions (object space).
struct fighter_bone {
    s32 id;
    s32 parent; // index into the same list, -1 for the root
    std::array<f32, 3> bind;
};
const std::vector<fighter_bone>& fighter_skeleton();

// The hierarchy id of a body bone's mirror image (left for right); other ids are their own.
s32 fighter_mirror_id(s32 id);

// Model entries for a section: `first`/`last` texture as the entry stores them; the reflection
// model draws with one texture, tinted `colour`.
section_entry fighter_model_entry(const fighter_look& look, const std::string& head_texture,
                                  const std::string& body_texture, s32 first, s32 last);
section_entry packed_fighter_model_entry(const fighter_look& look, const std::string& texture,
                                         u32 tex_w, u32 tex_h, u32 colour);
section_entry prop_model_entry(u32 colour, const std::string& texture, s32 first, s32 last);

} // namespace content
