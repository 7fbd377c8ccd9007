#pragma once
// Direct graphics-processor set-ups shared by the 2D quads and the text layer: the 2D
// projection (x 0..640 right, y 0..480 down) with its save and restore, the 2D position matrix,
// the lighting channels and the texture stages.
#include "platform/os/OSTypes.h"

// GX projection in its packed form (type, then six values).
extern f32 old_projection_matrix[7];
// Rows (1, 0, 0, x), (0, 1, 0, y), (0, 0, -1, 0).
extern f32 posMatrix[3][4];

void save_projection_matrix();
void restore_projection_matrix();
// Orthographic: top 0, bottom 480, left 0, right 640, near 0, far 1.
void set_2d_projection();
// x and y into posMatrix's translation, loaded as position matrix 0.
void set_2d_position(s32 x, s32 y);
// Channel 0 unlit from the vertex colour; channel 1 unlit from its registers.
void disable_vertex_lights();
// One stage: texture map 0 modulated by channel 0, from texture coordinate 0 unchanged.
void apply_single_texture();
// The alpha-pass stages without the second colour-channel stage: stage 0 modulates map 0,
// stage 1 multiplies the alpha by map 1's green channel.
void apply_texture_with_alphamap();
// Stage 1 back to swap table 0.
void reset_tev_stages();
