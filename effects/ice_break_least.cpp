/*
 * Forwards to pfx_statue_break_run and returns its result unchanged, keeping no state.
 */
#include "effects/ice_break_least.h"

#include "effects/zyp_shards.h"

f32 pfx_ice_break_run() {
    return pfx_statue_break_run();
}
