#pragma once
// Animated textures on models (the least the object code needs until they are built).
#include "platform/kit3d/RpAtomic.h"

struct ani_texture_control;

// Replaces the texture of the atomic's matching materials by the animated texture of art id
// `art` found through section slot `slot`; the control, or 0.
ani_texture_control* attach_wiff_to_atomic_material(s32 slot, u32 art, RpAtomic* atomic, s32 x);
