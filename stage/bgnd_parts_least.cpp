/*
 * Keeps up to 16 distinct part ids in a list searched linearly; duplicates and ids beyond the
 * sixteenth are dropped, and clearing resets only the count.
 */
#include "stage/bgnd_parts_least.h"

namespace {
constexpr u32 MAX_SHATTERED = 16;
u32 shattered[MAX_SHATTERED];
u32 shattered_count = 0;
} // namespace

s32 bgnd_part_shattered(u32 part_id) {
    for (u32 i = 0; i < shattered_count; ++i)
        if (shattered[i] == part_id) return 1;
    return 0;
}

void bgnd_mark_part_shattered(u32 part_id) {
    if (bgnd_part_shattered(part_id) || shattered_count == MAX_SHATTERED) return;
    shattered[shattered_count++] = part_id;
}

void bgnd_clear_shattered_parts() {
    shattered_count = 0;
}
