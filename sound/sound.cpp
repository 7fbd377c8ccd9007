#include "sound/sound.h"

vorqSystem* msi = nullptr;

u32 sounds_muted = 0;
f32 game_volume = 1.0f;
void* bgnd_music_ptr1 = nullptr;
void* bgnd_music_ptr2 = nullptr;

namespace {
f32 g_master_volume = 1.0f;
}

// No sound system exists yet: only the muted state is kept.
void mute_all_game_sounds() {
    if (!sounds_muted) sounds_muted = 1;
}

void unmute_all_game_sounds() {
    if (sounds_muted) sounds_muted = 0;
}

s32 init_sounds() {
    return msi ? 1 : 0;
}

void load_general_sbanks() {}

void snd_set_game_vol(f32 volume) {
    if (volume >= 0.0f && volume <= 1.0f) g_master_volume = volume;
}

f32 snd_get_game_vol() {
    return g_master_volume;
}
