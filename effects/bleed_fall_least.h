#pragma once
// Falling blood drops before they exist, plainly minimal: each drip at the end of a trickle is
// counted with its velocity, nothing falls.
#include "platform/kit3d/RwMatrix.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

struct bld_fall_pfx_parms {
    s32 capacity;
    s32 chain_length;
    f32 size;
    f32 alpha;
    f32 spacing;
};
extern const bld_fall_pfx_parms standard_bld_fall_pfx_parms;

struct bld_fall_calls {
    u32 count;
    RwV3d last_velocity;
    RwV3d last_position;
};
extern bld_fall_calls bld_fall_least;

// The drops made: 0 below the drops' gore gate, else 1 (counted).
s32 spawn_bld_fall(const void* parent, s32 batches, const bld_fall_pfx_parms* parms,
                   const RwV3d* position, const RwMatrix* matrix, const RwV3d* velocity, u32 art_id,
                   qxpdata_plyr* record);
