#pragma once
// What the two mini-games share: the game timer shown above the fighters and the coin
// award process.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 OID_HGV_TIMER = 0x3052;
inline constexpr s32 HGV_TIMER_FONT = 12;
inline constexpr s32 HGV_TIMER_FALLBACK_FONT = 6;
inline constexpr u32 PID_HGV_AWARD = 0x80AA;

struct hgv_game_timer {
    s32 seconds;
    s32 ticks;
    s32 active;  // set by hgv_init_game_timer, cleared by hgv_shutdown_game_timer
    s32 printed; // a second has been printed
    char format[8];
    qxitem text;
};
extern hgv_game_timer hgv_timer;

// Forgets a shown timer and sets seconds at 60 ticks each; nothing printed yet.
void hgv_init_game_timer(s32 seconds);
// Makes the timer's text, advances one tick and centres it.
void turn_hgv_timer_on();
// One tick: 1 while time runs, 0 once it is out or when there is no timer.
s32 hgv_update_game_timer();
void hgv_shutdown_game_timer();

struct loadscreen_pic_row;
struct ssf_dir_entry;

// A mini-game's screen start: camera off, an empty world, the camera, the loading screen of the
// table's pictures, camera on, the arena loaded in place of slot 14's art.
void minigame_load_arena(const loadscreen_pic_row* table, s32 rows, const ssf_dir_entry* container,
                         f32 expected_files, s32 arena);
// Once the fighters are in: the loading screen ends, the textures are made resident, the camera
// goes off and the game state's sound banks are set up.
void minigame_end_loading(s32 sound_state);
// In the quest mode: the trial's fonts, state and set-up script, run by the calling process.
void minigame_quest_start();
// In the quest mode: the quest hooks on the calling process and the trial's end reported.
void minigame_quest_report();
// Back to the fight flow (the quest's fight-over routine in the quest mode).
[[noreturn]] void minigame_leave(u32 caller);

// Starts p_hgv_give_dukral_award for the player (0 or 1); the process, or 0 when none was made.
qxproc* start_dukral_award_proc(s32 player, s32 amount, s32 coin_kind);
f32 p_hgv_give_dukral_award();
