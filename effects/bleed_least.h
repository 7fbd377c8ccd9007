#pragma once
// The fighters' bleeding at a body region before the blood surfaces exist, plainly minimal:
// each call is counted by size (small, medium, large) with its last region, nothing bleeds.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

struct bleed_least_calls {
    u32 count[3];
    s32 last_region;
};
extern bleed_least_calls bleed_least;

void plyr_bleed_small_cycle_ext(qxpdata_plyr* record, s32 region, qxpdata_plyr* source);
void plyr_bleed_medium_cycle(qxpdata_plyr* record, s32 region);
void plyr_bleed_large_ext(qxpdata_plyr* record, s32 region, qxpdata_plyr* source);
