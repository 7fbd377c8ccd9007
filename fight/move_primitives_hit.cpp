/*
 * Plays an attack animation on the running fighter and tests its attack region against the
 * opponent as the frames go by. The three window functions share one loop, which advances, poses,
 * sleeps a tick and then tests; a contact goes on to the opponent's reaction or to a reversal that
 * ends the attacker's move. The outcome is kept in contact_result: 0 for no contact, 1 for a hit,
 * 2 for a block or a reaction that was not taken. A nonzero value stops further tests in the loop
 * and later tells air_collision_pause to hold the fighter in the air.
 */
#include "fight/move_primitives_hit.h"

#include "fight/collision.h"
#include "fight/move_primitives.h"
#include "fight/reactions.h"
#include "fight/vyk.h"
#include "frontend/journey_mode.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/pose.h"
#include "rig/qx_anim.h"

// Rewritten at the start of each window, so it describes the latest attack: nonzero only for
// reaction 144 against fighter 8.
s32 g_no_throw_f = 0;

namespace {

constexpr s32 kFighterBoss = 8;
constexpr s32 kReactionNoThrow = 144;
constexpr s32 kReactionCounterCatch = 150;
constexpr u32 kTrialCaughtAttack = 0x20;

// The mode picks the skip rules for low targets; besides that, col counts reversals and abort
// leaves the loop at the first contact.
enum class window { col, col2, abort };

bool low_pose(u32 s) {
    return s == ST_CROUCHED || s == ST_LOW_MOVE;
}

// Whether this tick of the window skips its test against a low or airborne target.
bool low_target_skip(window w, s32 h) {
    const qxpdata_plyr* him = his_pdata;
    const u32 s = him ? him->state : 0;
    switch (w) {
    case window::col:
        return (h == 6 && him && him->fighter_id == kFighterBoss) || (h == 6 && is_he_airborn()) ||
               (h == 5 && (low_pose(s) || s == ST_DUCK_BLOCK)) || ((h == 0 || h == 7) && s == ST_TO_DUCK_BLOCK);
    case window::col2:
        return (h == 0 || h == 7) && low_pose(s);
    case window::abort:
        return h == 5 && low_pose(s);
    }
    return false;
}

// The attack-region test: places the region and tests it against the opponent's body.
bool region_test(s32 region, f32 size, f32 extend) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return false;
    // Recorded before the early returns, so the region is current even when the opponent is
    // dodging.
    r->attack_region = region;
    if (!his_pdata || his_pdata->dodging) return false;
    set_plyr_attack_region(region, size, extend);
    if (!collide_plyr_vs_plyr()) return false;
    trial_state_collision_check(1, aproc && aproc->pid == PID_PLYR1 ? 1 : 0);
    return true;
}

// A contact of the window. Returns only when the attacker's move goes on.
void resolve_contact(window w, bool reversal, s32 region, s32 reaction, s32 h, f32 damage) {
    // Must come before the reaction is handed over, because it reads whether the opponent is
    // blocking at the moment of contact.
    set_collision_made_flag();
    if (reversal && reversal_check()) {
        if (w == window::col) increment_trial_state_value(kTrialCaughtAttack, 1);
        reaction_xfer_him(kReactionCounterCatch, 2, 0.0f);
        if (plyr_pdata) plyr_pdata->exit_param_1 = region;
        jump_sleep(j_counter_caught, 0.0f);
        return;
    }
    // A refused reaction turns a hit into result 2, so the move does not treat it as clean.
    if (!reaction_xfer_him(reaction, h, damage) && plyr_pdata) plyr_pdata->contact_result = 2;
}

bool run_window(window w, s32 region, s32 reaction, s32 h, bool reset, f32 end, f32 size, f32 reach,
                f32 damage) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return false;
    r->attack_height = h;
    r->attack_region = region;
    // Without the reset, a contact from an earlier window still counts and the loop does not test
    // again.
    if (reset) r->contact_result = 0;
    g_no_throw_f = reaction == kReactionNoThrow && his_pdata && his_pdata->fighter_id == kFighterBoss;
    start_plyr_attack(reach);

    // An animation already at its end frame gets this one test, with neither the low-target skip
    // nor a reversal.
    if (plyr_anim_pdata && plyr_anim_pdata->cur.frame >= end && region_test(region, size, 0.0f))
        resolve_contact(w, false, region, reaction, h, damage);

    bool done = false;
    while (!done) {
        qxpdata_anim* p = plyr_anim_pdata;
        if (!p || p->cur.frame > end) break;
        const f32 before = p->cur.frame;
        advance_anim(p);
        pose_anim(p, 1);
        qxproc_sleep(1.0f);
        // Both pointers are fetched again because the fighter's data may have changed during the
        // sleep.
        if (!(r = plyr_pdata) || !(p = plyr_anim_pdata)) return false;
        if (p->cur.frame >= end) {
            // Clamping keeps an overshoot from passing the end frame: at rate 1.5 with end 10, a
            // step from 9 stops at 10, not 10.5.
            p->cur.frame = end;
            done = true;
        }
        // An animation held short of the end frame would keep the window open for good.
        if (p->cur.rate > 0.0f && p->cur.frame <= before) done = true;
        if (r->contact_result == 0 && !low_target_skip(w, h) && region_test(region, size, 0.0f))
            resolve_contact(w, true, region, reaction, h, damage);
        if (w == window::abort && r->contact_result != 0) break;
    }
    if (r->contact_result == 0) trial_state_collision_check(0, r == p1_pdata ? 1 : 0);
    return r->contact_result != 0;
}

} // namespace

void ani_to_frame_x_col(s32 region, s32 reaction, s32 height_class, f32 end_frame, f32 size, f32 reach,
                        f32 damage) {
    run_window(window::col, region, reaction, height_class, true, end_frame, size, reach, damage);
}

void ani_to_frame_x_col2(s32 region, s32 reaction, s32 height_class, s32 reset, f32 end_frame, f32 size,
                         f32 reach, f32 damage) {
    run_window(window::col2, region, reaction, height_class, reset != 0, end_frame, size, reach, damage);
}

s32 ani_col_abort(s32 region, s32 reaction, s32 height_class, f32 end_frame, f32 size, f32 reach,
                  f32 damage) {
    return run_window(window::abort, region, reaction, height_class, true, end_frame, size, reach, damage)
               ? 1
               : 0;
}

// A single test without animation; it leaves contact_result alone, so the caller must act on the
// return value.
s32 collision_2(s32 region, f32 size, f32 extend) {
    return region_test(region, size, extend) ? 1 : 0;
}

void air_collision_pause(s32 ticks, f32 frame, f32 gravity) {
    qxpdata_plyr* r = plyr_pdata;
    if (r && r->contact_result != 0) {
        if (qxobj* o = plyr_obj) {
            o->placement_flags &= u8(~QXOBJ_GROUNDING);
            o->vel = {0.0f, 0.0f, 0.0f};
            o->gravity = 0.0f;
        }
        auto* companion = reinterpret_cast<qxproc*>(qxitem_get(&r->companion_proc));
        // The running process is spared, since destroying it would end this routine midway.
        if (companion && companion != aproc) companion->header.vtbl->destroy(&companion->header);
        qxpdata_anim* p = plyr_anim_pdata;
        if (ticks != 0 && p && p->cur.frame < frame) {
            const f32 saved = p->cur.rate;
            // Spreads the remaining frames over the pause: from frame 10 to 16 in 8 ticks gives a
            // rate of 0.75. The old rate returns afterwards.
            p->cur.rate = (frame - p->cur.frame) / f32(ticks);
            ani_to_frame_x(frame);
            if ((p = plyr_anim_pdata)) p->cur.rate = saved;
        } else if (ticks > 0) {
            qxproc_sleep(f32(ticks));
        }
    }
    // Runs with or without a contact, so gravity is always set on leaving; the velocity cleared
    // above is not put back.
    if (qxobj* o = plyr_obj) {
        o->motion_flags |= QXOBJ_GRAVITY;
        o->gravity = gravity;
    }
}

// Not a pure query: success also makes the vyk call, so ask once per contact.
s32 reversal_check() {
    const qxpdata_plyr* r = plyr_pdata;
    const qxpdata_plyr* him = his_pdata;
    if (!r || !him || him->state != ST_REVERSAL_STANCE) return 0;
    switch (r->state) {
    case ST_ATTACK_NO_REVERSAL:
    case ST_STEP_THROW_IN:
    case ST_ATTACK_NO_REVERSAL_2:
    case ST_ATTACK_NO_REVERSAL_3:
    case ST_AIR_ATTACK_NO_REVERSAL:
    case ST_AIR_ATTACK_NO_REVERSAL_2:
        return 0;
    default:
        break;
    }
    // Attacks of the weapon style cannot be reversed.
    if (r->active_style_slot == 2) return 0;
    vyk_call(42);
    return 1;
}

void set_collision_made_flag() {
    if (plyr_pdata) plyr_pdata->contact_result = is_he_blocking() ? 2 : 1;
}
