#pragma once
// The effects' side of the translucent pass: queueing every live effect and clone, batches and
// the per-frame particle counter. Effects draw nothing until the particle back end exists.
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwMatrix.h"

// Particles drawn so far this frame, in the last frame, and the most in any frame.
extern s32 current_particle_count;
extern s32 global_particle_count;
extern s32 max_global_particle_count;

void insert_PFXlist_in_transl_tree();
void pfx_count_begin();
void pfx_count_end();
void pfx_start_batch();
void pfx_end_batch();
void render_pfx(pfx* effect);
void render_pfx_clone(pfx_clone* clone);
// The translation of the drawing matrix of the effect's current render frame.
RwV3d pfx_draw_position(const pfx* effect);
