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
