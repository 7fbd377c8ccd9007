/*
 * Turns a bleed level into one of three rig calls on the running fighter's own record, with the
 * region fixed by the entry point; without a record nothing happens.
 */
#include "fight/bleed_least.h"

#include "effects/hit_fx_least.h"
#include "rig/plyr.h"

namespace {

constexpr s32 kRegionGut = 9;
constexpr s32 kRegionFace = 16;

void bleed_at(s32 region, s32 level) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    switch (level) {
    case 1:
        plyr_bleed_small_cycle_ext(r, region, r);
        break;
    case 2:
        plyr_bleed_medium_cycle(r, region);
        break;
    case 3:
        plyr_bleed_large_ext(r, region, r);
        break;
    default:
        break;
    }
}

} // namespace

void gut_bleed_me(s32 level) {
    bleed_at(kRegionGut, level);
}

void face_bleed_me(s32 level) {
    bleed_at(kRegionFace, level);
}
