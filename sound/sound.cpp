#include "sound/sound.h"

#include "assets/filemgr.h"
#include "assets/tazkFile.h"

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
    // Starting the sound library starts the file library it reads through; until the sound
    // library exists, that is all this does.
    tazkFileSystemInit();
    filemgr_init();
    return msi ? 1 : 0;
}

void load_general_sbanks() {}

void snd_set_game_vol(f32 volume) {
    if (volume >= 0.0f && volume <= 1.0f) g_master_volume = volume;
}

f32 snd_get_game_vol() {
    return g_master_volume;
}

// The banks themselves come with the sound library; until then no state has routines.
sound_bank_state_row sound_bank_states[NUM_SOUND_BANK_STATES] = {};
s32 current_sound_bank_state = -1;

void setup_sound_banks(s32 state) {
    if (state < 0 || state >= NUM_SOUND_BANK_STATES) return;
    if (state == current_sound_bank_state && !sound_bank_states[state].reload) return;
    if (current_sound_bank_state >= 0 && sound_bank_states[current_sound_bank_state].unload)
        sound_bank_states[current_sound_bank_state].unload();
    if (sound_bank_states[state].load) sound_bank_states[state].load();
    current_sound_bank_state = state;
}
