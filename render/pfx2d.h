#pragma once
// The particle back end: one effect's current render frame drawn as camera-facing quads straight
// to the graphics processor, optionally lit by the effect's one point light.
#include "pfx/particle.h"
#include "platform/gx/GXStruct.h"

extern GXColor rgba_white;
extern GXColor opaque_white;

// Draws the frame block's particles (nothing at all when it holds none). The engine word is not
// read.
void particle_render(pfx_instance* record, u32 engine_word, pfx_render_frame* frame,
                     s32 frame_index);
// Loads light 0 and lights colour channel 0 with it when the record's light flag is set.
void setup_lights(pfx_instance* record);
void gc_generic_render(pfx_instance* record);
// The half extents of a particle before its own size and rotation.
void pfx_get_billboard_vector(pfx_instance* record, f32 up[3], f32 right[3]);
