#pragma once
// The game sounds' mute, as the controller-removed screen uses it.
#include "platform/os/OSTypes.h"

// 1 while the game sounds are muted by mute_all_game_sounds.
extern u32 sounds_muted;

void mute_all_game_sounds();
void unmute_all_game_sounds();

struct vorqSystem;
// The game's sound system: 0 until the sound library has created it.
extern vorqSystem* msi;
