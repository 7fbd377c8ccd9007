#pragma once
// The game's sound tables: the sound table itself (every sound number's bank, entry, track,
// priority, volume, subgroup and flags), the volume subgroups, the bank names, the voice and
// footstep tables, the random-call lists and the arenas' music and ambience.
//
// The sound table is authored once, in sound/qx_sound_rows.def, as runs of rows per bank; this
// program and the disc generator both read it from there, so a bank's entry map always agrees
// with the rows that name it.
#include <array>

#include "platform/os/OSTypes.h"

inline constexpr u32 NUM_SOUND_NUMBERS = 1410;
inline constexpr u32 NUM_SOUND_BANKS = 99;
inline constexpr u32 NUM_VOLUME_SUBGROUPS = 7;

struct qx_sound_row {
    u32 bank;
    u32 entry;
    s32 track; // -1: the first free track
    u32 priority;
    f32 volume;
    u8 subgroup;
    u32 flags;
};
extern const std::array<qx_sound_row, NUM_SOUND_NUMBERS> qx_sound_table;

enum volume_subgroup : u8 {
    VOL_SG_MUSIC,
    VOL_SG_SHELL_MUSIC,
    VOL_SG_ENVIRO,
    VOL_SG_ANCR,
    VOL_SG_FX,
    VOL_SG_FGHTR,
    VOL_SG_KELDROSS_ENVIRO,
};
struct subgroup_volume_row {
    f32 volume;
    u8 group; // the user's volume group 0..4 of the game settings
};
extern const subgroup_volume_row subgroup_volume[NUM_VOLUME_SUBGROUPS];

// The bank names (in the header, so the disc generator names the same files).
inline constexpr const char* sbank_fname[NUM_SOUND_BANKS] = {
    "shell", "announcr", "announcr_names", "fightfx1", "velktune1", "velktune3",
    "music_drum_arena", "music_umbrask", "music_ostvarin", "music_tune4", "music_tune5",
    "music_tune6", "music_tune7", "music_tune8", "music_tune9", "music_tune10", "music_tune11",
    "music_galdreth", "music_ending_1", "music_uzgrath",
    "end_tavoshnembu", "end_pelskor", "end_keshult", "end_pyrruk", "end_felvoulvent",
    "end_hexmor", "end_tevronusk", "end_zirvela", "end_gozram", "end_weskagholen",
    "end_zehnupavro", "end_orbelth", "end_seluvra", "end_vrego", "end_volkrash", "end_irbeth",
    "end_yrvankazdel", "end_vezhrak", "end_zogmar", "end_okthar", "end_duskelvehra",
    "end_vespryn", "end_mocap",
    "bg_vortex", "bg_acid_bath", "bg_drum_arena", "hagvorx", "lirvax", "bg_umbrask",
    "bg_ice_palace", "bg_lava_shrine", "bg_lost_tomb", "bg_outsideyrvanpalace",
    "bg_yrvan_palace", "bg_ship", "bg_despiru", "bg_dragonfly", "bg_ostvarin",
    "bg_ostv_thunder_1", "bg_ostvarin_rain_1", "bg_ostvarin_wind_1", "bg_ostvarin_hail_1",
    "c_hexmor", "c_irbeth", "c_duskelvehra", "c_vezhrak", "c_volkrash", "c_orbelth", "c_vrego",
    "c_drunk", "c_icegirl", "c_pelskor", "c_votsik", "c_zehnupavro", "c_gozram", "c_seluvra",
    "c_keshult", "c_okthar", "c_yrvankazdel", "c_weskagholen", "c_feloulvent", "c_vespryn",
    "c_uzgrath", "c_zogmar", "c_pyrruk",
    "fs_concrete", "fs_marble", "fs_dirt",
    "fighter_qo", "fighter_wj", "fighter_xj", "fighter_zb", "fighter_jy", "fighter_pelskor",
    "fighter_keshult", "fighter_hexmor", "fighter_uzgrath", "fighter_qv", "fighter_zogmar",
};
// Per bank, its place among interchangeable banks (footstep floors, voice sets), else 0.
extern const u8 sbank_overlay_num[NUM_SOUND_BANKS];

inline constexpr u32 NUM_PLYR_VOICES = 59;
inline constexpr u32 NUM_VOICE_SETS = 11;
inline constexpr u32 NUM_FOOT_KINDS = 7;
inline constexpr u32 NUM_FLOORS = 3;
// Sound number per voice (row) and voice set (column): the set's base + the voice.
extern const std::array<std::array<u16, NUM_VOICE_SETS>, NUM_PLYR_VOICES> qx_plyr_sound_table;
// Sound number per footstep kind (row) and floor (column: concrete, marble, dirt).
extern const std::array<std::array<u16, NUM_FLOORS>, NUM_FOOT_KINDS> qx_foot_sound_table;

struct sound_call_row {
    const u16* list;
    u32 count;
};
inline constexpr u32 NUM_VOICE_CALLS = 18;
inline constexpr u32 NUM_HIT_CALLS = 19;
inline constexpr u32 NUM_FOOT_CALLS = 3;
extern const sound_call_row voice_call_table[NUM_VOICE_CALLS]; // voice numbers
extern const sound_call_row hit_call_table[NUM_HIT_CALLS];     // sound numbers
extern const sound_call_row foot_call_table[NUM_FOOT_CALLS];   // footstep kinds

// Per arena: music, ambience, set-up routine (called with the row), finish tune, end tune;
// -1 for none.
struct bgnd_sound_setup_row {
    s32 music;
    s32 ambience;
    s32 (*setup)(const bgnd_sound_setup_row* row);
    s32 finish;
    s32 end;
};
inline constexpr u32 NUM_SOUND_ARENAS = 25;
// Writable: some arenas' start routines replace their ambience at run time.
extern bgnd_sound_setup_row bgnd_sound_setup_table[NUM_SOUND_ARENAS];

