/*
 * Carries out special moves of several fighters as step-by-step routines that play animations,
 * wait, test for contact and hand over to an exit. The outcome of a contact travels through
 * contact_result in the fighter's record: 0 is none yet, 1 is what own_contact writes, and 2 sends
 * some moves down a branch of their own. Each move gives up at once without a record and marks its
 * phases in the state words. The spear, the beam and its sound are kept in the record rather than
 * in locals, so the clean-up routines can still reach them when a move is cut short.
 */
#include "fight/moves_native.h"

#include "effects/blood.h"
#include "effects/yzu_moves.h"
#include "effects/zol_telekinesis.h"
#include "effects/zol.h"
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/move_primitives.h"
#include "fight/move_primitives_hit.h"
#include "fight/moves.h"
#include "fight/reactions.h"
#include "fight/vyk.h"
#include "finishing/spear.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/qx_anim.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr u32 kEyeOid = 0x5006;
constexpr u32 kGunOidHeld = 7953;
// The gun shot rewrites the weapon's oid from the stowed to the held value before it fires, and
// back once the firing loop is over.
constexpr u32 kGunOidStowed = 7954;
constexpr f32 kNearSq = 4.0f;      // within 2 of each other
// A cosine: 0.9 allows about 26 degrees to either side of the facing.
constexpr f32 kFacingDot = 0.9f;   // the opponent lies inside the facing above this
constexpr f32 kLaserGrowth = 0.4f;
constexpr f32 kLaserMax = 5.0f;
constexpr s32 kLaserTicks = 80;
constexpr s32 kGunTicks = 60;
// With 60 ticks in all, contact is tested on ticks 16 to 60, which is 45 times at most.
constexpr s32 kGunFirstTest = 16;

// Null without an active record. The moves test this once at their start and dereference it freely
// afterwards.
qxpdata_plyr* me() {
    return plyr_pdata;
}

const qxa_hdr* own(u32 n) {
    return my_own_anim(n);
}

void sound(u32 n) {
    snd_req(s32(n));
}

// The quest's counter with the attack height class it goes with: 7 and 0, or 8 and 1.
void count_height(u32 counter, s32 height_class) {
    increment_trial_state_value(counter, 0);
    if (qxpdata_plyr* r = me()) r->attack_height = height_class;
}

// An attack on its way, for the computer opponent's guard.
void count_attack() {
    if (qxpdata_plyr* r = me()) {
        r->attack_counter += 1;
        // A fixed lead, not one worked out from the distance: an attack announced at tick 1000 is
        // due at tick 1007.
        r->attack_land_tick = exec_tick_ctr + 7;
    }
}

void set_face_flag(bool on) {
    if (qxobj* o = plyr_obj) {
        if (on) o->placement_flags |= FOBJ_FACE_OPPONENT;
        else o->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
    }
}

// Only the ground position is kept, so entry 1 holds z and not y. The flag stays up until the move
// lowers it, as the spear, the gun and the laser do after their active part.
void projectile_flag_at(const RwV3d& p) {
    if (qxpdata_plyr* r = me()) {
        r->projectile_in_flight = 1;
        r->projectile_pos[0] = p.x;
        r->projectile_pos[1] = p.z;
    }
}

// A contact of a move's own test: the quest's hit, the reaction, the attack result.
void own_contact(s32 reaction, s32 height_class, f32 damage) {
    trial_hit_mine();
    reaction_xfer_him(reaction, height_class, damage);
    // Written last, so callers find 1 here whatever the transfer left behind. Their test for 0
    // then keeps the same move from striking twice.
    if (qxpdata_plyr* r = me()) r->contact_result = 1;
}

// Does no blending itself, so the moves that end here bring the body back to a stance first.
f32 exit_plain() {
    set_my_state(ST_NORMAL);
    return continue_at(j_exit);
}

// The opponent is close and beside or behind the fighter: the gun and the laser leave him be.
bool he_is_near_and_beside() {
    const qxobj* o = plyr_obj;
    const qxobj* h = his_obj;
    // With either object missing the answer is no, and the caller's contact test goes ahead.
    if (!o || !h) return false;
    const f32 dx = h->pos.x - o->pos.x, dz = h->pos.z - o->pos.z;
    const f32 d2 = dx * dx + dz * dz;
    if (d2 >= kNearSq) return false;
    // Two fighters on the same spot count as near; this also keeps the division below from
    // dividing by zero.
    if (d2 <= 0.0f) return true;
    // The dot product of the facing and the unit direction to the opponent. With a facing angle of
    // 0 and him at dx 1, dz 1 it is 1 / 1.41 = 0.71, so he is beside; at dx 0.4, dz 1 it is 0.93,
    // so he is in front.
    const f32 dot = (std::sin(o->ang.y) * dx + std::cos(o->ang.y) * dz) / std::sqrt(d2);
    return dot < kFacingDot;
}

// Gives the first match in the list, or null; the eye laser then uses the fighter's own object as
// the beam's start.
qxobj* attached_obj(u32 oid) {
    qxobj* o = plyr_obj;
    if (!o) return nullptr;
    for (qxptr* n = first_qxptr(&o->attached_list); n; n = next_qxptr(n)) {
        qxobj* c = reinterpret_cast<qxobj*>(n->object);
        if (c && c->oid == oid) return c;
    }
    return nullptr;
}

qxobj* my_aux_weapon() {
    return me() ? reinterpret_cast<qxobj*>(qxitem_get(&me()->aux_weapon)) : nullptr;
}

// One spin of the spinning triple hit, after its sound and the glitch into the spin.
void spin_window(s32 reaction) {
    // Cleared for every spin, so that each one can connect again after an earlier hit.
    me()->contact_result = 0;
    ani_col_abort(9, reaction, 0, 2.0f, 1.0f, 0.1f, 0.07f);
    if (me()->contact_result != 0) set_both_face_opponent_flags();
}

// The rolling ball's bounce back off the opponent, until it lands.
void ball_bounce() {
    // Returns only once the fighter is down, so the caller can go straight on to the landing
    // animation.
    me()->exit_float_1 = 1.4f;
    myvel_my_angle_y(0.0f, -0.02f, -0.02f);
    launch_me_up(0.1f, -0.006f);
    wait_to_land();
}

pfx* my_beam() {
    return me() ? laser_beam_of(&me()->laser_beam) : nullptr;
}

// The beam's end follows the opponent once he is struck.
void aim_beam_at_him() {
    pfx* b = my_beam();
    if (!b || !his_obj) return;
    // Only the x and z of the end point are replaced; the entry between them is left alone, which
    // keeps the beam's end at its height.
    b->user[YZU_POINT].f = his_obj->pos.x;
    b->user[YZU_POINT + 2].f = his_obj->pos.z;
}

qxproc* my_spear() {
    return me() ? reinterpret_cast<qxproc*>(qxitem_get(&me()->spear_proc)) : nullptr;
}

// The spear has caught the opponent once his spear reaction reaches its second phase; a hit in
// the air turns into an air reaction (0x0606); a miss or a block ends the throw on the thrower's
// own state word (0x4206).
bool spear_caught(const qxpdata_plyr* victim) {
    return victim && (victim->state == ST_SPEARED_SECOND || victim->state == ST_SPEARED_PULLED);
}
bool spear_answered(const qxpdata_plyr* r) {
    // Can be null, in which case only the thrower's own state or the caller's time limit ends the
    // wait.
    const qxpdata_plyr* h = r->his_pdata;
    return r->state == ST_SPECIAL_MOVE ||
           (h && (h->state == ST_SPEARED_SECOND || h->state == ST_REACTION_SPEAR_A ||
                  h->state == ST_REACTION_SPEAR_B));
}

} // namespace

const qxa_hdr* my_own_anim(u32 n) {
    const qxpdata_plyr* r = me();
    // An index past the table gives null instead of reading beyond it; a negative number passed in
    // turns into a huge unsigned one and is refused the same way.
    return r && n < PLYR_OWN_ANIMS ? static_cast<const qxa_hdr*>(r->own_anims[n]) : nullptr;
}

void register_my_special(s32 code) {
    if (qxpdata_plyr* r = me()) trial_register_attack(r->player_number, 3, code);
}

f32 exit_blend_in_x(f32 blend_ticks) {
    if (qxpdata_plyr* r = me()) {
        // The exit routine takes no arguments, so the blend length reaches it through the record.
        // The parameter is reset as well, because other moves leave values of their own in it.
        r->exit_float_1 = blend_ticks;
        r->exit_param_1 = 0;
    }
    set_my_state(ST_NORMAL);
    return continue_at(j_blend_to_stance_in_x);
}

// ---- Fighter 6: the spinning triple hit.
f32 pelskor_spin() {
    // Three spins: two alike from the loop with reaction 177, then a slower one with reaction 8.
    // Each restarts the same animation without a blend.
    if (!me()) return continue_at(j_exit);
    count_height(7, 0);
    set_my_secondary_state(SEC_SPECIAL);
    register_my_special(51);
    increment_trial_state_value(27, 0);
    blend_to_ani(own(0), 3, 0.1f);
    set_ani_speed(1.1f);
    ani_to_frame_x(5.0f);

    set_my_secondary_state(SEC_SPIN);
    random_voice(4);
    force_away(40, 8, -0.08f, 0.8f);
    ani_to_end();

    for (s32 spin = 0; spin < 2; ++spin) {
        random_hit(8);
        glitch_to_ani(own(1), 3);
        spin_window(177);
        force_away(40, 8, -0.08f, 0.8f);
        // The first pass registers before running on to frame 20, the second after it. With the
        // call at the start of the move, code 51 is registered three times in all.
        if (spin == 0) register_my_special(51);
        ani_to_frame_x(20.0f);
        if (spin == 1) register_my_special(51);
    }
    random_hit(8);
    glitch_to_ani(own(1), 3);
    set_ani_speed(0.7f);
    spin_window(8);
    // Only outcome 1 brings this force, whose sign is the reverse of the earlier ones.
    if (me()->contact_result == 1) force_away(20, 8, 0.08f, 0.8f);

    set_my_state(ST_SPECIAL_MOVE);
    set_my_secondary_state(0);
    ani_to_frame_x(20.0f);
    glitch_to_ani(own(2), 3);
    ani_to_frame_x(10.0f);
    return exit_blend_in_x(10.0f);
}

// ---- Fighter 13: the grappling whip.
f32 the_whip_switch() {
    if (!me()) return continue_at(j_exit);
    register_my_special(54);
    init_3d_move();
    set_face_flag(true);
    if (qxobj* o = plyr_obj) o->state_flags &= u8(~FOBJ_OBSTACLE_EXEMPT);
    blend_to_ani(own(7), 3, 0.1f);
    vyk_call(10);
    me()->exit_float_1 = 2.0f;
    // The calls come in pairs chosen by the flip: 6 here goes with 8 after the swing, and 7 with
    // 9.
    vyk_call(am_i_flipped() ? 6 : 7);
    sound(257);
    qxproc_sleep(7.0f);
    sound(259);
    for (s32 t = 0; t < 20; ++t) {
        // The side is worked out again on every tick, so the swing can change direction midway; a
        // result of exactly 0 takes the negative side.
        myvel_my_angle_y(which_way_is_towards() > 0.0f ? 1.4f : -1.4f, 0.2f, 0.2f);
        qxproc_sleep(1.0f);
    }
    stop_me();
    vyk_call(am_i_flipped() ? 8 : 9);
    // The move id is locked for 100 ticks, counted from the end of the swing and not from its
    // start.
    disable_this_move_exec(0x420E, 100);
    return exit_blend_in_x(15.0f);
}

// ---- Fighter 19: the ice shaker.
f32 volkrash_shaker() {
    if (!me()) return continue_at(j_exit);
    register_my_special(52);
    set_my_secondary_state(SEC_GROUND_SHAKER);
    set_my_state(ST_ATTACK);
    attack_to_frame_x2(own(1), 0x10000, 0x120008, 3, 17.0f, 0.1f, 1.0f, 1.0f);
    sound(163);
    blend_to_ani(own(2), 0, 0.1f);
    set_ani_speed(1.3f);
    vordask_function(2);
    // Up to eight contact windows. The first uses the animation blended in above; the later ones
    // restart it and register the move again, until a contact of either kind leaves the loop.
    for (s32 round = 0; round < 8; ++round) {
        if (round > 0) {
            glitch_to_ani(own(2), 0);
            register_my_special(52);
        }
        ani_to_frame_x_col2(10, 120, 0, 1, 15.0f, 2.0f, 0.2f, 0.0f);
        if (me()->contact_result != 0) break;
    }
    trial_clear_provision(plyr_obj);
    blend_to_ani(own(3), 0, 0.1f);
    set_ani_speed(0.75f);
    ani_to_blend_frame(10.0f);
    disable_this_move_exec(0x1205, 100);
    blend_to_stance(0.1f);
    return exit_plain();
}

// ---- Fighter 11: the slide, high or low at random.
f32 super_slide() {
    if (!me()) return continue_at(j_exit);
    if (randu0(100) < 50) count_height(7, 0);
    else count_height(8, 1);
    sound(211);
    register_my_special(51);
    vyk_call(3);
    init_ground_move();
    set_face_flag(true);
    // By the packing of these words, 0x10000 is voice category 0 at frame 1 and 0x80008 is swing
    // kind 8 at frame 8, both before the end frame 10.
    attack_to_frame_x2(own(0), 0x10000, 0x80008, 3, 10.0f, 0.1f, 0.8f, 1.0f);
    ani_col_abort(8, 136, 4, 16.0f, 1.0f, 0.2f, 0.08f);
    // Outcome 2 stops the slide where it is and holds the fighter for 30 ticks; a hit or a miss
    // plays the slide out. Both ways lock the move for 40 ticks.
    if (me()->contact_result == 2) {
        set_my_state(ST_SPECIAL_MOVE);
        stop_me();
        set_my_obj_weight(0.0f);
        blend_to_stance(0.05f);
        qxproc_sleep(30.0f);
        disable_this_move_exec(0x1212, 40);
        return exit_plain();
    }
    set_face_flag(false);
    ani_to_end();
    rotate_towards_him(0.2f);
    disable_this_move_exec(0x1212, 40);
    set_my_state(ST_NORMAL);
    return continue_at(j_exit_blend_stance);
}

// ---- Fighter 19: the ice projectile.
f32 throw_iceball() {
    if (!me()) return continue_at(j_exit);
    register_my_special(51);
    play_sound_1(161);
    mark_move_start();
    blend_to_ani(own(5), 3, 0.1f);
    set_ani_speed(2.0f);
    ani_to_end();
    // Announced after the wind-up, just before the attack state is set, so the computer opponent's
    // guard is not called up too soon. This routine makes no contact test of its own.
    count_attack();
    set_my_state(ST_ATTACK);
    set_my_secondary_state(SEC_PROJECTILE_THROW);
    pelm_function(10);
    blend_to_ani(own(7), 3, 0.1f);
    set_ani_speed(1.5f);
    ani_to_frame_x(18.0f);
    sound(161);
    pelm_function(11);
    ani_to_end();
    blend_to_ani(own(8), 0, 0.1f);
    ani_loop_more_frames(20.0f);
    blend_to_ani(own(9), 3, 0.1f);
    ani_to_blend_frame(15.0f);
    blend_to_stance(0.15f);
    disable_this_move_exec(0x1205, 100);
    return exit_plain();
}

// ---- Fighter 0: the spear and its pull.
void kill_spear() {
    // The spear's process is not removed here but sent to its own ending routine. Nothing happens
    // when no spear is out, so the call needs no test before it.
    if (qxproc* s = my_spear()) xfer_proc(s, p_vz_spear_kill);
}

f32 throw_spear() {
    qxpdata_plyr* r = me();
    if (!r) return continue_at(j_exit);
    set_my_secondary_state(SEC_PROJECTILE_THROW);
    count_height(7, 0);
    if (plyr_obj) projectile_flag_at(plyr_obj->pos);
    register_my_special(51);
    // The record holds a single spear, so an earlier one must go before its reference is
    // overwritten below.
    kill_spear();
    blend_to_ani(own(0), 3, 0.1f);
    ani_to_frame_x(12.0f);
    play_sound_1(146);
    ani_to_end();
    set_my_state(ST_SPEAR_THROW);
    count_attack();
    qxproc* spear = start_vezhrak_spear(9);
    r = me();
    // A failed start stores null, and the move then skips the wait.
    qxitem_set(&r->spear_proc, spear ? &spear->header : nullptr);
    if (spear) {
        blend_to_ani(own(1), 0, 0.1f);
        ani_x_more_frames(10.0f);
        ani_to_end();
        // A spear that is gone or silent for too long counts as a miss.
        for (s32 t = 0;; ++t) {
            r = me();
            // Tested before the sleep, so an answer that is already there costs no tick. Without
            // one the loop ends at t = 300, after 300 sleeps.
            if (spear_answered(r) || !my_spear() || t >= SPEAR_WAIT_TICKS) break;
            qxproc_sleep(1.0f);
        }
    }
    // Only the attacking bits go; the rest of the state word stays until the exit or the pull sets
    // it.
    r->state &= ~STATE_ATTACKING;
    r->projectile_in_flight = 0;
    set_my_secondary_state(0);
    if (spear_caught(r->his_pdata)) return continue_at(tug_in_spear);
    // A spear still on its way out is pulled back; a blocked or shaken-off one returns by itself.
    if (qxproc* s = my_spear(); s && s->code == p_vz_spear2) xfer_proc(s, p_vz_spear_retract);
    blend_to_fstance(0.1f);
    return exit_plain();
}

// Follows throw_spear in the same process once the spear has caught. The lock of 160 ticks below
// is set on this path only; a miss leaves the throw without one.
f32 tug_in_spear() {
    if (!me()) return continue_at(j_exit);
    blend_to_ani(own(2), 3, 0.1f);
    set_ani_speed(0.5f);
    play_sound_1(152);
    reaction_xfer_him_nohit(124);
    ani_to_blend_frame(10.0f);
    disable_this_move_exec(0x1203, 160);
    blend_to_fstance(0.1f);
    return exit_plain();
}

// ---- Fighter 1: the gun shot.
f32 hexmor_fire_gun() {
    if (!me()) return continue_at(j_exit);
    set_my_secondary_state(SEC_SPECIAL);
    // The position recorded is the opponent's, not the muzzle's.
    if (his_obj) projectile_flag_at(his_obj->pos);
    register_my_special(51);
    init_ground_move();
    sound(115);
    blend_to_ani(own(0), 3, 0.1f);
    set_ani_speed(2.0f);
    ani_to_frame_x(13.0f);
    set_my_secondary_state(SEC_PROJECTILE_THROW);
    ani_to_frame_x(16.0f);
    if (qxobj* gun = my_aux_weapon(); gun && gun->oid == kGunOidStowed) {
        gun->oid = kGunOidHeld;
        plyr_aux_weapon_grab(me(), gun);
    }
    start_qxpfx_attack_hexmor_gun(my_aux_weapon(), 15);
    ani_to_end();
    play_sound_1(103);
    blend_to_ani(own(1), 0, 0.1f);
    me()->contact_result = 0;
    for (s32 t = 1; t <= kGunTicks; ++t) {
        if (t >= kGunFirstTest && !he_is_near_and_beside()) {
            // The short reach is tried first and costs more damage, 0.13 against 0.08. A contact
            // sets contact_result, so the long test is skipped in the same tick and in those that
            // follow.
            if (me()->contact_result == 0 && cylinder_ahead_touches(0.1f, 2.0f)) own_contact(175, 0, 0.13f);
            if (me()->contact_result == 0 && cylinder_ahead_touches(0.1f, 4.5f)) own_contact(176, 0, 0.08f);
        }
        ani_x_more_frames(1.0f);
    }
    qxpdata_plyr* r = me();
    r->state &= ~STATE_ATTACKING;
    r->projectile_in_flight = 0;
    set_my_secondary_state(0);
    if (r->contact_result == 0) trial_miss_mine();
    qxobj* gun = my_aux_weapon();
    // The id changes back now, but the weapon is attached again only at frame 22 of the closing
    // animation.
    if (gun) gun->oid = kGunOidStowed;
    blend_to_ani(own(2), 3, 0.1f);
    play_sound_1(101);
    ani_to_frame_x(22.0f);
    if ((gun = my_aux_weapon())) plyr_aux_weapon_grab(me(), gun);
    return exit_blend_in_x(15.0f);
}

// ---- Fighter 5: the telekinetic throw and push.
f32 blind_esp_throw() {
    if (!me()) return continue_at(j_exit);
    count_height(7, 0);
    set_my_secondary_state(SEC_GRAPPLE_SPECIAL);
    register_my_special(51);
    start_orbelth_supermove(3, plyr_obj, 100.0f);
    play_sound_1(176);
    blend_to_ani(own(6), 3, 0.1f);
    set_ani_speed(1.5f);
    ani_to_frame_x(20.0f);
    // The grip has a window of four ticks, and the first touch ends it.
    for (s32 t = 0; t < 4; ++t) {
        if (player_area_collision_check(0.2f, 3.5f)) {
            reaction_xfer_him(126, 4, 0.0f);
            sound(174);
            break;
        }
        qxproc_sleep(1.0f);
    }
    // Decided by the outcome and not by the touch: a contact that did not end as 1 goes the way of
    // a miss. On a hit, reaction 126 holds the opponent until 127 finishes the throw.
    if (me()->contact_result == 1) {
        special_move_cam_setup(1, 70, 0, 0.35f, 6.0f, 2.0f, -2.67f, 0.2f);
        blend_to_ani(own(7), 3, 0.1f);
        ani_loop_more_frames(30.0f);
        init_3d_move();
        blend_to_ani(own(8), 3, 0.1f);
        ani_to_frame_x(12.0f);
        reaction_xfer_him(127, 2, 0.0f);
        ani_to_blend_frame(20.0f);
        blend_to_stance(0.05f);
        return exit_plain();
    }
    trial_miss_mine();
    // On a miss the effect's value is cut down to 40 but never raised: 90 becomes 40, while 25
    // stays 25.
    if (pfx* fx = orbelth_supermove_of(plyr_obj)) user_float<3>(fx) = std::min(user_float<3>(fx), 40.0f);
    set_my_secondary_state(0);
    set_my_state(ST_SPECIAL_MOVE);
    ani_to_end();
    blend_to_ani(own(7), 3, 0.1f);
    ani_loop_more_frames(50.0f);
    blend_to_stance(0.05f);
    return exit_plain();
}

f32 blind_esp_push() {
    if (!me()) return continue_at(j_exit);
    count_height(7, 0);
    set_my_secondary_state(SEC_GRAPPLE_SPECIAL);
    register_my_special(52);
    init_ground_move();
    play_sound_1(176);
    blend_to_ani(own(0), 3, 0.1f);
    ani_to_end();
    blend_to_ani(own(1), 3, 0.1f);
    start_orbelth_supermove(2, plyr_obj, 20.0f);
    // Unlike the throw, the push takes the touch itself as its result and ends the same way after
    // a hit or a miss.
    bool touched = false;
    for (s32 t = 0; t < 20 && !touched; ++t) {
        if (player_area_collision_check(0.2f, 3.5f)) {
            touched = true;
            reaction_xfer_him(130, 4, 0.12f);
        } else {
            qxproc_sleep(1.0f);
        }
    }
    if (!touched) trial_miss_mine();
    set_my_state(ST_SPECIAL_MOVE);
    ani_loop_more_frames(20.0f);
    blend_to_ani(own(2), 3, 0.1f);
    return exit_blend_in_x(15.0f);
}

// ---- Fighter 21: the rolling ball and the eye laser.
f32 vrego_ball() {
    if (!me()) return continue_at(j_exit);
    set_my_secondary_state(SEC_ROLLING_BALL);
    count_height(7, 0);
    sound(187);
    register_my_special(51);
    init_air_move_no_aniproc();
    // Voice category 1 at frame 1 and swing kind 7 at frame 3, ahead of the end frame 5.
    attack_to_frame_x2(own(0), 0x10001, 0x30007, 3, 5.0f, 0.1f, 0.75f, 1.0f);
    myvel_my_angle_y(0.0f, 0.11f, 0.11f);
    ani_to_frame_x_col(9, 134, 0, 10.0f, 2.0f, 0.0f, 0.09f);
    set_my_secondary_state(0);
    set_my_state(ST_SPECIAL_MOVE);
    // There are two chances to hit: the run up to frame 10 just above, and the 18 ticks in the
    // other branch.
    if (me()->contact_result != 0) {
        set_ani_speed(0.75f);
        glitch_to_ani(own(1), 0);
        vyk_call(10);
        ball_bounce();
    } else {
        me()->exit_param_1 = 0;
        for (s32 t = 0; t < 18; ++t) {
            play_sound_every_x_ticks(411, 8);
            // A hit here ends the testing but not the loop; the ball rolls out its 18 ticks before
            // it bounces.
            if (me()->contact_result == 0 && collision_2(9, 1.0f, 0.0f)) own_contact(134, 0, 0.09f);
            ani_x_more_frames(1.0f);
        }
        if (me()->contact_result != 0) ball_bounce();
    }
    trial_clear_provision(plyr_obj);
    set_ani_speed(2.0f);
    blend_to_ani(own(2), 3, 1.0f);
    ani_to_frame_x(9.0f);
    init_ground_move();
    sound(1389);
    random_voice(11);
    return exit_blend_in_x(15.0f);
}

// Can be called repeatedly, at the move's normal end and from a reaction: the sound handle is
// cleared after the stop, so a second call does not stop it again.
void vrego_kill_eye_laser() {
    qxpdata_plyr* r = me();
    if (!r) return;
    destroy_laser_beam(&r->laser_beam);
    if (r->laser_sound) snd_stop(r->laser_sound);
    r->laser_sound = nullptr;
}

f32 vrego_eye_laser2() {
    if (!me()) return continue_at(j_exit);
    register_my_special(53);
    set_my_secondary_state(SEC_SPECIAL);
    count_height(7, 0);
    init_ground_move();
    blend_to_ani(own(3), 3, 0.1f);
    set_ani_speed(1.0f);
    ani_to_end();
    set_my_secondary_state(SEC_PROJECTILE_THROW);
    qxobj* eye = attached_obj(kEyeOid);
    if (eye) projectile_flag_at(eye->pos);
    blend_to_ani(own(4), 0, 0.5f);
    vyk_call(10);
    // Without an eye object the beam starts at the fighter himself, and no projectile position was
    // recorded above.
    pfx* beam = start_qxpfx_laser_beam(32, eye ? eye : plyr_obj, his_obj, 1, 8, 0.05f);
    qxpdata_plyr* r = me();
    qxitem_set(&r->laser_beam, beam ? &beam->header : nullptr);
    r->laser_sound = snd_req(188);
    r->contact_result = 0;
    f32 length = 0.0f;
    for (s32 t = 0; t < kLaserTicks; ++t) {
        // The reach is 0.4 on the first tick, 4.8 on the twelfth and 5.0 from the thirteenth on,
        // so a distant opponent is struck later than a near one.
        length = std::min(length + kLaserGrowth, kLaserMax);
        if (me()->contact_result == 0 && !he_is_near_and_beside() && cylinder_ahead_touches(0.01f, length)) {
            set_my_state(ST_SPECIAL_MOVE);
            set_my_secondary_state(0);
            me()->projectile_in_flight = 0;
            set_collision_made_flag();
            reaction_xfer_him(146, 0, 0.12f);
            // After the hit the beam stays on him for 50 ticks, and the rest of the 80 is dropped.
            for (s32 w = 0; w < 50; ++w) {
                aim_beam_at_him();
                qxproc_sleep(1.0f);
            }
            break;
        }
        if (me()->contact_result != 0) aim_beam_at_him();
        qxproc_sleep(1.0f);
    }
    set_my_state(ST_EYE_LASER_END);
    vrego_kill_eye_laser();
    vyk_call(10);
    glitch_to_ani(own(5), 0);
    ani_to_frame_x(5.0f);
    set_my_state(ST_SPECIAL_MOVE);
    set_my_secondary_state(0);
    me()->projectile_in_flight = 0;
    if (me()->contact_result != 2) trial_miss_mine();
    ani_to_blend_frame(20.0f);
    blend_to_stance(0.05f);
    return exit_plain();
}

// ---- Fighter 7: the diving stomp.
f32 dorvek_stomp() {
    if (!me()) return continue_at(j_exit);
    register_my_special(50);
    set_my_state(ST_AIR_ATTACK);
    set_my_secondary_state(SEC_STOMP);
    init_air_move();
    myvel_my_angle_y(0.0f, 0.1f, 0.1f);
    attack_to_frame_x2(own(2), 0x10001, 0x30008, 3, 22.0f, 0.1f, 0.8f, 1.2f);
    ani_to_frame_x_col(13, 147, 0, 28.0f, 1.0f, 0.0f, 0.13f);
    set_my_state(ST_SPECIAL_MOVE);
    // A miss lands with a shake and plays to frame 50; a contact stops the fighter and plays on to
    // frame 84. The secondary state is cleared after outcomes 0 and 2 and left as it is after 1.
    if (me()->contact_result == 0) {
        set_my_secondary_state(0);
        set_my_state(ST_SPECIAL_MOVE);
        init_ground_move();
        shake_hit_voice(2, 9, 9, 0.02f);
        ani_to_frame_x(50.0f);
    } else {
        if (me()->contact_result == 2) {
            set_my_secondary_state(0);
            set_my_state(ST_SPECIAL_MOVE);
        }
        stop_me();
        ani_to_frame_x(84.0f);
    }
    return continue_at(p_blend_to_stance_in_10);
}
