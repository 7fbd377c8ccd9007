#pragma once
// The computer opponent's attack decisions: what it attacks with (style moves by category, combo
// openers, the fighter's own special moves, impales, jump attacks), when it switches fighting
// style or goes on into a super combo, and the per-state movement choosers and throw checks.
//
// The checks run in the fighter's auxiliary process and act by handing the main process a
// routine (AI_XFER_PLAYER_PROC); a "direct" attack runs in the calling main process instead.
#include "opponent/ai.h"
#include "platform/os/OSTypes.h"

// A special-move entry's flags.
inline constexpr u32 SPECIAL_CLOSE = 0x01;  // dist_sq up to 2.322576
inline constexpr u32 SPECIAL_MEDIUM = 0x02; // up to 5.945795
inline constexpr u32 SPECIAL_LONG = 0x04;   // up to 15.700613
inline constexpr u32 SPECIAL_BEYOND = 0x08;
inline constexpr u32 SPECIAL_NOT_IN_WEAPON_STYLE = 0x10;
inline constexpr u32 SPECIAL_RANGED = 0x20;
inline constexpr u32 SPECIAL_VS_CROUCHING = 0x40;
inline constexpr u32 SPECIAL_VS_AIRBORNE = 0x80;
inline constexpr u32 SPECIAL_GENERAL = 0x100;
inline constexpr u32 SPECIAL_FAST_CATCH_FLAG = 0x200;
inline constexpr u32 SPECIAL_DISTANCE_BITS = 0x0F;
inline constexpr u32 NO_MOVE_ID = 0xFFFFFFFFu;

// One entry of a fighter's special-move list; its first two words are the move entry.
struct drone_special_move {
    drone_move_entry entry;
    u32 move_id; // NO_MOVE_ID: never disabled
    u32 flags;
};
struct drone_move_list {
    const u32* count;
    const drone_special_move* list;
};
extern const drone_move_list MoveLists[NUM_DRONE_FIGHTERS];

inline constexpr u32 NUM_FIGHT_STYLES = 64;
inline constexpr u32 COMBO_OPENERS = 3;
// Combo openers per fighting style: moves indices, -1 ends a row early.
extern const s8 comboList[NUM_FIGHT_STYLES][COMBO_OPENERS];

using drone_restriction_fn = s32 (*)();
extern const drone_restriction_fn fight_style_restriction_table[NUM_ATTACK_CATEGORIES];
s32 drone_ai_check_reversal_restrictions();
s32 drone_ai_check_escape_restrictions();
s32 drone_ai_check_taunt_restrictions();
s32 drone_ai_check_charge_up_restrictions();
s32 drone_ai_check_throw_restrictions();

// Attack kinds drone_ai_should_be_attacking answers.
inline constexpr s32 DRONE_KIND_STYLE = 0;
inline constexpr s32 DRONE_KIND_COMBO = 1;
inline constexpr s32 DRONE_KIND_SPECIAL = 2;
inline constexpr s32 DRONE_KIND_JUMP = 3;
inline constexpr s32 DRONE_KIND_IMPALE = 4;

s32 drone_ai_check_attack(DroneAI* rec, s32 force, s32 direct);
s32 drone_ai_should_be_attacking(DroneAI* rec, s32* kind, s32 force);
s32 drone_ai_prepare_for_attack(DroneAI* rec);

s32 drone_ai_get_num_moves_fightstyle(u32 style, u32 category);
s32 drone_ai_get_num_moves_fightstyle_in_any(u32 category);
s32 drone_ai_fetch_fightstyle_num_with_attack(u32 category);

// Special moves of the active fighter's list matching the mask.
s32 drone_ai_get_num_moves_special(u32 mask);
const drone_move_entry* drone_ai_get_random_special_move(u32 mask);
s32 drone_has_fast_catch_move(DroneAI* rec);
s32 drone_ai_check_good_time_for_range_attack(DroneAI* rec);
// A combo opener of the style (a moves index), or -1 for an empty row.
s32 drone_ai_get_random_combo_opener(u32 style);
// 1 for the fighters that impale with their weapon.
s32 drone_impale_capable(s32 fighter);

s32 drone_ai_check_change_style(DroneAI* rec);
// slot 0..2; 3 means slot 0 (also while busy); -1 the next slot in turn.
s32 drone_ai_force_change_style(DroneAI* rec, s32 slot);

s32 drone_ai_check_super_combo();
void drone_ai_super_combo_refresh();
s32 drone_ai_check_combo_breakout(DroneAI* rec);

// ---- Movement choosers, throws and evasive attacks.
s32 drone_ai_check_for_passive_movement(DroneAI* rec);
s32 drone_ai_check_for_aggressive_movement(DroneAI* rec);
s32 drone_ai_check_for_defend_movement(DroneAI* rec);
s32 drone_ai_check_for_evade_movement(DroneAI* rec);
s32 drone_ai_check_for_berserker_movement(DroneAI* rec);
s32 drone_ai_check_for_knockdown_movement(DroneAI* rec);
s32 drone_ai_check_for_dodge_movement(DroneAI* rec);
s32 drone_ai_check_for_uzgrath_aggressive_movement(DroneAI* rec);
s32 drone_ai_check_for_uzgrath_passive_movement(DroneAI* rec);
s32 drone_ai_check_for_throw(DroneAI* rec);
s32 drone_ai_check_for_aggressive_throw(DroneAI* rec);
s32 drone_ai_should_throw(DroneAI* rec);
s32 drone_ai_should_aggressive_throw(DroneAI* rec);
s32 drone_ai_check_for_evade_attack(DroneAI* rec);
s32 drone_ai_check_for_side_step_counter_attack(DroneAI* rec);
