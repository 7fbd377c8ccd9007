#pragma once
// The computer opponent: the per-player record, its difficulty level and tactics tables, the
// main-process routines of a computer-controlled fighter and the per-tick watcher chain.
//
// The watcher runs in the fighter's no-stack auxiliary process and hands the suspended main
// process a routine with AI_XFER_PLAYER_PROC; the routine runs from its start at that process's
// next dispatch. Nothing here holds a resource across a sleep, jump or restart.
#include "fight/fight_styles.h"
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;
struct qxobj;

// AI states, the indices of g_DroneAIJumpTable.
inline constexpr s32 AI_PASSIVE = 0;
inline constexpr s32 AI_ATTACK = 1;
inline constexpr s32 AI_DEFEND = 2;
inline constexpr s32 AI_EVADE = 3;
inline constexpr s32 AI_MASS_ATTACK = 4; // the boss's only state
inline constexpr s32 AI_BERSERK = 5;
inline constexpr s32 AI_DODGE_ATTACK = 6;
inline constexpr s32 AI_KNOCKDOWN = 7;
inline constexpr s32 AI_DODGE_ATTACK_2 = 8; // set only from outside; plays as 6
inline constexpr u32 NUM_AI_STATES = 9;

inline constexpr u32 NUM_DRONE_LEVELS = 9;
inline constexpr u32 DRONE_BOSS_FIGHTER = 8;
// Squared ground distances of the near and middle bands (2.4384 and 3.9624 units).
inline constexpr f32 DRONE_NEAR_SQ = 5.945795f;
inline constexpr f32 DRONE_MIDDLE_SQ = 15.700613f;

// CPU difficulty settings.
inline constexpr u32 CPU_NOVICE = 0;
inline constexpr u32 CPU_EASY = 1;
inline constexpr u32 CPU_MEDIUM = 2;
inline constexpr u32 CPU_HARD = 3;
inline constexpr u32 CPU_MAX = 4;

// The move entry a script attack runs: {kind, target}.
// A style move (kind and target), as the fighting-style table holds them.
using drone_move_entry = fstyle_move;

struct DroneAI;
using drone_watcher_fn = s32 (*)(DroneAI* rec);

struct DroneAI {
    s32 ai_state;
    u32 round;
    u32 wins;
    f32 life_lead;
    u32 fighter;
    u32 rung;
    u32 setting;
    u32 level_tick;
    u32 change_tick;
    u32 style_tick;
    f32 his_life;
    f32 my_life;
    f32 dist_sq;
    u32 band;
    u32 jump_kick_done;
    s32 level;
    u32 may_act;
    u32 blocking;
    u32 attack_request;
    u32 his_block_ticks;
    u32 reaction_pending;
    u32 block_fresh;
    u32 pending_code;
    u32 pending_ticks;
    u32 pending_state;
    const drone_move_entry* move_entry;
    u32 move_source;
    u32 routine_running;
    drone_watcher_fn watcher_fn;
    u32 attack_category;
    u32 block_counted;
    u32 approach;
    u32 special_now;
    u32 wall_history;
    u32 wall_count;
    u32 wall_state;
    f32 obstacle_pos[3];
    u32 danger_expected;
    u32 danger_request;
    u32 danger_breakout;
    u32 danger_from_arena;
    u32 taunt_request;
    u32 blocks_in_a_row;
    u32 dizzy_stage;
    u32 combo_attacking;
    u32 super_combo;
    u32 bomb_request;
    f32 bomb_pos[3];
    u32 bomb_near;
    s32 phase_ticks;
    u32 boss_passive;
    u32 losses_in_a_row;
    u32 combo_request;
    u32 his_combo_presses;
    u32 skilled;
    u32 very_skilled;
    u32 boss_start;
    u32 push_count;
    u32 danger_ticks;
};

extern DroneAI g_DroneAI1; // player number 0
extern DroneAI g_DroneAI2; // player number 1
extern u32 g_game_number;  // raised at every start of computer control

// The scripted override of the opponent's tactics.
struct DroneOverrideInfo {
    f32 block_multiplier; // 1.0 when off; 0.0 also switches blocking decisions off
    u32 flags;
};
inline constexpr u32 DRONE_NO_STYLE_CHANGE = 0x02; // and no super combos
inline constexpr u32 DRONE_NO_SPECIALS = 0x04;
inline constexpr u32 DRONE_NO_SUPER_DEFENCE = 0x08; // and no super-move blocking
inline constexpr u32 DRONE_NO_ATTACKS = 0x10;
inline constexpr u32 DRONE_NO_BACK_ATTACKS = 0x20; // and no counter-attacks after a block
inline constexpr u32 DRONE_NO_THROWS = 0x40;
extern DroneOverrideInfo g_DroneOverrideInfo;

// on 1 copies the given override (when there is one); otherwise it is {1.0, 0}.
void setDroneOverrideSwitch(s32 on, const DroneOverrideInfo* override);

// The record of the active fighter, and of a given fighter record.
DroneAI* drone_rec();
DroneAI* drone_rec_of(const qxpdata_plyr* r);

void drone_ai_initialize(DroneAI* rec);
void drone_ai_reset_all();

// Main-process routines of a computer fighter (0.0 after moving on, 1.0 to run again next tick).
f32 drone_start();
f32 drone_entry();
f32 drone_loop();
f32 drone_blocking_done();

// Restarts the active fighter's main process at the routine and marks a routine running.
void AI_XFER_PLAYER_PROC(qxproc_code routine);
// The last hand-overs, oldest first, so that the order of the decision chain can be read back.
inline constexpr u32 DRONE_TRACE_MAX = 64;
extern qxproc_code drone_handoffs[DRONE_TRACE_MAX];
extern u32 drone_handoff_count;
void drone_clear_handoff_trace();
qxproc* get_player_proc(const qxobj* obj);
void drone_ai_hit();
// 1 when the active fighter may start something: no input lock, no move lock, not in a move.
s32 drone_fighter_free();

// ---- Difficulty and tactics.
extern const s32 g_likelihoodOfAttacking[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfComboAttacking[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfSpecialAttacking[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodForSuperCombo[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodForComboBreakout[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfBlocking[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfBlockingInReaction[NUM_DRONE_LEVELS];
extern const s32 g_uzgrathBlockAdjuster[NUM_DRONE_LEVELS];
extern const s32 g_maximumNumBlocksInARow[NUM_DRONE_LEVELS];
extern const s32 g_minTimeInBlock[NUM_DRONE_LEVELS];
extern const s32 g_blockFakeOutPercentage[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfBlockCounter[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodForSuperDefense[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodForSuperMoveBlocking[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfEvadeAttacking[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfRolling[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodToThrow[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodToAggressiveThrow[NUM_DRONE_LEVELS];
extern const s32 g_minBlockHeldTime[NUM_DRONE_LEVELS];
extern const s32 g_minBlockHiHeldTime[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfReactAttack[NUM_DRONE_LEVELS];
extern const s32 g_likelihoodOfNotFacingAttacking[NUM_DRONE_LEVELS];
extern const u16 g_likelihoodOfInAirAttack[NUM_DRONE_LEVELS];
extern const u16 g_baseSpecialMoveWait[NUM_DRONE_LEVELS];
extern const u16 g_randSpecialMoveWait[NUM_DRONE_LEVELS];
extern const u16 g_likelihoodOfPassiveSwitch[NUM_DRONE_LEVELS];
extern const f32 g_uzgrathDamageScale[NUM_DRONE_LEVELS];
extern const s32 g_blockCounterAdjustor[NUM_DRONE_LEVELS]; // by AI state

// The ladder rung the tables read: ladder position capped at 7, 6 in the attract demo, the quest
// opponent's difficulty in quest mode.
u32 drone_rung();
u32 drone_setting();
s32 handicap_get_current_difficulty(DroneAI* rec);
u32 handicap_calc_likelihood_of_blocking(DroneAI* rec);
u32 handicap_calc_likelihood_of_blocking_in_reaction(DroneAI* rec);
s32 handicap_get_simplified_difficulty_level();
f32 drone_ai_get_uzgrath_damage_scale(const qxpdata_plyr* r);

// ---- The watcher chain.
f32 drone_ai_watcher();
void drone_ai_watcher_calculate_data(DroneAI* rec);
s32 drone_ai_reversal_watcher(DroneAI* rec);
s32 drone_ai_check_external_request_breakouts(DroneAI* rec);
s32 drone_ai_check_external_requests(DroneAI* rec);
s32 drone_ai_handle_arena_collisions(DroneAI* rec);
s32 drone_ai_check_evade_arena(DroneAI* rec);
s32 drone_ai_check_obstacles(DroneAI* rec);
s32 drone_ai_process_background_states(DroneAI* rec);
void drone_ai_process_vomit_collision_counters(DroneAI* rec);
s32 drone_ai_notify_bgnd_vomit_collision(const qxobj* fighter);
u32 drone_ai_notify_vomit_collision(const qxobj* fighter);
void drone_ai_pelskor_bomb_about_to_explode(s32 player, const f32 pos[3]);

// Contact flags the arena limits set on a fighter object.
inline constexpr u8 FOBJ_WALL_CONTACT = 0x08;         // extra flags
inline constexpr u8 FOBJ_WALL_CONTACT_WALKING = 0x04; // placement flags

// ---- AI states and their selection.
using drone_state_fn = f32 (*)();
extern const drone_state_fn g_DroneAIJumpTable[NUM_AI_STATES];
extern const u8 g_likelihoodOfChangingStateFingEasyLevel[NUM_AI_STATES];
extern const u8 g_likelihoodOfChangingStateEasyLevel[NUM_AI_STATES];
extern const u8 g_likelihoodOfChangingStateMAXLevel[NUM_AI_STATES];
inline constexpr u32 NUM_DRONE_FIGHTERS = 24;
extern const u8 g_likelihoodOfChangingState[NUM_DRONE_FIGHTERS][2][NUM_AI_STATES];

void drone_ai_check_next_AIState(DroneAI* rec);
s32 drone_ai_fetch_next_AIState(DroneAI* rec);
// The first state whose running sum of weights exceeds the draw, -1 when none does.
s32 drone_ai_walk_weights(const u8* weights, s32 draw);
void drone_ai_process_state(DroneAI* rec);
f32 drone_ai_passive();
f32 drone_ai_attack();
f32 drone_ai_defend();
f32 drone_ai_evade();
f32 drone_ai_mass_attack();
f32 drone_ai_berserk();
f32 drone_ai_dodge_attack();
f32 drone_ai_knockdown();
s32 drone_ai_check_push(DroneAI* rec);

// ---- Perform routines: each runs in the main process and continues elsewhere (0.0);
// drone_ai_perform_attack alone returns 1.0 to try again next tick.

// The move entry {0, 9}: function 9 of the active style's script.
extern const drone_move_entry KatanaUpSlice;
// The style's button move at moves index 0..24, or 0 outside the table.
const drone_move_entry* drone_style_move(u32 style, u32 index);

f32 drone_ai_perform_script_attack();
f32 drone_ai_perform_reversal();
f32 drone_ai_perform_knockdown();
f32 drone_ai_perform_escape();
f32 drone_ai_perform_impale_attack();
f32 drone_ai_perform_charge_up();
f32 drone_ai_perform_taunt();
f32 drone_ai_perform_weapon_attack();
f32 drone_ai_perform_low_attack();
f32 drone_ai_perform_attack();
f32 drone_ai_perform_push();
f32 drone_ai_perform_range_attack();
f32 drone_ai_perform_combo_attack();
f32 drone_ai_perform_block();
f32 drone_ai_change_style();
f32 change_to_weapon_style_with_j_exit();
f32 katana_slice_with_jexit();
f32 catch_opponent();
// A hand-over from the auxiliary process.
void drone_ai_perform_jump_attack(DroneAI* rec);

f32 drone_ai_special_attack_now();
f32 drone_ai_counter_attack_now();
f32 drone_ai_attack_obstacle_now();
f32 drone_ai_dodge_3d_with_counter();
f32 drone_ai_avoid_position_now();
f32 drone_ai_avoid_danger_area_now();
f32 drone_ai_duck_attack();

f32 step_forward_with_jexit();
f32 step_backward_with_jexit();
f32 dash_back_with_jexit();
f32 jump_towards_opponent_with_jexit();
f32 jump_towards_opponent_with_j_exit();
f32 jump_towards_opponent_with_attack();
f32 jump_away_opponent_with_jexit();
f32 jump_away_opponent_with_j_exit();
f32 side_step_to_center_with_jexit();
f32 side_step_to_center_long_with_jexit();
f32 side_step_to_center_attack_with_jexit();
f32 walk_forward_attackdist_with_jexit();
f32 walk_forward_attackdist2_with_jexit();
f32 drone_walk_backwards_with_jexit();
f32 drone_walk_backwards_further_with_jexit();

// The walking loops: each returns to its caller once the stop predicate holds or max_ticks
// exec ticks have passed.
using drone_stop_fn = s32 (*)();
void drone_walk_FB_true(drone_stop_fn stop, u32 max_ticks, s32 forward);
void drone_step_LR_true(drone_stop_fn stop, u32 max_ticks, s32 side);
// The side step toward the side with more room.
void drone_step_to_roomier_side(drone_stop_fn stop, u32 max_ticks);
s32 always_true();
s32 always_false();
s32 HeIsNotFacing();
s32 InAttackRange();
s32 InAttackRange2();

// The sound of a finished step.
inline constexpr s32 SND_STEP_END = 0x571;
