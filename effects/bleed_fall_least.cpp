/*
 * Tallies drips in one shared record, overwriting the last velocity and position each time.
 */
#include "effects/bleed_fall_least.h"

#include "effects/blood.h"

const bld_fall_pfx_parms standard_bld_fall_pfx_parms = {384, 16, 0.07f, 160.0f, 0.26f};
bld_fall_calls bld_fall_least = {};

s32 spawn_bld_fall(const void*, s32, const bld_fall_pfx_parms*, const RwV3d* position,
                   const RwMatrix*, const RwV3d* velocity, u32, qxpdata_plyr*) {
    // A closed gate returns before either vector is read; past it both must be non-null.
    if (!blood_gate_open(BLOOD_GATE_DROPS)) return 0;
    ++bld_fall_least.count;
    bld_fall_least.last_velocity = *velocity;
    bld_fall_least.last_position = *position;
    return 1;
}
