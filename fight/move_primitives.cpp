/*
 * Supplies the shared steps that fighter moves are built from: starting and stepping body
 * animations, turning, launching, landing, holding the opponent, and handing the process on when a
 * move ends. The routines act on the active fighter through globals such as plyr_pdata, plyr_obj
 * and plyr_anim_pdata, with his_pdata and his_obj for the opponent, so acting as the opponent
 * needs a context swap that is undone afterwards. A typical move runs an init routine, starts an
 * animation, steps it tick by tick to chosen frames and leaves through an exit that leads to
 * j_exit. Stepping sleeps between ticks, and pointers taken from the globals have to be read again
 * after a sleep. While a move steps the body itself the animation process is parked; the stance
 * transitions give it back to p_animate.
 */
#include "fight/move_primitives.h"

#include "assets/qx_fileinfo.h"
#include "fight/game.h"
#include "fight/chores.h"
#include "fight/boss.h"
#include "fight/arm_blade.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "opponent/ai_hit_fx.h"
#include "pfx/fx.h"
#include "fight/fight_banners.h"
#include "fight/forces.h"
#include "fight/moves_victory.h"
#include "fight/reactions.h"
#include "frontend/journey_mode.h"
#include "kernel/game_ticks.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "kernel/qx_proc.h"
#include "platform/os/OSReport.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/pose.h"
#include "rig/weapon.h"
#include "opponent/ai.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <algorithm>
#include <cmath>

const u32 fighter_state_codes[] = {
    ST_NORMAL, ST_CROUCHING, ST_CROUCHED, ST_TURNING, ST_LOW_MOVE, ST_HIT_REACTION,
    ST_WALL_SLAMMED, ST_WALL_ELIGIBLE, ST_SPEARED_PULLED, ST_SPEARED_SECOND, ST_AIR_REACTION,
    ST_REACTION_SPEAR_A, ST_REACTION_SPEAR_B, ST_REACTION_FAN, ST_DUCK_BLOCK, ST_TO_DUCK_BLOCK,
    ST_BLOCK, ST_BLOCK_STEP_1, ST_BLOCK_STEP_2, ST_BLOCK_STEP_3, ST_BLOCK_HELD,
    ST_DUCK_BLOCKED_HIT, ST_ATTACK, ST_ATTACK_NO_REVERSAL, ST_STEP_THROW_IN, ST_ARM_BLADE_SLICE,
    ST_ATTACK_NO_REVERSAL_2, ST_ATTACK_NO_REVERSAL_3, ST_ATTACK_TESTED, ST_CHOOSING_ATTACK,
    ST_STEP_FORWARD, ST_STEP_BACK, ST_SIDE_STEP, ST_JUMP_ATTACK, ST_AIR_ATTACK, ST_SLAM_LAUNCHED,
    ST_AIR_ATTACK_NO_REVERSAL, ST_AIR_ATTACK_NO_REVERSAL_2, ST_HOLDING_CAUGHT, ST_LYING,
    ST_VICTORY, ST_CAUGHT_WITH_COUNTER, ST_DIZZY, ST_ON_SPEAR, ST_SPECIAL_MOVE, ST_SLIPPING,
    ST_ESCAPE, ST_CHARGING, ST_TAUNTING, ST_FINISH_WINDOW, ST_BOSS_DEFEATED, ST_ARM_BLADE_RETRACT,
    ST_JUMP_TOWARD, ST_JUMP_TOWARD_FLIGHT, ST_JUMP_TOWARD_ATTACK_34, ST_JUMP_TOWARD_ATTACK_12,
    ST_JUMP_AWAY, ST_JUMP_HEAD_TRACKED, ST_REVERSAL_STANCE, ST_DASH_BACK, ST_FROZEN,
    ST_FROZEN_PHASE, ST_FROZEN_AIR, ST_HELD_VICTIM, ST_SPEAR_THROW, ST_STEP_THROW_OUT,
    ST_EYE_LASER_END,
};
const u32 num_fighter_state_codes = sizeof(fighter_state_codes) / sizeof(fighter_state_codes[0]);

namespace {

// The turn at which rotate_towards_him plays the turnaround instead of stepping.
constexpr f32 kTurnaroundAngle = 2.7f;
// Not pi: the turn-to-position animation's half turn as the moves have always added it.
constexpr f32 kAniHalfTurn = 3.1428f;
constexpr u32 kSoundTurnStart = 0x196;
constexpr u32 kSoundTurnLand = 0x56D;

// Finds the animation player of a given fighter, which is how the opponent's is reached: body_anim
// names a process, and the player is the first entry on that process's data list. Null comes back
// when the fighter is null or the handle no longer yields a process.
qxpdata_anim* body_player_of(const qxpdata_plyr* r) {
    if (!r) return nullptr;
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

// Whatever is not player 1's main process counts as player 2 here, a null aproc included. Code
// that must tell the two fighter processes from other ones compares the pid itself, as
// end_of_round_check does.
bool running_is_player1() {
    return aproc && aproc->pid == PID_PLYR1;
}

// Both values must be nonzero, so an object at the very top of its arc, with vel.y exactly 0, does
// not count as airborne. The airborne queries test the state code as well.
bool obj_airborne(const qxobj* o) {
    return o && o->vel.y != 0.0f && o->gravity != 0.0f;
}

// ST_FROZEN_AIR belongs to this list but not to the one in never_blocks_in; merging the two would
// change the blocking answer for that state.
bool airborne_code(u32 state) {
    return state == ST_AIR_REACTION || state == ST_AIR_ATTACK || state == ST_FROZEN_AIR;
}

// Compares whole state codes instead of testing the STATE_LOW bit, so a low state missing from
// this list is not low for is_he_blocking_throw.
bool low_code(u32 state) {
    return state == ST_CROUCHED || state == ST_LOW_MOVE || state == ST_DUCK_BLOCK ||
           state == ST_TO_DUCK_BLOCK;
}

// Blocking queries of the running fighter answer no in these two airborne codes.
bool never_blocks_in(u32 state) {
    return state == ST_AIR_REACTION || state == ST_AIR_ATTACK;
}

// A computer fighter blocks when its state code carries the blocking bit. For a human the state
// plays no part: R2 must be held while the fight is on, the object is not airborne, and none of
// the three locks (block_disabled, block_locked, block_disabled_until) is in force.
bool blocking_test(const qxpdata_plyr* r, const qxobj* o) {
    if (!r) return false;
    if (r->computer_controlled) return (r->state & STATE_BLOCKING) != 0;
    return o && !obj_airborne(o) && !r->block_disabled && !r->block_locked &&
           !until_tick_holds(r->block_disabled_until) && fight_on &&
           check_switch(s32(r->pad), SW_R2);
}

// The computer fighter needs both bits, hence the comparison with the full mask; a plain nonzero
// test would accept a standing block or an unguarded crouch.
bool duck_blocking_test(const qxpdata_plyr* r, const qxobj* o) {
    if (!r) return false;
    if (r->computer_controlled)
        return (r->state & (STATE_BLOCKING | STATE_LOW)) == (STATE_BLOCKING | STATE_LOW);
    return blocking_test(r, o) && check_switch(s32(r->pad), SW_LDN);
}

// The two mirrorings cancel each other: with both set, or neither, the fighter is drawn
// unmirrored.
bool drawn_mirrored(const qxobj* o, const qxpdata_anim* p) {
    const bool obj_m = o && (o->state_flags & QXOBJ_MIRRORED);
    const bool ani_m = p && (p->cur.flags & ANIM_MIRRORED);
    return obj_m != ani_m;
}

f32 bearing_to(const RwV3d* from, const RwV3d* to) {
    return gxMathArcTanYX(to->x - from->x, to->z - from->z);
}

// The angle and its dirty flag are changed together. The turning code here goes through this
// function and does not write ang.y directly, so the flag cannot be forgotten.
void set_yaw(qxobj* o, f32 yaw) {
    o->ang.y = yaw;
    o->motion_flags |= QXOBJ_ANG_DIRTY;
}

// Zeroing the speed and gravity is not enough: wait_to_land keeps sleeping for as long as
// QXOBJ_GRAVITY is set, so the flag is cleared too.
void stop_object_motion(qxobj* o) {
    o->vel = {0.0f, 0.0f, 0.0f};
    o->gravity = 0.0f;
    o->motion_flags &= u8(~QXOBJ_GRAVITY);
}

// After this the move has to step the body itself. stance_transition and timed_exit transfer the
// process back to p_animate.
void park_body_anim_proc() {
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_anim_idle);
}

// A forward-playing animation whose frame did not grow in a step is held at its end or has
// wrapped: a frame target beyond it would never be reached. A rate of 0 is a deliberate wait.
bool stalled(const qxpdata_anim* p, f32 before) {
    return p->cur.rate > 0.0f && p->cur.frame <= before;
}

// One step of the running fighter's body player: advance, pose, sleep a tick. False when the
// player is gone after the sleep or the step stalled.
bool step_body() {
    qxpdata_anim* p = plyr_anim_pdata;
    const f32 before = p ? p->cur.frame : 0.0f;
    if (p) {
        advance_anim(p);
        pose_anim(p, 1);
    }
    // Judged before the sleep, while p still belongs to this tick. After the sleep the global is
    // tested instead, because p may no longer be valid.
    const bool moved = p && !stalled(p, before);
    qxproc_sleep(1.0f);
    return moved && plyr_anim_pdata;
}

// The standard stop rule: step until the next step would pass target. The player is read anew
// after every sleep, since the hooks reset the context.
void step_to(f32 target) {
    for (;;) {
        const qxpdata_anim* p = plyr_anim_pdata;
        // On entry the frame alone is tested, so one step is taken even if it passes the target:
        // at frame 9.5 with rate 1 and target 10 the call ends at 10.5.
        if (!p || p->cur.frame > target) return;
        if (!step_body()) return;
        p = plyr_anim_pdata;
        // With target 10, game_speed 1 and rate 1, the step from 9 to 10 is still taken and the
        // loop ends at 10. With rate 1.5 from frame 0 it ends at 9, since the next step would give
        // 10.5.
        if (p->cur.frame + p->cur.rate * game_speed > target) return;
    }
}

// Steps to the frame with a rate set for the stepping only; the saved rate comes back in every
// case.
void step_to_with_rate(bool change, f32 rate, f32 target) {
    qxpdata_anim* p = plyr_anim_pdata;
    if (!p) return;
    const f32 saved = p->cur.rate;
    if (change) p->cur.rate = rate;
    step_to(target);
    // Fetched again because step_to sleeps; if the player has gone in the meantime there is
    // nothing to restore.
    if ((p = plyr_anim_pdata)) p->cur.rate = saved;
}

// Does nothing when the fighter has no body player, as does set_rate, so callers need no test of
// their own.
void transition(const qxa_hdr* anim, u32 flags, f32 blend_rate) {
    if (plyr_anim_pdata) transition_to_anim_script(plyr_anim_pdata, anim, flags, blend_rate);
}

void set_rate(f32 rate) {
    if (plyr_anim_pdata) plyr_anim_pdata->cur.rate = rate;
}

// The turning loop of rotate_towards_him and rotate_towards_position: whole steps toward the
// bearing, one a tick, then the bearing itself.
void turn_in_steps(const RwV3d* position, f32 step) {
    // Works out the bearing anew for every step: a null position means the opponent, who may move
    // during the turn. It answers false once the fighter or the goal is gone, and the turn then
    // stops where it is.
    auto toward = [&](f32* t) {
        if (!plyr_obj) return false;
        const RwV3d* goal = position ? position : (his_obj ? &his_obj->pos : nullptr);
        if (!goal) return false;
        *t = bearing_to(&plyr_obj->pos, goal);
        return true;
    };
    f32 t = 0.0f;
    if (!toward(&t)) return;
    f32 d = ang_sub_ang(t, plyr_obj->ang.y);
    // The step must be positive, or the difference would not shrink. With a difference of 0.5 and
    // a step of 0.2, two ticks bring it to 0.1; the loop then ends and the last line sets the
    // exact bearing.
    while (std::fabs(d) > step) {
        set_yaw(plyr_obj, plyr_obj->ang.y + (d >= 0.0f ? step : -step));
        qxproc_sleep(1.0f);
        if (!toward(&t)) return;
        d = ang_sub_ang(t, plyr_obj->ang.y);
    }
    set_yaw(plyr_obj, t);
}

// Waits for the blending-out animation to reach the frame. An animation that ends before it
// (or is gone) ends the wait: its frame would never get there.
void sleep_until_prev_frame(f32 frame) {
    for (;;) {
        const qxpdata_anim* p = plyr_anim_pdata;
        // Nothing is advanced here. The outgoing animation moves on only if the animation process
        // is running, which is how blend_to_stance leaves it.
        if (!p || !p->prev.anim || p->prev.frame >= frame || p->prev.frame >= p->prev.hi_frame) return;
        qxproc_sleep(1.0f);
    }
}

} // namespace

// A companion that is itself the running process is spared, so a companion may call routines that
// end up here without destroying itself.
void destroy_companion_proc() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->companion_proc));
    if (proc && proc != aproc && proc->pid != 0) proc->header.vtbl->destroy(&proc->header);
}

// The sign tells on which side of the line from the camera to the opponent the fighter stands,
// seen from above. With the camera at x 0, z 0, the fighter at 1, 5 and the opponent at -1, 5 the
// result is -10, which am_i_on_the_left reads as left. It is 0 when the three are in line or one
// of them is missing.
f32 camera_side_of_me() {
    if (!camera_obj || !plyr_obj || !his_obj) return 0.0f;
    const RwV3d& c = camera_obj->pos;
    const RwV3d& m = plyr_obj->pos;
    const RwV3d& h = his_obj->pos;
    return (h.x - c.x) * (m.z - c.z) - (m.x - c.x) * (h.z - c.z);
}

// saved_ is taken before the swap, so the destructor can check that the second swap led back to
// the same fighter. Do not sleep inside the guarded scope: the process hooks reset the context,
// and the closing swap could then select the wrong fighter.
his_context_guard::his_context_guard() : saved_(plyr_pdata) {
    swap_active_plyr_proc();
}

his_context_guard::~his_context_guard() {
    swap_active_plyr_proc();
    if (plyr_pdata == saved_) return;
    // Code between the swaps changed the context for good: the wrong fighter would act next.
#if !defined(NDEBUG) || defined(GAME_SANITIZE)
    OSPanic(__FILE__, __LINE__, "active fighter not restored after a swap\n");
#else
    OSReport("active fighter not restored after a swap\n");
#endif
}

u32 ticks_from_now(s32 n) {
    return game_ticks_from_now(n);
}

// The comparison is strict: a lock until tick 100 still holds at tick 99 and is over at 100. A
// value of 0 therefore means no lock.
bool until_tick_holds(u32 until_tick) {
    return until_tick > game_tick_ctr;
}

// ---- Setters.

void set_my_state(u32 code) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    // The old code is stored even when the new one equals it, so setting the same state twice
    // loses the state before it.
    r->previous_state = r->state;
    r->state = code;
    // The secondary state outlives other changes of state; only code 0 clears it.
    if (code == 0) r->secondary_state = 0;
}

void set_my_secondary_state(u32 code) {
    if (plyr_pdata) plyr_pdata->secondary_state = code;
}

void set_my_damage_multiplier(f32 m) {
    if (plyr_pdata) plyr_pdata->damage_multiplier = m;
}

void set_ani_speed(f32 rate) {
    set_rate(rate);
}

void set_ani_weight(f32 w) {
    if (plyr_anim_pdata) plyr_anim_pdata->cur.obj_move_weight = w;
}

// This and the two timed locks that follow replace the old end tick instead of extending it. At
// tick 1000, a request for 60 ticks followed by one for 10 ends the lock at 1010.
void disable_joy_temp(s32 n) {
    if (plyr_pdata) plyr_pdata->joy_disabled_until = ticks_from_now(n);
}

void disable_blocking_temp(s32 n) {
    if (plyr_pdata) plyr_pdata->block_disabled_until = ticks_from_now(n);
}

void disable_my_attacks(s32 n) {
    if (plyr_pdata) plyr_pdata->attacks_disabled_until = ticks_from_now(n);
}

void disable_blocking() {
    if (plyr_pdata) plyr_pdata->block_disabled = 1;
}

// Lifts block_locked only; the opponent's block_disabled and his timed lock stay in force.
void enable_his_blocking() {
    if (his_pdata) his_pdata->block_locked = 0;
}

// Clears all three locks that blocking_test asks about.
void enable_all_my_blocking() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    r->block_disabled = 0;
    r->block_locked = 0;
    r->block_disabled_until = 0;
}

// ---- Queries.

s32 is_pX_airborn(s32 player) {
    // Player 0 is player 1 here and other values mean player 2, while the combo text request uses
    // 1 for player 1 and 0 for player 2.
    return obj_airborne(player == 0 ? p1_obj : p2_obj) ? 1 : 0;
}

s32 am_i_airborn() {
    return plyr_pdata && (airborne_code(plyr_pdata->state) || obj_airborne(plyr_obj)) ? 1 : 0;
}

s32 is_he_airborn() {
    return his_pdata && (airborne_code(his_pdata->state) || obj_airborne(his_obj)) ? 1 : 0;
}

s32 do_i_have_life_left() {
    return (running_is_player1() ? p1_life : p2_life) != 0.0f ? 1 : 0;
}

s32 am_i_blocking() {
    if (!plyr_pdata || never_blocks_in(plyr_pdata->state)) return 0;
    return blocking_test(plyr_pdata, plyr_obj) ? 1 : 0;
}

// Asks blocking_test directly, without the exclusion of airborne states that am_i_blocking
// applies. Where the exclusion is wanted for the opponent, call am_i_blocking under
// his_context_guard, as is_he_blocking_throw does.
s32 is_he_blocking() {
    return blocking_test(his_pdata, his_obj) ? 1 : 0;
}

s32 am_i_duck_blocking() {
    if (!plyr_pdata || never_blocks_in(plyr_pdata->state)) return 0;
    return duck_blocking_test(plyr_pdata, plyr_obj) ? 1 : 0;
}

s32 is_he_duck_blocking() {
    return duck_blocking_test(his_pdata, his_obj) ? 1 : 0;
}

// Only a standing block counts against a throw. The questions are asked as the opponent, so that
// the am_i forms and their state exclusions apply to him.
s32 is_he_blocking_throw() {
    if (!his_pdata) return 0;
    his_context_guard as_him;
    return am_i_blocking() && !am_i_duck_blocking() && !low_code(plyr_pdata->state) ? 1 : 0;
}

// A side of exactly 0, which includes a missing object, counts as not on the left.
s32 am_i_on_the_left() {
    return camera_side_of_me() < 0.0f ? 1 : 0;
}

s32 am_i_flipped() {
    return drawn_mirrored(plyr_obj, plyr_anim_pdata) ? 1 : 0;
}

s32 is_he_flipped() {
    return drawn_mirrored(his_obj, body_player_of(his_pdata)) ? 1 : 0;
}

// True when exactly one of the two holds: on the left unflipped, or on the right flipped.
s32 is_my_chest_to_screen() {
    const s32 left = am_i_on_the_left();
    const s32 flipped = am_i_flipped();
    return (left && !flipped) || (!left && flipped) ? 1 : 0;
}

s32 is_his_chest_to_screen() {
    if (!his_pdata) return 0;
    his_context_guard as_him;
    return is_my_chest_to_screen();
}

// For a nonzero camera side this is the opposite of is_my_chest_to_screen. At exactly 0 both come
// down to am_i_flipped, because neither side test succeeds.
s32 am_i_flipped_or_turned() {
    return (am_i_flipped() != 0) != (camera_side_of_me() > 0.0f) ? 1 : 0;
}

s32 am_i_a_big_character() {
    if (!plyr_pdata) return 0;
    switch (plyr_pdata->fighter_id) {
    case 0: case 1: case 7: case 10: case 12: case 19: case 20: case 21: return 1;
    default: return 0;
    }
}

// Signed difference between the bearing to the opponent and the present yaw. A missing object also
// gives 0, so 0 alone does not prove that the fighter faces him.
f32 get_my_angle_y_error() {
    if (!plyr_obj || !his_obj) return 0.0f;
    return ang_sub_ang(bearing_to(&plyr_obj->pos, &his_obj->pos), plyr_obj->ang.y);
}

// ---- Facing.

void face_opponent_now() {
    if (!plyr_obj) return;
    // Without an opponent the yaw becomes 0 instead of keeping its old value.
    set_yaw(plyr_obj, his_obj ? bearing_to(&plyr_obj->pos, &his_obj->pos) : 0.0f);
}

// Takes over the opponent's yaw, so both look the same way; if he is facing the fighter, the
// fighter now has its back to him.
void face_opponent_180() {
    if (plyr_obj && his_obj) set_yaw(plyr_obj, his_obj->ang.y);
}

// Makes one step and does not sleep, so it suits a caller with its own loop. With step 0.1, a
// difference of -0.3 lowers the yaw by 0.1, while one of 0.05 is closed exactly.
void nudge_towards_him(f32 step) {
    if (!plyr_obj || !his_obj) return;
    const f32 t = bearing_to(&plyr_obj->pos, &his_obj->pos);
    const f32 d = ang_sub_ang(t, plyr_obj->ang.y);
    if (std::fabs(d) < step)
        set_yaw(plyr_obj, t);
    else
        set_yaw(plyr_obj, plyr_obj->ang.y + (d < 0.0f ? -step : step));
}

void rotate_towards_him(f32 step) {
    if (!plyr_obj || !his_obj || (plyr_obj->extra_flags & FOBJ_OBSTACLE_TARGET)) return;
    // Measured once. The turnaround branch uses this value for its final yaw and does not follow
    // an opponent who moves during the animation; the stepping branch measures for itself.
    const f32 t = bearing_to(&plyr_obj->pos, &his_obj->pos);
    // 2.7 radians is about 155 degrees, so the turnaround animation is kept for an opponent almost
    // directly behind.
    if (std::fabs(ang_sub_ang(t, plyr_obj->ang.y)) <= kTurnaroundAngle) {
        turn_in_steps(nullptr, step);
        return;
    }
    set_my_state(ST_TURNING);
    transition(static_cast<const qxa_hdr*>(shared_ani[SHARED_ANI_TURNAROUND]), ANIM_MODE_HOLD, 0.125f);
    set_rate(0.6f);
    qxproc_sleep(1.0f);
    step_to(4.8f);
    if (!plyr_obj || !plyr_pdata) return;
    // The flag goes on while the turnaround is still the current animation; the transition to the
    // stance below makes it the outgoing one. The yaw is turned by pi in the same tick.
    if (plyr_anim_pdata) plyr_anim_pdata->cur.flags |= ANIM_PREV_TURNED;
    set_yaw(plyr_obj, plyr_obj->ang.y + kQxPi);
    // The same two fighters are exempt from mirroring in turn_for_fstance, so the two conditions
    // should be changed together.
    if (plyr_pdata->fighter_id != 8 && plyr_pdata->fighter_id != 18 && plyr_anim_pdata)
        toggle_obj_and_ani_flips(plyr_anim_pdata);
    transition(my_stance(), ANIM_MODE_LOOP, 0.125f);
    set_rate(1.0f);
    qxproc_sleep(1.0f);
    step_to(8.0f);
    set_my_state(ST_NORMAL);
    if (plyr_obj) set_yaw(plyr_obj, t);
}

void rotate_towards_position(const RwV3d* position, f32 step) {
    if (!plyr_obj || !position || (plyr_obj->extra_flags & FOBJ_OBSTACLE_TARGET)) return;
    const f32 t = bearing_to(&plyr_obj->pos, position);
    if (std::fabs(ang_sub_ang(t, plyr_obj->ang.y)) <= kTurnaroundAngle) {
        turn_in_steps(position, step);
        return;
    }
    set_my_state(ST_TURNING);
    // Run as an air move so that the ground pull is off until init_ground_move below. The
    // animation process is parked because ani_with_new_angle_y steps the body itself.
    init_air_move_no_aniproc();
    ani_with_new_angle_y(static_cast<const qxa_hdr*>(shared_ani[SHARED_ANI_TURN_TO_POSITION]),
                         ANIM_MODE_HOLD, 9.0f, 1.0f, 0.1f);
    snd_req(kSoundTurnStart);
    // From here the stance is the current animation and the turn is the outgoing one, which is why
    // the waits for frames 14 and 17 look at the previous animation.
    blend_to_stance(0.1f);
    sleep_until_prev_frame(14.0f);
    snd_req(kSoundTurnLand);
    init_ground_move();
    sleep_until_prev_frame(17.0f);
    set_my_state(ST_NORMAL);
    // ani_with_new_angle_y cleared the head tracking flag, so tracking is asked for again once the
    // turn is over.
    head_tracking_on();
    // The animation adds a fixed half turn, while the needed turn can be anything above 2.7; the
    // exact bearing removes the remainder.
    if (plyr_obj) set_yaw(plyr_obj, t);
}

void ani_with_new_angle_y(const qxa_hdr* anim, u32 play_mode, f32 turn_frame, f32 rate, f32 blend_rate) {
    if (!plyr_obj) return;
    plyr_obj->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
    transition(anim, play_mode, blend_rate);
    qxproc_sleep(1.0f);
    set_rate(rate);
    // The stepping halts a frame short of the turn and the code below jumps past it. With
    // turn_frame 9 and rate 1 the last stepped frame is 8 and the next one posed is 10, so frame 9
    // itself is not shown.
    const f32 last = turn_frame - 1.0f;
    for (;;) {
        const qxpdata_anim* p = plyr_anim_pdata;
        if (!p || p->cur.frame > last || p->cur.frame + p->cur.rate * game_speed > last) break;
        if (!step_body()) break;
    }
    qxobj* o = plyr_obj;
    qxpdata_anim* p = plyr_anim_pdata;
    if (!o || !p) return;
    set_yaw(o, o->ang.y + kAniHalfTurn);
    p->cur.frame = turn_frame + 1.0f;
    // Whatever the pose does to x and z is undone, so that jumping frames under the new yaw does
    // not shift the fighter across the floor. The height is left as the pose sets it.
    const f32 x = o->pos.x;
    const f32 z = o->pos.z;
    pose_anim(p, 1);
    o->pos.x = x;
    o->pos.z = z;
    qxproc_sleep(1.0f);
}

void tightrope_restrictions_on() {
    if (plyr_obj) plyr_obj->placement_flags |= FOBJ_TIGHTROPE;
}

void tightrope_restrictions_off() {
    if (plyr_obj) plyr_obj->placement_flags &= u8(~FOBJ_TIGHTROPE);
}

void set_both_face_opponent_flags() {
    if (plyr_obj) plyr_obj->placement_flags |= FOBJ_FACE_OPPONENT;
    if (his_obj) his_obj->placement_flags |= FOBJ_FACE_OPPONENT;
}

void clear_both_face_opponent_flags() {
    if (plyr_obj) plyr_obj->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
    if (his_obj) his_obj->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
}

void clear_my_face_opponent_flag() {
    if (plyr_obj) plyr_obj->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
}

// The voice requests speak for the running fighter, so the opponent stands in for the call.
void random_voice_him(u32 category) {
    if (!his_pdata) return;
    qxpdata_plyr* const self = plyr_pdata;
    // Only plyr_pdata is exchanged for the call; plyr_obj and the animation player still belong to
    // the running fighter.
    plyr_pdata = his_pdata;
    random_voice(s32(category));
    plyr_pdata = self;
}

// ---- Move set-up.

void init_move() {
    if (plyr_obj) plyr_obj->state_flags &= u8(~FOBJ_OBSTACLE_EXEMPT);
    if (qxpdata_anim* p = plyr_anim_pdata) {
        set_root_and_obj_movement_weights(p, 0.0f, 1.0f);
        p->cur.rate = 1.0f;
    }
    if (qxpdata_plyr* r = plyr_pdata) {
        // Cleared so that the routines that test contact_result later, such as slow_ani_x_if_miss,
        // judge this move and not the one before it.
        r->contact_result = 0;
        r->dodging = 0;
    }
}

void init_ground_move() {
    init_move();
    destroy_companion_proc();
    if (qxobj* o = plyr_obj) {
        stop_object_motion(o);
        o->placement_flags |= QXOBJ_GROUND_PULL | QXOBJ_GROUNDING;
    }
}

void init_ground_move_no_aniproc() {
    init_ground_move();
    park_body_anim_proc();
}

void init_still_move() {
    init_ground_move();
    // Must follow init_ground_move, because init_move clears this very flag.
    if (plyr_obj) plyr_obj->state_flags |= FOBJ_OBSTACLE_EXEMPT;
}

void init_air_move() {
    // init_move resets the rate to 1, so the rate is kept across it and a running animation goes
    // on at its speed. Unlike init_ground_move, this leaves the velocity, the gravity value and
    // the companion process as they are.
    const f32 rate = plyr_anim_pdata ? plyr_anim_pdata->cur.rate : 1.0f;
    init_move();
    set_rate(rate);
    if (qxobj* o = plyr_obj) {
        o->motion_flags |= QXOBJ_GRAVITY;
        o->placement_flags &= u8(~QXOBJ_GROUND_PULL);
        o->placement_flags &= u8(~QXOBJ_GROUNDING);
        o->placement_flags |= QXOBJ_GROUNDING;
    }
}

void init_air_move_no_aniproc() {
    init_air_move();
    park_body_anim_proc();
}

void init_3d_move() {
    init_ground_move();
    // Tightrope restrictions stay off until something sets the flag again; back_to_normal,
    // land_chores and get_up do so.
    tightrope_restrictions_off();
    if (plyr_obj) plyr_obj->placement_flags |= FOBJ_FACE_OPPONENT;
}

void init_3d_move_no_face() {
    init_ground_move();
    tightrope_restrictions_off();
    clear_my_face_opponent_flag();
}

void init_3d_move_no_aniproc() {
    init_3d_move();
    park_body_anim_proc();
}

void init_3d_reaction() {}

void end_air_move() {
    destroy_companion_proc();
    qxobj* o = plyr_obj;
    if (!o) return;
    stop_object_motion(o);
    o->placement_flags |= QXOBJ_GROUNDING;
    // The bone hierarchy is brought up to date before ground_me, the same order as in ground_now
    // and ani_to_fall_to_frame.
    update_bone_hierarchy(o);
    ground_me(o);
}

void check_for_combo_message() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    const s32 n = r->combo_hits;
    const s32 p = running_is_player1() ? 1 : 0;
    // Three or more hits are reported whatever the damage, two only above 0.15. A damage of 0.2
    // gives 20.1 and is cut to 20; the slightly larger factor keeps a sum just short of a whole
    // percent from losing one.
    if (n > 1 && (n > 2 || r->combo_damage > 0.15f))
        show_damage_text(p, n, s32(std::trunc(r->combo_damage * 100.5f)));
    // Reported for 0 and 1 hits too. The counters are cleared afterwards, so a second call in a
    // row passes on an empty combo.
    trial_register_combo(p, n, r->combo_damage);
    r->combo_hits = 0;
    r->combo_air_hits = 0;
    r->combo_damage = 0.0f;
}

// ---- Starting animations.

void blend_to_ani(const qxa_hdr* anim, u32 play_mode, f32 blend_rate) {
    transition(anim, play_mode, blend_rate);
    qxproc_sleep(1.0f);
}

// For callers that want to change the rate or weights within the same tick; the other blend
// routines let a tick pass first.
void blend_to_ani_nosleep(const qxa_hdr* anim, u32 play_mode, f32 blend_rate) {
    transition(anim, play_mode, blend_rate);
}

void blend_to_ani_frame(const qxa_hdr* anim, u32 play_mode, f32 blend_rate, f32 start_frame) {
    if (plyr_anim_pdata)
        transition_to_anim_script_frame(plyr_anim_pdata, anim, play_mode, blend_rate, start_frame);
    qxproc_sleep(1.0f);
}

void blend_to_ani_INOUT(const qxa_hdr* anim_in, const qxa_hdr* anim_out, f32 blend_rate, f32 rate_in,
                        f32 rate_out) {
    // Decided before the transition and the sleep, and reused for the rate, so that the animation
    // and its rate cannot come from different choices.
    const bool in = is_my_chest_to_screen() == is_his_chest_to_screen();
    transition(in ? anim_in : anim_out, ANIM_MODE_HOLD, blend_rate);
    qxproc_sleep(1.0f);
    set_rate(in ? rate_in : rate_out);
}

void newani_to_frame_x(const qxa_hdr* anim, u32 mirror_mode, f32 target, f32 rate, f32 obj_weight,
                       f32 blend_rate) {
    u32 mirror = 0;
    if (mirror_mode != 0) {
        // Mode 0 does not mirror. Mode 1 mirrors when exactly one of the fighters is flipped, and
        // mode 2 does the reverse: it starts mirrored and the toggle removes it when the flips
        // differ.
        mirror = mirror_mode == 2 ? ANIM_MIRRORED : 0;
        if ((is_he_flipped() != 0) != (am_i_flipped() != 0)) mirror ^= ANIM_MIRRORED;
    }
    transition(anim, ANIM_MODE_HOLD | mirror, blend_rate);
    qxproc_sleep(1.0f);
    if (qxpdata_anim* p = plyr_anim_pdata) {
        p->cur.rate = rate;
        set_root_and_obj_movement_weights(p, 0.0f, obj_weight);
    }
    step_to(target);
}

// ---- Stepping.

void ani_to_frame_x(f32 frame) {
    step_to(frame);
}

void ani_to_end() {
    if (plyr_anim_pdata) step_to(plyr_anim_pdata->cur.hi_frame);
}

void ani_to_blend_frame(f32 n) {
    if (plyr_anim_pdata) step_to(plyr_anim_pdata->cur.hi_frame - n);
}

// Counts from the current frame: at frame 12 with n 5 the target is 17. A target beyond the end
// stops at the stall test in step_body.
void ani_x_more_frames(f32 n) {
    if (plyr_anim_pdata) step_to(plyr_anim_pdata->cur.frame + n);
}

// The result of step_body is ignored, because a wrap looks like a stall to it. A fractional count
// rounds up: 2.5 gives three steps.
void ani_loop_more_frames(f32 ticks) {
    // A count, not a frame target: a looping animation wraps on.
    for (f32 left = ticks; left > 0.0f; left -= 1.0f)
        step_body();
}

void ani_to_frame_x_call(void (*routine)(), f32 frame) {
    for (;;) {
        qxpdata_anim* p = plyr_anim_pdata;
        if (!p || p->cur.frame > frame) return;
        const f32 before = p->cur.frame;
        advance_anim(p);
        pose_anim(p, 1);
        // Read before the routine runs, because the routine may start another animation. The loop
        // ends on reaching or passing the frame, so with rate 1.5 and target 10 it goes from 9 to
        // 10.5, where step_to would stay at 9.
        const f32 now = p->cur.frame;
        const bool stuck = stalled(p, before);
        if (routine) routine();
        qxproc_sleep(1.0f);
        if (now >= frame || stuck) return;
    }
}

// For use inside the animation process, whose player is anim_pdata. It ends only after the frame
// has been passed: with rate 1 and target 10 it steps once more from 10 to 11, unless the
// animation is held at its end.
void ani_to_frame_x_aniproc(f32 frame) {
    while (qxpdata_anim* p = anim_pdata) {
        if (p->cur.frame > frame) return;
        const f32 before = p->cur.frame;
        advance_anim(p);
        pose_anim(p, 1);
        const bool stuck = stalled(p, before);
        qxproc_sleep(1.0f);
        if (stuck) return;
    }
}

void slow_ani_x(f32 rate, f32 frame) {
    step_to_with_rate(true, rate, frame);
}

void slow_ani_end(f32 rate) {
    if (plyr_anim_pdata) step_to_with_rate(true, rate, plyr_anim_pdata->cur.hi_frame);
}

void if_collision_slow_ani_x(f32 rate, f32 frame) {
    step_to_with_rate(plyr_pdata && plyr_pdata->contact_result != 0, rate, frame);
}

// Contact 1 uses the hit rate, where -1 means keep the present rate. Contacts 0 and 2 use the miss
// rate, and other values step at the unchanged rate.
void slow_ani_x_if_miss(f32 miss_rate, f32 hit_rate, f32 frame) {
    const u32 contact = plyr_pdata ? plyr_pdata->contact_result : 0;
    if (contact == 1)
        step_to_with_rate(hit_rate != -1.0f, hit_rate, frame);
    else
        step_to_with_rate(contact == 0 || contact == 2, miss_rate, frame);
}

void ani_to_frame_sound(u32 sound, f32 end_frame, f32 sound_frame) {
    // A sound frame at or after the end frame is not waited for: the sound is requested at once
    // and the stepping follows.
    if (sound_frame < end_frame) step_to(sound_frame);
    snd_req(sound);
    step_to(end_frame);
}

void ani_to_fall_to_frame(u32 sound, f32 fall_frame, f32 end_frame) {
    step_to(fall_frame);
    if (qxobj* o = plyr_obj) {
        // The body is grounded at the fall frame before the sound and the shake, so the impact is
        // heard with the body already on the floor.
        o->placement_flags |= QXOBJ_GROUNDING;
        update_bone_hierarchy(o);
        ground_me(o);
    }
    snd_req(sound);
    shake_camera(3, 0.03f);
    step_to(end_frame);
}

// Does not sleep; a caller that loops over it must sleep itself or the frames run through in one
// tick.
void ani_1_frame() {
    if (qxpdata_anim* p = plyr_anim_pdata) {
        advance_anim(p);
        pose_anim(p, 1);
    }
}

// ---- Small routines.

void if_collision_autoface_me() {
    if (plyr_pdata && plyr_pdata->contact_result != 0 && plyr_obj)
        plyr_obj->placement_flags |= FOBJ_FACE_OPPONENT;
}

f32 fpick_a_float(f32 a, f32 b) {
    return am_i_flipped() ? b : a;
}

s32 should_i_weapon_block() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r || r->active_style_slot != 2) return 0;
    return r->fighter_id != 18 && r->fighter_id != 22 && r->fighter_id != 23 ? 1 : 0;
}

s32 random_fart(u32 n, u32 sound) {
    if (!plyr_pdata || plyr_pdata->fighter_id != 20) return 0;
    if (randu0(n) != 0) return 0;
    snd_req(sound);
    return 1;
}

const qxa_hdr* my_stance() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r) return nullptr;
    const style_slot* slot = active_style_slot_of(r);
    return static_cast<const qxa_hdr*>(slot->anims[0]);
}

// Lets a process routine name its successor and end in a single return statement.
f32 continue_at(qxproc_code routine) {
    jump_sleep(routine, 0.0f);
    return 0.0f;
}

// The caller must pass a valid index into shared_ani; my_style_anim answers null for an index
// beyond its table.
const qxa_hdr* shared_anim(u32 n) {
    return static_cast<const qxa_hdr*>(shared_ani[n]);
}

const qxa_hdr* my_style_anim(u32 n) {
    const qxpdata_plyr* r = plyr_pdata;
    return r && n < PLYR_STYLE_ANIMS ? static_cast<const qxa_hdr*>(active_style_slot_of(r)->anims[n]) : nullptr;
}

// ---- Move exits and stance transitions.

namespace {

bool posed_this_tick(const qxpdata_anim* p) {
    return p && p->posed_tick == exec_tick_ctr;
}

// A process routine that was already posed in this tick waits one, so that the next pose is
// its own.
void settle_pose() {
    if (posed_this_tick(plyr_anim_pdata)) qxproc_sleep(1.0f);
}

constexpr u32 kStyleAniCrouch = 20;

// Ticks left to the high frame at the current rate; a rate of 0 or less has none left rather
// than a division by it.
f32 ticks_left(const qxpdata_anim* p) {
    if (!p || p->cur.rate <= 0.0f) return 0.0f;
    // At frame 10 of 30 with rate 2 there are 10 ticks left.
    return (p->cur.hi_frame - p->cur.frame) / p->cur.rate;
}

void ground_now(qxobj* o) {
    if (!o) return;
    o->placement_flags |= QXOBJ_GROUNDING;
    update_bone_hierarchy(o);
    ground_me(o);
}

// Common end of the stance blends and cuts: chooses the crouch or the stance, gives the body back
// to p_animate and grounds the fighter. With glitch set the stance is cut in without blending, but
// the crouch is blended in either case.
void stance_transition(f32 blend_rate, bool glitch) {
    settle_pose();
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    if (r->fighter_id == 6) pelskor_door_close_explicit();
    qxpdata_anim* p = plyr_anim_pdata;
    // Crouching takes both a low state and down still held on the pad; otherwise the fighter rises
    // into the stance.
    const bool crouched = (r->state & STATE_LOW) && check_switch(s32(r->pad), SW_LDN);
    if (p) {
        if (crouched)
            transition_to_anim_script(p, my_style_anim(kStyleAniCrouch), ANIM_ROOT_PASS_WEIGHT, blend_rate);
        else if (glitch)
            set_anim_script(p, my_stance(), ANIM_ROOT_PASS_WEIGHT);
        else
            transition_to_anim_script(p, my_stance(), ANIM_ROOT_PASS_WEIGHT, blend_rate);
    }
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    ground_now(plyr_obj);
}

// The turned stance mirrors the fighter first; the two fighters whose bodies are symmetric
// in their stance are never turned.
void turn_for_fstance() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r || r->fighter_id == 8 || r->fighter_id == 18 || !plyr_anim_pdata) return;
    toggle_obj_and_ani_flips(plyr_anim_pdata);
    plyr_match_weapon_flip_to_obj_flip(r);
}

// j_exit_4 and j_exit_6: max_blend is the blend ticks' upper bound (50 or 60).
f32 timed_exit(bool six) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return continue_at(j_exit);
    // The animation process must be running again before the sleep below, or the frames would
    // stand still while this routine waits.
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    f32 left = ticks_left(plyr_anim_pdata);
    s32 blend = r->exit_param_1;
    // Out of range falls to 3 and is not clamped to the bound: a request for 70 ticks blends over
    // 3. The attack lock below treats its own range in the same way, with 2.
    if (blend > (six ? 60 : 50) || blend < 3) blend = 3;
    if (r->exit_param_2) {
        s32 lock = r->exit_param_2;
        if (lock > 60 || lock < 2) lock = 2;
        r->attacks_disabled_until = ticks_from_now(lock);
    }
    if (r->exit_param_3 && his_pdata) his_pdata->block_locked = 0;
    if (six) {
        // For this exit the two fields are read as a number of ticks and rewritten as the tick at
        // which the lock ends. A move that leaves through here must therefore store counts in
        // them, not the absolute ticks that disable_joy_temp and disable_blocking_temp write.
        if (r->joy_disabled_until) r->joy_disabled_until = ticks_from_now(s32(r->joy_disabled_until));
        if (r->block_disabled_until)
            r->block_disabled_until = ticks_from_now(s32(r->block_disabled_until));
    }
    const f32 b = f32(blend);
    // Sleeps until only the blend's length is left, then stretches the rest to fill it. With 30
    // ticks left and a blend of 10 it sleeps 20 and keeps the rate; with 5 left it does not sleep,
    // and rate 1 becomes 0.5 so that the last 5 frames take 10 ticks.
    if (left > b) {
        qxproc_sleep(std::trunc(left - b));
        left = ticks_left(plyr_anim_pdata);
    }
    if (qxpdata_anim* p = plyr_anim_pdata) {
        if (left < 1.0f) {
            p->cur.frame = p->cur.hi_frame;
            qxproc_sleep(1.0f);
        } else {
            p->cur.rate = p->cur.rate * left / b;
        }
    }
    r = plyr_pdata;
    const s32 choice = r ? r->exit_param_4 : 0;
    // For j_exit_4 any nonzero choice means the turned stance. For j_exit_6, 0 is the stance, 1
    // the turned stance and 2 a cut into the turned stance; other values start no stance at all.
    if (!six || choice == 0 || choice == 1)
        (choice ? blend_to_fstance : blend_to_stance)(1.0f / b);
    else if (choice == 2)
        glitch_to_fstance(1.0f / b);
    return continue_at(j_exit);
}

// Steps to n frames before the end, then blends into the stance (or the turned one).
f32 stance_in_10(bool turned) {
    settle_pose();
    // Ten frames at rate 1 match the blend rate of 0.1, so the blend is complete about when the
    // old animation ends.
    ani_to_blend_frame(10.0f);
    (turned ? blend_to_fstance : blend_to_stance)(0.1f);
    return continue_at(j_exit);
}

void start_shared(u32 n, f32 blend_rate) {
    transition(shared_anim(n), ANIM_MODE_HOLD, blend_rate);
    qxproc_sleep(1.0f);
}

} // namespace

// The common end of moves. An open galdreth window that is allowed comes first, then the split
// between the computer's entry and the joystick's; back_to_normal is called here for the computer
// fighter only.
f32 j_exit() {
    settle_pose();
    qxpdata_plyr* r = plyr_pdata;
    if (r && r->galdreth_window && is_galdreth_allowed()) return continue_at(x_advance_galdreth);
    if (r && r->computer_controlled) {
        back_to_normal();
        return continue_at(drone_entry);
    }
    return continue_at(p_joy_entry);
}

f32 j_exit_4() {
    return timed_exit(false);
}

f32 j_exit_6() {
    return timed_exit(true);
}

f32 j_exit_blend_stance() {
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

f32 j_blend_to_stance_in_x() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return continue_at(j_exit);
    f32 b = r->exit_float_1;
    // Values outside 3 to 30 become 3, and the corrected value is stored back in the exit
    // parameter.
    if (b > 30.0f || b < 3.0f) b = r->exit_float_1 = 3.0f;
    if (qxpdata_anim* p = plyr_anim_pdata; p && p->cur.hi_frame - p->cur.frame > b) ani_to_blend_frame(b);
    if (qxpdata_anim* p = plyr_anim_pdata) {
        const f32 rest = p->cur.hi_frame - p->cur.frame;
        if (rest < 1.0f) {
            p->cur.frame = p->cur.hi_frame;
            pose_anim(p, 1);
        } else {
            // Sets the rate outright, whereas timed_exit scales it: 10 frames left over a blend of
            // 10 ticks give 1, 4 frames left give 0.4.
            p->cur.rate = rest / b;
        }
    }
    r = plyr_pdata;
    (r && r->exit_param_1 ? blend_to_fstance : blend_to_stance)(1.0f / b);
    return continue_at(j_exit);
}

f32 p_blend_to_stance_in_10() {
    return stance_in_10(false);
}

f32 p_blend_to_fstance_in_10() {
    return stance_in_10(true);
}

f32 p_reverse_to_stance_in_10() {
    set_rate(1.0f);
    start_shared(SHARED_ANI_REVERSE_TO_STANCE, 0.1f);
    ani_to_frame_x(11.0f);
    return continue_at(p_blend_to_stance_in_10);
}

f32 p_chamber_to_stance() {
    start_shared(SHARED_ANI_CHAMBER, 0.2f);
    ani_to_frame_x(6.0f);
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

f32 p_chamber_to_stance_2() {
    const qxpdata_anim* p = plyr_anim_pdata;
    // The blend rate arrives in the same user word that aniproc_land reads as a frame, so the move
    // has to store it there before jumping here. The 0.1 applies only when there is no player.
    start_shared(SHARED_ANI_CHAMBER_2, p ? p->user[ANIM_WORD_LAND_FRAME].f : 0.1f);
    ani_to_blend_frame(10.0f);
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

f32 p_comboexit_to_stance() {
    if (const qxpdata_plyr* r = plyr_pdata) {
        // The move passes its wishes through the exit fields: the first float is the rate, the
        // second the frame at which the stance takes over.
        set_rate(r->exit_float_1);
        ani_to_frame_x(r->exit_float_2);
    }
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

void blend_to_stance(f32 blend_rate) {
    stance_transition(blend_rate, false);
}

void blend_to_fstance(f32 blend_rate) {
    turn_for_fstance();
    blend_to_stance(blend_rate);
}

void glitch_to_stance(f32 blend_rate) {
    stance_transition(blend_rate, true);
}

void glitch_to_fstance(f32 blend_rate) {
    turn_for_fstance();
    glitch_to_stance(blend_rate);
}

void glitch_to_ani(const qxa_hdr* anim, u32 play_mode) {
    if (plyr_anim_pdata) set_anim_script(plyr_anim_pdata, anim, play_mode);
    qxproc_sleep(1.0f);
}

void turn_me_pi() {
    if (plyr_obj) set_yaw(plyr_obj, plyr_obj->ang.y + kQxPi);
}

// ---- Chores.

void back_to_normal() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    // A crouching computer fighter is stood up first. The state must be normal before the blend,
    // since stance_transition looks at STATE_LOW, and the record is read again because the blend
    // may sleep.
    if (r->computer_controlled == 1 && (r->state & STATE_LOW)) {
        set_my_state(ST_NORMAL);
        blend_to_stance(0.1f);
        if (!(r = plyr_pdata)) return;
    }
    if (qxobj* o = plyr_obj) {
        o->placement_flags = u8((o->placement_flags & ~FOBJ_FACE_OPPONENT) | FOBJ_TIGHTROPE |
                                QXOBJ_GROUND_PULL | FOBJ_REPEL);
        o->extra_flags &= u8(~FOBJ_OBSTACLE_TARGET);
        o->state_flags |= FOBJ_OBSTACLE_EXEMPT;
        o->gravity = 0.0f;
    }
    if (qxpdata_anim* p = plyr_anim_pdata) {
        set_root_and_obj_movement_weights(p, 0.0f, 1.0f);
        p->cur.rate = 1.0f;
    }
    r->block_disabled = 0;
    r->block_locked = 0;
    r->contact_result = 0;
    r->damage_multiplier = 1.0f;
    r->attack_region = 15;
    r->exit_float_1 = 0.0f;
    r->exit_float_2 = 0.0f;
    r->move_locked = 0;
    r->attack_type = 0;
    if (r->plyr_flags & PLYR_FLAG_FROZEN) unfreeze_player();
    wall_eligible_off();
    set_my_state(ST_NORMAL);
    // Closes the fighter's combo count, so that the next move begins a new one.
    check_for_combo_message();
    r->damage_multiplier = 1.0f;
    r->exit_param_1 = r->exit_param_2 = r->exit_param_3 = 0;
    r->dodging = 0;
    // set_my_state above has put the finished move's code into previous_state; this makes the
    // previous state normal as well.
    r->previous_state = r->state;
    r->state = ST_NORMAL;
    plyr_weapon_trail_hide(r);
    head_tracking_on();
}

// ---- Get-ups and staying down.

namespace {

f32& my_life() {
    return running_is_player1() ? p1_life : p2_life;
}

// One way of getting up. The pose is stored in lying_pose only when the fighter stays down after
// all; the two animation numbers index shared_ani.
struct getup_row {
    s32 pose;
    u32 anim;
    u32 mirrored_anim; // the same as anim when there is no mirrored variant
};

constexpr getup_row kGetupFront4 = {7, 135, 139};
constexpr getup_row kGetupSit12 = {6, 142, 142};
constexpr getup_row kGetupSit6 = {5, 141, 141};
constexpr getup_row kGetupFront12 = {4, 140, 140};
constexpr getup_row kGetupBack3 = {3, 126, 130};
constexpr getup_row kGetupBack12 = {2, 132, 132};
constexpr getup_row kGetupBack6 = {1, 128, 128};
constexpr getup_row kGetupBack9 = {0, 130, 130};

f32 get_up(const getup_row& g, bool back_9) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return continue_at(j_exit);
    // The back_9 get-up looks at life alone. The others ask stay_down_check, which can answer 0
    // for a fighter without life once the game is over, and then the get-up plays.
    if (back_9 ? my_life() == 0.0f : stay_down_check() == 1) {
        r->lying_pose = g.pose;
        return continue_at(j_stay_down_dead);
    }
    if (plyr_obj) plyr_obj->placement_flags |= FOBJ_TIGHTROPE;
    const qxpdata_anim* p = plyr_anim_pdata;
    // Must be read before start_shared, which replaces the current animation and its flags.
    const bool mirrored = p && (p->cur.flags & ANIM_MIRRORED);
    start_shared(mirrored ? g.mirrored_anim : g.anim, 0.1f);
    set_rate(1.2f);
    if (back_9) ani_to_blend_frame(10.0f);
    return continue_at(p_blend_to_stance_in_10);
}

} // namespace

f32 j_getup_front_4() {
    return get_up(kGetupFront4, false);
}
f32 j_getup_sit_12() {
    return get_up(kGetupSit12, false);
}
f32 j_getup_sit_6() {
    return get_up(kGetupSit6, false);
}
f32 j_getup_front_12() {
    return get_up(kGetupFront12, false);
}
f32 j_getup_back_3() {
    return get_up(kGetupBack3, false);
}
f32 j_getup_back_12() {
    return get_up(kGetupBack12, false);
}
f32 j_getup_back_6() {
    return get_up(kGetupBack6, false);
}
f32 j_getup_back_9() {
    return get_up(kGetupBack9, true);
}

s32 stay_down_check() {
    const qxpdata_plyr* r = plyr_pdata;
    // With life left the answer is 0. Without life it is 1 until the game is over, and after that
    // only for a dizzy fighter or once f_galdreth_finished is set.
    if (!r || my_life() != 0.0f) return 0;
    if (!f_game_over) {
        // Not a pure query: in play mode 2 it also stops the fighter's motion.
        if (mode_of_play == 2 && plyr_obj) plyr_obj->vel = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    return r->state == ST_DIZZY || f_galdreth_finished ? 1 : 0;
}

f32 j_stay_down_dead() {
    set_my_state(ST_LYING);
    if (my_life() == 0.0f && f_round_over) {
        if (plyr_obj) plyr_obj->placement_flags &= u8(~(QXOBJ_HEAD_TRACKING | FOBJ_TIGHTROPE));
        if (stay_down_check() == 0) end_of_round_check();
        const qxpdata_plyr* r = plyr_pdata;
        if (r && r->fighter_id != 8) {
            // The two requests work once: each is cleared before its routine takes over. One is
            // honoured only when the game is over, the other only when it is not, and fighter 8
            // takes neither.
            if (f_game_over && go_into_twitch_death_please == 1) {
                go_into_twitch_death_please = 0;
                return continue_at(go_into_twitch_death);
            }
            if (!f_game_over && go_into_major_pain_please == 1) {
                go_into_major_pain_please = 0;
                return continue_at(go_into_major_pain);
            }
        }
        while (my_life() == 0.0f) qxproc_sleep(1.0f);
    }
    // Reached when the fighter has life, when it is given life again during the wait above, or
    // when the round was not over on entry.
    if (plyr_obj) plyr_obj->placement_flags |= FOBJ_TIGHTROPE;
    if (plyr_obj) plyr_obj->extra_flags &= u8(~FOBJ_OUT_OF_FIGHT);
    blend_to_stance(0.1f);
    const qxpdata_plyr* r = plyr_pdata;
    return continue_at(r && r->computer_controlled ? drone_start : j_exit);
}

void end_of_round_check() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!f_round_over || !r || !aproc) return;
    // The pid is compared for both players, so with any other round_winner value both fighters
    // take the losing path below.
    const bool won = (round_winner == 1 && aproc->pid == PID_PLYR1) ||
                     (round_winner == 2 && aproc->pid == PID_PLYR2);
    if (won) {
        if (!f_game_over || !f_galdreth_finished) return;
        if (f_galdreth_was_done) {
            set_end_round_camera_done(1);
            return;
        }
        continue_at(victory);
        return;
    }
    if (r->fighter_id == 8) {
        continue_at(uzgrath_dead);
        return;
    }
    // A loser whose game goes on falls dead. At the end of the game the loser goes dizzy, unless
    // f_galdreth_finished or the dizzy pose flag sends it to fall_dead; with f_galdreth_was_done
    // set nothing is started.
    if (!f_game_over || f_galdreth_finished || (r->plyr_flags & PLYR_FLAG_DIZZY_POSE)) {
        if (f_game_over && f_galdreth_was_done) return;
        continue_at(fall_dead);
        return;
    }
    if (f_galdreth_was_done) return;
    continue_at(dizzy);
}

f32 debug_x = 0.0f;
f32 debug_y = 0.0f;
f32 debug_z = 0.0f;
s32 debug_int_1 = 0;
s32 debug_int_2 = 0;

void init_debug_variables() {
    debug_x = 1.3f;
    debug_y = 1.1f;
    debug_z = 0.008f;
    debug_int_1 = 30;
    debug_int_2 = 30;
}

void player_initialize_chores() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    r->attack_counter = 0;
    r->attack_land_tick = 0;
    r->seen_attack_counter = 0;
    r->block_disabled_until = 0;
    r->last_move = 0;
    r->same_move_count = 0;
    r->press_count = 0;
    r->style_switch_count = 0;
    r->blocked_in_a_row = 0;
    r->block_count = 0;
    r->slip_voice_handle = 0;
    r->projectile_in_flight = 0;
    // A leftover flag would make end_of_round_check choose fall_dead over dizzy in the next game.
    r->plyr_flags &= u8(~PLYR_FLAG_DIZZY_POSE);
    init_ground_move();
    back_to_normal();
    ground_now(plyr_obj);
}

// ---- Throws and holds.

namespace {

qxproc* his_main_proc() {
    return plyr_pdata ? reinterpret_cast<qxproc*>(qxitem_get(&plyr_pdata->his_proc)) : nullptr;
}

// Takes control of the opponent for a paired animation: his main process goes idle, his state
// becomes ST_HELD_VICTIM, and both flip states are set before his body is animated again. His own
// move does not resume by itself; the holding move has to release him.
void hold_opponent(const qxa_hdr* anim, f32 rate, s32 my_flip, s32 his_flip) {
    qxpdata_plyr* him = his_pdata;
    if (qxproc* main = his_main_proc(); main && him) {
        xfer_proc(main, p_idle);
        him->previous_state = him->state;
        him->state = ST_HELD_VICTIM;
    }
    qxproc* his_anim = him ? reinterpret_cast<qxproc*>(qxitem_get(&him->body_anim)) : nullptr;
    if (his_anim) xfer_proc(his_anim, p_anim_idle);
    plyr_grab_other_flip_states(my_flip, his_flip);
    if (plyr_obj) plyr_obj->state_flags &= u8(~FOBJ_OBSTACLE_EXEMPT);
    if (qxpdata_anim* hp = body_player_of(him)) {
        // his_anim cannot be null here, because hp was found through the same handle.
        xfer_proc(his_anim, p_animate);
        hp->weight = 1.0f;
        hp->weight_rate = -0.1f;
    }
    if (qxpdata_anim* p = plyr_anim_pdata) {
        // The two weights run against each other: this fighter's climbs from 0.1 towards the cap
        // of 1 while the opponent's starts at 1 and falls, both at a rate of 0.1.
        p->weight = 0.1f;
        p->weight_rate = 0.1f;
        p->weight_cap = 1.0f;
    }
    transition(anim, ANIM_MODE_HOLD, 0.5f);
    qxproc_sleep(1.0f);
    set_rate(rate);
}

} // namespace

void two_player_animation(const qxa_hdr* anim, f32 rate) {
    hold_opponent(anim, rate, 1, 1);
}

void two_player_animation_match_attacker(const qxa_hdr* anim, f32 rate) {
    // Takes the attacker's mirroring from the object alone, not from the animation flag as
    // am_i_flipped would.
    const bool mirrored = plyr_obj && (plyr_obj->state_flags & QXOBJ_MIRRORED);
    hold_opponent(anim, rate, 0, mirrored ? 2 : 1);
}

// Uses the fixed player objects, so the result does not depend on who is running. back_to_normal
// sets the flag again, for one fighter at a time.
void disable_both_repel_flags() {
    for (qxobj* o : {p1_obj, p2_obj})
        if (o) o->placement_flags &= u8(~FOBJ_REPEL);
}

s32 vyk_release_other_player(s32 reaction) {
    release_other_player();
    clear_both_face_opponent_flags();
    return reaction_xfer_him(reaction, 2, 0.0f);
}

void special_move_cam_him(s32 move_ticks, s32 total_ticks, s32 unused, f32 angle, f32 distance, f32 height,
                          f32 yaw_offset, f32 pitch) {
    if (!his_pdata) return;
    his_context_guard as_him;
    special_move_cam_setup(move_ticks, total_ticks, unused, angle, distance, height, yaw_offset, pitch);
}

// ---- Hit voices.

void random_hit_n_voice(s32 hit_category, s32 voice_category) {
    // -1 in either category means that part is left out; 0 is an ordinary category.
    if (hit_category != -1) random_hit(hit_category);
    if (voice_category != -1) random_voice(voice_category);
}

void shake_hit_voice(s32 count, s32 hit_category, s32 voice_category, f32 amplitude) {
    if (count) shake_camera(count, amplitude);
    random_hit_n_voice(hit_category, voice_category);
    // An amplitude of 0.0125 gives strength 5, and 0.05 would give 20 but is capped at 10. A count
    // of 0 skips the camera shake, yet the rumble is still requested, with a length of 0.
    const s32 strength = std::min(s32(std::trunc(400.0f * amplitude)), 10);
    if (!aproc) return;
    if (aproc->pid == PID_PLYR1)
        ck_rumble_controller(0, strength, count * 15);
    else if (aproc->pid == PID_PLYR2)
        ck_rumble_controller(1, strength, count * 15);
}

namespace {

struct voice_row {
    s32 fighter_id;
    u32 electric;
    u32 slip;
};

// Fighters 6 and 8 have neither voice; fighters not listed take the common pair.
constexpr voice_row kVoices[] = {
    {1, 0x130, 0xCE}, {18, 0x133, 0xD1}, {16, 0x134, 0xD2}, {4, 0x131, 0xCF},  {9, 0x131, 0xCF},
    {11, 0x131, 0xCF}, {15, 0x131, 0xCF}, {17, 0x131, 0xCF}, {6, 0, 0},        {8, 0, 0},
};
constexpr voice_row kCommonVoice = {-1, 0x132, 0xD0};

const voice_row& voice_of(s32 fighter_id) {
    for (const voice_row& v : kVoices)
        if (v.fighter_id == fighter_id) return v;
    return kCommonVoice;
}

} // namespace

void electric_shaky_voice() {
    // Only the opponent's vertical motion is halted; his sideways speed is kept. The voice is also
    // chosen by his fighter number, not the running fighter's.
    if (his_obj) {
        his_obj->vel.y = 0.0f;
        his_obj->gravity = 0.0f;
    }
    if (!his_pdata) return;
    if (const u32 s = voice_of(his_pdata->fighter_id).electric) snd_req(s);
}

void slip_voice() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    const u32 s = voice_of(r->fighter_id).slip;
    if (!s) return;
    snd_req(s);
    // The request service hands out no handle yet; the slip voice is not stopped early.
    r->slip_voice_handle = 0;
}

// ---- Landing.

namespace {

// A sound or shake count of 0 means none. QXOBJ_GRAVITY is left as it is, unlike in
// stop_object_motion.
void stop_and_sound(u32 sound_1, u32 sound_2, f32 shake_count, f32 amplitude) {
    destroy_companion_proc();
    if (qxobj* o = plyr_obj) {
        o->vel = {0.0f, 0.0f, 0.0f};
        o->gravity = 0.0f;
    }
    if (sound_1) snd_req(sound_1);
    if (sound_2) snd_req(sound_2);
    if (shake_count != 0.0f) shake_camera(s32(std::trunc(shake_count)), amplitude);
}

// A flight under a gravity that is not negative would never come down: reported once per run.
bool falls(f32 gravity) {
    static bool reported = false;
    if (gravity < 0.0f) return true;
    if (!reported) {
        reported = true;
        OSReport("launch with gravity %g does not come down; one tick of flight taken\n", double(gravity));
    }
    return false;
}

} // namespace

void hit_START_chores(u32 sound_1, u32 sound_2, f32 shake_count, f32 amplitude) {
    stop_and_sound(sound_1, sound_2, shake_count, amplitude);
}

void land_chores(u32 sound_1, u32 sound_2, f32 shake_count, f32 amplitude) {
    wall_eligible_off();
    if (plyr_obj) plyr_obj->placement_flags |= FOBJ_TIGHTROPE;
    stop_and_sound(sound_1, sound_2, shake_count, amplitude);
    if (qxobj* o = plyr_obj) o->placement_flags |= QXOBJ_GROUND_PULL | QXOBJ_GROUNDING;
    // Landing ends the combo: the count is reported and cleared here.
    check_for_combo_message();
}

// Speed, gravity value and gravity flag belong together; the flag is what wait_to_land watches, so
// without it the wait would end at once.
void launch_me_up(f32 vertical_speed, f32 gravity) {
    if (qxobj* o = plyr_obj) {
        o->vel.y = vertical_speed;
        o->gravity = gravity;
        o->motion_flags |= QXOBJ_GRAVITY;
        o->placement_flags |= QXOBJ_GROUNDING;
    }
}

void wait_to_land() {
    // The wait below only sleeps. The flag it watches has to be cleared by whatever moves the
    // object, so a fighter that was not launched passes straight through.
    if (plyr_obj) plyr_obj->placement_flags |= QXOBJ_GROUNDING;
    while (plyr_obj && (plyr_obj->motion_flags & QXOBJ_GRAVITY)) qxproc_sleep(1.0f);
    destroy_companion_proc();
    if (qxobj* o = plyr_obj) {
        o->vel = {0.0f, 0.0f, 0.0f};
        o->gravity = 0.0f;
        o->placement_flags |= QXOBJ_GROUND_PULL;
    }
}

namespace {

// Ticks until a launch at vertical speed v under gravity g (negative) is back down, h above
// the landing height: the first root ahead of now (a root at the launch itself is not ahead).
f32 flight_ticks(f32 h, f32 v, f32 g) {
    constexpr f32 kNow = 1e-4f;
    // The floor keeps the root real when the landing height lies above the top of the arc, where
    // the term would be negative.
    const f32 d = std::max(v * v - 2.0f * g * h, 0.001f);
    const f32 root = tsqrt(d);
    const f32 t1 = (root - v) / g;
    const f32 t2 = (-root - v) / g;
    // With h 0, v 0.1 and g -0.01 the roots are 0 and 20. The first is the launch itself, so 20
    // ticks are returned. The caller must not pass a g of 0, since both roots divide by it.
    if (t1 < kNow) return t2;
    if (t2 <= 0.0f) return t1;
    return std::min(t1, t2);
}

} // namespace

void launch_n_land_ani(const qxa_hdr* anim, u32 land_sound, f32 launch_frame, f32 launch_rate,
                       f32 land_frame, f32 vertical_speed, f32 gravity, f32 blend_rate) {
    if (qxpdata_anim* p = plyr_anim_pdata) {
        // Set on the animation now playing as well as on the new one, because the transition turns
        // the present one into the outgoing half of the blend.
        p->cur.flags |= ANIM_ROOT_ZERO_WEIGHT;
        transition_to_anim_script(p, anim, ANIM_MODE_HOLD | ANIM_ROOT_ZERO_WEIGHT, blend_rate);
    }
    qxproc_sleep(1.0f);
    // A launch frame of 0 leaves the ground at once, without a run-up.
    if (launch_frame != 0.0f) {
        set_rate(launch_rate);
        step_to(launch_frame);
        set_rate(1.0f);
    }
    // A gravity that is not negative would never bring the fighter down: reported, and the
    // fighter is not launched; the animation takes the one tick of a flight under one tick.
    const bool down = falls(gravity);
    if (down) launch_me_up(vertical_speed, gravity);
    // The fighter lands back at the height it stands at, which is its launch height: this
    // rig's fighters stand at their own heights rather than at one fixed height.
    const f32 t = down ? flight_ticks(0.0f, vertical_speed, gravity) : 1.0f;
    // Spreads the airborne frames over the flight: from frame 5 to 25 in a flight of 20 ticks
    // gives rate 1, in 40 ticks 0.5. wait_to_land then covers the case where the animation gets
    // there first.
    set_rate((land_frame - launch_frame) / std::max(t, 1.0f));
    step_to(land_frame);
    wait_to_land();
    land_chores(land_sound, 0, 0.0f, 0.0f);
}

f32 aniproc_land() {
    qxpdata_anim* p = anim_pdata;
    if (!p) return -1.0f;
    // Runs in the animation process, with both landing frames taken from the player's user words,
    // so the move must fill them in before handing the process over. A stall leaves the loop but
    // still goes on to the stance.
    while ((p = anim_pdata) && p->cur.frame <= p->user[ANIM_WORD_LAND_FRAME].f) {
        const f32 before = p->cur.frame;
        advance_anim(p);
        pose_anim(p, 1);
        const bool stuck = stalled(p, before);
        qxproc_sleep(1.0f);
        if (stuck) break;
    }
    if (!(p = anim_pdata)) return -1.0f;
    anim_set_hiframe(p, p->user[ANIM_WORD_LAND_HI_FRAME].f);
    auto* r = reinterpret_cast<qxpdata_plyr*>(qxitem_get(&p->plyr));
    const style_slot* slot = r ? active_style_slot_of(r) : nullptr;
    if (slot) transition_to_anim_script(p, static_cast<const qxa_hdr*>(slot->anims[0]), ANIM_MODE_LOOP, 0.1f);
    if (r) r->saved_anim.anim = nullptr;
    jump_sleep(p_animate, 0.0f);
    return 0.0f;
}

void setup_to_match_land_frame(f32 vertical_speed, f32 gravity, f32 frames) {
    if (qxobj* o = plyr_obj) {
        o->vel.y = vertical_speed;
        o->gravity = gravity;
    }
    // Time to return to the launch height: speed 0.1 under gravity -0.01 takes 20 ticks, so 30
    // frames get rate 1.5. QXOBJ_GRAVITY is not set here; the move needs init_air_move or similar
    // for the fall to start.
    f32 t = falls(gravity) ? std::fabs(2.0f * vertical_speed / gravity) : 1.0f;
    // A vertical speed of 0 would make the flight 0 ticks long and the rate a division by zero.
    if (t == 0.0f) t = 1.0f;
    set_rate(frames / t);
}

// ---- Move disabling and repeat counting.

void disable_this_move_exec(u32 move, s32 ticks) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    // Keeps the two latest bans, newest first. A third pushes out the oldest even if its time has
    // not run out, and banning the same move twice fills both places.
    r->disabled_moves[1] = r->disabled_moves[0];
    r->disabled_moves[0] = {ticks_from_now(ticks), move};
}

s32 is_this_move_disabled_exec(u32 move) {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r) return 0;
    for (const plyr_disabled_move& d : r->disabled_moves)
        if (d.move == move && until_tick_holds(d.until_tick)) return 1;
    return 0;
}

void disable_attack5(s32 ticks) {
    qxpdata_plyr* r = plyr_pdata;
    // Only style slots 0 and 1 have this lock; in another slot the call does nothing.
    if (!r || r->active_style_slot < 0 || r->active_style_slot > 1) return;
    r->attack5_disabled_until[r->active_style_slot] = ticks_from_now(ticks);
}

void plyr_going_to_attack_with_action(u32 move) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    // Counts repeats, not uses: the first use of a move gives 0, the second in a row 1, and a
    // different move starts again at 0.
    r->same_move_count = move == r->last_move ? r->same_move_count + 1 : 0;
    r->last_move = move;
}
