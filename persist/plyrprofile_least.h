#pragma once
// The profile operations the fight calls before the profiles exist, plainly minimal: saves and
// unlocks are counted, nothing is written.
#include "platform/os/OSTypes.h"

inline constexpr s32 UNLOCK_ENDINGS = 4;

// Saves the loaded profile of each player; the fight always passes 2.
void save_both_profiles(s32 how);
void mark_as_unlocked(s32 player, s32 category, s32 item);
void unload_p1_player_profile();
void unload_p2_player_profile();
// A versus match's result in the winner's and the loser's profile (player 0 or 1).
void profile_count_versus(s32 winner_player);

// Saves made since start-up, for tests.
extern u32 profile_saves_made;
