/*
 * Answers the three guard queries with constant zeros, reading no fighter state.
 */
#include "opponent/block_calls_least.h"

u32 drone_ai_get_min_time_in_block() {
    return 0;
}
s32 drone_ai_check_block_fakeout() {
    return 0;
}
s32 drone_ai_check_next_block_state() {
    return 0;
}
