/*
 * Records each call in a ring of BLD_SPLAT_KEPT entries and draws nothing.
 */
#include "effects/bleed_splat_least.h"

bld_splat_calls bld_splat_least = {};

void spawn_bld_splat(u32 art_id, qxpdata_plyr* record, const RwV3d* position, const u8* colour,
                     s32 darkness, f32 start_size, f32 target_size, f32 rate) {
    // The count is raised only after the entry is filled; with 256 entries, call 256 overwrites
    // call 0.
    bld_splat_call& c = bld_splat_least.last[bld_splat_least.count % BLD_SPLAT_KEPT];
    c.art_id = art_id;
    c.record = record;
    c.pos = position ? *position : RwV3d{0.0f, 0.0f, 0.0f};
    for (s32 k = 0; k < 4; ++k) c.colour[k] = colour ? colour[k] : 255;
    c.darkness = darkness;
    c.start_size = start_size;
    c.target_size = target_size;
    c.rate = rate;
    ++bld_splat_least.count;
}
