#pragma once
// The ice shards of a thaw before fighter 19's ice effects exist, plainly minimal: nothing is
// shown; the requests are counted.
#include "platform/os/OSTypes.h"

extern s32 iceball_unfreeze_shard_requests;
extern s32 iceball_unfreeze_shard_slot; // the last request's art section slot

void start_iceball_unfreeze_shards(s32 slot);
