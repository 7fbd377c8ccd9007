/*
 * Holds one arena number, 9 at the start, and hands it back.
 */
#include "frontend/ladder_least.h"

s32 ladder_current_bgnd = 9;

s32 ladder_get_current_bgnd() {
    return ladder_current_bgnd;
}
