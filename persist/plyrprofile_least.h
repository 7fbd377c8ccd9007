#pragma once
// The profile save the fight calls before the card saving exists, plainly minimal: saves are
// counted, nothing is written.
#include "platform/os/OSTypes.h"

// Saves the loaded profile of each player; the fight always passes 2.
void save_both_profiles(s32 how);

// Saves asked for since start-up, for tests.
extern u32 profile_saves_made;
