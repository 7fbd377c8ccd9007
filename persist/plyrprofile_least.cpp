#include "persist/plyrprofile_least.h"

u32 profile_saves_made = 0;

void save_both_profiles(s32) {
    ++profile_saves_made;
}

void mark_as_unlocked(s32, s32, s32) {}
void unload_p1_player_profile() {}
void unload_p2_player_profile() {}
void profile_count_versus(s32) {}
