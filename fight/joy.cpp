/*
 * Turns stick and button input into a fighter's ground movement: steps, side steps, crouching,
 * angled jumps, dashes back, guard and style changes. Two paths lead there. The fighter's own
 * process polls held directions in p_joy_loop and passes control on through continue_at, while the
 * press handlers answer single presses and redirect that process. The handlers find their fighter
 * through switch_pdata, whereas the loop relies on plyr_pdata and the other active-fighter globals
 * being set already. Both paths read the state bits in the player record to decide what may start.
 */
#include "fight/joy.h"

#include "assets/qx_fileinfo.h"
#include "fight/chores.h"
#include "effects/zyp.h"
#include "fight/moves.h"
#include "fight/vyk.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/qx_cmdscript.h"
#include "kernel/qx_proc.h"
#include "fight/game.h"
#include "fight/forces.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives_hit.h"
#include "fight/reactions.h"
#include "opponent/ai_hit_fx.h"
#include "fight/move_primitives.h"
#include "frontend/hagvornek.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "pfx/fx.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/pose.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

#include <cmath>

namespace {

// Animations of the active style's table.
constexpr u32 kAniStance = 0;
constexpr u32 kAniSideStepA = 3;
constexpr u32 kAniSideStepB = 4;
constexpr u32 kAniSideWalkA = 7;
constexpr u32 kAniSideWalkB = 8;
constexpr u32 kAniWeaponCrouchBlock = 14;
constexpr u32 kAniCrouch = 20;
// Of the shared table: the unarmed crouch block.
constexpr u32 kSharedAniCrouchBlock = 175;

// Facing error above which a side press turns the fighter instead of stepping.
constexpr f32 kTurnToFaceAngle = 2.7f;
constexpr u32 kSoundDodge = 0x1CA;
constexpr u32 kSoundStepEnd = 0x571;
constexpr u32 kSoundStyleChange = 0x1C4;
constexpr u32 kSoundStyleChangeFat = 0xC4;
constexpr u32 kSoundFinishWindow = 0x1CC;
// Bits of a state in which no stick press starts a move.
constexpr u32 kNoPressMoves = STATE_SPECIAL | STATE_BUSY;

// A null record counts as nothing held, so callers need no check of their own.
bool pad_held(const qxpdata_plyr* r, s32 sw) {
    return r && check_switch(s32(r->pad), sw);
}

bool held(s32 sw) {
    return pad_held(plyr_pdata, sw);
}

bool opponent_attacking() {
    return his_pdata && (his_pdata->state & STATE_ATTACKING);
}

// The pressing player of the running switch process.
struct press {
    u32 player;
    qxpdata_plyr* record;
    qxproc* proc;
    u32 player_state;
};

// Without switch data the press counts as player 1's, and any number but 0 selects player 2.
// Record and process may be null, so each handler tests what it uses.
press pressing_player() {
    const u32 n = switch_pdata ? reinterpret_cast<qxpdata_switch*>(switch_pdata)->player : 0;
    return {n, n == 0 ? p1_pdata : p2_pdata, n == 0 ? p1_proc : p2_proc, n == 0 ? p1_state : p2_state};
}

// While a press handler asks the stick queries, the pressing fighter is the active one.
class press_context {
  public:
    // which_way_is_towards takes no argument, so these globals must name the presser before it is
    // called. The destructor clears plyr_pdata and plyr_obj, so nothing may rely on them after the
    // scope ends.
    explicit press_context(const press& p) {
        plyr_pdata = p.record;
        plyr_obj = p.player == 0 ? p1_obj : p2_obj;
        his_pdata = p.player == 0 ? p2_pdata : p1_pdata;
        his_obj = p.player == 0 ? p2_obj : p1_obj;
    }
    ~press_context() {
        plyr_pdata = nullptr;
        plyr_obj = nullptr;
    }
    press_context(const press_context&) = delete;
    press_context& operator=(const press_context&) = delete;
};

bool guarding(u32 state) {
    return state == ST_DUCK_BLOCK || state == ST_TO_DUCK_BLOCK;
}

// An up press, or a right or left press with up already held: the angled jump of the side
// held, the left one winning when both are.
void up_press_rule(const press& p) {
    const qxpdata_plyr* r = p.record;
    if (!r || !p.proc || (p.player_state != 3 && p.player_state != 4)) return;
    if (guarding(r->state) || (r->state & kNoPressMoves) || !pad_held(r, SW_LUP)) return;
    if (pad_held(r, SW_LRT)) xfer_proc(p.proc, x_angle_jump_right);
    if (pad_held(r, SW_LLT)) xfer_proc(p.proc, x_angle_jump_left);
}

// Down with a side held sends the fighter into the crouch. The away stamp is cleared even when the
// state forbids the crouch, so an earlier away tap no longer counts towards a dash back.
void angle_duck_scan_for(const press& p) {
    qxpdata_plyr* r = p.record;
    if (!r || !p.proc || p.player_state != 3 || guarding(r->state)) return;
    for (s32 side : {SW_LRT, SW_LLT}) {
        if (!pad_held(r, SW_LDN) || !pad_held(r, side)) continue;
        if (!(r->state & kNoPressMoves)) xfer_proc(p.proc, joy_duck_loop);
        r->last_away_press_tick = 0;
    }
}

} // namespace

// ---- The loop.

f32 p_joy_start() {
    return continue_at(p_joy_loop);
}

f32 p_joy_entry() {
    // Read before the resets below, because the crouch test further down needs the state the
    // fighter came in with.
    const u32 entry_state = plyr_pdata ? plyr_pdata->state : 0;
    init_ground_move();
    back_to_normal();
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    rotate_towards_him(0.2f);
    // Waits out a stick lock, but for 60 sleeps at most. The record is tested again on each pass,
    // since it may change during a sleep.
    for (s32 i = 0; i < 60 && plyr_pdata && until_tick_holds(plyr_pdata->joy_disabled_until); ++i)
        qxproc_sleep(1.0f);
    head_tracking_on();
    const bool down = held(SW_LDN);
    if ((entry_state & STATE_LOW) && down) {
        // Marking the crouch as complete makes joy_duck_loop skip its entry blend, so a fighter
        // who was already low stays down without a visible restart.
        set_my_state(ST_CROUCHED);
        return continue_at(joy_duck_loop);
    }
    if (down && (held(SW_LLT) || held(SW_LRT))) return continue_at(joy_duck_loop);
    blend_to_stance(0.1f);
    return continue_at(p_joy_loop);
}

// One poll of the held directions. The order matters: guard comes before movement, and diagonals
// before single directions, or up with right would be taken as a plain step. With right and left
// both held, right wins.
f32 p_joy_loop() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return 1.0f;
    if (r->drone_takeover) {
        r->drone_takeover = 0;
        return continue_at(drone_start);
    }
    if (hagvorn_game || lirvask_game) return continue_at(p_hagvorn_wait);
    end_of_round_check();
    if (game_state == 10 || disable_controllers) return 1.0f;
    if (am_i_blocking()) return continue_at(x_block);
    const bool up = held(SW_LUP), right = held(SW_LRT), down = held(SW_LDN), left = held(SW_LLT);
    if (up && right) return continue_at(x_angle_jump_right);
    if (up && left) return continue_at(x_angle_jump_left);
    if (down && (left || right)) return continue_at(joy_duck_loop);
    const f32 toward = which_way_is_towards();
    if (right || left) {
        if (std::fabs(get_my_angle_y_error()) > kTurnToFaceAngle) {
            rotate_towards_him(0.2f);
        } else {
            // Right is toward while the opponent's side value is negative, left while it is
            // positive; on the line both step forward.
            const bool forward = right ? toward <= 0.0f : toward >= 0.0f;
            (forward ? step_forward : step_backward)();
        }
        return continue_at(j_exit);
    }
    const bool mirrored = plyr_obj && (plyr_obj->state_flags & QXOBJ_MIRRORED);
    if (down) {
        if (am_i_flipped_or_turned() == 0)
            joy_step_3d(kAniSideStepB, kAniSideWalkB);
        else
            joy_step_3d(kAniSideStepA, kAniSideWalkA);
        return continue_at(j_exit);
    }
    if (up) {
        if (plyr_obj) plyr_obj->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
        // The animation pair depends on both the opponent's side and mirroring: a toward of 1
        // unmirrored and a toward of -1 mirrored both give the B pair, and flipping just one of
        // the two gives A.
        if ((toward > 0.0f && !mirrored) || (toward <= 0.0f && mirrored))
            joy_step_3d(kAniSideStepB, kAniSideWalkB);
        else
            joy_step_3d(kAniSideStepA, kAniSideWalkA);
        return continue_at(j_exit);
    }
    return 1.0f;
}

// ---- Side steps.

void dodge_3d_scan() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r || !opponent_attacking() || is_this_move_disabled_exec(MOVE_SIDE_STEP_DODGE)) return;
    if (xz_distance_between_players() >= DODGE_DISTANCE_SQ) return;
    increment_trial_state_value(22, 0);
    set_ani_speed(1.75f);
    set_my_obj_weight(1.2f);
    if (!r->dodge_sound_played) {
        snd_req(kSoundDodge);
        r->dodge_sound_played = 1;
    }
}

// Plays one side step, then a looping walk if the stick still holds the position it started with.
// It sleeps inside and returns only when the movement is over, with the state back at ST_NORMAL.
void joy_step_3d(u32 step_anim, u32 walk_anim) {
    init_3d_move_no_aniproc();
    rotate_towards_him(0.2f);
    const s32 p = my_pad_position();
    set_my_state(ST_NORMAL);
    if (p == 3) increment_trial_state_value(13, 0);
    if (p == 4) increment_trial_state_value(14, 0);
    if (plyr_pdata) plyr_pdata->side_step_dir = u32(p);
    truv_function(0);
    mark_move_start();
    blend_to_ani_nosleep(my_style_anim(step_anim), ANIM_MODE_HOLD, 0.2f);
    set_ani_speed(0.65f);
    set_my_obj_weight(1.0f);
    if (plyr_pdata) plyr_pdata->dodge_sound_played = 0;
    const f32 end = my_fstyle().side_step_frames;
    while (plyr_anim_pdata && plyr_anim_pdata->cur.frame < end) {
        const f32 before = plyr_anim_pdata->cur.frame;
        dodge_3d_scan();
        step_and_pose_me();
        // An animation that ends before side_step_frames would hold its last frame and never meet
        // the loop condition, so a frame that fails to advance also ends the step. The test comes
        // before the sleep, while the pointer is known to be good.
        const bool stuck = plyr_anim_pdata->cur.frame <= before;
        qxproc_sleep(1.0f);
        if (stuck) break;
    }
    // dodge_3d_scan checks this lock, so a side step begun too soon after this one gets no dodge
    // speed-up.
    disable_this_move_exec(MOVE_SIDE_STEP_DODGE, 40);
    snd_req(kSoundStepEnd);
    // Position 0 never leads to the walk, even if it is unchanged.
    if (p != 0 && my_pad_position() == p) {
        set_my_state(ST_SIDE_STEP);
        blend_to_ani_nosleep(my_style_anim(walk_anim), ANIM_MODE_LOOP, 0.1f);
        set_ani_speed(0.9f);
        while (my_pad_position() == p && !round_over_for_good()) {
            step_and_pose_me();
            qxproc_sleep(1.0f);
        }
    } else {
        ani_to_blend_frame(10.0f);
        set_my_obj_weight(1.0f);
    }
    (my_fstyle().flip_stance == 1 ? blend_to_fstance : blend_to_stance)(0.1f);
    if (plyr_pdata) plyr_pdata->side_step_dir = 0;
    set_my_state(ST_NORMAL);
    qxproc_sleep(1.0f);
}

// ---- Crouching.

f32 joy_duck_loop() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return continue_at(j_exit);
    // With the round over, a low fighter stands up first. The sleep that follows is taken in
    // either case, so this path always gives up a tick before j_exit.
    if (round_over_for_good()) {
        if (r->state & STATE_LOW) {
            blend_to_ani_nosleep(my_style_anim(kAniStance), ANIM_ROOT_PASS_WEIGHT, 0.1f);
            qxproc_sleep(5.0f);
            set_my_state(ST_NORMAL);
        }
        qxproc_sleep(1.0f);
        return continue_at(j_exit);
    }
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    if (r->state == ST_CROUCHED) {
        // Already above the threshold of 5 tested in the loop, so the state stays ST_CROUCHED from
        // the first tick.
        r->exit_param_4 = 10;
    } else {
        r->exit_param_4 = 0;
        set_my_state(ST_CROUCHING);
        // A crouch animation that is already playing is left alone, as a new blend would restart
        // it.
        if (!plyr_anim_pdata || plyr_anim_pdata->cur.anim != my_style_anim(kAniCrouch)) {
            mark_move_start();
            blend_to_ani_nosleep(my_style_anim(kAniCrouch), ANIM_MODE_LOOP, 0.1f);
        }
    }
    increment_trial_state_value(18, 0);
    while (held(SW_LDN) && !round_over_for_good()) {
        r = plyr_pdata;
        // Only a human player's guard is picked up here; a computer-controlled fighter stays in
        // the loop.
        if (!r->computer_controlled && am_i_blocking()) {
            const qxa_hdr* guard = should_i_weapon_block()
                                       ? my_style_anim(kAniWeaponCrouchBlock)
                                       : static_cast<const qxa_hdr*>(shared_ani[kSharedAniCrouchBlock]);
            blend_to_ani_nosleep(guard, ANIM_MODE_LOOP, 0.1f);
            set_ani_speed(1.0f);
            return continue_at(j_duck_block_loop);
        }
        // Counts up to the full crouch, faster under attack: 1 a tick passes 5 on the sixth tick,
        // while 4 a tick gives 4, then 8, and passes on the second.
        r->exit_param_4 += opponent_attacking() ? 4 : 1;
        if (r->exit_param_4 > 5) set_my_state(ST_CROUCHED);
        qxproc_sleep(1.0f);
    }
    blend_to_ani_nosleep(my_style_anim(kAniStance), ANIM_ROOT_PASS_WEIGHT, 0.1f);
    qxproc_sleep(5.0f);
    // Set only after the blend has had its five ticks, so the fighter still counts as crouching
    // while rising.
    set_my_state(ST_NORMAL);
    trial_clear_provision(plyr_obj);
    return continue_at(j_exit);
}

// ---- Angled jumps.

f32 x_angle_jump_right() {
    (which_way_is_towards() < 0.0f ? jump_towards_opponent : jump_away_opponent)();
    return continue_at(j_exit_blend_stance);
}

// Mirror of the right jump. A negative side value puts the opponent on the right, so left jumps
// away; 0 is treated like a positive value, so left then jumps towards.
f32 x_angle_jump_left() {
    (which_way_is_towards() < 0.0f ? jump_away_opponent : jump_towards_opponent)();
    return continue_at(j_exit_blend_stance);
}

// ---- Stick presses.

f32 switch_proc_up() {
    up_press_rule(pressing_player());
    return -1.0f;
}

f32 switch_proc_right() {
    dash_back_check(-1.0f);
    return -1.0f;
}

f32 switch_proc_left() {
    dash_back_check(1.0f);
    return -1.0f;
}

f32 switch_proc_down() {
    angle_duck_scan();
    return -1.0f;
}

void angle_duck_scan() {
    angle_duck_scan_for(pressing_player());
}

// The sign is -1 for right and 1 for left, so a negative product means away: right with a side
// value of 1 gives -1. A second away press within DASH_BACK_WINDOW dashes; any other press falls
// through to the jump and crouch rules.
void dash_back_check(f32 sign) {
    const press p = pressing_player();
    qxpdata_plyr* r = p.record;
    if (!r || !p.proc) return;
    press_context active(p);
    const bool away = sign * which_way_is_towards() < 0.0f;
    if (exec_tick_ctr - r->last_away_press_tick < DASH_BACK_WINDOW && away &&
        !is_this_move_disabled_exec(MOVE_DASH_BACK)) {
        if (!(r->state & kNoPressMoves)) xfer_proc(p.proc, joy_dash_back);
    } else {
        up_press_rule(p);
        angle_duck_scan_for(p);
    }
    // Stamped last, because the window test above needs the previous press and the crouch scan may
    // have zeroed the field.
    if (away) r->last_away_press_tick = exec_tick_ctr;
}

// ---- Guard and style-change buttons.

f32 p_block() {
    const press p = pressing_player();
    // A busy or airborne fighter ignores the button press.
    if (p.record && !(p.record->state & STATE_BUSY) && !is_pX_airborn(s32(p.player)))
        switch_player_xfer(x_block, 0);
    return -1.0f;
}

f32 switch_proc_advance_moveset() {
    const press p = pressing_player();
    qxpdata_plyr* r = p.record;
    if (!r || !p.proc) return -1.0f;
    const f32 life = p.player == 0 ? p1_life : p2_life;
    if ((p.player_state != 3 && p.player_state != 4) || !(life > 0.0f) ||
        (r->state & (STATE_ATTACKING | STATE_BLOCKING)) || (r->plyr_flags & PLYR_FLAG_FROZEN))
        return -1.0f;
    // Decides only whether the fighter's process may be redirected; the style itself can still
    // change while busy or airborne.
    const bool free = !(r->state & STATE_BUSY) && !is_pX_airborn(s32(p.player));
    // While the finishing move is available, a press opens its window instead of changing style.
    // Once the state is ST_FINISH_WINDOW, further presses change style as usual.
    if (f_galdreth_available && r->state != ST_FINISH_WINDOW) {
        if (free) {
            xfer_proc(p.proc, x_advance_galdreth);
            snd_req(kSoundFinishWindow);
        }
        // Refreshed even when the fighter was not free to be redirected.
        r->galdreth_window = GALDRETH_WINDOW_TICKS;
        show_fighting_style(r->active_style_slot, s32(p.player));
        return -1.0f;
    }
    if (free || r->state == ST_FINISH_WINDOW) xfer_proc(p.proc, x_advance_moveset);
    // Must come before the display call below, which reads the active slot.
    advance_active_moveset(r);
    snd_req(r->fighter_id == 20 && randu0(5) == 0 ? kSoundStyleChangeFat : kSoundStyleChange);
    show_fighting_style(r->active_style_slot, s32(p.player));
    return -1.0f;
}
