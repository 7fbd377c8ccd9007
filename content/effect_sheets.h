#pragma once
// The particle effects' textures and flip-book sheets, drawn in code (content/effect_sheets.cpp).
#include "content/section_writer.h"

#include <functional>
#include <vector>

namespace content {

struct effect_sheet {
    u32 art_id; // section id << 16 | entry
    texture_desc texture;
};

// Every effect texture of the disc, in art id order.
const std::vector<effect_sheet>& effect_sheets();
// The zyp effects' sheets added to the others (content/zyp_sheets.cpp).
std::vector<effect_sheet> with_zyp_sheets(const std::vector<effect_sheet>& others);
// And the yzu effects' (content/yzu_sheets.cpp).
std::vector<effect_sheet> with_yzu_sheets(const std::vector<effect_sheet>& others);
// And the fighter effects' art rows (content/effect_art.def).
std::vector<effect_sheet> with_effect_art(const std::vector<effect_sheet>& others);
// The fighters' own yzu effects' sheets (content/yzu_moves_sheets.cpp), among the yzu sheets.
std::vector<effect_sheet> yzu_moves_sheets();
// Puts the sheets of the section at their entries (textures pad the entries in between).
void place_effect_sheets(u32 section_id, std::vector<section_entry>* entries);

// The painting tools the sheets share.
namespace paint {
constexpr f32 kPi = 3.14159265f;
struct rgba {
    f32 r, g, b, a; // 0 to 1
};
u32 hash(u32 x, u32 y, u32 seed);
f32 lattice(s32 x, s32 y, u32 seed); // 0 to 1
// Smooth value noise in 0 to 1 with a feature size of `scale` pixels, two octaves.
f32 noise(f32 x, f32 y, f32 scale, u32 seed);
f32 clamp01(f32 v);
f32 smooth(f32 v); // smoothstep of the clamped value
rgba mix(const rgba& a, const rgba& b, f32 t);
// A sheet of `cells` cells of w x h; paint(k, x, y) gives the colour at pixel (x, y) of cell k,
// x and y measured from the cell's top left. Pixels outside every cell are clear.
texture_desc sheet(const char* name, u32 size, u32 w, u32 h, u32 cells,
                   const std::function<rgba(u32, f32, f32)>& paint);
} // namespace paint

} // namespace content
