#pragma once
// The guard, the style change and the movement moves: steps and walks, the dash backs, the
// angled jumps and the jump attacks, and the attack primitive with a timed voice and swing.
// All but the style-change hand-over run in the fighter's process with the active-fighter
// context and end by returning to their caller or by leaving through a move exit.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;
struct qxa_hdr;

struct fstyle;

// Set while a feint has fooled the computer opponent; the block move and the reaction dispatch
// clear it.
extern s32 g_drone_faked_out;
// The least time the computer opponent stays in its guard after a blocked hit.
extern u32 g_min_time_in_block_for_drone;

// Shared by the movement moves and the control loop, for the running fighter.
// Marks the body player at the start of a move (its flag 0x40: the root written with weight 0).
void mark_move_start();
// The active style's row.
const fstyle& my_fstyle();
// The round has a winner and no finishing move is to come.
bool round_over_for_good();
void set_my_obj_weight(f32 w);
// One tick of the body animation driven from the fighter's own process: advance and pose.
void step_and_pose_me();

// ---- Guard.
f32 x_block();
f32 j_block_loop();
f32 j_duck_block_loop();
void set_block_requirement(s32 height);
// The standing guard's impact rate: the frames left to the high frame over the ticks left until
// the opponent's attack lands, at most 1.0; 1.0 when it lands now or landed already.
f32 block_impact_rate(f32 frame, f32 hi_frame, u32 land_tick, u32 now);

// ---- Style change.
f32 x_advance_moveset();
f32 x_advance_galdreth();
// The next style slot of a record, the weapon shown or hidden to match; no sound, no sign.
void advance_active_moveset(qxpdata_plyr* record);
// The same for the running fighter, with the style-change sound first and the sign after.
void advance_my_moveset();
inline constexpr s32 GALDRETH_WINDOW_TICKS = 480;

// ---- Steps, dashes and jumps.
void step_forward();
void step_backward();
f32 joy_dash_back();
f32 keshult_dash_back();
void jump_towards_opponent();
void jump_away_opponent();
// Ticks of a flight up at vy under gravity g (at least one). A gravity that is not negative
// would never bring the fighter down: one tick, reported once.
f32 jump_flight_ticks(f32 vy, f32 g);
// The move id the dash back locks for 40 ticks.
inline constexpr u32 MOVE_DASH_BACK = 0x6208;

// ---- Jump attacks.
f32 j_flying_kick();
f32 j_flying_kick1_early();
f32 j_flying_kick2();
f32 j_flying_kick2_early();
f32 j_flying_punch();
f32 j_flying_punch_early();

// The voice and swing words hold a frame in their high 16 bits and a voice category or swing
// kind in their low 16 bits.
void attack_to_frame_x2(const qxa_hdr* anim, u32 voice_word, u32 swing_word, u32 play_mode,
                        f32 end_frame, f32 blend_rate, f32 rate, f32 obj_weight);
