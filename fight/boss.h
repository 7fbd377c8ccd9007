#pragma once
// The boss fighter (fighter 8): its reactions folded into seven of its own, its guard and breath,
// the round-1 taunt with its look-at camera and the hidden opponent, the two death sequences with
// their death camera, the lost-round roar, its chain sounds and the callbacks its style script
// reaches through kuv_call. Everything runs in the boss's main process but the two camera
// programs (the camera process), hidden_wait (the opponent's main process) and remap_reaction
// (the attacker's process).
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

#include <array>

struct qxpdata_plyr;

inline constexpr s32 FIGHTER_UZGRATH = 8;

// The reaction table's rows of the boss's own reactions, and the breath's hit.
inline constexpr s32 UZGRATH_REACTION_FIRST = 181;
inline constexpr s32 UZGRATH_REACTION_LAST = 187;
inline constexpr s32 RR_UZGRATH_BREATH_HIT = 173;

// ---- Reactions.
inline constexpr u32 n_uzgrath_remap = 192;
extern const std::array<s32, n_uzgrath_remap> uzgrath_remap;
// The reaction the opponent of the running fighter takes for reaction n: folded when he is the
// boss (181 outside the table), n otherwise.
s32 remap_reaction(s32 n);

// ---- Sounds and the style script's callbacks.
inline constexpr u16 n_chain_sounds = 5;
extern const u16 chain_sounds[n_chain_sounds];
extern u32 last_chain_sound_idx;
inline constexpr u32 n_funcs = 5;
using kuv_callback = void (*)(s32 argument);
extern const kuv_callback function_pointers[n_funcs];
void kuv_call(s32 n, s32 argument);
void play_random_chain_sound(s32 ignored);
void uzgrath_red_eye(s32 ticks);
void zero_his_pos_vel(s32 ignored);
void play_snd_pitch(s32 sound);
// f: animation frames until the attack lands, in tenths of a frame.
void share_attack_info(s32 f);
// The sound of a fresh chain rattle, never the one played last.
u16 pick_chain_sound();

// ---- Cameras.
struct uzgrath_cam_data {
    qxitem target;      // the boss's fighter object
    u32 hold_ticks;     // counted down in the record itself
    f32 angle_offset;   // added to the boss's yaw
    f32 distance;       // horizontal, from the boss
    f32 look_height;    // of the point looked at during the hold
    f32 height;         // of the camera, from the boss's position
    u32 restore_camera; // 1: the camera goes back where it was when the shot ends
    u32 pull_ticks;     // the death camera's pull-up
};
extern uzgrath_cam_data at_cam_data;
extern uzgrath_cam_data dc_data;
// The saved place of a hidden opponent, per player record.
struct uzgrath_camreset {
    RwV3d pos;
    u32 saved;
};
extern uzgrath_camreset g_camreset_1;
extern uzgrath_camreset g_camreset_2;
// yaw + offset reduced to 0..2pi in steps of 2pi / 2^20.
f32 uzgrath_cam_angle(f32 yaw, f32 offset);
// A death-camera duration at the game speed (as it stands at speed 0.0).
u32 uzgrath_scaled_ticks(u32 ticks);
f32 p_lookat_cam();
f32 p_death_cam();
// The opponent's main process while the boss has him hidden.
f32 hidden_wait();

// ---- The round-1 taunt.
extern s32 g_uzgrath_intro_tap_out_f;
inline constexpr u32 UZGRATH_TAUNT_HOLD = 280;
inline constexpr u32 UZGRATH_INTRO_WAIT = 300;
inline constexpr u32 UZGRATH_HIDDEN_TICKS = 1800;
f32 uzgrath_taunt_cam_cut();
f32 uzgrath_taunt_cam_cut_end();
// In the top process: sleeps until the taunt is tapped out or 300 ticks have passed.
void uzgrath_wait_for_intro();

// ---- Rounds lost and the match's end.
f32 uzgrath_dead();
f32 uzgrath_dead_once();
f32 uzgrath_dead1();
f32 uzgrath_dead2();
s32 ck_uzgrath_defeated();
void ck_uzgrath_defeated_fade_away();
void play_uzgrath_wins_music();

// ---- Guard and breath.
f32 uzgrath_block();
f32 uzgrath_block_loop();
f32 uzgrath_block_reaction();
f32 uzgrath_bad_breath();
