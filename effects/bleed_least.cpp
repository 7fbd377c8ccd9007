/*
 * Three entry points feed one shared tally, counted by size, with a single last region for all
 * sizes.
 */
#include "effects/bleed_least.h"

bleed_least_calls bleed_least = {};

namespace {
// size indexes count unchecked: 0 small, 1 medium, 2 large.
void count_bleed(u32 size, s32 region) {
    ++bleed_least.count[size];
    bleed_least.last_region = region;
}
} // namespace

void plyr_bleed_small_cycle_ext(qxpdata_plyr*, s32 region, qxpdata_plyr*) {
    count_bleed(0, region);
}
void plyr_bleed_medium_cycle(qxpdata_plyr*, s32 region) {
    count_bleed(1, region);
}
void plyr_bleed_large_ext(qxpdata_plyr*, s32 region, qxpdata_plyr*) {
    count_bleed(2, region);
}
