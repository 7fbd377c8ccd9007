/*
 * Defines the selection flags, all starting at 0, and a range-only lock test.
 */
#include "frontend/pselect_least.h"

u8 p1_select_flags = 0;
u8 p1_select_flags2 = 0;
u8 p2_select_flags2 = 0;
u8 p2_select_flags = 0;

s32 is_char_locked(s32 id, s32) {
    return id < 0 || id > 24 ? 1 : 0;
}
