#pragma once
// The style sections' move animations (the records the style scripts of content/scripts_styles.cpp
// step), as poses over the guard stance of content/fighter_anims.cpp.
#include "platform/os/OSTypes.h"

#include <vector>

namespace content {

struct bone_turn {
    u32 bone;
    f32 x, y, z; // degrees, as the stance's bones
};
// A move: from the stance through the chamber pose (when it has one) to the strike pose at
// strike_frame, held 4 frames, and back to the stance by frames. The root moves by (dy, dz) at
// the strike.
struct move_anim_spec {
    const char* name;
    u32 frames;
    u16 strike_frame;
    f32 dy, dz;
    std::vector<bone_turn> chamber;
    std::vector<bone_turn> strike;
};

// The move of a style section's record index, or 0 for a record that is not a move.
const move_anim_spec* style_move_anim(u32 index);

} // namespace content
