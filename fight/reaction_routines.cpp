// The native reaction routines: each is the victim's main process from the dispatch's restart to
// its exit or get-up, stepping the body animation tick by tick. A new hit restarts the process
// at any tick, so nothing here holds a resource across a sleep; the pushes live in the victim's
// push process, which the next reaction destroys.
#include "fight/reactions.h"

#include "assets/qx_fileinfo.h"
#include "effects/blood.h"
#include "effects/yzu_moves.h"
#include "effects/zol_telekinesis.h"
#include "effects/zol.h"
#include "effects/zyp.h"
#include "fight/chores.h"
#include "fight/constrain.h"
#include "fight/arm_blade.h"
#include "fight/joy_attack.h"
#include "fight/fight_banners.h"
#include "fight/forces.h"
#include "fight/joy.h"
#include "fight/move_primitives.h"
#include "fight/moves.h"
#include "fight/moves_victory.h"
#include "fight/boss.h"
#include "fight/vyk.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "opponent/ai_hit_fx.h"
#include "pfx/qx_particle.h"
#include "pfx/fx.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/pose.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <cmath>

namespace {

constexpr u32 HOLD = ANIM_MODE_HOLD;
constexpr u32 LOOP = ANIM_MODE_LOOP;

// ---- Animations of the three tables.

const qxa_hdr* shared(u32 n) {
    // An index past the table gives null instead of a read outside it. The value goes on unchecked
    // to the blend calls, so a wrong number shows up there and not here.
    return n < SHARED_ANI_ENTRIES ? shared_anim(n) : nullptr;
}
// The attacker's own table: its entries from 20 on are the opponent's part of its moves.
const qxa_hdr* his_own(u32 n) {
    // Looked up through his_pdata at the moment of the call, so the same number gives a different
    // animation for each attacker. Entry 20 serves several special moves below and fits only while
    // the fighter who owns that move is the opponent.
    const qxpdata_plyr* h = his_pdata;
    return h && n < PLYR_OWN_ANIMS ? static_cast<const qxa_hdr*>(h->own_anims[n]) : nullptr;
}
const qxa_hdr* his_style(u32 n) {
    // The slot is the style the attacker has active at the time of the call, so a lookup repeated
    // after a sleep can give another animation if he has changed style meanwhile.
    const qxpdata_plyr* h = his_pdata;
    return h && n < PLYR_STYLE_ANIMS ? static_cast<const qxa_hdr*>(active_style_slot_of(h)->anims[n]) : nullptr;
}

// ---- The steps the routines share.

void fx(s32 impact, s32 voice, s32 shake, s32 blood, s32 sweat, u32 flags, f32 face_damage) {
    got_hit_fx(impact, voice, shake, blood, sweat, flags, face_damage);
}
void blend(const qxa_hdr* a, f32 b) {
    // The mode is fixed to HOLD here. A routine that sleeps or waits for a state while the
    // animation repeats has to call blend_to_ani with LOOP itself.
    blend_to_ani(a, HOLD, b);
}
void rate(f32 r) {
    set_ani_speed(r);
}
void weight(f32 w) {
    set_ani_weight(w);
}
void stick(bool on) {
    // Launch routines turn grounding off before they leave the floor, and the planted staggers
    // turn it on and follow with floor_now in the same tick. The cast is needed because ~ widens
    // the flag to int while the field holds eight bits.
    if (qxobj* o = plyr_obj) {
        if (on) o->placement_flags |= QXOBJ_GROUNDING;
        else o->placement_flags &= u8(~QXOBJ_GROUNDING);
    }
}
// Planted at once: the bones brought up to date and the fighter put on the floor.
void floor_now() {
    if (qxobj* o = plyr_obj) {
        update_bone_hierarchy(o);
        ground_me(o);
    }
}
// The arena's heavy-fall hook, when it has set one.
void ground_hook() {
    // The hook is stored under another type and cast back for the call, so whatever the arena
    // stores there must really be a function that takes nothing and returns nothing.
    if (large_ground_fx) reinterpret_cast<void (*)()>(large_ground_fx)();
}
void away(f32 speed) {
    // The sign of the speed carries the direction: away(0.07f) and pull(0.07f) make the same call
    // with opposite signs, and breath_pull_to stops the victim by passing zeros.
    myvel_his_angle_y(0.0f, speed, speed);
}
// A velocity of speed toward the attacker along its facing.
void pull(f32 speed) {
    myvel_his_angle_y(0.0f, -speed, -speed);
}
void gravity(f32 g) {
    if (qxobj* o = plyr_obj) o->gravity = g;
}
void plain_playback() {
    // From here the animation runs in its own process and the routine may simply nap.
    // r_pelskor_blade and the low block go to idle_playback before they step frames themselves.
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
}
void idle_playback() {
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_anim_idle);
}
f32 frame() {
    // Without an animation record both frame() and hi_frame() give 0, so a test such as frame() <=
    // hi_frame() stays true. Loops built on them therefore also carry a tick limit.
    return plyr_anim_pdata ? plyr_anim_pdata->cur.frame : 0.0f;
}
f32 hi_frame() {
    return plyr_anim_pdata ? plyr_anim_pdata->cur.hi_frame : 0.0f;
}
void set_frame(f32 f) {
    if (plyr_anim_pdata) plyr_anim_pdata->cur.frame = f;
}
void nap(f32 n) {
    qxproc_sleep(n);
}
u32 his_state() {
    return his_pdata ? his_pdata->state : 0;
}
void block_flags(u32 v) {
    if (qxpdata_plyr* r = plyr_pdata) r->block_disabled = r->block_locked = v;
}
// Ticks a frame-driven loop may take to reach target at the current rate: a loop that the
// animation should end is never left waiting on an animation that stands still.
s32 ticks_to_frame(f32 target) {
    // From frame 7 to frame 23 at rate 0.8 and game speed 1 this gives 16 / 0.8 = 20, plus one
    // spare tick, 21. It gives 0, so that the caller's loop is skipped, when there is no
    // animation, when the step is zero or negative, or when the target is already reached. Callers
    // take the count once, so a later change of rate or game speed does not extend it.
    const qxpdata_anim* p = plyr_anim_pdata;
    if (!p) return 0;
    const f32 step = p->cur.rate * game_speed;
    if (step <= 0.0f || target <= p->cur.frame) return 0;
    return s32(std::ceil((target - p->cur.frame) / step)) + 1;
}
f32 stance10() {
    // The exit helpers do their work through the value they return: a routine has to return it at
    // once, and nothing it wrote after the call would run.
    return continue_at(p_blend_to_stance_in_10);
}
f32 exit_now() {
    return continue_at(j_exit);
}
f32 blendexit(f32 x) {
    // continue_at takes only a routine, so the argument travels in the fighter's record and has to
    // be written before the jump. The same fields carry values to wall_dodge and into
    // j_counter_caught.
    if (plyr_pdata) plyr_pdata->exit_float_1 = x;
    return continue_at(j_blend_to_stance_in_x);
}
f32 blendexit(f32 x, s32 p) {
    // The version with one argument leaves exit_param_1 as an earlier routine set it; use this one
    // when the value matters.
    if (plyr_pdata) plyr_pdata->exit_param_1 = p;
    return blendexit(x);
}
f32 stance_exit(f32 b) {
    // The blend is started here and j_exit follows. The amounts given here lie between 0.04 and
    // 0.2, while those given to blendexit lie between 10 and 25, so the two are not
    // interchangeable.
    blend_to_stance(b);
    return exit_now();
}

// ---- Staggers.

// The common tail of the chest stumbles, from its planting on.
f32 chest_stumble_planted() {
    // Callers have already turned the victim and applied the hit effects. Grounding is on before
    // floor_now puts the body down. The end frame 47 is set after the blend call so that it
    // applies to the animation just started, which enters at frame 7.
    stick(true);
    floor_now();
    weight(1.3f);
    rate(0.7f);
    blend_to_ani_frame(shared(1), HOLD, 0.33f, 7.0f);
    set_anim_hiframe(47.0f);
    ani_to_blend_frame(15.0f);
    return stance_exit(0.1f);
}

f32 chest_stumble_both() {
    add_facial_damage(0.025f);
    face_opponent_now();
    wall_eligible_on();
    adjust_my_damage_multiplier(0.75f);
    return chest_stumble_planted();
}

f32 face1_combo(bool slow) {
    // The first fx call carries only the face damage, the second the sweat and the flags. The slow
    // form keeps rate 0.7 and needs about 25 ticks to frame 17, against 19 at 0.9 for the quick
    // one, which then goes up to 1.0.
    face_opponent_now();
    fx(0, 0, 0, 0, 0, 0, 0.025f);
    adjust_my_damage_multiplier(0.75f);
    force_away(3, 8, 0.1f, 0.9f);
    fx(0, 0, 0, 0, 1, 3, 0.0f);
    blend(shared(42), 0.2f);
    rate(slow ? 0.7f : 0.9f);
    ani_to_frame_x(17.0f);
    if (!slow) rate(1.0f);
    return stance_exit(0.2f);
}

// The face staggers that a wall behind turns into a slam.
f32 face2(s32 shake, s32 blood, s32 push_t, s32 push_n, f32 push_speed, f32 push_decay, u32 anim, bool from6) {
    face_opponent_now();
    // Eligibility has to be on by the time the push moves the victim, or a wall behind would not
    // turn the stagger into r_hit_wall.
    wall_eligible_on();
    fx(0, 1, shake, blood, 0, 0, 0.04f);
    force_away(push_t, push_n, push_speed, push_decay);
    if (from6) blend_to_ani_frame(shared(anim), HOLD, 0.33f, 6.0f);
    else blend(shared(anim), 0.33f);
    ani_to_blend_frame(10.0f);
    return stance10();
}

f32 gut3_onfeet_start() {
    // This is a first half and not an exit: both callers ignore the 0 it returns and play on to
    // frame 24. It leaves grounding off, so the caller has to bring the fighter back to the
    // ground.
    face_opponent_now();
    fx(2, 5, 1, 0, 0, 0, 0.0f);
    stick(false);
    blend(shared(37), 0.33f);
    rate(0.85f);
    return 0.0f;
}

f32 chest2_separate(s32 shake, bool boss) {
    face_opponent_now();
    wall_eligible_on();
    fx(2, 4, shake, 10, 0, 0, 0.025f);
    if (boss) {
        random_hit(12);
        random_hit(0);
    }
    stick(true);
    floor_now();
    force_away(9, 8, 0.1f, 0.9f);
    weight(1.0f);
    rate(0.7f);
    // The same animation as in chest_stumble_planted, but switched to without a blend amount and
    // from no given frame, so that the end frame and the wait after it are the same while the
    // entry is abrupt.
    glitch_to_ani(shared(1), HOLD);
    set_anim_hiframe(47.0f);
    ani_to_blend_frame(15.0f);
    return stance_exit(0.1f);
}

// ---- Launches and falls.

f32 chin3(bool b) {
    face_opponent_now();
    adjust_my_damage_multiplier(0.6f);
    chin3_max_air_hit_check();
    if (b) face_opponent_now();
    fx(0, 2, 1, 3, 0, 0, 0.05f);
    stick(false);
    // The b form bleeds and is thrown faster, with 0.14 and -0.006 against 0.11 and -0.004. The
    // order after landing differs too: here the ground hook comes before the impact effect, in the
    // other form after it.
    if (b) {
        face_bleed_me(3);
        away(0.025f);
        launch_n_land_ani(shared(81), 427, 0.0f, 0.0f, 25.0f, 0.14f, -0.006f, 0.2f);
        ground_hook();
        fx(4, 9, 1, 0, 0, 0, 0.0f);
    } else {
        away(0.02f);
        launch_n_land_ani(shared(81), 0, 0.0f, 0.0f, 25.0f, 0.11f, -0.004f, 0.2f);
        random_hit(5);
        fx(4, 9, 1, 0, 0, 0, 0.0f);
        ground_hook();
    }
    back_rollup_check();
    rate(1.0f);
    ani_to_end();
    return continue_at(j_getup_back_6);
}

// The head rock both head falls start with.
void head3_rock() {
    // This steps the animation and so takes several ticks; whatever a caller writes after it
    // happens once the rock is over. The 0.05 of face damage here comes on top of the 0.05 that
    // both callers apply first.
    face_opponent_now();
    fx(2, 5, 1, 0, 0, 0, 0.05f);
    random_hit(3);
    blend(shared(88), 0.5f);
    rate(1.5f);
    ani_to_frame_x(9.0f);
    rate(2.5f);
    ani_to_blend_frame(4.0f);
}

f32 sidehead3_dive(u32 mirror, bool opposite) {
    face_opponent_now();
    fx(0, 2, 1, 0, 0, 0, 0.05f);
    tightrope_restrictions_off();
    stick(false);
    face_bleed_me(2);
    pelm_function(0);
    newani_to_frame_x(shared(84), mirror, 22.0f, 1.0f, 1.0f, 0.2f);
    ground_hook();
    if (opposite) {
        // The landing call gets only zeros here, and the voice and shake come from the call after
        // it. The other form hands its sounds and shake to land_chores and adds the impact effect.
        land_chores(0, 0, 0.0f, 0.0f);
        shake_hit_voice(2, 9, 9, 0.02f);
    } else {
        land_chores(484, 484, 2.0f, 0.02f);
        fx(4, 9, 1, 0, 0, 0, 0.0f);
    }
    ani_to_end();
    return continue_at(j_getup_back_3);
}

// ---- Sweeps.

enum sweep_faces : u8 { FACE_KEEP, FACE_MINE, FACE_BOTH };
// One sweep: in and out are entries of the shared table, and each rate belongs to the animation of
// the same side. In the four sweeps below, animation 73 goes with 0.8 and animations 74 and 75
// with 1.0, so a swapped pair needs its rates swapped too.
struct sweep {
    u32 in, out;
    f32 rate_in, rate_out;
    // An angle in radians against the attacker's facing, not a speed. The sweeps out use -1.57 and
    // those in 1.57, a quarter turn to either side; the speed is the fixed 0.08 in feet3.
    f32 slide;
    sweep_faces faces;
    // Together these place the ground hook. With neither set it does not run; with dust_after
    // alone it runs after the landing; with both it runs before the landing and a rollup check
    // follows.
    bool dust_after, hook_before;
};

f32 feet3(const sweep& s) {
    face_opponent_now();
    fx(2, 7, 0, 0, 0, 0x10, 0.0f);
    if (qxobj* o = plyr_obj) o->placement_flags &= u8(~FOBJ_TIGHTROPE);
    if (s.faces == FACE_BOTH) clear_both_face_opponent_flags();
    else if (s.faces == FACE_MINE) clear_my_face_opponent_flag();
    blend_to_ani_INOUT(shared(s.in), shared(s.out), 0.2f, s.rate_in, s.rate_out);
    myvel_his_angle_y_INOUT(s.slide, 0.08f, 0.08f);
    ani_to_frame_x(20.0f);
    if (s.hook_before) ground_hook();
    land_chores(426, 625, 3.0f, 0.03f);
    if (s.dust_after) {
        if (!s.hook_before) ground_hook();
        truv_function(2);
        if (s.hook_before) back_rollup_check();
    }
    ani_to_end();
    return continue_at(j_getup_back_9);
}

// ---- Block reactions.

f32 block_hit(bool ground, s32 kind, s32 shake, s32 t, s32 n, f32 speed, f32 decay, s32 cam_count, f32 cam_amp) {
    // The old velocity is cleared first so that it does not add to the push. A cam_count of 0
    // means no camera shake, and cam_amp is then ignored.
    stop_me();
    if (ground) init_ground_move();
    blocked_fx(kind, shake, 0, 0);
    force_away(t, n, speed, decay);
    if (cam_count) shake_camera(cam_count, cam_amp);
    return continue_at(j_block_common_reaction);
}

// The standing guard's blocked-hit cycle, by the state the block stood in.
struct block_step {
    u32 state;
    u32 anim;
};
// A blocked hit resumes the guard at the step it was in: a victim hit in ST_BLOCK_STEP_2 goes back
// to that state with animation 168. The first entry also serves as the plain standing guard.
constexpr block_step kBlockCycle[] = {
    {ST_BLOCK, 161}, {ST_BLOCK_STEP_1, 164}, {ST_BLOCK_STEP_2, 168}, {ST_BLOCK_STEP_3, 171}};

void resume_guard(qxpdata_plyr* r, const block_step& s, f32 b) {
    // Marks the attacker's current attack as seen, so that the guard does not take the one just
    // blocked for a new one.
    r->seen_attack_counter = get_his_attack_counter();
    set_my_state(s.state);
    blend_to_ani(shared(s.anim), LOOP, b);
}

// ---- Special moves.

void same_xz() {
    // Height is left alone. r_dorvek_stomp passes this as the callback of its frame loop, so it
    // has to cope with either object being absent at any step.
    qxobj* o = plyr_obj;
    const qxobj* h = his_obj;
    if (!o || !h) return;
    o->pos.x = h->pos.x;
    o->pos.z = h->pos.z;
    o->motion_flags |= QXOBJ_POS_DIRTY;
}

// Steps one frame a tick until the frame reaches target, leaving early (stopped) when the victim
// is within 0.65 of the boss or has started to move apart: 1 when it let the victim go.
bool breath_pull_to(f32 target) {
    // The distances are squared: 0.4225 is 0.65 times 0.65. The first pass compares the distance
    // with itself, so moving apart can count only from the second. As previous follows every tick,
    // only a growth above 0.01 within one tick lets go. A false result also covers an animation
    // that is absent or stands still.
    f32 previous = xz_distance_between_players();
    for (s32 n = ticks_to_frame(target); n > 0 && frame() < target; --n) {
        const f32 d = xz_distance_between_players();
        if (d <= 0.4225f || d > previous + 0.01f) {
            myvel_his_angle_y(0.0f, 0.0f, 0.0f);
            return true;
        }
        previous = d;
        ani_1_frame();
        nap(1.0f);
    }
    return false;
}

// The longest the eye laser holds its victim when the attacker never signals the beam's end.
constexpr s32 kEyeLaserMaxTicks = 600;
// The longest the caught attacker waits on the reverser's hold.
constexpr s32 kCounterHoldMaxTicks = 90;

} // namespace

// ---- Staggers.

f32 r_face1a() {
    face_opponent_now();
    fx(0, 0, 0, 4, 1, 0, 0.025f);
    blend_to_ani_frame(shared(41), HOLD, 0.33f, 6.0f);
    return stance10();
}
f32 r_face1_combo() {
    return face1_combo(false);
}
f32 r_face1_comboslow() {
    return face1_combo(true);
}
f32 r_face2a() {
    return face2(0, 1, 3, 8, 0.1f, 0.9f, 0, true);
}
f32 r_face2_spin() {
    return face2(1, 2, 2, 8, 0.1f, 0.7f, 87, false);
}
f32 r_face2_crack() {
    // The animation of r_face2a, but from its start and not from frame 6, with a push that starts
    // faster and decays sooner.
    return face2(1, 1, 3, 4, 0.2f, 0.6f, 0, false);
}
f32 r_feet1a() {
    face_opponent_now();
    fx(2, 4, 0, 0, 0, 0x10, 0.0f);
    force_away(3, 8, 0.1f, 0.9f);
    blend(shared(70), 0.33f);
    ani_to_blend_frame(10.0f);
    return stance10();
}
f32 r_gut1a_comboslow() {
    fx(2, 3, 0, 0, 0, 0, 0.0f);
    adjust_my_damage_multiplier(0.75f);
    blend(shared(23), 0.2f);
    rate(0.8f);
    return stance10();
}
f32 r_gut3_onfeet() {
    gut3_onfeet_start();
    ani_to_frame_x(24.0f);
    init_ground_move();
    return stance_exit(0.04f);
}
f32 r_gut3_onfeet_hard() {
    gut3_onfeet_start();
    weight(1.6f);
    // The lean weight differs from r_gut3_onfeet, and after frame 24 the fighter is planted
    // explicitly, because gut3_onfeet_start took the grounding off.
    ani_to_frame_x(24.0f);
    stick(true);
    floor_now();
    player_feet_land_chores();
    ani_to_blend_frame(10.0f);
    return stance10();
}
f32 r_chest2_stumble() {
    face_opponent_now();
    fx(2, 4, 0, 0, 0, 0, 0.0f);
    return chest_stumble_both();
}
f32 r_chest2_stumble_shake() {
    // The multiplier is adjusted here and once more in chest_stumble_both, so this reaction gets
    // two adjustments where r_chest2_stumble gets one.
    adjust_my_damage_multiplier(0.75f);
    face_opponent_now();
    fx(2, 2, 1, 11, 0, 0, 0.0f);
    random_hit(5);
    return chest_stumble_both();
}
f32 r_chest2_comboend() {
    face_opponent_now();
    wall_eligible_on();
    fx(2, 4, 0, 13, 0, 0, 0.025f);
    return chest_stumble_planted();
}
f32 r_chest2_separate() {
    return chest2_separate(0, false);
}
f32 r_uzgrath_separate() {
    return chest2_separate(1, true);
}
f32 r_hexmor_piston_hi() {
    face_opponent_now();
    fx(0, 1, 5, 4, 0, 0, 0.025f);
    blend(shared(0), 0.33f);
    weight(0.0f);
    ani_to_blend_frame(10.0f);
    return stance10();
}
f32 r_hexmor_piston_lo() {
    face_opponent_now();
    fx(2, 4, 5, 0, 0, 0, 0.0f);
    adjust_my_damage_multiplier(0.75f);
    blend(shared(23), 0.2f);
    weight(0.0f);
    ani_to_frame_x(20.0f);
    return blendexit(15.0f, 0);
}
f32 r_null() {
    nap(8.0f);
    return stance_exit(0.1f);
}

// ---- Launches and falls.

f32 r_face3_onback() {
    face_opponent_now();
    face_opponent_now();
    wall_eligible_on();
    stick(false);
    fx(0, 2, 1, 3, 0, 0, 0.05f);
    away(0.07f);
    launch_n_land_ani(shared(79), 0, 0.0f, 0.0f, 24.0f, 0.1f, -0.007f, 0.2f);
    fx(4, 9, 1, 0, 0, 0, 0.0f);
    ground_hook();
    rate(2.0f);
    back_rollup_check();
    ani_to_end();
    return continue_at(j_getup_back_6);
}
f32 r_chin3a() {
    return chin3(false);
}
f32 r_chin3b() {
    return chin3(true);
}
f32 r_head3_onback() {
    face_opponent_now();
    fx(0, 0, 0, 3, 0, 3, 0.05f);
    head3_rock();
    blend(shared(89), 0.2f);
    rate(0.8f);
    ani_to_frame_x(27.0f);
    ground_hook();
    fx(4, 8, 1, 0, 0, 0, 0.0f);
    back_rollup_check();
    ani_to_end();
    return continue_at(j_getup_back_6);
}
f32 r_head3_onbutt() {
    face_opponent_now();
    add_facial_damage(0.05f);
    stick(false);
    head3_rock();
    pelm_function(0);
    away(0.03f);
    launch_n_land_ani(shared(92), 0, 10.0f, 2.0f, 30.0f, 0.13f, -0.01f, 0.25f);
    fx(4, 8, 1, 0, 0, 0, 0.0f);
    ani_to_end();
    return continue_at(j_getup_sit_6);
}
f32 r_gut3_onbutt() {
    face_opponent_now();
    fx(2, 5, 1, 0, 0, 0, 0.0f);
    stick(false);
    force_away(3, 8, 0.1f, 0.9f);
    blend(shared(35), 0.33f);
    ani_to_frame_x(18.0f);
    ground_hook();
    // hi_frame() is read after the blend, so it is the end of the fall animation and not of the
    // one the hit interrupted.
    ani_to_fall_to_frame(426, 24.0f, hi_frame());
    nap(10.0f);
    return continue_at(j_getup_sit_12);
}
f32 r_sidehead3_dive() {
    return sidehead3_dive(1, false);
}
f32 r_sidehead3_dive_opposite() {
    return sidehead3_dive(2, true);
}

void sidehead3_spin_launch(f32 vertical_speed, f32 g) {
    // Speed and gravity are read back from the object, so the rate fits what the launch really
    // set. With 0.06 and -0.003 the flight lasts 2 * 0.06 / 0.003 = 40 ticks and the rate becomes
    // 27 / 40 = 0.675. The wait at the end covers any remainder between frame 27 and the floor.
    launch_me_up(vertical_speed, g);
    const qxobj* o = plyr_obj;
    const f32 vy = o ? o->vel.y : vertical_speed;
    const f32 gy = o && o->gravity != 0.0f ? o->gravity : g;
    // The flight lasts |2 vy / g| ticks: frame 27 falls on the landing.
    if (gy != 0.0f) rate(27.0f / std::fabs(2.0f * vy / gy));
    ani_to_frame_x(27.0f);
    wait_to_land();
}

f32 r_sidehead3_spin() {
    face_opponent_now();
    fx(0, 2, 1, 3, 0, 0, 0.05f);
    tightrope_restrictions_off();
    stick(false);
    myvel_his_angle_y(-0.71f, 0.03f, 0.03f);
    // This rate gives way when sidehead3_spin_launch works out its own from the flight time.
    rate(0.7f);
    blend(shared(80), 0.33f);
    sidehead3_spin_launch(0.06f, -0.003f);
    tightrope_restrictions_on();
    shake_camera(3, 0.03f);
    ani_to_end();
    blend_to_stance(0.1f);
    // The stance blend is already running, so control goes straight to p_joy_loop and not through
    // j_exit as stance_exit would do.
    return continue_at(p_joy_loop);
}

// ---- Sweeps.

f32 r_feet3_sweptout_rev() {
    return feet3({74, 73, 1.0f, 0.8f, -1.57f, FACE_BOTH, false, false});
}
f32 r_feet3_sweptin_rev() {
    return feet3({74, 73, 1.0f, 0.8f, 1.57f, FACE_KEEP, false, false});
}
f32 r_feet3_swept_in() {
    return feet3({73, 75, 0.8f, 1.0f, 1.57f, FACE_MINE, true, false});
}
f32 r_feet3_swept_out() {
    return feet3({75, 73, 1.0f, 0.8f, -1.57f, FACE_MINE, true, true});
}

// ---- Hits in the air.

f32 r_hit_airborn1() {
    face_opponent_now();
    stick(false);
    if (qxpdata_plyr* r = plyr_pdata) ++r->combo_air_hits;
    shake_hit_voice(0, 0, 6, 0.0f);
    away(0.05f);
    launch_n_land_ani(shared(85), 484, 0.0f, 0.0f, 31.0f, 0.1f, -0.006f, 0.33f);
    shake_hit_voice(2, 9, 10, 0.02f);
    back_rollup_check();
    rate(1.0f);
    // The fall reaches frame 31 in the air, and only five more frames play before the get-up; the
    // animation is not run to its end.
    ani_to_frame_x(36.0f);
    return continue_at(j_getup_back_6);
}
f32 r_enough_air_already() {
    face_opponent_now();
    block_flags(0);
    stick(false);
    pelm_function(0);
    face_bleed_me(3);
    shake_hit_voice(2, 1, 7, 0.02f);
    away(0.07f);
    launch_n_land_ani(shared(51), 484, 0.0f, 0.0f, 28.0f, 0.05f, -0.008f, 0.33f);
    shake_hit_voice(2, 9, 10, 0.02f);
    back_rollup_check();
    rate(1.0f);
    ani_to_end();
    return continue_at(j_getup_front_12);
}

// ---- The wall slam.

f32 r_hit_wall() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return exit_now();
    increment_trial_state_value(31, 1);
    adjust_my_damage_multiplier(0.6f);
    set_my_state(ST_WALL_SLAMMED);
    init_air_move_no_aniproc();
    damage_me(0.06f);
    // The counters in the victim's record count hits taken, so the slam adds one to each. The
    // attacker's own streak is cleared because he has just scored.
    ++r->combo_hits;
    ++r->hit_streak;
    if (his_pdata) his_pdata->hit_streak = 0;
    shake_hit_voice(2, 9, 10, 0.02f);
    fx_wall_slam(plyr_obj);
    blend_to_ani(shared(99), HOLD, 0.5f);
    rate(0.8f);
    ani_to_frame_x(7.0f);
    gravity(-0.0075f);
    // The computer chooses its dodge at once and skips the window below. The direction goes
    // through exit_param_1, the same field that carries a player's stick state to wall_dodge.
    if (r->computer_controlled) {
        r->exit_param_1 = 1 + randu0(2);
        return continue_at(wall_dodge);
    }
    // The player's window runs from frame 7 to frame 23, about 20 ticks at rate 0.8. The record is
    // fetched again in each pass because the loop sleeps. Stick states 1 and 2 dodge; any other is
    // stored too, but the wait goes on.
    for (s32 n = ticks_to_frame(23.0f); n > 0 && frame() < 23.0f; --n) {
        r = plyr_pdata;
        const s32 stick_state = my_joypad_state_5();
        if (r) r->exit_param_1 = stick_state;
        if (stick_state == 1 || stick_state == 2) return continue_at(wall_dodge);
        ani_1_frame();
        nap(1.0f);
    }
    ani_to_blend_frame(10.0f);
    if (qxobj* o = plyr_obj) o->placement_flags &= u8(~FOBJ_PINNED);
    check_for_combo_message();
    return continue_at(j_exit_blend_stance);
}

// ---- Throw landings.

f32 r_throw() {
    face_opponent_now();
    blend(shared(157), 0.2f);
    rate(1.0f);
    ani_to_frame_x(39.0f);
    land_chores(426, 625, 3.0f, 0.03f);
    ani_to_end();
    // 3.14 rather than a half turn: the thrown fighter lies a hair off the line.
    if (qxobj* o = plyr_obj) {
        // The turn and the switch to animation 132 happen in the same tick with no sleep between
        // them, so the body is not shown turned in the old pose. Keep the two together.
        o->ang.y += 3.14f;
        o->motion_flags |= QXOBJ_ANG_DIRTY;
    }
    if (qxpdata_anim* p = plyr_anim_pdata) set_anim_script(p, shared(132), HOLD);
    return continue_at(j_getup_back_12);
}
f32 r_judo_throw1() {
    glitch_to_ani(his_style(95), HOLD);
    ani_to_end();
    return continue_at(j_getup_back_12);
}
f32 r_post_surf_throw() {
    if (stay_down_check() == 1) {
        // j_stay_down_dead takes no argument, so the pose has to be in the record before the jump.
        if (plyr_pdata) plyr_pdata->lying_pose = 1;
        return continue_at(j_stay_down_dead);
    }
    force_away(10, 16, 0.1f, 0.9f);
    nap(10.0f);
    tightrope_restrictions_on();
    glitch_to_ani(shared(128), HOLD);
    rate(1.2f);
    return stance10();
}

// ---- Block reactions.

f32 r_block_hit_p1() {
    return block_hit(true, 10, 0, 2, 4, 0.15f, 0.5f, 0, 0.0f);
}
f32 r_block_hit_p3() {
    return block_hit(true, 10, 0, 2, 5, 0.25f, 0.4f, 0, 0.0f);
}
f32 r_block_hit_p5() {
    return block_hit(true, 11, 5, 3, 8, 0.2f, 0.85f, 2, 0.02f);
}
f32 r_block_hit_by_uzgrath() {
    // The one block reaction here that skips init_ground_move; it also has the fastest push, at
    // 0.3.
    return block_hit(false, 11, 5, 2, 10, 0.3f, 0.9f, 2, 0.03f);
}
f32 r_block_hit_projectile() {
    return block_hit(true, 5, 0, 2, 5, 0.25f, 0.4f, 0, 0.0f);
}

f32 j_block_common_reaction() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return exit_now();
    if (r->fighter_id == 8) return continue_at(uzgrath_block_reaction);
    // What matters is how the victim stood when the hit came, and the current state may already be
    // that of the reaction. A computer fighter that was not guarding goes to x_block.
    const u32 prev = r->previous_state;
    if (r->computer_controlled && !(prev & STATE_BLOCKING)) return continue_at(x_block);
    const bool weapon = should_i_weapon_block() != 0;
    if (prev & STATE_LOW) {
        // Entry 19 counts blocked hits of both heights; 20 goes with the low ones and 21 with the
        // standing ones.
        increment_trial_state_value(19, 0);
        increment_trial_state_value(20, 0);
        init_ground_move();
        set_my_state(ST_DUCK_BLOCKED_HIT);
        idle_playback();
        blend_to_ani(weapon ? my_style_anim(15) : shared(176), HOLD, 0.2f);
        rate(1.0f);
        ani_to_end();
        plain_playback();
    } else {
        increment_trial_state_value(19, 0);
        increment_trial_state_value(21, 0);
        if (weapon) {
            set_my_state(ST_BLOCK);
            blend_to_ani(my_style_anim(9), HOLD, 0.1f);
            rate(1.0f);
        } else if (!(prev & STATE_BLOCKING)) {
            resume_guard(r, kBlockCycle[0], 0.5f);
        } else {
            // A guarding state outside the table matches nothing, which leaves the state and the
            // animation as they are; the checks below then decide the exit.
            for (const block_step& s : kBlockCycle)
                if (s.state == prev) resume_guard(r, s, 0.5f);
        }
    }
    // The choice is made after the reaction, from what the fighter does now, so a victim can be
    // hit low and come out standing. In that case the state still has STATE_LOW and the standing
    // guard is started from its first step.
    if (am_i_duck_blocking()) {
        blend_to_ani(weapon ? my_style_anim(14) : shared(175), LOOP, 0.2f);
        return continue_at(j_duck_block_loop);
    }
    if (am_i_blocking()) {
        if ((r = plyr_pdata) && (r->state & STATE_LOW)) resume_guard(r, kBlockCycle[0], 0.1f);
        return continue_at(j_block_loop);
    }
    return stance_exit(0.1f);
}

// ---- The counter.

f32 r_counter_catch_med() {
    show_reversal();
    snd_req(455);
    blend_to_ani(shared(178), LOOP, 0.1f);
    rate(1.0f);
    plain_playback();
    set_my_state(ST_CAUGHT_WITH_COUNTER);
    // The two naps set the pace for j_counter_caught. If both routines start together, the holding
    // state lasts from tick 20 to tick 90, when the opponent is sent into reaction 151.
    nap(20.0f);
    set_my_state(ST_HOLDING_CAUGHT);
    nap(70.0f);
    reaction_xfer_him(151, 2, 0.0f);
    return blendexit(20.0f, 0);
}

f32 j_counter_caught() {
    init_ground_move_no_aniproc();
    stop_me();
    random_voice(11);
    shake_hit_voice(2, 6, 7, 0.02f);
    disable_blocking();
    const s32 region = plyr_pdata ? plyr_pdata->exit_param_1 : 0;
    // Regions 6 to 9 select animations 186 to 189, so region 8 plays 188. Any other value keeps
    // the animation that is running.
    if (region >= 6 && region <= 9) blend_to_ani(shared(186 + u32(region - 6)), LOOP, 0.1f);
    rate(1.0f);
    plain_playback();
    // 22 ticks is just longer than the 20 the holder needs to reach ST_HOLDING_CAUGHT. A shorter
    // nap would find the earlier state, and the wait below would end at once. If the hold breaks
    // off or outlasts the limit, the victim is released through the abort routine.
    nap(22.0f);
    for (s32 n = 0; n < kCounterHoldMaxTicks && his_state() == ST_HOLDING_CAUGHT; ++n) nap(1.0f);
    nap(15.0f);
    return continue_at(r_counter_caught_abort);
}

f32 r_counter_caught_abort() {
    block_flags(0);
    blend_to_fstance(0.05f);
    return exit_now();
}

// ---- Special moves.

f32 r_uzgrath_breath() {
    damage_me(0.12f);
    rotate_towards_him(0.2f);
    glitch_to_ani(his_style(96), HOLD);
    init_air_move();
    random_voice(15);
    pull(0.24f);
    // The pull speed set above stays in force through all four calls of breath_pull_to. Any of
    // them can end the routine early by reporting that the victim was let go; the end below is
    // reached only when none did.
    if (breath_pull_to(21.0f)) return continue_at(r_uzgrath_breath_bounce);
    ani_to_end();
    for (s32 i = 0; i < 3; ++i) {
        glitch_to_ani(his_style(97), HOLD);
        if (breath_pull_to(39.0f)) return continue_at(r_uzgrath_breath_bounce);
        ani_to_end();
    }
    back_rollup_check();
    ani_to_end();
    init_ground_move();
    return exit_now();
}

f32 r_uzgrath_breath_bounce() {
    // r_call_script_function takes no argument and finds the function number in the record, so it
    // is written before the jump.
    if (plyr_pdata) plyr_pdata->reaction_function = 48;
    return continue_at(r_call_script_function);
}

f32 r_volkrash_iceball() {
    init_air_move_no_aniproc();
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return exit_now();
    const u32 prev = r->previous_state;
    // A victim that was already frozen is not frozen again: the attacker gets reaction 121
    // instead, and the victim returns to its stance.
    if (prev == ST_FROZEN || prev == ST_FROZEN_AIR) {
        reaction_xfer_him(121, 2, 0.0f);
        return stance_exit(0.05f);
    }
    set_my_state(prev == ST_AIR_REACTION || prev == ST_AIR_ATTACK ? ST_FROZEN_AIR : ST_FROZEN);
    block_flags(1);
    freeze_player();
    play_sound_1(162);
    if (am_i_airborn()) {
        init_air_move_no_aniproc();
        // The victim hangs still for 120 ticks, and only then does gravity take it down. It stays
        // frozen until it has landed.
        stop_me();
        nap(120.0f);
        gravity(-0.01f);
        wait_to_land();
        unfreeze_player();
        block_flags(0);
        set_my_state(ST_NORMAL);
        fx(4, 8, 1, 0, 0, 0, 0.0f);
        face_opponent_now();
        qxobj* o = plyr_obj;
        if ((r = plyr_pdata) && o) {
            // Jumping straight to frame 23 of the fall and stepping once can shift the body, so
            // the landing place is kept in the record and put back afterwards.
            r->exit_float_1 = o->pos.x;
            r->exit_float_2 = o->pos.z;
        }
        glitch_to_ani(shared(79), HOLD);
        set_frame(23.0f);
        ani_1_frame();
        if ((r = plyr_pdata) && (o = plyr_obj)) {
            o->pos.x = r->exit_float_1;
            o->pos.z = r->exit_float_2;
            o->motion_flags |= QXOBJ_POS_DIRTY;
        }
        back_rollup_check();
        ani_to_end();
        return continue_at(j_getup_back_6);
    }
    stop_me();
    init_ground_move();
    blend_to_ani(his_own(20), HOLD, 0.2f);
    ani_to_end();
    nap(40.0f);
    unfreeze_player();
    set_my_state(ST_NORMAL);
    return blendexit(25.0f, 1);
}

f32 r_iceball_reversal() {
    face_opponent_now();
    set_my_state(ST_FROZEN);
    block_flags(1);
    clear_my_face_opponent_flag();
    freeze_player();
    play_sound_1(162);
    nap(180.0f);
    unfreeze_player();
    set_my_state(ST_NORMAL);
    return blendexit(25.0f, 1);
}

f32 r_pelskor_blade() {
    qxobj* o = plyr_obj;
    if (const qxobj* h = his_obj; o && h) {
        // Puts the victim 2 units in front of the attacker, so that the two animations meet: with
        // yaw 0 that is z + 2, with a quarter turn x + 2. Sideways speed is cleared so that it
        // stays there.
        const f32 yaw = reduce_angle_20bit(h->ang.y);
        o->pos.x = h->pos.x + 2.0f * std::sin(yaw);
        o->pos.z = h->pos.z + 2.0f * std::cos(yaw);
        o->vel.x = o->vel.z = 0.0f;
        o->gravity = -0.0075f;
        o->motion_flags |= QXOBJ_POS_DIRTY;
    }
    face_opponent_now();
    wall_eligible_off();
    shake_camera(6, 0.02f);
    random_voice(4);
    blend_to_ani(his_own(20), HOLD, 0.1f);
    weight(0.0f);
    rate(0.75f);
    plain_playback();
    snd_req(224);
    // The animation runs on in its own process; 18 ticks a round at most as many rounds as
    // frames are left.
    for (s32 n = ticks_to_frame(hi_frame() - 20.0f); n > 0 && frame() < hi_frame() - 20.0f &&
                                                     his_state() != ST_ARM_BLADE_RETRACT;
         n -= 18) {
        pelm_function(0);
        nap(9.0f);
        snd_req(428);
        nap(9.0f);
        snd_req(428);
    }
    idle_playback();
    init_ground_move();
    face_bleed_me(1);
    face_opponent_now();
    snd_req(428);
    force_away(3, 8, 0.2f, 0.8f);
    blend_to_ani(shared(110), HOLD, 0.5f);
    set_ani_speed(0.5f);
    ani_to_frame_x(20.0f);
    return stance10();
}

f32 r_dorvek_stomp() {
    face_opponent_now();
    // Repelling has to be off before same_xz holds the victim on the attacker's spot up to frame
    // 8, or the two would be forced apart.
    disable_both_repel_flags();
    fx(2, 5, 1, 10, 0, 0, 0.05f);
    blend(shared(63), 0.2f);
    ani_to_frame_x_call(same_xz, 8.0f);
    fx(4, 8, 1, 0, 0, 0, 0.0f);
    init_ground_move();
    ani_to_end();
    nap(20.0f);
    return continue_at(j_getup_front_12);
}

f32 r_soul_steal() {
    face_opponent_now();
    vordask_function(31);
    random_voice(15);
    force_away(3, 4, 0.2f, 0.6f);
    blend(shared(1), 0.1f);
    return blendexit(15.0f, 0);
}

f32 r_hulvoth_slam() {
    start_orbelth_supermove_reaction(plyr_obj, 60.0f);
    fx(2, 5, 4, 0, 0, 2, 0.0f);
    snd_req(174);
    init_air_move();
    face_opponent_now();
    stop_me();
    // A positive gravity lifts the victim: from rest, 50 ticks at 0.0018 raise it by about 2.25
    // units. The -0.1 that follows brings it down hard.
    gravity(0.0018f);
    plain_playback();
    blend_to_ani(his_own(20), LOOP, 0.1f);
    nap(50.0f);
    gravity(-0.1f);
    snd_req(409);
    blend(shared(107), 0.2f);
    rate(1.0f);
    ani_to_frame_x(6.0f);
    wait_to_land();
    vordask_function(20);
    damage_me(0.07f);
    set_my_state(ST_SLAM_LAUNCHED);
    init_air_move();
    fx(4, 9, 1, 0, 0, 2, 0.0f);
    snd_req(178);
    rate(0.6f);
    launch_me_up(0.08f, -0.003f);
    // Half a turn and a negative speed cancel out, so the bounce carries the victim along its own
    // facing at about 0.04.
    myvel_my_angle_y(3.1428f, -0.04f, -0.04f);
    ani_to_frame_x(34.0f);
    set_my_state(ST_HIT_REACTION);
    fx(4, 9, 1, 0, 0, 2, 0.0f);
    random_hit(9);
    vordask_function(20);
    init_ground_move();
    stop_me();
    ani_to_end();
    return continue_at(j_getup_back_6);
}

f32 r_fan_lift() {
    adjust_my_damage_multiplier(0.6f);
    face_opponent_now();
    set_my_state(ST_SPECIAL_MOVE);
    plain_playback();
    block_flags(1);
    random_voice(7);
    blend_to_ani(his_own(20), LOOP, 0.1f);
    rate(1.0f);
    force_away(8, 8, 0.1f, 0.85f);
    nap(30.0f);
    // A slow drift back toward the attacker.
    force_away(100, 10, -0.03f, 0.95f);
    nap(120.0f);
    return stance10();
}

f32 r_esp1_A() {
    face_opponent_now();
    play_sound_1(174);
    start_orbelth_supermove_reaction(plyr_obj, 100.0f);
    fx(2, 4, 4, 0, 0, 2, 0.0f);
    blend(his_own(24), 0.1f);
    gravity(-0.0075f);
    rate(0.8f);
    ani_to_blend_frame(10.0f);
    return blendexit(10.0f);
}

f32 r_esp1_B() {
    face_opponent_now();
    // With no gravity and no vertical speed the victim stays at its height while it is pulled in.
    if (qxobj* o = plyr_obj) {
        o->gravity = 0.0f;
        o->vel.y = 0.0f;
    }
    clear_my_face_opponent_flag();
    random_voice(15);
    play_sound_1(175);
    vordask_function(19);
    wall_eligible_on();
    pull(0.16f);
    blend(his_own(21), 0.1f);
    ani_to_end();
    blend_to_ani(his_own(22), LOOP, 0.1f);
    // The limit is a squared distance, 1.5 units, and 30 ticks end the wait if the victim does not
    // get that close.
    for (s32 n = 0; n < 30 && xz_distance_between_players() > 2.25f; ++n) {
        ani_1_frame();
        nap(1.0f);
    }
    ani_loop_more_frames(7.0f);
    blend(his_own(23), 0.1f);
    ani_to_frame_x(19.0f);
    fx(4, 9, 1, 0, 0, 0, 0.0f);
    damage_me(0.14f);
    ani_to_end();
    return continue_at(j_getup_front_12);
}

// The victim stays still in its reaction state, as with the empty reaction.
f32 r_esp1_C() {
    return r_ZZZZZZZ();
}

f32 r_summon_flames() {
    face_opponent_now();
    fx(0, 2, 0, 0, 0, 2, 0.0f);
    blend(his_own(21), 0.2f);
    rate(1.0f);
    ani_to_end();
    blend(his_own(22), 0.5f);
    ani_to_end();
    blend(his_own(23), 0.1f);
    ani_to_end();
    return blendexit(15.0f);
}

f32 r_vrego_eye_laser() {
    face_opponent_now();
    vyk_call(49);
    fx(0, 2, 0, 0, 0, 2, 0.0f);
    blend_to_ani(his_own(20), LOOP, 0.1f);
    rate(0.8f);
    vordask_function(4);
    // The animation loops, so in practice the attacker's state ends the hold, and the tick limit
    // does so if that state does not come. Without an animation record the loop still waits in the
    // same way.
    for (s32 n = 0; n < kEyeLaserMaxTicks && frame() <= hi_frame() && his_state() != ST_EYE_LASER_END; ++n) {
        if (qxpdata_anim* p = plyr_anim_pdata) {
            advance_anim(p);
            pose_anim(p, 1);
        }
        nap(1.0f);
    }
    return blendexit(15.0f);
}

f32 r_vezhrak_spear_1() {
    face_opponent_now();
    stop_me();
    init_air_move();
    vyk_call(49);
    set_my_state(ST_SPEARED_PULLED);
    fx(2, 5, 1, 0, 0, 0, 0.0f);
    pelm_function(9);
    blend(his_own(25), 0.1f);
    ani_to_frame_x(83.0f);
    set_my_state(ST_SPEARED_SECOND);
    ani_to_end();
    return stance10();
}

f32 r_vezhrak_spear_2() {
    blend(his_own(26), 0.1f);
    ani_to_end();
    snd_req(411);
    pull(0.13f);
    blend_to_ani(his_own(27), LOOP, 0.1f);
    rate(0.75f);
    // At 0.13 a tick, 80 ticks cover about 10 units, so the limit matters when something holds the
    // victim back. The stop_me that follows ends the pull, which would otherwise go on.
    for (s32 n = 0; n < 80 && xz_distance_between_players() > 1.0f; ++n) nap(1.0f);
    init_ground_move();
    stop_me();
    set_my_state(ST_ON_SPEAR);
    blend(his_own(20), 0.2f);
    rate(1.2f);
    return blendexit(20.0f, 1);
}

f32 r_okthar_shocker_fall() {
    blend_to_ani(his_own(20), LOOP, 0.1f);
    rate(1.0f);
    plain_playback();
    // A looping animation has no end to wait for, so this nap alone sets how long the shock lasts.
    nap(60.0f);
    init_ground_move();
    return continue_at(j_exit_blend_stance);
}
