#pragma once
// The move primitives: the fighter state word and its codes, the state and tuning setters, the
// queries every move, reaction and the computer opponent ask, turning, the move set-up family
// and the animation steppers. All act on the running fighter (the active-fighter context of
// rig/plyr.h). The steppers sleep inside the fighter's main process; a hit may restart that
// process at any tick, so nothing here holds a resource across a sleep.
#include "kernel/qx_proc.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxa_hdr;
struct qxobj;
struct qxpdata_anim;
struct qxpdata_plyr;

// Condition bits of a state code's high byte.
inline constexpr u32 STATE_LOW = 0x0100;
inline constexpr u32 STATE_BUSY = 0x0200;
inline constexpr u32 STATE_REACTING = 0x0400;
inline constexpr u32 STATE_BLOCKING = 0x0800;
inline constexpr u32 STATE_ATTACKING = 0x1000;
inline constexpr u32 STATE_MOVING = 0x2000;
inline constexpr u32 STATE_SPECIAL = 0x4000;
inline constexpr u32 STATE_LOCKED = 0x8000;

// State codes (state, previous_state). "scripts" marks codes only command scripts set.
inline constexpr u32 ST_NORMAL = 0x0000;
inline constexpr u32 ST_CROUCHING = 0x0100;
inline constexpr u32 ST_CROUCHED = 0x0101;
inline constexpr u32 ST_TURNING = 0x0201;
inline constexpr u32 ST_LOW_MOVE = 0x0302; // scripts
inline constexpr u32 ST_HIT_REACTION = 0x0600;
inline constexpr u32 ST_WALL_SLAMMED = 0x0601;
inline constexpr u32 ST_WALL_ELIGIBLE = 0x0602;
inline constexpr u32 ST_SPEARED_PULLED = 0x0603;
inline constexpr u32 ST_SPEARED_SECOND = 0x0604;
inline constexpr u32 ST_AIR_REACTION = 0x0605; // scripts
inline constexpr u32 ST_REACTION_SPEAR_A = 0x0606; // scripts
inline constexpr u32 ST_REACTION_SPEAR_B = 0x0607; // scripts
inline constexpr u32 ST_REACTION_FAN = 0x0608;     // scripts
inline constexpr u32 ST_DUCK_BLOCK = 0x0900;
inline constexpr u32 ST_TO_DUCK_BLOCK = 0x0901;
inline constexpr u32 ST_BLOCK = 0x0A00;
inline constexpr u32 ST_BLOCK_STEP_1 = 0x0A01;
inline constexpr u32 ST_BLOCK_STEP_2 = 0x0A02;
inline constexpr u32 ST_BLOCK_STEP_3 = 0x0A03;
inline constexpr u32 ST_BLOCK_HELD = 0x0A04; // scripts
inline constexpr u32 ST_DUCK_BLOCKED_HIT = 0x0F00;
inline constexpr u32 ST_ATTACK = 0x1200;
inline constexpr u32 ST_ATTACK_NO_REVERSAL = 0x120B; // scripts
inline constexpr u32 ST_STEP_THROW_IN = 0x120C;
inline constexpr u32 ST_ARM_BLADE_SLICE = 0x120F;
inline constexpr u32 ST_ATTACK_NO_REVERSAL_2 = 0x1210; // scripts
inline constexpr u32 ST_ATTACK_NO_REVERSAL_3 = 0x1211; // scripts
inline constexpr u32 ST_ATTACK_TESTED = 0x1219;        // scripts
inline constexpr u32 ST_CHOOSING_ATTACK = 0x1300;
inline constexpr u32 ST_STEP_FORWARD = 0x2000;
inline constexpr u32 ST_STEP_BACK = 0x2001;
inline constexpr u32 ST_SIDE_STEP = 0x2003;
inline constexpr u32 ST_JUMP_ATTACK = 0x3200;
inline constexpr u32 ST_AIR_ATTACK = 0x3202;
inline constexpr u32 ST_SLAM_LAUNCHED = 0x3203;
inline constexpr u32 ST_AIR_ATTACK_NO_REVERSAL = 0x3204;   // scripts
inline constexpr u32 ST_AIR_ATTACK_NO_REVERSAL_2 = 0x3205; // scripts
inline constexpr u32 ST_HOLDING_CAUGHT = 0x4000;
inline constexpr u32 ST_LYING = 0x4200;
inline constexpr u32 ST_VICTORY = 0x4201;
inline constexpr u32 ST_CAUGHT_WITH_COUNTER = 0x4202;
inline constexpr u32 ST_DIZZY = 0x4203;
inline constexpr u32 ST_ON_SPEAR = 0x4204;
inline constexpr u32 ST_SPECIAL_MOVE = 0x4206;
inline constexpr u32 ST_SLIPPING = 0x4207; // scripts
inline constexpr u32 ST_ESCAPE = 0x4208;
inline constexpr u32 ST_CHARGING = 0x4209; // scripts
inline constexpr u32 ST_TAUNTING = 0x420A;
inline constexpr u32 ST_FINISH_WINDOW = 0x420D;
inline constexpr u32 ST_BOSS_DEFEATED = 0x420F;
inline constexpr u32 ST_ARM_BLADE_RETRACT = 0x4210;
inline constexpr u32 ST_JUMP_TOWARD = 0x6000;
inline constexpr u32 ST_JUMP_TOWARD_FLIGHT = 0x6001;
inline constexpr u32 ST_JUMP_TOWARD_ATTACK_34 = 0x6002;
inline constexpr u32 ST_JUMP_TOWARD_ATTACK_12 = 0x6003;
inline constexpr u32 ST_JUMP_AWAY = 0x6200;
inline constexpr u32 ST_JUMP_HEAD_TRACKED = 0x6202; // scripts
inline constexpr u32 ST_REVERSAL_STANCE = 0x6205;   // scripts
inline constexpr u32 ST_DASH_BACK = 0x6208;
inline constexpr u32 ST_FROZEN = 0xC600;
inline constexpr u32 ST_FROZEN_PHASE = 0xC601; // scripts
inline constexpr u32 ST_FROZEN_AIR = 0xC602;
inline constexpr u32 ST_HELD_VICTIM = 0xC603;
inline constexpr u32 ST_SPEAR_THROW = 0xD200;
inline constexpr u32 ST_STEP_THROW_OUT = 0xD201;
inline constexpr u32 ST_EYE_LASER_END = 0xD202;

// Every state code, for whoever must walk them (the table test, traces).
extern const u32 fighter_state_codes[];
extern const u32 num_fighter_state_codes;

// Secondary state codes (secondary_state); bit 0x0100 marks a special move in progress.
inline constexpr u32 SEC_SPECIAL = 0x0100;
inline constexpr u32 SEC_PROJECTILE_THROW = 0x0101;
inline constexpr u32 SEC_GROUND_SHAKER = 0x0103;
inline constexpr u32 SEC_SCRIPT_SPECIAL = 0x0109;
inline constexpr u32 SEC_KEEP_AWAY_A = 0x010A;
inline constexpr u32 SEC_KEEP_AWAY_B = 0x010B;
inline constexpr u32 SEC_ROLLING_BALL = 0x010C;
inline constexpr u32 SEC_GRAPPLE_SPECIAL = 0x010D;
inline constexpr u32 SEC_STOMP = 0x0111;
inline constexpr u32 SEC_SPIN = 0x0112;

// Fighter-object flags of the fight (the object's flag bytes, kernel/qx_obj.h).
inline constexpr u8 FOBJ_TIGHTROPE = 0x20;         // placement: held on the fight axis
inline constexpr u8 FOBJ_FACE_OPPONENT = 0x08;     // placement: turned toward the opponent
inline constexpr u8 FOBJ_OBSTACLE_EXEMPT = 0x80;   // state: not pushed out of obstacles
inline constexpr u8 FOBJ_OBSTACLE_TARGET = 0x04;   // extra: turning toward an obstacle
inline constexpr u8 FOBJ_REPEL = 0x10;             // placement: kept apart from the opponent
inline constexpr u8 FOBJ_OUT_OF_FIGHT = 0x20;      // extra: not pushed apart

// The shared turnaround animations.
inline constexpr u32 SHARED_ANI_TURNAROUND = 4;
inline constexpr u32 SHARED_ANI_TURN_TO_POSITION = 5;

// Active-fighter swaps go through this guard: the opponent is the running fighter from
// construction to destruction. It must not live across a sleep; a debug build checks that the
// swap back restored the fighter it found.
class his_context_guard {
  public:
    his_context_guard();
    ~his_context_guard();
    his_context_guard(const his_context_guard&) = delete;
    his_context_guard& operator=(const his_context_guard&) = delete;

  private:
    qxpdata_plyr* saved_;
};

// The camera-side value: negative when the running fighter stands left of the opponent as the
// camera sees them.
f32 camera_side_of_me();

// Ends the running fighter's companion process (a force or wall process), unless it is the
// process that is running.
void destroy_companion_proc();

// Ticks from now as an until-tick: game_tick_ctr + trunc(n x inverse_game_speed + 0.5).
u32 ticks_from_now(s32 n);
// Whether an until-tick still holds (later than game_tick_ctr, unsigned).
bool until_tick_holds(u32 until_tick);

// Setters.
void set_my_state(u32 code);
void set_my_secondary_state(u32 code);
void set_my_damage_multiplier(f32 m);
void set_ani_speed(f32 rate);
void set_ani_weight(f32 w);
void disable_joy_temp(s32 n);
void disable_blocking_temp(s32 n);
void disable_my_attacks(s32 n);
void disable_blocking();
void enable_his_blocking();
void enable_all_my_blocking();

// Queries.
s32 is_pX_airborn(s32 player);
s32 am_i_airborn();
s32 is_he_airborn();
s32 do_i_have_life_left();
s32 am_i_blocking();
s32 is_he_blocking();
s32 am_i_duck_blocking();
s32 is_he_duck_blocking();
s32 is_he_blocking_throw();
s32 am_i_on_the_left();
s32 am_i_flipped();
s32 is_he_flipped();
s32 is_my_chest_to_screen();
s32 is_his_chest_to_screen();
s32 am_i_flipped_or_turned();
s32 am_i_a_big_character();
f32 get_my_angle_y_error();

// Facing.
void face_opponent_now();
void face_opponent_180();
void nudge_towards_him(f32 step);
void rotate_towards_him(f32 step);
void rotate_towards_position(const RwV3d* position, f32 step);
void ani_with_new_angle_y(const qxa_hdr* anim, u32 play_mode, f32 turn_frame, f32 rate, f32 blend_rate);
void tightrope_restrictions_on();
void tightrope_restrictions_off();
void set_both_face_opponent_flags();
void clear_both_face_opponent_flags();
void clear_my_face_opponent_flag();
void random_voice_him(u32 category);

// Move set-up.
void init_move();
void init_ground_move();
void init_ground_move_no_aniproc();
void init_still_move();
void init_air_move();
void init_air_move_no_aniproc();
void init_3d_move();
void init_3d_move_no_face();
void init_3d_move_no_aniproc();
void init_3d_reaction();
void end_air_move();
void check_for_combo_message();

// Starting an animation on the running fighter's body player.
void blend_to_ani(const qxa_hdr* anim, u32 play_mode, f32 blend_rate);
void blend_to_ani_nosleep(const qxa_hdr* anim, u32 play_mode, f32 blend_rate);
void blend_to_ani_frame(const qxa_hdr* anim, u32 play_mode, f32 blend_rate, f32 start_frame);
void blend_to_ani_INOUT(const qxa_hdr* anim_in, const qxa_hdr* anim_out, f32 blend_rate, f32 rate_in,
                        f32 rate_out);
void newani_to_frame_x(const qxa_hdr* anim, u32 mirror_mode, f32 target, f32 rate, f32 obj_weight,
                       f32 blend_rate);

// Stepping: advance, pose and sleep one tick per step.
void ani_to_frame_x(f32 frame);
void ani_to_end();
void ani_to_blend_frame(f32 n);
void ani_x_more_frames(f32 n);
void ani_loop_more_frames(f32 ticks);
void ani_to_frame_x_call(void (*routine)(), f32 frame);
void ani_to_frame_x_aniproc(f32 frame);
void slow_ani_x(f32 rate, f32 frame);
void slow_ani_end(f32 rate);
void if_collision_slow_ani_x(f32 rate, f32 frame);
void slow_ani_x_if_miss(f32 miss_rate, f32 hit_rate, f32 frame);
void ani_to_frame_sound(u32 sound, f32 end_frame, f32 sound_frame);
void ani_to_fall_to_frame(u32 sound, f32 fall_frame, f32 end_frame);
void ani_1_frame();

// Small routines.
void if_collision_autoface_me();
f32 fpick_a_float(f32 a, f32 b);
s32 should_i_weapon_block();
s32 random_fart(u32 n, u32 sound);

// The running fighter's stance: entry 0 of the active style slot's table (slot 0 before a
// style is chosen).
const qxa_hdr* my_stance();
// Continues the running process at routine in this tick (sleep 0); callers return the result.
f32 continue_at(qxproc_code routine);
// Shared animation n, and animation n of the running fighter's active style (0 without one).
const qxa_hdr* shared_anim(u32 n);
const qxa_hdr* my_style_anim(u32 n);

// ---- Move exits and stance transitions. The exits are process routines: each ends by moving
// the fighter's main process on in the same tick and never returns to its caller.

// The shared animations of the reverse and chamber exits.
inline constexpr u32 SHARED_ANI_REVERSE_TO_STANCE = 150;
inline constexpr u32 SHARED_ANI_CHAMBER = 143;
inline constexpr u32 SHARED_ANI_CHAMBER_2 = 144;
// The animation player's words the jump moves leave for the landing: the landing frame and
// the landing high frame.
inline constexpr u32 ANIM_WORD_LAND_FRAME = 0;
inline constexpr u32 ANIM_WORD_LAND_HI_FRAME = 1;

// The end of every move: to the finishing-move input while its window is open, else to the
// computer opponent (after back_to_normal) or the human control loop.
f32 j_exit();
// Blend into the stance over exit_param_1 ticks (exit_param_2 attack lock, exit_param_3 opponent's
// block unlock, exit_param_4 stance choice); j_exit_6 also turns the joystick and block disables
// from tick counts into ticks.
f32 j_exit_4();
f32 j_exit_6();
f32 j_exit_blend_stance();
f32 j_blend_to_stance_in_x();
f32 p_blend_to_stance_in_10();
f32 p_blend_to_fstance_in_10();
f32 p_reverse_to_stance_in_10();
f32 p_chamber_to_stance();
f32 p_chamber_to_stance_2();
f32 p_comboexit_to_stance();

// Cross-fades into the stance (the crouched one while the stick is held down in a low state)
// and gives the body back to its animation process, grounded.
void blend_to_stance(f32 blend_rate);
// The same into the turned stance: the fighter is mirrored first (fighters 8 and 18 never).
void blend_to_fstance(f32 blend_rate);
// As the blends, but the standing stance is switched at once.
void glitch_to_stance(f32 blend_rate);
void glitch_to_fstance(f32 blend_rate);
void glitch_to_ani(const qxa_hdr* anim, u32 play_mode);
void turn_me_pi();

// Throws and holds: the opponent's body follows the attacker's animation.
void two_player_animation(const qxa_hdr* anim, f32 rate);
void two_player_animation_match_attacker(const qxa_hdr* anim, f32 rate);

// Get-ups: each stays down instead while stay_down_check holds (j_getup_back_9: while the life
// is 0.0), recording its lying pose.
f32 j_getup_front_4();
f32 j_getup_sit_12();
f32 j_getup_sit_6();
f32 j_getup_front_12();
f32 j_getup_back_3();
f32 j_getup_back_12();
f32 j_getup_back_6();
f32 j_getup_back_9();

s32 stay_down_check();
f32 j_stay_down_dead();
void disable_both_repel_flags();
// Lets the held opponent go, both fighters free to turn, and gives him the reaction (height class
// 2, no damage): the dispatch's result.
s32 vyk_release_other_player(s32 reaction);
// The special-move shot framed on the opponent.
void special_move_cam_him(s32 move_ticks, s32 total_ticks, s32 unused, f32 angle, f32 distance, f32 height,
                          f32 yaw_offset, f32 pitch);
void random_hit_n_voice(s32 hit_category, s32 voice_category);
void shake_hit_voice(s32 count, s32 hit_category, s32 voice_category, f32 amplitude);
void electric_shaky_voice();
void slip_voice();

// ---- Landing.

// Stops a hit's motion: the companion process, velocity and gravity (the gravity flag kept),
// the sounds (0 none) and a camera shake of trunc(shake_count) when nonzero.
void hit_START_chores(u32 sound_1, u32 sound_2, f32 shake_count, f32 amplitude);
// The same on landing, grounded and on the fight axis, and the combo closed.
void land_chores(u32 sound_1, u32 sound_2, f32 shake_count, f32 amplitude);
void launch_me_up(f32 vertical_speed, f32 gravity);
// Sleeps until the object is down (its gravity flag cleared by the floor), then ends the
// companion process and the motion, stuck to the floor.
void wait_to_land();
// A jump timed to land on its landing frame: the animation from launch_frame (reached at
// launch_rate) to land_frame lasts the flight. A gravity that is not negative never lands:
// reported, one tick of flight taken.
void launch_n_land_ani(const qxa_hdr* anim, u32 land_sound, f32 launch_frame, f32 launch_rate,
                       f32 land_frame, f32 vertical_speed, f32 gravity, f32 blend_rate);
// The body animation process of a jump: plays to the landing frame, then into the stance.
f32 aniproc_land();
// Launches and sets the rate so that frames last until the object is back at its launch
// height. A gravity that is not negative never brings it back: reported, one tick taken.
void setup_to_match_land_frame(f32 vertical_speed, f32 gravity, f32 frames);

// ---- Chores.

// Ends a move's state: flags, weights, exit words, the combo, a freeze; state 0.
void back_to_normal();
// Once per fighter at the start of each round: the counters of the last round cleared, then
// back_to_normal, grounded.
void player_initialize_chores();
// The tuning words a debug build may change.
extern f32 debug_x, debug_y, debug_z;
extern s32 debug_int_1, debug_int_2;
void init_debug_variables();
// Move disabling: two slots, a third disable evicts the oldest; a move is disabled while its
// until tick is later than game_tick_ctr.
void disable_this_move_exec(u32 move, s32 ticks);
s32 is_this_move_disabled_exec(u32 move);
// Refuses attack button 5 of the active style slot 0 or 1 for n ticks (the weapon slot never).
void disable_attack5(s32 ticks);
// Repeat counting of the move choice.
void plyr_going_to_attack_with_action(u32 move);
// At the end of a round: the winner's victory, the loser's fall or dizziness.
void end_of_round_check();
