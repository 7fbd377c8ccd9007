#pragma once
// The boot screens' art: the boot picture and the title page in the attract section (0x146),
// and the card boxes, backgrounds, buttons and large profile icons of the name-entry section
// (0x178), with the box pictures' wording in the section's language.
#include "content/manifest.h"
#include "content/section_writer.h"

namespace content {

inline constexpr u32 ATTRACT_SECTION_ID = 0x146;
inline constexpr u32 NAMEENTRY_SECTION_ID = 0x178;

bytes attract_art_section(const manifest_member& m);
bytes nameentry_art_section(const manifest_member& m);
// The profile bar's pictures in the game art (section 1 rows 145 to 154) and the panel of the
// choice among profiles with one code (row 0x56); false for another row.
bool profile_bar_art(u32 row, s32 language, texture_desc* t);

} // namespace content
