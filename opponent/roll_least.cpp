/*
 * Rolls for a human; without a running fighter the settable answer counts too.
 */
#include "opponent/roll_least.h"

#include "rig/plyr.h"

s32 least_drone_should_roll = 0;

s32 drone_ai_should_roll(s32) {
    return plyr_pdata && !plyr_pdata->computer_controlled ? 1 : least_drone_should_roll;
}
