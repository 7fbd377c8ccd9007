/*
 * Looks up a fighter's victory program in a fixed column of 64 numbers, indexed by its active
 * style.
 */
#include "fight/fstyle_victory_least.h"

#include "rig/plyr.h"

namespace {
constexpr s32 kVictoryCamera[64] = {9,  12, 7, 9,  4, 0, 7, 10, 12, 4, 2, 7, 0,  3, 8, 6,
                                    6,  1,  1, 9,  8, 3, 3, 0,  9,  4, 7, 2, 4,  10, 8, 2,
                                    5,  11, 5, 12, 1, 8, 10, 9, 2,  6, 10, 7, 6, 0,  1, 0,
                                    8,  14, 4, 0,  5, 9, 6, 1,  11, 5, 11, 4, 2, 0,  4, 12};
} // namespace

s32 my_victory_camera(const qxpdata_plyr* r) {
    if (!r) return 0;
    // With no active slot set, the first style slot decides.
    const style_slot* slot = r->style_anims ? r->style_anims : &r->styles[0];
    return slot->style < 64 ? kVictoryCamera[slot->style] : 0;
}
