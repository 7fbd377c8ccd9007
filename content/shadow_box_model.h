#pragma once
// The shadow-box model of the game art: a flat rectangle on the floor that carries a fighter's
// shadow texture.
#include "content/model_writer.h"

namespace content {

// 1 wide in x (-0.5 to 0.5) and 2 long in z (-1 to 1) at y = 0, facing up, textured "SHADOWBOX"
// with u running along +x and v along +z, so that the shadow's scales (x |B - A|, z half of
// |C - A|) stretch it over the square the shadow camera sees. One translucent atomic, part 1.
model_desc shadow_box_model();
// The entry, its texture being the section's texture number `texture` ("SHADOWBOX").
section_entry shadow_box_model_entry(s32 texture);

} // namespace content
