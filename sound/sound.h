#pragma once
// The game's sound front end: the sound system, the game volume, the mute and the banks.
//
// No sound system is built yet: init_sounds makes none, so msi stays 0; the volume and the
// muted state are still kept.
#include "platform/os/OSTypes.h"

// 1 while the game sounds are muted by mute_all_game_sounds.
extern u32 sounds_muted;

void mute_all_game_sounds();
void unmute_all_game_sounds();

struct vorqSystem;
// The game's sound system: 0 until the sound library has created it.
extern vorqSystem* msi;

// The player's game-volume setting, 1.0 by default.
extern f32 game_volume;
// Handles of the arena music.
extern void* bgnd_music_ptr1;
extern void* bgnd_music_ptr2;

// 1 when the sound system was made, else 0 (start-up goes on either way).
s32 init_sounds();
void load_general_sbanks();
// Values outside 0.0..1.0 are ignored.
void snd_set_game_vol(f32 volume);
f32 snd_get_game_vol();

// The sound-bank sets: a row per state, with the routines that load and unload its banks.
inline constexpr s32 NUM_SOUND_BANK_STATES = 11;
struct sound_bank_state_row {
    void (*load)();
    void (*unload)();
    u32 reload; // the set is loaded again even when it is current
};
extern sound_bank_state_row sound_bank_states[NUM_SOUND_BANK_STATES];
// The current state; -1 before the first set was loaded.
extern s32 current_sound_bank_state;
// Switches to the set of a state (0 to 10); other states do nothing.
void setup_sound_banks(s32 state);
