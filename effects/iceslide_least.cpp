/*
 * Counts each call and returns null whatever the arguments are.
 */
#include "effects/iceslide_least.h"

u32 least_iceslide_calls = 0;

pfx* start_qxpfx_iceslide(qxobj*, s32, s32) {
    ++least_iceslide_calls;
    return nullptr;
}
