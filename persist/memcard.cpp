#include "persist/memcard.h"

#include "persist/gcmcard.h"

u32 card_slot_status[NUM_STORAGE_DEVICES][2] = {};

s32 init_memcard() {
    const s32 result = init_gc_memcard();
    if (result) {
        for (auto& slot : card_slot_status) {
            slot[0] = 1;
            slot[1] = 0;
        }
    }
    return result;
}
