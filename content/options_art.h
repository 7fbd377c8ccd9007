#pragma once
// The options screens' art sections, in five languages: the controller set-up's (0x253: its
// background with the function names, the players' panels, the button pictures, cursors, the
// rumble-off mark and the leave hint), the game options' (0x254: background, row plates, the
// buttons' panel, cursors, the title rim and two fonts) and the screen adjust's (0x255: the
// alignment pattern and, outside English, the instructions' plate).
#include "content/manifest.h"
#include "content/section_writer.h"

namespace content {

bytes options_art_section(const manifest_member& m);

} // namespace content
