#pragma once
// The game's sound front end: the sound system, the game volume, the mute, the overlay slots
// that hold the loaded banks and the bank sets of the screens.
#include "platform/os/OSTypes.h"
#include "sound/sound_tables.h"
#include "sound/vorqMusyX.h"

struct vorqSystem;
struct vorqBank;

// 1 while the game sounds are muted by mute_all_game_sounds.
extern u32 sounds_muted;

// The duck volume goes to 0 (muted) and back to 1; without a system both do nothing.
void mute_all_game_sounds();
void unmute_all_game_sounds();

// The game's sound system: 0 until init_sounds has made it (or when that failed).
extern vorqSystem* msi;

// The player's game-volume setting, 1.0 by default.
extern f32 game_volume;
// The handles of the screen's music and ambience loops (see sound/tunes.h), or 0.
extern vorqSoundHandle bgnd_music_ptr1;
extern vorqSoundHandle bgnd_music_ptr2;

// 1 when the sound system was made, else 0 (start-up goes on either way).
s32 init_sounds();
// The two banks loaded for the whole run: slot 3 the fight effects, slot 2 the announcer.
void load_general_sbanks();
// Releases every slot and ends the sound system.
void sounds_shutdown();
// Values outside 0.0..1.0 are ignored.
void snd_set_game_vol(f32 volume);
f32 snd_get_game_vol();

// Per bank number, the loaded bank's handle or 0.
extern vorqBank* sbank_status[NUM_SOUND_BANKS];
inline constexpr u32 NUM_SOUND_SLOTS = 16;
extern vorqBank* loaded_sbanks[NUM_SOUND_SLOTS];
extern u8 loaded_overlay[NUM_SOUND_SLOTS];
// What each slot holds.
enum : u32 {
    SLOT_MUSIC = 0,
    SLOT_AMBIENCE = 1,
    SLOT_ANNOUNCER = 2,
    SLOT_FIGHT_FX = 3,
    SLOT_FIGHTER1_FX = 4,
    SLOT_FIGHTER2_FX = 5,
    SLOT_FOOTSTEPS = 6,
    SLOT_VOICE1 = 7,
    SLOT_VOICE2 = 8,
    SLOT_SHELL = 9,
    SLOT_FINISH_MUSIC = 10,
    SLOT_NAMES = 11,
    SLOT_EXTRA = 12, // an ending, or the quest map's thunder
    SLOT_RAIN = 13,
    SLOT_WIND = 14,
    SLOT_HAIL = 15,
};
// Releases slot k, then loads bank b into it (-1: the slot stays empty).
void load_sbank(u32 slot, s32 bank);
void release_sbank(u32 slot);

// The sound-bank sets: a row per state, with the routines that load and release its banks.
inline constexpr s32 NUM_SOUND_BANK_STATES = 11;
struct sound_bank_shuffle_row {
    void (*load)();
    void (*release)();
    u32 reload; // the set is loaded again even when it is current
};
extern const sound_bank_shuffle_row sound_bank_shuffle_table[NUM_SOUND_BANK_STATES];
// The state in force, 0 after start-up.
extern s32 current_sound_shuffle_state;
// Switches to the set of a state (0 to 10); other states do nothing.
void setup_sound_banks(s32 state);

void switch_to_shell_sbanks();
void switch_from_shell_sbanks();
void load_game_sbanks();
void unload_game_sbanks();
void load_shell_and_pselect_sbanks();
void unload_shell_and_pselect_sbanks();
void load_medralt_sbanks();
void unload_medralt_sbanks();
void load_umbrask_sbanks();
void unload_umbrask_sbanks();
void load_character_ending_sbanks();
void unload_character_ending_sbanks();
void load_ostvarin_map_sbanks();
void unload_ostvarin_map_sbanks();
void load_lirvask_sbanks();
void unload_lirvask_sbanks();
void load_kata_sbanks();
void unload_kata_sbanks();
void load_champion_sbanks();
void unload_champion_sbanks();
