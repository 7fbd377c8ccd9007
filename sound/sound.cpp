/*
 * Owns the library's sound system, its volume and mute, and the slots that hold loaded sound
 * banks. init_sounds has to run first, because load_sbank loads nothing while msi is null. A
 * change of screen goes through setup_sound_banks: the table row of the state in force releases
 * its slots, then the new row's routine fills its own through load_sbank. The volume and mute are
 * remembered even when there is no system, so callers need not check for one.
 */
#include "sound/sound.h"

#include <cstring>
#include <initializer_list>

#include "fight/game.h"
#include "frontend/kata.h"
#include "kernel/gcutils.h"
#include "platform/os/OSReport.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "sound/vorqBank.h"
#include "sound/vorqMusyX.h"
#include "stage/bgnd.h"

vorqSystem* msi = nullptr;

u32 sounds_muted = 0;
f32 game_volume = 1.0f;
vorqSoundHandle bgnd_music_ptr1 = nullptr;
vorqSoundHandle bgnd_music_ptr2 = nullptr;

// Indexed by bank number, while the two arrays below are indexed by slot; load_sbank and
// release_sbank update all three together.
vorqBank* sbank_status[NUM_SOUND_BANKS] = {};
vorqBank* loaded_sbanks[NUM_SOUND_SLOTS] = {};
u8 loaded_overlay[NUM_SOUND_SLOTS] = {};
s32 current_sound_shuffle_state = 0;

namespace {
// The master volume while no system exists, so the fades still have a level to work on.
f32 g_master_volume = 1.0f;

enum : s32 {
    BANK_SHELL = 0,
    BANK_ANNOUNCER = 1,
    BANK_NAMES = 2,
    BANK_FIGHT_FX = 3,
    BANK_VAULT_MUSIC = 7,
    BANK_MAP_MUSIC = 8,
    BANK_FINISH_MUSIC = 17,
    BANK_CHAMPION_MUSIC = 19,
    BANK_VAULT_AMBIENCE = 48,
    BANK_LIRVAX = 47,
    BANK_MAP_AMBIENCE = 57,
    BANK_MAP_THUNDER = 58,
};

const vorqInitRec kInit = g_initDefault;
const vorqSysInitRec kSysInit = g_sysinitDefault;

// Keeps whatever the slot already holds, even a different bank, so it relies on the previous set
// having been released first.
void load_if_empty(u32 slot, s32 bank) {
    if (!loaded_sbanks[slot]) load_sbank(slot, bank);
}

bool arena_valid() {
    return current_bgnd >= 0 && current_bgnd < NUM_BGNDS;
}

bool fighter_valid(s32 fighter) {
    return fighter >= 0 && fighter < static_cast<s32>(NUM_FIGHTERS);
}

// The fighter table keeps its bank numbers unsigned; all ones is none.
s32 bank_number(u32 b) {
    // 0xFFFFFFFF becomes -1, which load_sbank treats as no bank: it empties the slot and stops
    // there.
    return static_cast<s32>(b);
}

// Releases in the order given; the callers list their slots in the reverse of the order they
// loaded them.
void release_slots(std::initializer_list<u32> slots) {
    for (u32 s : slots) release_sbank(s);
}

} // namespace

// An empty or out-of-range slot is left alone, so a set can be released even if some of its banks
// never loaded.
void release_sbank(u32 slot) {
    if (slot >= NUM_SOUND_SLOTS) return;
    vorqBank* bank = loaded_sbanks[slot];
    if (!bank) return;
    // The slot does not record its bank number, so the whole table is searched for the handle.
    // This has to happen before the unload, or an entry would go on pointing at a bank that is
    // gone.
    for (vorqBank*& status : sbank_status)
        if (status == bank) status = nullptr;
    vorqBankUnLoad(bank);
    loaded_sbanks[slot] = nullptr;
    loaded_overlay[slot] = 0;
}

// The old bank goes before the new number is checked, so a bank of -1, a missing system or a
// failed load all leave the slot empty.
void load_sbank(u32 slot, s32 bank) {
    if (slot >= NUM_SOUND_SLOTS) return;
    release_sbank(slot);
    if (bank < 0 || bank >= static_cast<s32>(NUM_SOUND_BANKS) || !msi) return;
    char name[64] = "/sndsgc/";
    // The 5 reserves room for ".msb" and the terminator: 64 - 8 - 5 lets at most 51 characters of
    // the name in, and 8 + 51 + 4 + 1 is exactly 64.
    std::strncat(name, sbank_fname[bank], sizeof(name) - std::strlen(name) - 5);
    std::strcat(name, ".msb");
    const qx_path path = pathname_create(name, 0);
    if (!path.c_str()) return;
    vorqBank* handle = vorqBankLoad(msi, path.c_str());
    loaded_sbanks[slot] = handle;
    // A failed load must not clear the entry of a copy another slot holds (a mirror match).
    if (handle) sbank_status[bank] = handle;
    loaded_overlay[slot] = handle ? sbank_overlay_num[bank] : 0;
}

// The muted state is kept even without a system, so the pauses that rely on it still work.
void mute_all_game_sounds() {
    // The flag makes repeated calls harmless, but mutes do not nest: one unmute ends any number of
    // them. The duck volume is used so that the master volume stays as the player set it.
    if (sounds_muted) return;
    if (msi) vorqSetDuckVol(msi, 0.0f);
    sounds_muted = 1;
}

void unmute_all_game_sounds() {
    if (!sounds_muted) return;
    if (msi) vorqSetDuckVol(msi, 1.0f);
    sounds_muted = 0;
}

s32 init_sounds() {
    current_sound_shuffle_state = 0;
    if (msi) return 1; // one system for the whole run
    msi = vorqInit(&kInit, &kSysInit);
    if (!msi) {
        OSReport("init_sounds: no sound system; the game goes on without sound\n");
        return 0;
    }
    vorqSetWavePath(msi, "/sndsgc/");
    // Applies a volume that may have been set before the system existed.
    vorqSetVol(msi, g_master_volume);
    return 1;
}

// No row of the shuffle table touches these two slots, so the banks stay loaded through every
// change of set.
void load_general_sbanks() {
    load_sbank(SLOT_FIGHT_FX, BANK_FIGHT_FX);
    load_sbank(SLOT_ANNOUNCER, BANK_ANNOUNCER);
}

void sounds_shutdown() {
    // Newest first, so the banks leave the library in stack order.
    for (u32 s = NUM_SOUND_SLOTS; s-- > 0;) release_sbank(s);
    for (vorqBank*& status : sbank_status) status = nullptr;
    // The system ends only after its banks are unloaded, and msi is cleared so that later calls
    // take their paths without a system.
    if (msi) vorqUnInit(msi);
    msi = nullptr;
    sounds_muted = 0;
}

void snd_set_game_vol(f32 volume) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(volume >= 0.0f && volume <= 1.0f)) return;
    g_master_volume = volume;
    if (msi) vorqSetVol(msi, volume);
}

f32 snd_get_game_vol() {
    return msi ? vorqGetVol(msi) : g_master_volume;
}

// ---- the bank sets ----

void switch_to_shell_sbanks() {
    load_if_empty(SLOT_SHELL, BANK_SHELL);
}
void switch_from_shell_sbanks() {
    release_slots({SLOT_SHELL});
}

// Each fighter and the arena are checked separately, so an invalid one only leaves its own slots
// unfilled.
void load_game_sbanks() {
    if (fighter_valid(p1_char)) {
        const plyr_table_row& row = plyr_table[p1_char];
        load_sbank(SLOT_FIGHTER1_FX, bank_number(row.character_bank));
        load_sbank(SLOT_VOICE1, bank_number(row.voice_bank));
    }
    if (fighter_valid(p2_char)) {
        const plyr_table_row& row = plyr_table[p2_char];
        load_sbank(SLOT_FIGHTER2_FX, bank_number(row.character_bank));
        load_sbank(SLOT_VOICE2, bank_number(row.voice_bank));
    }
    if (!arena_valid()) return;
    const bgnd_data& arena = bgnd_table[current_bgnd];
    load_sbank(SLOT_MUSIC, arena.music_bank);
    load_sbank(SLOT_AMBIENCE, arena.ambience_bank);
    load_sbank(SLOT_FOOTSTEPS, arena.footstep_bank);
    load_sbank(SLOT_FINISH_MUSIC, BANK_FINISH_MUSIC);
}
void unload_game_sbanks() {
    release_slots({SLOT_FINISH_MUSIC, SLOT_FOOTSTEPS, SLOT_AMBIENCE, SLOT_MUSIC, SLOT_VOICE2,
                   SLOT_FIGHTER2_FX, SLOT_VOICE1, SLOT_FIGHTER1_FX});
}

void load_shell_and_pselect_sbanks() {
    load_if_empty(SLOT_SHELL, BANK_SHELL);
    load_if_empty(SLOT_NAMES, BANK_NAMES);
}
void unload_shell_and_pselect_sbanks() {
    release_slots({SLOT_NAMES, SLOT_SHELL});
}

void load_medralt_sbanks() {
    load_if_empty(SLOT_SHELL, BANK_SHELL);
    load_if_empty(SLOT_MUSIC, BANK_MAP_MUSIC);
}
void unload_medralt_sbanks() {
    release_slots({SLOT_MUSIC, SLOT_SHELL});
}

void load_umbrask_sbanks() {
    load_if_empty(SLOT_MUSIC, BANK_VAULT_MUSIC);
    load_sbank(SLOT_AMBIENCE, BANK_VAULT_AMBIENCE);
}
void unload_umbrask_sbanks() {
    release_slots({SLOT_AMBIENCE, SLOT_MUSIC});
}

void load_character_ending_sbanks() {
    const s32 fighter = char_for_ending;
    if (loaded_sbanks[SLOT_EXTRA] || !fighter_valid(fighter)) return;
    const s32 bank = bank_number(plyr_table[fighter].ending_bank);
    // Both 0 and -1 mean that the fighter has no ending bank; without the test, 0 would load the
    // shell bank here.
    if (bank != 0 && bank != -1) load_sbank(SLOT_EXTRA, bank);
}
void unload_character_ending_sbanks() {
    release_slots({SLOT_EXTRA});
}

void load_ostvarin_map_sbanks() {
    if (!arena_valid()) return;
    load_sbank(SLOT_MUSIC, BANK_MAP_MUSIC);
    load_sbank(SLOT_AMBIENCE, BANK_MAP_AMBIENCE);
    // Banks 58 to 61 go into slots 12 to 15, so both runs of numbers have to stay consecutive.
    for (u32 i = 0; i < 4; ++i)
        load_sbank(SLOT_EXTRA + i, BANK_MAP_THUNDER + static_cast<s32>(i));
}
void unload_ostvarin_map_sbanks() {
    release_slots({SLOT_HAIL, SLOT_WIND, SLOT_RAIN, SLOT_EXTRA, SLOT_AMBIENCE, SLOT_MUSIC});
}

void load_lirvask_sbanks() {
    if (arena_valid()) load_sbank(SLOT_AMBIENCE, BANK_LIRVAX);
}
void unload_lirvask_sbanks() {
    release_slots({SLOT_AMBIENCE});
}

void load_kata_sbanks() {
    if (fighter_valid(p1_char)) load_sbank(SLOT_VOICE1, bank_number(plyr_table[p1_char].voice_bank));
    if (!arena_valid()) return;
    const bgnd_data& arena = bgnd_table[current_bgnd];
    const s32 music = kata_get_music_bank();
    // -1 from the kata means it has no music of its own, so the arena's is used.
    load_sbank(SLOT_MUSIC, music == -1 ? arena.music_bank : music);
    load_sbank(SLOT_AMBIENCE, arena.ambience_bank);
    load_sbank(SLOT_FOOTSTEPS, arena.footstep_bank);
}
void unload_kata_sbanks() {
    release_slots({SLOT_FOOTSTEPS, SLOT_AMBIENCE, SLOT_MUSIC, SLOT_VOICE1});
}

void load_champion_sbanks() {
    load_sbank(SLOT_MUSIC, BANK_CHAMPION_MUSIC);
}
void unload_champion_sbanks() {
    release_slots({SLOT_MUSIC});
}

// Indexed by state, so the order of the rows is fixed. Row 0 has no routines: switching to it only
// releases the current set. Rows with reload set depend on the chosen fighters, arena or kata,
// which can change while the state stays the same.
const sound_bank_shuffle_row sound_bank_shuffle_table[NUM_SOUND_BANK_STATES] = {
    {nullptr, nullptr, 0},
    {switch_to_shell_sbanks, switch_from_shell_sbanks, 0},
    {load_game_sbanks, unload_game_sbanks, 1},
    {load_shell_and_pselect_sbanks, unload_shell_and_pselect_sbanks, 0},
    {load_medralt_sbanks, unload_medralt_sbanks, 0},
    {load_umbrask_sbanks, unload_umbrask_sbanks, 0},
    {load_character_ending_sbanks, unload_character_ending_sbanks, 1},
    {load_ostvarin_map_sbanks, unload_ostvarin_map_sbanks, 0},
    {load_lirvask_sbanks, unload_lirvask_sbanks, 0},
    {load_kata_sbanks, unload_kata_sbanks, 1},
    {load_champion_sbanks, unload_champion_sbanks, 0},
};

void setup_sound_banks(s32 state) {
    if (state < 0 || state >= NUM_SOUND_BANK_STATES) return;
    if (current_sound_shuffle_state < 0 || current_sound_shuffle_state >= NUM_SOUND_BANK_STATES)
        return;
    const sound_bank_shuffle_row& next = sound_bank_shuffle_table[state];
    if (state == current_sound_shuffle_state && !next.reload) return;
    const sound_bank_shuffle_row& now = sound_bank_shuffle_table[current_sound_shuffle_state];
    // Release comes before load because sets share slots. Going from state 4 to 5, the music slot
    // still holds bank 8; if it were not emptied first, load_if_empty would keep it and bank 7
    // would never load.
    if (now.release) now.release();
    if (next.load) next.load();
    current_sound_shuffle_state = state;
}
