#pragma once
// The arena model's breakable sub-objects before the arena keeps them, plainly minimal: a part
// counts as shattered once marked, until the next arena is loaded by a test.
#include "platform/os/OSTypes.h"

// 1 when the arena's sub-object exists and its atomic is no longer rendered.
s32 bgnd_part_shattered(u32 part_id);
void bgnd_mark_part_shattered(u32 part_id);
void bgnd_clear_shattered_parts();
