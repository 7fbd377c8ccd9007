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

} // namespace content
