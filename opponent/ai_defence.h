#pragma once
// The computer opponent's defence and its opportunity watchers: whether to block and how long,
// the answers to the opponent's special moves, the roll and evade tests, and the watchers that
// exploit a dizzy, frozen, speared, turned-away, taunting or airborne opponent.
//
// Checks run in the fighter's auxiliary process (watcher chain) and hand the main process a
// routine through AI_XFER_PLAYER_PROC; the block-timing queries run in the fighter's own block
// loop. All of them read the active fighter (plyr_pdata) and its opponent.
#include "platform/os/OSTypes.h"

struct DroneAI;

// ---- Blocking and defence.

// 1 when the opponent looks at the active fighter within about 30 degrees.
s32 drone_ai_he_faces_me();
s32 drone_ai_should_be_blocking(DroneAI* rec, s32 force);
s32 drone_ai_check_for_normal_blocking(DroneAI* rec);
// For the fighter about to be hit; 0 for a human fighter.
s32 drone_ai_check_block_at_reactions();
s32 drone_ai_should_perform_super_move_blocking(DroneAI* rec);
s32 drone_ai_should_perform_super_defense(DroneAI* rec);
s32 drone_ai_check_for_special_move_reaction(DroneAI* rec);
s32 drone_ai_check_projectile_head_on(DroneAI* rec);
s32 drone_ai_check_dont_touch_attack_phase1(DroneAI* rec);
s32 drone_ai_check_dont_touch_attack_phase2(DroneAI* rec);
s32 drone_ai_check_from_ground_attack_phase2(DroneAI* rec);
s32 drone_ai_check_all_over_ground_phase1(DroneAI* rec, u32 ticks);
s32 drone_ai_check_avoid_danger_area(DroneAI* rec);

// Block timing, asked by the block routines of a computer fighter.
s32 drone_ai_get_min_time_in_block();
s32 drone_ai_check_block_fakeout();
s32 drone_ai_check_next_block_state();
s32 drone_ai_should_counter_attack_after_block(DroneAI* rec);
// 1 to roll when getting up or off a wall; always 1 for a human fighter.
s32 drone_ai_should_roll(s32 kind);
s32 drone_ai_should_evade_attack(DroneAI* rec);

// Codes of the opponent's secondary state while he performs a special move, and the fighter's
// own two follow-up codes.
inline constexpr u32 SEC_PROJECTILE_HEAD_ON = 0x0101;
inline constexpr u32 SEC_PROJECTILE_SIDE = 0x0102;
inline constexpr u32 SEC_DONT_TOUCH = 0x0103;
inline constexpr u32 SEC_NO_REACTION = 0x0104;
inline constexpr u32 SEC_FROM_GROUND_1 = 0x0105;
inline constexpr u32 SEC_FROM_GROUND_2 = 0x0106;
inline constexpr u32 SEC_FROM_GROUND_WAIT = 0x0107; // pending_code between the two phases
inline constexpr u32 SEC_ALL_OVER_GROUND_1 = 0x0108;
inline constexpr u32 SEC_ALL_OVER_GROUND = 0x0109; // own
inline constexpr u32 SEC_DONT_TOUCH_2 = 0x010A;
inline constexpr u32 SEC_ANSWERED = 0x010B;
inline constexpr u32 SEC_CANT_DODGE = 0x010C;
inline constexpr u32 SEC_CANT_DODGE_2 = 0x010D;
inline constexpr u32 SEC_DANGER_AREA = 0x010E;
inline constexpr u32 SEC_ALL_OVER_GROUND_1B = 0x010F;
inline constexpr u32 SEC_FROM_ABOVE = 0x0110; // own
inline constexpr u32 SEC_FROM_ABOVE_TIMED = 0x0111;
inline constexpr u32 SEC_SPINNER = 0x0112;
inline constexpr u32 SEC_PROPEL = 0x0113;

// ---- Opportunity watchers.

// The g_game_number of the computer's last finishing move (spaced 7 games apart).
extern s32 g_galdreth_game_number;

s32 drone_ai_dizzy_watcher(DroneAI* rec);
s32 drone_ai_freeze_watcher(DroneAI* rec);
s32 drone_ai_vezhrak_watcher(DroneAI* rec);
s32 drone_ai_vomit_watcher(DroneAI* rec);
s32 drone_ai_duck_watcher(DroneAI* rec);
// Follow-ups installed in watcher_fn; each clears it when its opportunity has ended.
s32 drone_ai_victim_dizzy(DroneAI* rec);
s32 drone_ai_victim_dizzy_2(DroneAI* rec);
s32 drone_ai_victim_frozen(DroneAI* rec);
s32 drone_ai_victim_speared(DroneAI* rec);
s32 drone_ai_victim_speared_2(DroneAI* rec);
s32 drone_ai_victim_slipping_on_vomit(DroneAI* rec);
s32 drone_ai_victim_ducking(DroneAI* rec);

s32 drone_ai_attacker_reacting_watcher(DroneAI* rec);
s32 drone_ai_check_for_special_attack_in_reaction(DroneAI* rec);
s32 drone_ai_attacker_defenseless_watcher(DroneAI* rec);
s32 drone_ai_attacker_not_facing_watcher(DroneAI* rec);
s32 drone_ai_push_watcher(DroneAI* rec);
s32 drone_ai_taunt_watcher(DroneAI* rec);
s32 drone_ai_taunt_watcher_defense(DroneAI* rec);
s32 drone_ai_charge_up_watcher(DroneAI* rec);
s32 drone_ai_charge_up_watcher_defense(DroneAI* rec);
s32 drone_ai_opponent_inair_watcher(DroneAI* rec);
s32 drone_ai_enemy_inair_attack(DroneAI* rec);
s32 drone_ai_beating_the_snot_out_of_him_watcher(DroneAI* rec);
s32 drone_ai_attacker_defenseless(DroneAI* rec);
s32 drone_ai_can_push(DroneAI* rec);
