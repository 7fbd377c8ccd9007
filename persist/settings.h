#pragma once
// The game settings: one record in memory, a copy at the start of every card's data image. On the
// card they are twelve big-endian words (write_game_settings / read_game_settings).
#include "platform/os/OSTypes.h"

inline constexpr u32 GAME_SETTINGS_BYTES = 48;

struct game_settings_rec {
    f32 music_volume;
    f32 environment_volume;
    f32 announcer_volume;
    f32 effects_volume;
    f32 speech_volume;
    s32 difficulty;           // 0..4
    s32 rounds_to_win;
    s32 round_time;           // seconds, 0 no limit
    s32 mini_game_interval;   // matches between mini-games, 11 never
    s32 gore_level;
    s32 next_loading_picture;
    s32 spare;
};

void write_game_settings(const game_settings_rec& s, u8 out[GAME_SETTINGS_BYTES]);
void read_game_settings(const u8 in[GAME_SETTINGS_BYTES], game_settings_rec* s);

extern const game_settings_rec default_game_settings;
extern game_settings_rec game_settings;
extern s32 game_settings_device; // the card slot last read or written, -1 none
extern s32 game_settings_status; // 1 once read from a card

void init_gsettings();
void set_gsettings_to_default(game_settings_rec* dest);
s32 load_gsettings(s32 card);
s32 save_gsettings(s32 card);
s32 load_game_settings();
s32 save_game_settings();
