#pragma once
// Floor splats before they exist, plainly minimal: each splat asked for is counted and the
// latest ones kept, nothing is drawn.
#include "platform/kit3d/RwMatrix.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

struct bld_splat_call {
    u32 art_id;
    qxpdata_plyr* record;
    RwV3d pos;
    u8 colour[4]; // white when none was given
    s32 darkness;
    f32 start_size, target_size, rate;
};
inline constexpr u32 BLD_SPLAT_KEPT = 256;
struct bld_splat_calls {
    u32 count;
    bld_splat_call last[BLD_SPLAT_KEPT]; // call k at k % BLD_SPLAT_KEPT
};
extern bld_splat_calls bld_splat_least;

void spawn_bld_splat(u32 art_id, qxpdata_plyr* record, const RwV3d* position, const u8* colour,
                     s32 darkness, f32 start_size, f32 target_size, f32 rate);
