#pragma once
// The effects' side of the translucent pass: queueing every live effect and clone, batches and
// the per-frame particle counter. Effects draw nothing until the particle back end exists.
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwMatrix.h"

void insert_PFXlist_in_transl_tree();
void pfx_start_batch();
void pfx_end_batch();
void render_pfx(pfx* effect);
void render_pfx_clone(pfx_clone* clone);
// The translation of the drawing matrix of the effect's current render frame.
RwV3d pfx_draw_position(const pfx* effect);
