/*
 * Adds one to a counter per call, whatever the argument.
 */
#include "persist/plyrprofile_least.h"

u32 profile_saves_made = 0;

void save_both_profiles(s32) {
    ++profile_saves_made;
}
