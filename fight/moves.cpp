/*
 * Runs what a fighter does from his own process: guarding, changing style, stepping, dashing back,
 * jumping and attacking in the air. The routines work on the running fighter through plyr_pdata,
 * plyr_obj and plyr_anim_pdata, sleep a tick at a time, and pass control on with continue_at,
 * usually ending at j_exit. A guard goes from x_block to the standing or crouching loop, and the
 * two loops can hand over to each other. Attack and guard meet through shared fields: the attacker
 * publishes a counter, a height and a landing tick, and the defender reads them from his_pdata.
 * Values read before a sleep may be stale after it, so the loops read them again.
 */
#include "fight/moves.h"

#include "assets/qx_fileinfo.h"
#include "effects/zyp.h"
#include "fight/boss.h"
#include "fight/joy.h"
#include "fight/vyk.h"
#include "fight/constrain.h"
#include "fight/forces.h"
#include "fight/collision.h"
#include "fight/fight_styles.h"
#include "fight/qx_cmdscript.h"
#include "kernel/qx_proc.h"
#include "fight/game.h"
#include "fight/chores.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives_hit.h"
#include "fight/reactions.h"
#include "opponent/ai_hit_fx.h"
#include "fight/move_primitives.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "opponent/ai_defence.h"
#include "pfx/fx.h"
#include "platform/os/OSReport.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_start_hooks.h"
#include "rig/pose.h"
#include "rig/qx_anim.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"

#include <algorithm>
#include <cmath>

// An absolute tick, not a duration: until it has passed, drone_block_exit refuses the computer its
// free way out of the guard. x_block writes it twice, before and after the way in.
u32 g_min_time_in_block_for_drone = 0;
// Set to 1 when the computer falls for a low attack: it then guards standing and j_block_loop does
// not send it down. Each normal pass through x_block clears it first.
s32 g_drone_faked_out = 0;

namespace {

// Animations of the active style's table.
constexpr u32 kAniStepFwd = 1;
constexpr u32 kAniStepBack = 2;
constexpr u32 kAniWalkFwd = 5;
constexpr u32 kAniWalkBack = 6;
constexpr u32 kAniWeaponBlockIn = 9;
constexpr u32 kAniWeaponBlockHold = 10;
constexpr u32 kAniWeaponCrouchBlockIn = 13;
constexpr u32 kAniWeaponCrouchBlockHold = 14;
constexpr u32 kAniWeaponRest = 115;
// Of the shared table.
constexpr u32 kSharedJumpLanding = 7;
constexpr u32 kSharedDashBack = 8;
constexpr u32 kSharedJumpToward = 114;
constexpr u32 kSharedJumpAway = 115;
constexpr u32 kSharedBlockIn = 160;
constexpr u32 kSharedBlockHold = 161;
constexpr u32 kSharedCrouchBlockIn = 174;
constexpr u32 kSharedCrouchBlockHold = 175;
// Of fighter 18's own table: its dash hop.
constexpr u32 kOwnDashHop = 12;

constexpr s32 kFighterBoss = 8;
constexpr s32 kFighterKeshult = 18;
constexpr s32 kFighterFat = 20;

constexpr u32 kSoundStepFwd = 0x56D;
constexpr u32 kSoundStepBack = 0x571;
constexpr u32 kSoundHop = 0x19C;
constexpr u32 kSoundHopFat = 0xC5;
constexpr u32 kSoundStyleChange = 0x1C4;
constexpr u32 kVoiceJumpToward = 199;
constexpr u32 kVoiceJumpAway = 198;
constexpr u32 kVoiceCategoryEffort = 11;
constexpr u32 kBlockSoundCategory = 7;

// A jump closer than this (squared) to a grounded opponent carries over him.
constexpr f32 kJumpOverDistanceSq = 2.25f;
// The flight of the jump toward fills the jump animation's frames.
constexpr f32 kJumpFlightFrames = 18.0f;
// Below this height a jump attack leaves for its landing.
constexpr f32 kJumpAttackLandHeight = 1.0f;

bool held(s32 sw) {
    return plyr_pdata && check_switch(s32(plyr_pdata->pad), sw);
}

bool computer() {
    return plyr_pdata && plyr_pdata->computer_controlled;
}

// Without an opponent the height is 0, which j_duck_block_loop takes as a reason for the computer
// to stand up.
s32 his_height() {
    return his_pdata ? his_pdata->attack_height : 0;
}

// attack_to_frame_x2 raises this counter once for each attack. The guards compare it with
// seen_attack_counter, so a difference means an attack they have not answered yet.
s32 his_counter() {
    return his_pdata ? s32(his_pdata->attack_counter) : 0;
}

void set_weights(f32 root, f32 obj) {
    if (qxpdata_anim* p = plyr_anim_pdata) set_root_and_obj_movement_weights(p, root, obj);
}

f32 hi_frame() {
    return plyr_anim_pdata ? plyr_anim_pdata->cur.hi_frame : 0.0f;
}

f32 frame() {
    return plyr_anim_pdata ? plyr_anim_pdata->cur.frame : 0.0f;
}

// Puts the body animation process back on p_animate. The guard loops rely on it, because they only
// nudge and sleep and never step the animation themselves.
void restart_body_anim() {
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
}

// A guard's way in: the in animation to its end, then the hold at once.
void guard_in(const qxa_hdr* in, const qxa_hdr* hold, f32 rate) {
    blend_to_ani_nosleep(in, ANIM_MODE_HOLD, 0.1f);
    set_ani_speed(rate);
    ani_to_end();
    // A null hold leaves the way-in animation in place, so that the caller can bring in the hold
    // with a blend of its own, as the plain standing guard does.
    if (plyr_anim_pdata && hold) set_anim_script(plyr_anim_pdata, hold, ANIM_MODE_LOOP);
}

void block_voice() {
    random_hit(kBlockSoundCategory);
    if (plyr_pdata) random_voice(s32(kVoiceCategoryEffort));
}

// The computer leaves its guard: to its own loop, at this tick.
f32 drone_leaves_block(bool clear_row, bool deadline) {
    qxpdata_plyr* r = plyr_pdata;
    // Only the resting state ST_BLOCK clears the row; a guard left in one of the blocked-hit steps
    // keeps its count.
    if (clear_row && r->state == ST_BLOCK) r->blocked_in_a_row = 0;
    // x_block measures from this tick: leaving at 500 and guarding again at 510 keeps
    // blocked_in_a_row, at 511 it starts from 0.
    r->block_end_tick = exec_tick_ctr;
    // The projectile flag bars the free exit, so it is dropped once the deadline has overruled it;
    // otherwise it would hold up the next guard too.
    if (deadline && his_pdata) his_pdata->projectile_in_flight = 0;
    return continue_at(drone_blocking_done);
}

// stay keeps the guard up, free means nothing holds the computer there any longer, and deadline
// ends the guard although a threat may still be present.
enum class drone_exit { stay, free, deadline };

// A human player always gets stay, as his guard ends with his input. For the computer, free needs
// three things together: no attack under way, the minimum time passed and no projectile. Only when
// that fails is the deadline looked at.
drone_exit drone_block_exit(u32 deadline) {
    if (!computer()) return drone_exit::stay;
    const bool he_attacks = his_pdata && (his_pdata->state & STATE_ATTACKING);
    const bool projectile = his_pdata && his_pdata->projectile_in_flight;
    // The difference is taken as signed, so the test survives the tick counter wrapping: an end
    // tick of 5 seen from 0xFFFFFFFE gives 7, still ahead. The tick equal to the limit does not
    // count as passed.
    if (!he_attacks && s32(g_min_time_in_block_for_drone - exec_tick_ctr) < 0 && !projectile)
        return drone_exit::free;
    if (s32(deadline - exec_tick_ctr) < 0) return drone_exit::deadline;
    return drone_exit::stay;
}

// The standing guard's blocked-hit cycle: from a state, the next one with its impact and hold.
struct block_step {
    u32 from, to, impact, hold;
};
// The rows form a ring: each one's to is the next one's from, and the fourth returns to ST_BLOCK
// with the ordinary hold. Successive blocked hits thus show different impacts.
constexpr block_step kBlockCycle[] = {
    {ST_BLOCK, ST_BLOCK_STEP_1, 163, 164},
    {ST_BLOCK_STEP_1, ST_BLOCK_STEP_2, 167, 168},
    {ST_BLOCK_STEP_2, ST_BLOCK_STEP_3, 170, 171},
    {ST_BLOCK_STEP_3, ST_BLOCK, 173, kSharedBlockHold},
};

void play_blocked_hit(const block_step& s) {
    qxpdata_plyr* r = plyr_pdata;
    set_my_state(s.to);
    // Noted before the impact plays, so an attack that starts during the sleeps below still
    // differs from it and counts as fresh on the next pass.
    r->seen_attack_counter = his_counter();
    blend_to_ani_nosleep(shared_anim(s.impact), ANIM_MODE_HOLD, 0.5f);
    // Slows the impact so that it reaches its last frame about when the attack is due to land.
    if (qxpdata_anim* p = plyr_anim_pdata)
        p->cur.rate = block_impact_rate(p->cur.frame, p->cur.hi_frame,
                                        his_pdata ? his_pdata->attack_land_tick : exec_tick_ctr,
                                        exec_tick_ctr);
    // This loop only watches the frame; the body animation process has to advance it, or the wait
    // would not end.
    while (plyr_anim_pdata && plyr_anim_pdata->cur.frame < plyr_anim_pdata->cur.hi_frame)
        qxproc_sleep(1.0f);
    // The last step can run past the end, so the frame is set back to the high frame, and the
    // slowed rate is undone before the hold.
    if (qxpdata_anim* p = plyr_anim_pdata) {
        p->cur.frame = p->cur.hi_frame;
        p->cur.rate = 1.0f;
    }
    blend_to_ani_nosleep(shared_anim(s.hold), ANIM_MODE_LOOP, 0.5f);
}

// Down into the crouch guard from the standing one.
f32 standing_to_crouch_guard() {
    block_voice();
    init_ground_move();
    // The transitional state lasts for the whole way down; ST_DUCK_BLOCK is set only once the
    // crouch has been reached.
    set_my_state(ST_TO_DUCK_BLOCK);
    if (should_i_weapon_block())
        guard_in(my_style_anim(kAniWeaponCrouchBlockIn), my_style_anim(kAniWeaponCrouchBlockHold), 1.0f);
    else
        guard_in(shared_anim(kSharedCrouchBlockIn), shared_anim(kSharedCrouchBlockHold), 0.8f);
    // The attack that caused the move down is marked as seen, so that the crouch loop does not
    // take it for a new one.
    plyr_pdata->seen_attack_counter = his_counter();
    set_my_state(ST_DUCK_BLOCK);
    return continue_at(j_duck_block_loop);
}

} // namespace

// Has to come before the blend to the new animation: at that moment cur is still the animation
// being left, and that is the one to be flagged.
void mark_move_start() {
    if (plyr_anim_pdata) plyr_anim_pdata->cur.flags |= ANIM_ROOT_ZERO_WEIGHT;
}

// Falls back to row 0 when there is no fighter, no style or a style number beyond the table, so
// the reference can be used without a check.
const fstyle& my_fstyle() {
    const qxpdata_plyr* r = plyr_pdata;
    const style_slot* s = r && r->style_anims ? r->style_anims : nullptr;
    return fstyle_table[s && s->style < NUM_FSTYLES ? s->style : 0];
}

// A winner alone is not enough: while f_galdreth_available is set the round still goes on, and a
// walk in step() may continue.
bool round_over_for_good() {
    return round_winner != 0 && !f_galdreth_available;
}

void set_my_obj_weight(f32 w) {
    if (qxpdata_anim* p = plyr_anim_pdata) set_root_and_obj_movement_weights(p, p->cur.root_weight, w);
}

void step_and_pose_me() {
    if (qxpdata_anim* p = plyr_anim_pdata) {
        advance_anim(p);
        pose_anim(p, 1);
    }
}

// ---- Guard.

f32 block_impact_rate(f32 frame, f32 hi, u32 land_tick, u32 now) {
    // With 10 frames left and 20 ticks to go the rate is 0.5. With 5 ticks to go it would be 2 and
    // is held at 1, so the impact is slowed but not sped up. A landing tick already reached gives
    // 1 and avoids a division by zero.
    const s32 ticks = s32(land_tick - now);
    if (ticks <= 0) return 1.0f;
    return std::min(1.0f, (hi - frame) / f32(ticks));
}

// Stored on the attacker himself; the defender reads it through his_height() to choose between
// standing and crouching. Height 0 is counted apart from the others.
void set_block_requirement(s32 height) {
    if (plyr_pdata) plyr_pdata->attack_height = height;
    increment_trial_state_value(height == 0 ? 7 : 8, 0);
}

// Entry to the guard. It picks standing or crouching, plays the way in to its end, marks the
// current attack as seen and continues in the matching loop. FIGHTER_UZGRATH is sent to routines
// of his own before anything is changed.
f32 x_block() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return continue_at(j_exit);
    if (r->fighter_id == FIGHTER_UZGRATH) return continue_at(uzgrath_block);
    init_ground_move_no_aniproc();
    stop_me();
    random_hit(kBlockSoundCategory);
    if (exec_tick_ctr - r->block_end_tick > 10) r->blocked_in_a_row = 0;
    if (!random_fart(7, kVoiceJumpToward)) random_voice(s32(kVoiceCategoryEffort));
    g_drone_faked_out = 0;
    g_min_time_in_block_for_drone = exec_tick_ctr + drone_ai_get_min_time_in_block();
    const s32 h = his_height();
    // Heights that make the computer start its guard crouching. The loops use other sets:
    // j_block_loop goes down for 1 and 8 only, and j_duck_block_loop gets up for 0 and 7.
    const bool low_attack = h == 1 || h == 5 || h == 8;
    if (r->computer_controlled && low_attack) {
        if (drone_ai_check_block_fakeout() == 1) g_drone_faked_out = 1;
        // Takes 2 off but stops at 0: 5 becomes 3, while 2 and 1 become 0. The standing loop adds
        // 1 on each entry.
        r->block_count = r->block_count <= 2 ? 0 : r->block_count - 2;
    }
    // The computer decides by the attack's height unless it was faked out; a human decides by
    // holding SW_LDN.
    const bool crouch = r->computer_controlled ? low_attack && !g_drone_faked_out : held(SW_LDN);
    const bool weapon = should_i_weapon_block() != 0;
    if (crouch) {
        set_my_state(ST_DUCK_BLOCK);
        if (weapon)
            guard_in(my_style_anim(kAniWeaponCrouchBlockIn), my_style_anim(kAniWeaponCrouchBlockHold), 1.0f);
        else
            guard_in(shared_anim(kSharedCrouchBlockIn), shared_anim(kSharedCrouchBlockHold), 1.0f);
        plyr_pdata->seen_attack_counter = his_counter();
        // The way in has taken some ticks, so the minimum time is set again and runs from the
        // hold.
        g_min_time_in_block_for_drone = exec_tick_ctr + drone_ai_get_min_time_in_block();
        return continue_at(j_duck_block_loop);
    }
    set_my_state(ST_BLOCK);
    if (weapon) {
        guard_in(my_style_anim(kAniWeaponBlockIn), my_style_anim(kAniWeaponBlockHold), 1.0f);
        plyr_pdata->seen_attack_counter = his_counter();
    } else {
        // No hold is passed: the plain guard blends into it below, where the weapon guard switches
        // at once.
        guard_in(shared_anim(kSharedBlockIn), nullptr, 1.0f);
        plyr_pdata->seen_attack_counter = his_counter();
        blend_to_ani_nosleep(shared_anim(kSharedBlockHold), ANIM_MODE_LOOP, 0.5f);
    }
    g_min_time_in_block_for_drone = exec_tick_ctr + drone_ai_get_min_time_in_block();
    return continue_at(j_block_loop);
}

// Holds the standing guard for as long as am_i_blocking() agrees. Each tick it tests the
// computer's exits first, then answers a fresh attack, then checks whether to go down into the
// crouch guard. Only a guard that ends by itself reaches the stance blend at the bottom.
f32 j_block_loop() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return continue_at(j_exit);
    if (r->fighter_id == FIGHTER_UZGRATH) return continue_at(uzgrath_block_loop);
    u32 deadline = exec_tick_ctr + 120;
    r->block_count += 1;
    restart_body_anim();
    set_ani_speed(1.0f);
    while (am_i_blocking()) {
        nudge_towards_him(0.2f);
        qxproc_sleep(1.0f);
        r = plyr_pdata;
        switch (drone_block_exit(deadline)) {
        case drone_exit::free:
            return drone_leaves_block(true, false);
        case drone_exit::deadline:
            return drone_leaves_block(true, true);
        case drone_exit::stay:
            break;
        }
        const bool fresh = his_counter() != r->seen_attack_counter;
        if (fresh) {
            r->blocked_in_a_row += 1;
            // The weapon guard has no blocked-hit animation, so the attack is marked here; the
            // plain guard does it in play_blocked_hit. Left unmarked, the same attack would raise
            // the row on every tick.
            if (should_i_weapon_block()) r->seen_attack_counter = his_counter();
            // The limit is set anew, not extended: a guard entered at tick 1000 may last to 1120,
            // a fresh attack at 1010 brings that forward to 1100, and one at 1100 moves it to
            // 1190.
            deadline = exec_tick_ctr + 90;
            // The computer may give up its guard on a fresh attack. This way out keeps
            // blocked_in_a_row, unlike drone_leaves_block from ST_BLOCK.
            if (r->computer_controlled && drone_ai_check_next_block_state() == 1) {
                r->block_end_tick = exec_tick_ctr;
                return continue_at(drone_blocking_done);
            }
            if (!should_i_weapon_block())
                for (const block_step& s : kBlockCycle)
                    if (s.from == r->state) {
                        // play_blocked_hit changes the state to the next row's from, so without
                        // the break one attack would run on through the following rows of the
                        // cycle.
                        play_blocked_hit(s);
                        break;
                    }
        }
        // Read only now because a blocked hit above may have slept for many ticks, and he may have
        // begun another attack.
        const s32 h = his_height();
        if (r->computer_controlled ? (h == 1 || h == 8) && !g_drone_faked_out : held(SW_LDN))
            return standing_to_crouch_guard();
    }
    set_my_state(ST_NORMAL);
    blend_to_stance(0.1f);
    trial_clear_provision(plyr_obj);
    return continue_at(j_exit);
}

// Holds the crouch guard until it is released, the computer takes an exit, or an attack calls for
// standing. Its deadline is fixed at 120 ticks from entry and fresh attacks do not move it.
f32 j_duck_block_loop() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return continue_at(j_exit);
    const u32 deadline = exec_tick_ctr + 120;
    // Wears the count down on each entry: 5 becomes 4, while 3 or less drops straight to 0.
    r->block_count = r->block_count > 3 ? r->block_count - 1 : 0;
    restart_body_anim();
    set_ani_speed(0.5f);
    while (am_i_duck_blocking()) {
        init_ground_move();
        set_my_state(ST_DUCK_BLOCK);
        nudge_towards_him(0.2f);
        qxproc_sleep(1.0f);
        r = plyr_pdata;
        if (his_counter() != r->seen_attack_counter) r->blocked_in_a_row += 1;
        const drone_exit e = drone_block_exit(deadline);
        if (e != drone_exit::stay) {
            // A free exit leaves the computer crouched without a guard; at the deadline the state
            // stays as it is.
            if (e == drone_exit::free) set_my_state(ST_CROUCHED);
            return drone_leaves_block(false, e == drone_exit::deadline);
        }
        if (r->computer_controlled && (his_height() == 0 || his_height() == 7)) break;
    }
    const s32 h = his_height();
    // Three ways on after the loop: a human still holding down stays crouched without the guard, a
    // human holding SW_R2 alone or a computer facing height 0 or 7 rises into the standing guard,
    // and anyone else returns to the stance. Testing SW_LDN first gives down priority when both
    // are held.
    if (!computer() && held(SW_LDN)) {
        set_my_state(ST_CROUCHED);
        blend_to_stance(0.1f);
    } else if (computer() ? h == 0 || h == 7 : held(SW_R2)) {
        block_voice();
        init_ground_move();
        if (should_i_weapon_block()) {
            guard_in(my_style_anim(kAniWeaponBlockIn), my_style_anim(kAniWeaponBlockHold), 1.0f);
        } else {
            set_my_state(ST_BLOCK);
            guard_in(shared_anim(kSharedBlockIn), shared_anim(kSharedBlockHold), 1.0f);
        }
        plyr_pdata->seen_attack_counter = his_counter();
        return continue_at(j_block_loop);
    } else {
        blend_to_stance(0.1f);
    }
    trial_clear_provision(plyr_obj);
    return continue_at(j_exit);
}

// ---- Style change.

void advance_active_moveset(qxpdata_plyr* r) {
    if (!r) return;
    const s32 old = r->active_style_slot;
    increment_trial_state_value(17, 0);
    // Registered with the slot being left, so this has to come before the slot changes.
    trial_register_attack(r->player_number, old, 99);
    s32 slot = old + 1;
    // Three slots in a ring: 0, 1, 2, then 0 again. A negative slot also restarts at 0.
    if (slot >= 3 || slot < 0) slot = 0;
    const s32 id = r->fighter_id;
    if (id != 18 && id != 22 && id != 23) {
        // Slot 2 is the weapon style. A fighter without his weapon skips it and goes from 1 to 0.
        // Fighters 18, 22 and 23 are exempt from this check and from showing or hiding the weapon.
        if (slot == 2 && !plyr_check_has_weapon(r)) slot = 0;
        (slot == 2 ? plyr_weapon_show : plyr_weapon_hide)(r);
    }
    if (id == kFighterKeshult)
        if (qxobj* aux = reinterpret_cast<qxobj*>(qxitem_get(&r->aux_weapon)))
            (slot == 0 ? unhide_obj : hide_obj)(aux);
    // The slot number and the style pointer must change together: my_fstyle() reads through the
    // pointer, the display uses the number.
    r->active_style_slot = slot;
    r->style_anims = &r->styles[slot];
}

void advance_my_moveset() {
    // Any process other than PID_PLYR1, or none at all, is treated as player two.
    const bool one = aproc && aproc->pid == PID_PLYR1;
    qxpdata_plyr* r = one ? p1_pdata : p2_pdata;
    if (!r) return;
    snd_req(kSoundStyleChange);
    advance_active_moveset(r);
    show_fighting_style(r->active_style_slot, one ? 0 : 1);
}

f32 x_advance_moveset() {
    set_my_state(ST_NORMAL);
    if (plyr_pdata) plyr_pdata->galdreth_window = 0;
    blend_to_stance(0.1f);
    set_ani_speed(1.0f);
    return continue_at(j_exit);
}

f32 x_advance_galdreth() {
    set_my_state(ST_FINISH_WINDOW);
    if (plyr_pdata) plyr_pdata->galdreth_window = GALDRETH_WINDOW_TICKS;
    blend_to_stance(0.1f);
    set_ani_speed(1.0f);
    init_ground_move();
    // Each pass costs one tick and takes one from the window, so the wait ends after
    // GALDRETH_WINDOW_TICKS at the latest, or sooner if f_galdreth_available is cleared.
    while (f_galdreth_available && plyr_pdata && plyr_pdata->galdreth_window != 0) {
        qxproc_sleep(1.0f);
        if (plyr_pdata) plyr_pdata->galdreth_window -= 1;
    }
    blend_to_stance(0.1f);
    set_ani_speed(1.0f);
    return continue_at(j_exit);
}

// ---- Steps.

namespace {

// What differs between a step forward and a step back. The pointers to members name columns of the
// style table, so step() can read the values from the row of the fighter's current style.
struct step_kind {
    u32 trial_counter;
    u32 state;
    u32 anim;
    u32 walk_anim;
    f32 fstyle::*rate;
    f32 fstyle::*scale;
    f32 fstyle::*first_frame;
    f32 fstyle::*walk_rate;
    f32 before_end;    // the step's second stage ends this many frames before its end
    f32 boss_end;      // fighter 8's second stage ends at this frame
    u32 sound;
};
constexpr step_kind kStepFwd = {15,
                                ST_STEP_FORWARD,
                                kAniStepFwd,
                                kAniWalkFwd,
                                &fstyle::step_fwd_rate,
                                &fstyle::step_fwd_scale,
                                &fstyle::step_fwd_frame,
                                &fstyle::walk_fwd_rate,
                                13.0f,
                                16.0f,
                                kSoundStepFwd};
constexpr step_kind kStepBack = {16,
                                 ST_STEP_BACK,
                                 kAniStepBack,
                                 kAniWalkBack,
                                 &fstyle::step_back_rate,
                                 &fstyle::step_back_scale,
                                 &fstyle::step_back_frame,
                                 &fstyle::walk_back_rate,
                                 14.0f,
                                 24.0f,
                                 kSoundStepBack};

// Plays the step in two stages, turning to the opponent throughout, and then chooses: if the pad
// still points where it did at the start the step becomes a walk, otherwise it runs out into a
// stance.
void step(const step_kind& k) {
    avoid_double_ani();
    increment_trial_state_value(k.trial_counter, 0);
    init_ground_move_no_aniproc();
    truv_function(0);
    rotate_towards_him(0.2f);
    // Remembered before the first sleep, since the choice below compares against it. Position 0
    // never leads to a walk, even when it is unchanged.
    const s32 p = my_pad_position();
    set_my_state(k.state);
    const fstyle& row = my_fstyle();
    mark_move_start();
    blend_to_ani_nosleep(my_style_anim(k.anim), ANIM_MODE_HOLD, 0.33f);
    set_ani_speed(row.*k.rate);
    set_my_obj_weight(row.*k.scale);
    ani_to_frame_x_call(face_opponent_now, row.*k.first_frame);
    const bool boss = plyr_pdata && plyr_pdata->fighter_id == kFighterBoss;
    // With a last frame of 40 the stage ends at 27 going forward and at 26 going back. Fighter 8
    // uses fixed frames instead, 16 and 24.
    ani_to_frame_x_call(face_opponent_now, boss ? k.boss_end : hi_frame() - k.before_end);
    snd_req(k.sound);
    if (p != 0 && my_pad_position() == p) {
        blend_to_ani_nosleep(my_style_anim(k.walk_anim), ANIM_MODE_LOOP, 0.2f);
        set_ani_speed(row.*k.walk_rate);
        // The walk goes on until the pad position changes or the round is finally over. The loop
        // advances and poses the animation itself on each tick.
        while (my_pad_position() == p && !round_over_for_good()) {
            face_opponent_now();
            step_and_pose_me();
            qxproc_sleep(1.0f);
        }
        blend_to_stance(0.1f);
    } else {
        // Plays on to 10 frames before the end: with a last frame of 40 that is 27 to 30 forward,
        // 26 to 30 back.
        ani_to_frame_x_call(face_opponent_now, hi_frame() - 10.0f);
        set_my_obj_weight(1.0f);
        (my_fstyle().flip_stance == 1 ? blend_to_fstance : blend_to_stance)(0.1f);
    }
    qxproc_sleep(1.0f);
}

} // namespace

void step_forward() {
    step(kStepFwd);
}

void step_backward() {
    step(kStepBack);
}

// ---- Dash backs.

f32 joy_dash_back() {
    avoid_double_ani();
    init_ground_move_no_aniproc();
    // Only styles with a weapon rest animation get the extra process.
    if (const qxa_hdr* rest = my_style_anim(kAniWeaponRest))
        plyr_spawn_anim(reinterpret_cast<std::uintptr_t>(rest), p_animate_weapon_rest);
    increment_trial_state_value(24, 0);
    if (plyr_pdata) random_voice(s32(kVoiceCategoryEffort));
    truv_function(0);
    rotate_towards_him(0.2f);
    set_my_state(ST_DASH_BACK);
    mark_move_start();
    // Fighter 18 branches off here, after the voice, the trial count and the state, so his own
    // routine does not repeat them.
    if (plyr_pdata && plyr_pdata->fighter_id == kFighterKeshult) return continue_at(keshult_dash_back);
    const bool fat = plyr_pdata && plyr_pdata->fighter_id == kFighterFat;
    // The draw is made for fighter 20 only, and a 0 picks his other sound.
    snd_req(fat && randu0(5) == 0 ? kSoundHopFat : kSoundHop);
    blend_to_ani_nosleep(shared_anim(kSharedDashBack), ANIM_MODE_HOLD, 0.2f);
    set_ani_speed(0.9f);
    set_weights(0.0f, 1.5f);
    ani_to_frame_x(12.0f);
    // The fighter counts as airborne only for the middle of the hop, from frame 12 to 17; before
    // and after it he is on the ground.
    init_air_move();
    ani_to_frame_x(17.0f);
    init_ground_move();
    snd_req(kSoundStepBack);
    blend_to_fstance(0.1f);
    disable_this_move_exec(MOVE_DASH_BACK, 40);
    return continue_at(j_exit);
}

// Two hops from one animation, mirrored the first time and plain the second. Each has its own
// airborne stretch, frames 13 to 16 and then 13 to 17, with a ground move between them. It ends
// with the same lock on the dash as joy_dash_back.
f32 keshult_dash_back() {
    const qxa_hdr* hop = plyr_pdata ? static_cast<const qxa_hdr*>(plyr_pdata->own_anims[kOwnDashHop]) : nullptr;
    snd_req(kSoundHop);
    blend_to_ani_nosleep(hop, ANIM_MODE_HOLD | ANIM_MIRRORED, 0.1f);
    set_ani_speed(1.4f);
    set_weights(0.0f, 1.5f);
    ani_to_frame_x(13.0f);
    init_air_move();
    ani_to_frame_x(16.0f);
    snd_req(kSoundHop);
    blend_to_ani_nosleep(hop, ANIM_MODE_HOLD, 0.1f);
    init_ground_move();
    set_ani_speed(1.4f);
    set_weights(0.0f, 1.5f);
    ani_to_frame_x(13.0f);
    init_air_move();
    ani_to_frame_x(17.0f);
    init_ground_move();
    blend_to_stance(0.1f);
    disable_this_move_exec(MOVE_DASH_BACK, 40);
    return continue_at(j_exit);
}

// ---- Jumps.

namespace {

// One sound or the other, not both: the effort voice comes only when random_fart returns 0.
void jump_voice(u32 sound) {
    if (!random_fart(6, sound) && plyr_pdata) random_voice(s32(kVoiceCategoryEffort));
}

// Down on the floor; the body animation process lands the jump over its last ten frames.
void land_jump() {
    player_feet_land_chores();
    stop_me();
    if (qxobj* o = plyr_obj) {
        o->placement_flags |= QXOBJ_GROUNDING;
        // The bones are brought up to date first so that ground_me works from the present pose.
        // Gravity is switched off afterwards, or it would go on pulling at a grounded fighter.
        update_bone_hierarchy(o);
        ground_me(o);
        o->gravity = 0.0f;
        o->motion_flags &= u8(~QXOBJ_GRAVITY);
    }
    if (qxpdata_anim* p = plyr_anim_pdata) {
        // Both words are written before the process is moved to aniproc_land, so they are in place
        // when it starts. A last frame of 18 gives a landing from 8 to 18.
        p->user[ANIM_WORD_LAND_FRAME].f = p->cur.hi_frame - 10.0f;
        p->user[ANIM_WORD_LAND_HI_FRAME].f = p->cur.hi_frame;
    }
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, aniproc_land);
}

} // namespace

// Time to rise and fall back to the starting height: vy 0.09 with gravity -0.01 gives 18 ticks.
// Gravity that is not negative, NaN included, would never bring him down; it yields 1 tick and is
// reported once per run. The result is at least 1, so callers can divide by it.
f32 jump_flight_ticks(f32 vy, f32 g) {
    static bool reported = false;
    if (!(g < 0.0f)) {
        if (!reported) OSReport("jump with a gravity of %f: landing after one tick\n", double(g));
        reported = true;
        return 1.0f;
    }
    return std::max(1.0f, std::fabs(2.0f * vy / g));
}

void jump_towards_opponent() {
    rotate_towards_him(0.2f);
    init_air_move_no_aniproc();
    set_my_state(ST_JUMP_TOWARD);
    mark_move_start();
    blend_to_ani_nosleep(shared_anim(kSharedJumpToward), ANIM_MODE_HOLD, 0.1f);
    set_ani_speed(2.0f);
    ani_to_frame_x(11.0f);
    jump_voice(kVoiceJumpToward);
    qxobj* o = plyr_obj;
    qxpdata_plyr* r = plyr_pdata;
    if (!o || !r) return;
    o->motion_flags |= QXOBJ_GRAVITY;
    // Set before the attack branches below, so that an attack started during the take-off flies
    // with the jump's speed.
    set_jump_towards_velocities();
    // The state was ST_JUMP_TOWARD when the take-off began. If it changed during those sleeps, the
    // matching early attack takes over and this jump does not land itself.
    if (r->state == ST_JUMP_TOWARD_ATTACK_34) {
        continue_at(am_i_a_big_character() ? j_flying_kick1_early : j_flying_kick2_early);
        return;
    }
    if (r->state == ST_JUMP_TOWARD_ATTACK_12) {
        continue_at(j_flying_punch_early);
        return;
    }
    set_my_state(ST_JUMP_TOWARD_FLIGHT);
    // The stronger jump lasts 1.3 / 1.1, about 1.18 times as long, and at 1.2 times the ground
    // speed covers about 1.42 times the distance. He also stops turning to the opponent while he
    // passes over.
    if (xz_distance_between_players() < kJumpOverDistanceSq && !is_he_airborn()) {
        o->vel.x *= 1.2f;
        o->vel.z *= 1.2f;
        o->vel.y *= 1.3f;
        o->gravity *= 1.1f;
        o->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
    }
    const f32 t = jump_flight_ticks(o->vel.y, o->gravity);
    // Spreads the 18 flight frames over the time in the air: 24 ticks give a rate of 0.75.
    set_ani_speed(kJumpFlightFrames / t);
    aproc->flags |= QXPROC_GAME_SPEED;
    // This jump lands by time, not by height, and it lands one tick early: a flight of 18 ticks
    // sleeps 17 times, 21.3 sleeps 21 times, and 1 does not sleep at all.
    for (f32 slept = 0.0f; t - 1.0f - slept > 0.0f; slept += 1.0f)
        qxproc_sleep(1.0f);
    aproc->flags &= u8(~QXPROC_GAME_SPEED);
    land_jump();
}

void jump_away_opponent() {
    rotate_towards_him(0.2f);
    avoid_double_ani();
    init_air_move();
    set_my_state(ST_JUMP_AWAY);
    if (qxobj* o = plyr_obj) {
        RwV3d u = {0.0f, 0.0f, 0.0f};
        uv_to_opponent(&u);
        // u points to the opponent, so the minus sign sends the fighter away from him.
        o->vel.x = -0.008f * u.x;
        o->vel.z = -0.008f * u.z;
    }
    restart_body_anim();
    mark_move_start();
    if (plyr_anim_pdata)
        transition_to_anim_script_frame(plyr_anim_pdata, shared_anim(kSharedJumpAway),
                                        ANIM_MODE_HOLD | ANIM_MIRRORED, 0.1f, 8.0f);
    setup_to_match_land_frame(0.07f, -0.0035f, kJumpFlightFrames);
    jump_voice(kVoiceJumpAway);
    snd_req_vol(kSoundHop, 0.5f);
    // Unlike the jump toward, this one leaves the moment of landing to wait_to_land.
    wait_to_land();
    land_jump();
}

// ---- Jump attacks.

namespace {

// One row describes a whole jump attack in the order it plays: the run-up to attack_frame, the
// window to window_end, a pause after a contact, an optional late stage and the descent.
struct jump_attack {
    u32 anim;
    f32 rate;
    s32 voice; // category, -1 none
    u32 swing;
    f32 attack_frame;
    f32 window_end;
    s32 region;
    u32 reaction;
    f32 damage;
    f32 pause_frame;
    f32 pause_gravity;
    bool early;     // started from the take-off: no landing test before the descent
    f32 late_rate;  // 0: the rate stays
    f32 late_frame; // 0: no late stage
    f32 late_hi;    // 0: the high frame stays
    f32 descent_rate;
};

// The early rows start at the take-off and so wait longer: frame 10 at a rate of 0.5 is about 20
// ticks, against about 10 for frame 7 at 0.75. Their zeros skip the late stage.
constexpr jump_attack kKick1Early = {152, 0.5f, 0, 8, 10, 12, 13, 50, 0.1f, 13, -0.02f, true, 0, 0, 0, 0.5f};
constexpr jump_attack kKick1 = {152, 0.75f, 0, 8, 7, 10, 13, 50, 0.1f, 12, -0.01f, false, 0.5f, 13, 20, 1.0f};
constexpr jump_attack kKick2Early = {153, 0.5f, -1, 7, 10, 12, 8, 54, 0.1f, 13, -0.02f, true, 0, 0, 0, 0.5f};
constexpr jump_attack kKick2 = {153, 0.75f, -1, 7, 8, 11, 8, 54, 0.1f, 12, -0.02f, false, 0, 14, 0, 0.75f};
constexpr jump_attack kPunchEarly = {154, 0.5f, 0, 7, 8, 11, 7, 43, 0.1f, 12, -0.01f, true, 0, 0, 0, 0.5f};
constexpr jump_attack kPunch = {154, 0.75f, 0, 7, 7, 10, 7, 43, 0.1f, 12, -0.01f, false, 0.5f, 13, 0, 1.0f};
// Fighter 18's punch.
constexpr u32 kKeshultPunchReaction = 109;
constexpr f32 kKeshultPunchDamage = 0.13f;

// True at any height below 1, even on the way up, which is why the early attacks do not ask: they
// would land during their own take-off. A missing object counts as down, so the loops end.
bool coming_down() {
    const qxobj* o = plyr_obj;
    return !o || o->pos.y < kJumpAttackLandHeight || !(o->motion_flags & QXOBJ_GRAVITY);
}

// One frame a tick up to the frame; false when an in-flight attack reaches the ground first.
bool frames_to(const jump_attack& a, f32 target) {
    while (plyr_anim_pdata && frame() < target) {
        ani_1_frame();
        qxproc_sleep(1.0f);
        if (!a.early && coming_down()) return false;
    }
    return true;
}

// Common end of the jump attacks. It plays the landing animation to frame 15 in this process
// before grounding the body, where land_jump leaves that to the animation process.
f32 jump_attack_landing() {
    player_feet_land_chores();
    init_ground_move();
    stop_me();
    blend_to_ani_nosleep(shared_anim(kSharedJumpLanding), ANIM_MODE_HOLD, 0.1f);
    set_ani_speed(1.33f);
    ani_to_frame_x(15.0f);
    if (qxobj* o = plyr_obj) {
        o->placement_flags |= QXOBJ_GROUNDING;
        update_bone_hierarchy(o);
        ground_me(o);
    }
    set_my_state(ST_NORMAL);
    return continue_at(p_blend_to_stance_in_10);
}

// Plays one row from start to landing. An attack begun in flight can break off to the landing at
// any tick from the window on, as soon as coming_down() is true; an early one plays its window
// through and watches the height only in the descent.
f32 run_jump_attack(const jump_attack& a) {
    init_air_move_no_aniproc();
    increment_trial_state_value(23, 0);
    increment_trial_state_value(6, 0);
    set_my_state(ST_JUMP_ATTACK);
    update_my_last_switch();
    mark_move_start();
    blend_to_ani_nosleep(shared_anim(a.anim), 0x43, 0.1f);
    set_ani_speed(a.rate);
    set_my_obj_weight(1.0f);
    if (a.voice >= 0 && plyr_pdata) random_voice(s32(a.voice));
    random_hit(a.swing);
    // To the attack frame: in flight, at once once gravity no longer acts.
    if (a.early) {
        ani_to_frame_x(a.attack_frame);
    } else {
        // Once gravity is 0 there is no flight left to wait for, so the run-up is cut short and
        // the window starts at once.
        while (plyr_anim_pdata && frame() < a.attack_frame && plyr_obj && plyr_obj->gravity != 0.0f) {
            ani_1_frame();
            qxproc_sleep(1.0f);
        }
    }
    // Both punch rows share this animation, so the test covers the early and the in-flight punch
    // alike.
    const bool keshult = plyr_pdata && plyr_pdata->fighter_id == kFighterKeshult && a.anim == kPunch.anim;
    const u32 reaction = keshult ? kKeshultPunchReaction : a.reaction;
    const f32 damage = keshult ? kKeshultPunchDamage : a.damage;
    start_plyr_attack(0.0f);
    while (plyr_anim_pdata && frame() < a.window_end) {
        ani_1_frame();
        // Tested after the animation step, so the region matches the new frame.
        // set_collision_made_flag makes contact_result 1 or 2, which stops further tests: one
        // contact in the window at most.
        if (plyr_pdata->contact_result == 0 && collision_2(a.region, 1.0f, 0.0f)) {
            stop_me();
            set_collision_made_flag();
            reaction_xfer_him(reaction, 0, damage);
        }
        qxproc_sleep(1.0f);
        if (!a.early && coming_down()) return jump_attack_landing();
    }
    if (plyr_pdata && plyr_pdata->contact_result != 0) air_collision_pause(5, a.pause_frame, a.pause_gravity);
    if (a.late_rate > 0.0f) set_ani_speed(a.late_rate);
    if (a.late_frame > 0.0f && !frames_to(a, a.late_frame)) return jump_attack_landing();
    if (a.late_hi > 0.0f && plyr_anim_pdata) anim_set_hiframe(plyr_anim_pdata, a.late_hi);
    set_ani_speed(a.descent_rate);
    // The loop below waits only while the gravity flag is set; without it the attack would go to
    // its landing in mid-air.
    if (qxobj* o = plyr_obj) o->motion_flags |= QXOBJ_GRAVITY;
    while (plyr_obj && plyr_obj->pos.y > kJumpAttackLandHeight && (plyr_obj->motion_flags & QXOBJ_GRAVITY)) {
        ani_1_frame();
        qxproc_sleep(1.0f);
    }
    return jump_attack_landing();
}

} // namespace

f32 j_flying_kick() {
    return run_jump_attack(kKick1);
}
// jump_towards_opponent picks this kick for big characters and j_flying_kick2_early for the rest.
f32 j_flying_kick1_early() {
    return run_jump_attack(kKick1Early);
}
f32 j_flying_kick2() {
    return run_jump_attack(kKick2);
}
f32 j_flying_kick2_early() {
    return run_jump_attack(kKick2Early);
}
f32 j_flying_punch() {
    return run_jump_attack(kPunch);
}
f32 j_flying_punch_early() {
    return run_jump_attack(kPunchEarly);
}

// ---- The attack primitive.

void attack_to_frame_x2(const qxa_hdr* anim, u32 voice_word, u32 swing_word, u32 play_mode,
                        f32 end_frame, f32 blend_rate, f32 rate, f32 obj_weight) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    // A rate of 0 or less never reaches the end: the attack is published as landing now.
    const f32 ticks = rate > 0.0f ? 0.5f + end_frame / rate : 0.0f;
    // Half a tick is added so that the cast rounds: frame 10 at a rate of 1.5 takes 6.67 ticks and
    // is published as 7 ahead. The cap keeps a tiny rate within the range of u32. The defender's
    // blocked hit times itself by this tick.
    r->attack_land_tick = exec_tick_ctr + u32(std::min(ticks, 1.0e6f));
    // This is what tells the guards that a new attack has begun.
    r->attack_counter += 1;
    update_my_last_switch();
    mark_move_start();
    blend_to_ani_nosleep(anim, play_mode, blend_rate);
    set_ani_speed(rate);
    set_my_obj_weight(obj_weight);
    // Each word holds its start frame in the upper 16 bits and its sound in the lower 16:
    // 0x00050007 is sound 7 at frame 5.
    const f32 vf = f32(voice_word >> 16), sf = f32(swing_word >> 16);
    auto voice = [&] {
        qxpdata_plyr* me = plyr_pdata;
        // At most one voice in 30 ticks, so quick strings of attacks do not talk over themselves.
        // The swing has no such limit.
        if (!me || exec_tick_ctr - me->last_voice_tick <= 30) return;
        random_voice(s32(voice_word & 0xFFFF));
        me->last_voice_tick = exec_tick_ctr;
    };
    auto swing = [&] { whoosh_fx(swing_word & 0xFFFF); };
    auto play_to = [](f32 f) {
        if (f > 0.0f) ani_to_frame_x(f);
    };
    // Both frames must lie before end_frame for either sound to play: with an end of 12, a voice
    // at 5 and a swing at 12, both stay silent. The earlier one is played first, because the
    // animation only runs forward; on a tie the swing leads.
    if (vf < end_frame && sf < end_frame) {
        if (vf < sf) {
            play_to(vf);
            voice();
            play_to(sf);
            swing();
        } else if (sf < vf) {
            play_to(sf);
            swing();
            play_to(vf);
            voice();
        } else {
            play_to(vf);
            swing();
            voice();
        }
    }
    ani_to_frame_x(end_frame);
}
