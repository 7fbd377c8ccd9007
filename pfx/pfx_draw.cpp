/*
 * Queues the listed effects and clones for the translucent pass, and in place of drawing adds
 * their live particles to a shared counter. A clone adds its source's count, so those particles
 * count again.
 */
#include "pfx/pfx_draw.h"

#include "render/qx_transl.h"

namespace {

s32 insert_effect(qxhdr* h, u32) {
    InsertPFXInTranslTree(reinterpret_cast<pfx*>(h));
    return 0;
}

s32 insert_clone(qxhdr* h, u32) {
    InsertPFXCloneInTranslTree(reinterpret_cast<pfx_clone*>(h));
    return 0;
}

} // namespace

void insert_PFXlist_in_transl_tree() {
    apply_to_qxlist(insert_effect, &pfx_render_list);
    apply_to_qxlist(insert_clone, &pfx_clone_render_list);
}

void pfx_start_batch() {}
void pfx_end_batch() {}

void render_pfx(pfx* effect) {
    current_particle_count += effect->live_count;
}

void render_pfx_clone(pfx_clone* clone) {
    current_particle_count += clone->source->live_count;
}

RwV3d pfx_draw_position(const pfx* effect) {
    // A frame index outside 0 to 2 falls back to frame 0.
    const s32 f = effect->cur_frame >= 0 && effect->cur_frame < 3 ? effect->cur_frame : 0;
    const f32* m = effect->frame_matrix[f];
    return {m[12], m[13], m[14]};
}
