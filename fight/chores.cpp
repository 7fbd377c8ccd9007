/*
 * Gives the moves small shared steps: getting up from the ground, bleeding, the step into a throw,
 * the jump launch and pose housekeeping. Nearly all act on the running player through globals such
 * as plyr_pdata and plyr_obj, so they belong in that player's process; player_postround_chores
 * goes through both records instead. The roll-up and throw checks report their choice through
 * continue_at, not by a return value.
 */
#include "fight/chores.h"

#include "assets/qx_fileinfo.h"
#include "effects/blood.h"
#include "fight/fight_banners.h"
#include "fight/move_primitives_hit.h"
#include "fight/moves_victory.h"
#include "fight/reactions.h"
#include "fight/constrain.h"
#include "fight/forces.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "opponent/ai_defence.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"

namespace {

constexpr s32 kPriorityJourneyBleeding = 27;
constexpr u32 kSharedAniStepThrow = 12;
constexpr u32 kSharedAniStepThrowRetract = 13;
constexpr u32 kSoundFeetLand = 0x571;

// A process other than PID_PLYR1's reads player 2's life, so callers must run in a player's main
// process.
f32 my_life() {
    return aproc && aproc->pid == PID_PLYR1 ? p1_life : p2_life;
}

void set_rate(f32 rate) {
    if (plyr_anim_pdata) plyr_anim_pdata->cur.rate = rate;
}

void blend_shared(u32 n) {
    if (plyr_anim_pdata) transition_to_anim_script(plyr_anim_pdata, shared_anim(n), ANIM_MODE_HOLD, 0.1f);
    qxproc_sleep(1.0f);
}

// The lying decision: column 0, 1 or 2 of a check's row, or -1 to keep lying.
s32 rollup_choice() {
    // A fighter without life, or one told to stay down, keeps lying. The computer first decides
    // whether to roll, then draws a column at random; for a human, away wins over up, and up over
    // down.
    const qxpdata_plyr* r = plyr_pdata;
    if (!r || stay_down_check() == 1 || my_life() == 0.0f) return -1;
    if (r->computer_controlled) return drone_ai_should_roll(0) ? s32(randu0(3)) : -1;
    if (is_pad_away()) return 0;
    if (check_switch(s32(r->pad), SW_LUP)) return 1;
    if (check_switch(s32(r->pad), SW_LDN)) return 2;
    return -1;
}

void rollup_check(const qxproc_code (&routines)[3]) {
    const s32 c = rollup_choice();
    if (c >= 0 && c < 3) continue_at(routines[c]);
}

void bleed_at(s32 region, s32 level) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    switch (level) {
    case 1: plyr_bleed_small_cycle_ext(r, region, r); break;
    case 2: plyr_bleed_medium_cycle(r, region); break;
    case 3: plyr_bleed_large_ext(r, region, r); break;
    default: break;
    }
}

} // namespace

void player_postround_chores() {
    drone_ai_reset_all();
    for (qxpdata_plyr* r : {p1_pdata, p2_pdata})
        if (r) r->bleed_rate = 0.0f;
}

void front_rollup_check() {
    // The order must match rollup_choice: 0 for away, 1 for up, 2 for down.
    static constexpr qxproc_code kFront[3] = {j_getup_front_12, j_front_roll_left, j_front_roll_right};
    rollup_check(kFront);
}

void back_rollup_check() {
    static constexpr qxproc_code kBack[3] = {j_ass_rollup, j_back_rollup_IN, j_back_rollup_OUT};
    rollup_check(kBack);
}

s32 is_fast_getup() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r || my_life() == 0.0f) return 0;
    if (r->computer_controlled) return drone_ai_should_roll(0) == 1 ? 1 : 0;
    return is_pad_away() || check_switch(s32(r->pad), SW_LUP) ? 1 : 0;
}

void chin3_max_air_hit_check() {
    if (plyr_pdata && plyr_pdata->combo_air_hits >= 2) continue_at(r_enough_air_already);
}

void plyr_going_to_attack_with(const u32 entry[2]) {
    if (entry) plyr_going_to_attack_with_action(entry[1]);
}

void gut_bleed_me(s32 level) {
    bleed_at(BLOOD_REGION_GUT, level);
}

void face_bleed_me(s32 level) {
    bleed_at(BLOOD_REGION_FACE, level);
}

// Sets a steady bleed rate, which player_postround_chores puts back to 0 for both fighters. Quest
// mode also starts a process that registers the bleeding.
void start_impale_bleeding() {
    if (!plyr_pdata) return;
    plyr_pdata->bleed_rate = IMPALE_BLEED_RATE;
    if (mode_of_play == MODE_QUEST) {
        qxhdr* data = nullptr;
        create_qxproc_generic_nostack(PID_JOURNEY_BLEEDING, kPriorityJourneyBleeding,
                                      p_journey_register_bleeding, sizeof(qxpdata_generic), &data);
    }
}

void step_throw_into_check() {
    init_ground_move();
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    r->block_disabled = 1;
    random_voice(11);
    random_hit(14);
    r->state = ST_STEP_THROW_IN;
    blend_shared(kSharedAniStepThrow);
    set_rate(1.6f);
    ani_to_frame_x(8.0f);
    ani_to_frame_x_col(9, 133, 6, 10.0f, 1.0f, 0.0f, 0.0f);
    // Read again because the animation calls above may sleep; a lost record counts as no contact.
    // Result 0 retracts, and so does 2 when he is blocking the throw. Otherwise the function
    // returns normally and the caller can go on with the throw.
    r = plyr_pdata;
    const u32 contact = r ? r->contact_result : 0;
    if (contact == 0 || (contact == 2 && is_he_blocking_throw())) {
        continue_at(step_throw_outof_retract);
        return;
    }
    set_both_face_opponent_flags();
}

f32 step_throw_outof_retract() {
    if (plyr_pdata) plyr_pdata->state = ST_STEP_THROW_OUT;
    set_rate(0.8f);
    ani_to_end();
    blend_shared(kSharedAniStepThrowRetract);
    set_rate(0.5f);
    ani_to_frame_x(10.0f);
    continue_at(j_exit_blend_stance);
    return 0.0f;
}

void player_feet_land_chores() {
    snd_req(s32(kSoundFeetLand));
    random_voice(12);
    if (plyr_pdata && plyr_pdata->fighter_id == 20) shake_hit_voice(2, 9, -1, 0.01f);
}

// Takes just the horizontal part of the direction to the opponent, at speed 0.03. The rise is the
// same at any distance: 0.11 against a gravity of -0.007 is spent after about 16 ticks, if gravity
// is added once a tick.
void set_jump_towards_velocities() {
    qxobj* o = plyr_obj;
    if (!o) return;
    RwV3d u = {0.0f, 0.0f, 0.0f};
    uv_to_opponent(&u);
    o->vel.x = 0.03f * u.x;
    o->vel.z = 0.03f * u.z;
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    o->vel.y = 0.11f;
    o->gravity = -0.007f;
}

// If the pose was already made in this tick, sleeping moves the caller's next animation step to a
// later one.
void avoid_double_ani() {
    if (plyr_anim_pdata && plyr_anim_pdata->posed_tick == exec_tick_ctr) qxproc_sleep(1.0f);
}

void zero_my_hit_count() {
    if (plyr_pdata) plyr_pdata->combo_hits = 0;
}

s32 disable_impale_check() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r) return 0;
    const u32 prev = r->previous_state;
    return r->block_locked == 1 || prev == ST_FROZEN_AIR || prev == ST_FROZEN || prev == ST_SPECIAL_MOVE
               ? 1
               : 0;
}

void set_my_float_1(f32 value) {
    if (plyr_pdata) plyr_pdata->exit_float_1 = value;
}

void weapon_trail_on() {
    if (plyr_pdata) plyr_weapon_trail_show(plyr_pdata);
}

void weapon_trail_off() {
    if (plyr_pdata) plyr_weapon_trail_hide(plyr_pdata);
}

void head_tracking_on() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r || !plyr_obj) return;
    // For these fighters the call switches tracking off instead: 5 in any style, 20 in style slot
    // 0.
    const bool off = r->fighter_id == 5 || (r->fighter_id == 20 && r->active_style_slot == 0);
    if (off)
        plyr_obj->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
    else
        plyr_obj->placement_flags |= QXOBJ_HEAD_TRACKING;
}

// Back to scale 1.0 in 5 frames.
const scale_key scale_script_normal[] = {
    {scale_key_flags(0x44), {1.0f, 1.0f, 1.0f}, 5.0f},
    {scale_key_flags(0x01), {0.0f, 0.0f, 0.0f}, 0.0f},
};

void scale_me_normal() {
    restart_scale_script(scale_script_normal, false);
}

void set_anim_hiframe(f32 frame) {
    if (plyr_anim_pdata) anim_set_hiframe(plyr_anim_pdata, frame);
}

// Turns the object half a circle and flags the animation as turned along with it. The angle is not
// reduced, so two calls leave it a full turn higher, and the dirty flag must accompany the direct
// write to ang.
void plyr_rotate_obj_y180() {
    if (plyr_anim_pdata) plyr_anim_pdata->cur.flags |= ANIM_PREV_TURNED;
    if (plyr_obj) {
        plyr_obj->ang.y += kQxPi;
        plyr_obj->motion_flags |= QXOBJ_ANG_DIRTY;
    }
}
