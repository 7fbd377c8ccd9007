#include "render/ani_texture.h"

// No animated-texture controls exist yet, so none can be attached.
ani_texture_control* attach_wiff_to_atomic_material(s32, u32, RpAtomic*, s32) {
    return nullptr;
}
