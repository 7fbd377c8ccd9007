#pragma once
// The floor decal model of the game art (entry 6): one flat square that carries a fighter's
// blood texture on the floor.
#include "content/model_writer.h"

namespace content {

// 1 by 1 (-0.5 to 0.5 in x and z) at y = 0, facing up, textured "DECALBOX" (the section's
// texture `texture`, counted among its textures); the decal's scale sizes it. One translucent
// atomic, part 1.
section_entry decal_model_entry(s32 texture);

} // namespace content
