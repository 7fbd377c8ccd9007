#pragma once
// Player select's art: the screen section (0x14B: emblem, flame strip, the scrolling backdrop
// model, the grid's locked and unlocked cell icons, large portraits, join prompts,
// decorations, selection boxes, two fonts), the icons section (0x161: the other portraits and
// the quest marks) and the 21 costume portraits (0x814C to 0x8160). Portraits are busts painted
// from the fighters' looks; the join prompts are worded in the section's language.
#include "content/manifest.h"
#include "content/section_writer.h"

namespace content {

inline constexpr u32 PSELART_SECTION_ID = 0x14B;
inline constexpr u32 PSEL_ICONS_SECTION_ID = 0x161;
inline constexpr u32 PSEL_ALT_FIRST_SECTION_ID = 0x814C;
inline constexpr u32 PSEL_ALT_LAST_SECTION_ID = 0x8160;

struct psel_cell_art {
    const char* alt_name; // "psel_vs_alt_<alt_name>.sec"
    const char* look;     // the model section base whose look the portrait shows
    u32 portrait_section; // 0x14B or 0x161
    u32 portrait_entry;   // the head half; the body half is the next entry
    u32 icon_locked;      // in 0x14B; the unlocked icon is the entry before it
    u32 alt_section;
};
// The 21 grid cells in order.
extern const psel_cell_art psel_cells[21];

bytes pselect_art_section(const manifest_member& m);

struct fighter_look;
// The portraits' bust of a look: 128 x 240 texels, rows top first.
texture_desc fighter_bust_texture(const fighter_look& look, const std::string& name);

} // namespace content
