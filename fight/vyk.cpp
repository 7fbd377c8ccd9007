/*
 * Runs numbered fighter callbacks: vyk_call checks the number and calls that entry of
 * vyk_function_pointers. The callbacks act on the running fighter through plyr_pdata and plyr_obj,
 * and on the opponent through his_pdata and his_obj. The attacking ones test for contact, tell the
 * trial code about a hit or miss and start the opponent's reaction through hit. Several of them
 * sleep and so hold up the process that called them. Values that must last from one callback to
 * the next are kept in the fighter record.
 */
#include "fight/vyk.h"

#include "effects/zol_clap.h"
#include "effects/zol_fan.h"
#include "effects/yzu_ice.h"
#include "effects/zol.h"
#include "fight/chores.h"
#include "fight/collision.h"
#include "fight/forces.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/move_primitives_hit.h"
#include "fight/moves.h"
#include "fight/pwrbar.h"
#include "fight/reactions.h"
#include "finishing/galdreth_pelskor.h"
#include "finishing/weapon.h"
#include "finishing/pullhook.h"
#include "finishing/weapon.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/fx.h"
#include "platform/os/OSReport.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <algorithm>

namespace {

constexpr s32 kHookLeft = 24;
constexpr s32 kHookRight = 25;
constexpr s32 kFighterVezhrak = 0;
constexpr s32 kFighterHexmor = 1;
constexpr s32 kFighterKeshult = 18;

qxpdata_plyr* me() {
    return plyr_pdata;
}

// Numbered the other way round from my_player: fighter 1 gives 1 here and 0 there. The trial calls
// take this number, the life and style calls take my_player.
s32 my_side() {
    return plyr_pdata && plyr_pdata == p1_pdata ? 1 : 0;
}

s32 my_player() {
    return plyr_pdata == p1_pdata ? 0 : 1;
}

void sound(u32 n) {
    snd_req(s32(n));
}

void hit(s32 reaction, s32 height_class, f32 damage) {
    reaction_xfer_him(reaction, height_class, damage);
}

// The ground-shake check of entries 0 and 50.
void quake_check(s32 reaction) {
    // Being off the ground is the only escape; distance is not tested.
    if (!is_he_airborn()) {
        trial_hit_mine();
        hit(reaction, 2, 0.13f);
    } else {
        trial_miss_mine();
    }
}

void rope_out(s32 hook) {
    qxpdata_plyr* r = me();
    if (!r) return;
    // A hook found in the list is pulled back instead of a second one being fired, so repeated
    // calls can alternate between throwing and retrieving.
    if (scan_pullhook_proc_list(r, hook, nullptr)) {
        retract_pullhook(r, hook, 10.0f);
        return;
    }
    RwV3d target;
    // exit_float_1 is shared scratch, also written by vezhrak_summon_read and by scripts, so it
    // must hold this hook's value by now.
    set_pullhook_target(r, hook, &target, r->exit_float_1);
    fire_pullhook(r, hook, &target, 6.0f);
}

void rope_in(s32 hook) {
    if (qxpdata_plyr* r = me()) retract_pullhook(r, hook, 10.0f);
}

// The opponent gets up or guards at once after a propeller strike, so the attacker waits longer.
bool he_can_act_at_once() {
    const qxpdata_plyr* h = his_pdata;
    if (!h) return false;
    return (!is_he_airborn() && h->state == ST_NORMAL) || (h->state & STATE_BLOCKING);
}

bool he_can_be_touched() {
    const qxpdata_plyr* h = his_pdata;
    return h && h->state != ST_LYING && h->state != ST_DIZZY;
}

// Entries 34 and 35: up to 20 ticks of one attack region against the opponent.
void propell_collision(s32 region, f32 damage, bool plain_playback) {
    qxpdata_plyr* r = me();
    if (!r) return;
    start_plyr_attack(1.0f);
    // A nonzero result left here would end the loop before its first test.
    r->contact_result = 0;
    if (plain_playback) auto_ani_on();
    // The record is read again each tick because the sleep lets other code change it. An opponent
    // who is lying or dizzy ends the loop early, which counts as a miss.
    for (s32 t = 0; t < 20 && me()->contact_result == 0 && he_can_be_touched(); ++t) {
        if (collision_2(region, 1.0f, 0.0f)) {
            me()->contact_result = 1;
            hit(8, 4, damage);
            stop_my_push();
            qxproc_sleep(he_can_act_at_once() ? 16.0f : 8.0f);
            break;
        }
        qxproc_sleep(1.0f);
    }
    if (me()->contact_result == 0) trial_miss_mine();
    // After a hit or a miss alike, the animation process is left in p_anim_idle, which also ends
    // the p_animate started for plain_playback.
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_anim_idle);
}

// A sound after a wait, in a small process of its own: the reversal test calls these voices in
// the middle of a hit window, which must not stall.
constexpr u32 kPidDelayedVoice = 0x6023;
struct delayed_voice_pdata {
    // Must stay the first member, because pointers are cast between qxhdr and this struct.
    qxhdr header;
    u32 sound;
    f32 ticks;
};

f32 p_delayed_voice() {
    auto* d = reinterpret_cast<delayed_voice_pdata*>(apdata);
    qxproc_sleep(d->ticks);
    sound(reinterpret_cast<delayed_voice_pdata*>(apdata)->sound);
    qxproc_die();
}

void sound_after(u32 n, f32 ticks) {
    qxhdr* h = nullptr;
    // If no process can be created the voice is simply dropped.
    if (!create_qxproc_generic_tinystack(kPidDelayedVoice, 28, p_delayed_voice,
                                         sizeof(delayed_voice_pdata), &h) ||
        !h)
        return;
    auto* d = reinterpret_cast<delayed_voice_pdata*>(h);
    // Both fields must be filled before the new process first runs, since p_delayed_voice reads
    // its ticks at once.
    d->sound = n;
    d->ticks = ticks;
}

} // namespace

void trial_hit_mine() {
    trial_state_collision_check(1, my_side());
}

void trial_miss_mine() {
    trial_state_collision_check(0, my_side());
}

// Clears gravity as well as speed, so a caller that wants a fall must set gravity after this call.
void stop_my_push() {
    destroy_companion_proc();
    if (qxobj* o = plyr_obj) {
        o->vel = {0.0f, 0.0f, 0.0f};
        o->gravity = 0.0f;
    }
}

s32 cylinder_ahead_touches(f32 radius, f32 length) {
    const qxobj* o = plyr_obj;
    if (!o || !his_pdata) return 0;
    const RwV3d base = o->pos; // the root, at the hips
    // Only the turn about y is kept; pitch and roll of the body do not tilt the cylinder.
    const RwV3d angles = {0.0f, o->ang.y, 0.0f};
    return collide_cylinder_vs_plyr(plyr_pdata == p1_pdata ? 1 : 0, &base, &angles, radius, length);
}

// Reports a hit by itself, so callers must not call trial_hit_mine again. A miss is left to the
// caller, who may test again on the next tick.
s32 player_area_collision_check(f32 radius, f32 length) {
    if (!cylinder_ahead_touches(radius, length)) return 0;
    trial_hit_mine();
    set_collision_made_flag();
    return 1;
}

// ---- The callbacks.

void tremor_collision_check() {
    quake_check(137);
}

void vezhrak_summon_read() {
    qxpdata_plyr* r = me();
    if (!r || !his_obj) return;
    // Stores where the opponent stands now. vezhrak_summon_collide later measures how far he has
    // moved from there, so both floats must stay untouched in between.
    r->exit_float_1 = his_obj->pos.x;
    r->exit_float_2 = his_obj->pos.z;
}

void vezhrak_summon_collide() {
    qxpdata_plyr* r = me();
    if (!r || !his_obj) return;
    const f32 dx = his_obj->pos.x - r->exit_float_1, dz = his_obj->pos.z - r->exit_float_2;
    // Compares squared distance on the ground plane, so 0.25 means a radius of 0.5. A move of 0.3
    // on both axes gives 0.18 and is hit; 0.4 on both gives 0.32 and escapes.
    if (dx * dx + dz * dz < 0.25f) {
        trial_hit_mine();
        hit(139, 2, 0.13f);
    } else {
        trial_miss_mine();
    }
}

void blind_hulvoth_scan() {
    // Up to four tests, one tick apart; the fighter is stepped and posed after each wait so that
    // the next test uses a fresh position.
    for (s32 i = 0; i < 4; ++i) {
        if (player_area_collision_check(0.5f, 3.0f)) {
            hit(141, 4, 0.0f);
            // The camera cut is kept for a contact_result of 1, so a blocked attack does not get
            // it.
            if (me() && me()->contact_result == 1)
                special_move_cam_setup(20, 70, 0, 1.57f, 3.0f, 1.0f, -1.17f, -0.25f);
            return;
        }
        qxproc_sleep(1.0f);
        step_and_pose_me();
    }
    if (me() && me()->contact_result == 0) sound(176);
    trial_miss_mine();
}

void break_point() {}

void gozram_rope_out_L() {
    rope_out(kHookLeft);
}
void gozram_rope_out_R() {
    rope_out(kHookRight);
}
void gozram_rope_in_L() {
    rope_in(kHookLeft);
}
void gozram_rope_in_R() {
    rope_in(kHookRight);
}

void auto_ani_on() {
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
}

void zogmar_roll_scan() {
    qxpdata_plyr* r = me();
    if (!r) return;
    start_plyr_attack(1.0f);
    bool touched = false;
    // debug_int_1 is the length of the scan in ticks. At 0 or below the loop does not run and the
    // move counts as a miss.
    for (s32 t = 0; t < debug_int_1 && !touched; ++t) {
        qxproc_sleep(1.0f);
        // Contact recorded during the sleep ends the scan before this code can add a hit of its
        // own.
        if (me()->contact_result != 0) break;
        if (collision_2(13, 1.0f, 0.0f)) {
            touched = true;
            set_collision_made_flag();
            clear_my_face_opponent_flag();
            hit(136, 1, 0.12f);
            qxproc_sleep(8.0f);
        }
    }
    if (!touched) trial_miss_mine();
    init_air_move_no_aniproc();
    ani_to_end();
}

void taunt_raise_my_life_bar() {
    qxpdata_plyr* r = me();
    if (!r) return;
    increment_trial_state_value(30, 0);
    sound(456);
    shake_camera(2, 0.02f);
    // Capped at 1 before use and cut by a fifth after it, so taunts in a row give less: from 1.0
    // the gains are 0.1, 0.08 and 0.064, or double that for fighter 18.
    r->taunt_strength = std::min(r->taunt_strength, 1.0f);
    const f32 gain = (r->fighter_id == kFighterKeshult ? 0.2f : 0.1f) * r->taunt_strength;
    r->taunt_strength *= 0.8f;
    // A life of 0 on either side blocks the gain, so a taunt cannot raise a beaten fighter. The
    // strength has been spent all the same.
    if (p1_life != 0.0f && p2_life != 0.0f) adjust_player_life(my_player(), gain);
    // The slot is also the array index, so a negative slot and the weapon slot 2 must be kept out.
    if (r->active_style_slot == 0 || r->active_style_slot == 1)
        r->attack5_disabled_until[r->active_style_slot] = ticks_from_now(70);
}

void yrvan_kazdel_zap_close() {
    plyr_start_ellipse_fireballs(3);
}
void keshult_zap() {
    plyr_start_flyball();
}
void fatman_zap() {
    plyr_start_vomit();
}
void vespgirl_spit() {
    vordask_function(5);
}
void zogmar_spit_vyk() {
    start_zogmar_acid_spit();
}
void weskagholan_zap_vyk() {
    start_weskagholan_zap();
}

void vostik_vromp_vyk() {
    start_vostik_clap();
    // The short reach must be tested first, because the longer cylinder would also catch a near
    // opponent and give him the weaker hit. Up to 3.0 the damage is 0.14, from there to 4.5 it is
    // 0.1.
    if (cylinder_ahead_touches(0.1f, 3.0f)) {
        trial_hit_mine();
        set_collision_made_flag();
        hit(8, 0, 0.14f);
    } else if (cylinder_ahead_touches(0.1f, 4.5f)) {
        trial_hit_mine();
        set_collision_made_flag();
        hit(169, 0, 0.1f);
    } else {
        trial_miss_mine();
        set_my_state(ST_SPECIAL_MOVE);
        set_my_secondary_state(0);
    }
}

void ulvent_zap_vyk() {
    start_ulvent_zap();
}

void gut_tumble_air_check() {
    if (plyr_obj) plyr_obj->gravity = -0.005f;
}

void impale_him() {
    player_impale(0);
}
void volkrashette_zap() {
    plyr_start_freezehill();
}
void throw_fans() {
    start_seluvra_fan_throw();
}

void fan_lift_collision() {
    qxpdata_plyr* r = me();
    if (!r) return;
    r->contact_result = 0;
    start_seluvra_fan_waves();
    // The countdown lives in the record, not in a local, so other code can see or change it while
    // this process sleeps.
    for (r->exit_param_1 = 8; me()->exit_param_1 > 0; --me()->exit_param_1) {
        // Once contact_result is nonzero the remaining ticks only wait, which keeps the waves from
        // hitting again.
        if (me()->contact_result == 0 && cylinder_ahead_touches(0.2f, 2.7f)) {
            trial_hit_mine();
            hit(189, 0, 0.0f);
            set_collision_made_flag();
        }
        qxproc_sleep(1.0f);
    }
    // A miss holds the fighter for 60 more ticks, contact for only 10.
    if (me()->contact_result == 0) {
        trial_miss_mine();
        qxproc_sleep(60.0f);
    } else {
        qxproc_sleep(10.0f);
    }
}

void fan_lift_prep() {
    qxpdata_plyr* r = me();
    if (!r) return;
    // The slot and style_anims must name the same style, and both are set before plyr_weapon_show
    // gets the record.
    r->active_style_slot = 2;
    r->style_anims = &r->styles[2];
    plyr_weapon_show(r);
    show_fighting_style(2, my_player());
}

void wait_for_backland() {
    qxobj* o = plyr_obj;
    if (!o) return;
    o->motion_flags |= QXOBJ_GRAVITY;
    o->gravity = -0.01f;
    o->vel.y = -0.1f;
    // The gravity flag is cleared elsewhere and this loop only waits for that. plyr_obj is read
    // again each tick, so a lost object also ends the wait.
    while (plyr_obj && (plyr_obj->motion_flags & QXOBJ_GRAVITY))
        qxproc_sleep(1.0f);
    // Removes the remaining fall speed before the ground move begins.
    stop_my_push();
    init_ground_move();
}

void yrvan_forward_zap_call() {
    start_yrvan_fire_ball();
}
void yrvan_kazdel_zap_far() {
    plyr_start_ellipse_fireballs(5);
}

void volkrash_propell_collision() {
    propell_collision(7, 0.12f, false);
}
void torch_propell_collision() {
    propell_collision(6, 0.15f, true);
}

void random_ulvent_taunt() {
    sound(330 + randu0(5));
}

void random_hexmor_taunt() {
    static constexpr u32 kTaunts[] = {114, 116, 118, 121, 123};
    // The argument must match the length of kTaunts, or the index could pass its end.
    sound(kTaunts[randu0(5)]);
}

void hexmor_heads_up() {
    if (randu0(100) < 30) sound(119);
}

void hexmor_throwing() {
    // One draw serves both tests: below 40 gives sound 116, 40 to 74 gives 122, and the remaining
    // quarter stays silent.
    const u32 r = randu0(100);
    if (r < 40) sound(116);
    else if (r < 75) sound(122);
}

void hexmor_ending_combo_run() {
    const u32 r = randu0(100);
    // Half the draws give 117, the next 30 in 100 give 116, and the last 20 give no voice.
    if (r < 50) sound_after(117, 15.0f);
    else if (r < 80) sound_after(116, 15.0f);
}

void hexmor_reversaling() {
    // The voice is the opponent's, so his fighter number decides, not that of the running fighter.
    if (!his_pdata || his_pdata->fighter_id != kFighterHexmor) return;
    const u32 r = randu0(100);
    sound_after(r < 40 ? 120 : r < 70 ? 123 : 112, 10.0f);
}

void pzk_door_open() {
    if (qxpdata_plyr* r = me()) r->plyr_flags |= PLYR_FLAG_ARM_DOOR_OPEN;
}
void pzk_door_close() {
    if (qxpdata_plyr* r = me()) r->plyr_flags &= u8(~PLYR_FLAG_ARM_DOOR_OPEN);
}

void soul_steal_scan() {
    qxpdata_plyr* r = me();
    if (!r) return;
    auto_ani_on();
    r->exit_param_1 = 0;
    for (s32 t = 0; t < 40; ++t) {
        // Contact counts only in the first 10 of the 40 ticks, and exit_param_1 stops a second
        // drain within them.
        if (t < 10 && me()->exit_param_1 == 0 && player_area_collision_check(0.25f, 3.3f)) {
            sound(316);
            sound(317);
            sound(318);
            me()->exit_param_1 = 1;
            hit(198, 4, 0.1f);
            // A blocked attack still goes through hit but gives no life back.
            if (me()->contact_result != 2) adjust_player_life(my_player(), 0.09f);
        }
        // Tick 12 lies past the contact window, so the state changes whether or not the opponent
        // was touched.
        if (t == 12) {
            set_my_state(ST_SPECIAL_MOVE);
            set_my_secondary_state(0);
        }
        qxproc_sleep(1.0f);
    }
}

void vezhrak_voice_call() {
    if (me() && me()->fighter_id == kFighterVezhrak) sound(151);
}

void drift_downwards() {
    // Must come first, as it sets gravity to 0 and would cancel the slow fall set below.
    stop_my_push();
    if (plyr_obj) plyr_obj->gravity = -0.005f;
}

void keshult_quake_check() {
    quake_check(199);
}

void temp_vomit() {
    const qxpdata_plyr* h = his_pdata;
    // Entry 20 of the opponent's own animations is the one that animation reference 600 resolves
    // to; here the running fighter plays it.
    if (h) blend_to_ani_nosleep(static_cast<const qxa_hdr*>(h->own_anims[20]), 0, 0.1f);
    qxproc_sleep(1.0f);
}

// The position is the callback number, so entries must not be reordered. A list shorter than
// NUM_VYK_FUNCTIONS would leave null entries at its end.
const vyk_function vyk_function_pointers[NUM_VYK_FUNCTIONS] = {
    tremor_collision_check,     // 0
    vezhrak_summon_read,        // 1
    vezhrak_summon_collide,     // 2
    start_zirvela_iceslide,     // 3
    blind_hulvoth_scan,         // 4
    break_point,                // 5
    gozram_rope_out_L,          // 6
    gozram_rope_out_R,          // 7
    gozram_rope_in_L,           // 8
    gozram_rope_in_R,           // 9
    auto_ani_on,                // 10
    zogmar_roll_scan,           // 11
    disable_both_repel_flags,   // 12
    taunt_raise_my_life_bar,    // 13
    yrvan_kazdel_zap_close,     // 14
    plyr_launch_tra_projectile, // 15
    keshult_zap,                // 16
    fatman_zap,                 // 17
    vespgirl_spit,              // 18
    zogmar_spit_vyk,            // 19
    weskagholan_zap_vyk,        // 20
    vostik_vromp_vyk,           // 21
    ulvent_zap_vyk,             // 22
    gut_tumble_air_check,       // 23
    irbeth_kiss_collision,      // 24
    impale_him,                 // 25
    volkrashette_zap,           // 26
    throw_fans,                 // 27
    fan_lift_collision,         // 28
    fan_lift_prep,              // 29
    wait_for_backland,          // 30
    yrvan_forward_zap_call,     // 31
    yrvan_kazdel_zap_far,       // 32
    start_impale_bleeding,      // 33
    volkrash_propell_collision, // 34
    torch_propell_collision,    // 35
    disable_supercharge,        // 36
    random_ulvent_taunt,        // 37
    random_hexmor_taunt,        // 38
    hexmor_heads_up,            // 39
    hexmor_throwing,            // 40
    hexmor_ending_combo_run,    // 41
    hexmor_reversaling,         // 42
    slip_voice,                 // 43
    electric_shaky_voice,       // 44
    pzk_door_open,              // 45
    pzk_door_close,             // 46
    soul_steal_scan,            // 47
    vezhrak_voice_call,         // 48
    drift_downwards,            // 49
    keshult_quake_check,        // 50
    zero_my_hit_count,          // 51
    temp_vomit,                 // 52
};

void vyk_call(s32 n) {
    if (n < 0 || n >= NUM_VYK_FUNCTIONS) {
        // One flag covers all bad numbers: the first is reported, later ones are ignored silently.
        static bool reported = false;
        if (!reported) OSReport("vyk_call: callback %d is not in the table\n", n);
        reported = true;
        return;
    }
    // The null test lets a table entry be empty without a crash.
    if (vyk_function f = vyk_function_pointers[n]) f();
}
