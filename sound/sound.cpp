#include "sound/sound.h"

vorqSystem* msi = nullptr;

u32 sounds_muted = 0;

// No sound system exists yet: only the muted state is kept.
void mute_all_game_sounds() {
    if (!sounds_muted) sounds_muted = 1;
}

void unmute_all_game_sounds() {
    if (sounds_muted) sounds_muted = 0;
}
