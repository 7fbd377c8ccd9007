/*
 * Counts thaw requests and keeps just the latest slot, -1 until the first.
 */
#include "effects/iceball_shards_least.h"

s32 iceball_unfreeze_shard_requests = 0;
s32 iceball_unfreeze_shard_slot = -1;

void start_iceball_unfreeze_shards(s32 slot) {
    ++iceball_unfreeze_shard_requests;
    iceball_unfreeze_shard_slot = slot;
}
