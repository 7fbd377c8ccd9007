/*
 * Runs the boss fighter's special moves as process routines that hand over to one another through
 * continue_at. The taunt and the two deaths hide the opponent, fill a camera record and move the
 * camera process to a program that reads it. The guard compares the opponent's attack counter with
 * the last value seen to tell a new attack from an old one. Objects and records are fetched again
 * after a sleep, since they may go while a routine waits.
 */
#include "fight/boss.h"

#include "effects/blood.h"
#include "effects/zol_boss.h"
#include "effects/zol.h"
#include "fight/vyk.h"
#include "fight/forces.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/moves.h"
#include "fight/reactions.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "opponent/ai_defence.h"
#include "opponent/ai_hit_fx.h"
#include "render/image.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/tunes.h"
#include "stage/cam.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

// ---- Reactions.

namespace {

struct remap_group {
    s32 to;
    std::initializer_list<s32> from;
};

// The table is filled with 181 first, so a number in no group keeps that default, and the groups
// are written over it: 88 gives 183, while 0 stays 181. Listed numbers serve as indexes and must
// stay below n_uzgrath_remap.
constexpr std::array<s32, n_uzgrath_remap> build_remap() {
    const remap_group groups[] = {
        {182, {103}},
        {183, {1, 88, 110, 111, 113}},
        {184, {3,   4,   41,  42,  50,  105, 112, 120, 130, 131, 135,
               137, 138, 140, 141, 142, 145, 146, 147, 170, 171, 189}},
        {185, {5}},
        {186, {23, 45, 46, 47, 123, 129, 133, 134, 175, 176, 179}},
        {187, {6,  7,  8,  25, 26, 51, 52, 53, 76, 77, 78,  80,  81, 82,
               83, 84, 85, 86, 89, 90, 91, 92, 93, 99, 100, 101, 136}},
    };
    std::array<s32, n_uzgrath_remap> t{};
    for (s32& e : t)
        e = UZGRATH_REACTION_FIRST;
    for (const remap_group& g : groups)
        for (s32 n : g.from)
            t[std::size_t(n)] = g.to;
    return t;
}

} // namespace

const std::array<s32, n_uzgrath_remap> uzgrath_remap = build_remap();

s32 remap_reaction(s32 n) {
    const qxpdata_plyr* victim = his_pdata;
    if (!victim || victim->fighter_id != FIGHTER_UZGRATH) return n;
    return n >= 0 && n < s32(n_uzgrath_remap) ? uzgrath_remap[std::size_t(n)]
                                              : UZGRATH_REACTION_FIRST;
}

// ---- Sounds and callbacks.

const u16 chain_sounds[n_chain_sounds] = {346, 347, 348, 349, 350};
u32 last_chain_sound_idx = 0;

namespace {

bool i_am_the_boss() {
    return plyr_pdata && plyr_pdata->fighter_id == FIGHTER_UZGRATH;
}

constexpr RwRGBA kEyeRed = {255, 0, 0, 255};
constexpr RwRGBA kEyeBlack = {0, 0, 0, 0};

} // namespace

// A draw equal to the last index moves on by one and wraps: with 4 played last and 4 drawn, i
// becomes 5, then 0, and 346 plays. The index starts at 0, so the first pick is not 346.
u16 pick_chain_sound() {
    u32 i = randu0(n_chain_sounds);
    if (i == last_chain_sound_idx && ++i >= n_chain_sounds) i = 0;
    last_chain_sound_idx = i;
    return chain_sounds[i];
}

void play_random_chain_sound(s32) {
    if (i_am_the_boss()) snd_req(pick_chain_sound());
}

void uzgrath_red_eye(s32 ticks) {
    if (i_am_the_boss()) change_uzgrath_eye_color(kEyeRed, 0, f32(ticks));
}

// Clears the velocity alone; his position stays as it is.
void zero_his_pos_vel(s32) {
    if (his_obj) his_obj->vel = {0.0f, 0.0f, 0.0f};
}

void play_snd_pitch(s32 sound) {
    pan_vol_pitch_snd_req(sound, 0.0f, 1.0f, 1.3f);
}

void share_attack_info(s32 f) {
    if (!plyr_pdata) return;
    const f32 rate =
        plyr_anim_pdata && plyr_anim_pdata->cur.rate != 0.0f ? plyr_anim_pdata->cur.rate : 1.0f;
    plyr_pdata->attack_land_tick = exec_tick_ctr + u32(0.5f + (f32(f) / 10.0f) / rate);
    plyr_pdata->attack_counter += 1;
}

// The number given to kuv_call is the index here, so the order must not change: 1 is the red eye,
// 4 the attack timing.
const kuv_callback function_pointers[n_funcs] = {
    play_random_chain_sound, uzgrath_red_eye, zero_his_pos_vel, play_snd_pitch, share_attack_info};

void kuv_call(s32 n, s32 argument) {
    if (n >= 0 && u32(n) < n_funcs) function_pointers[n](argument);
}

// ---- Hiding the opponent.

uzgrath_camreset g_camreset_1 = {};
uzgrath_camreset g_camreset_2 = {};

namespace {

qxobj* obj_of_record(const qxpdata_plyr* r) {
    return r ? reinterpret_cast<qxobj*>(qxitem_get(&r->obj)) : nullptr;
}

uzgrath_camreset& camreset_of(const qxpdata_plyr* r) {
    return r == p1_pdata ? g_camreset_1 : g_camreset_2;
}

qxproc*& main_proc_of_record(const qxpdata_plyr* r) {
    return r == p1_pdata ? p1_proc : p2_proc;
}

// His place is saved before he is lifted by 12.0, and gravity and ground pull go off so that he
// stays up there. Each hide needs a restore before the next one: a second hide in a row would save
// the lifted place as his real one.
void hide_opponent(qxpdata_plyr* him) {
    qxobj* o = obj_of_record(him);
    if (!o) return;
    uzgrath_camreset& s = camreset_of(him);
    s.pos = o->pos;
    o->pos.y += 12.0f;
    o->motion_flags &= u8(~QXOBJ_GRAVITY);
    o->placement_flags &= u8(~QXOBJ_GROUND_PULL);
    o->placement_flags |= QXOBJ_GROUNDING;
    hide_player(him);
    s.saved = 1;
    if (qxproc* p = main_proc_of_record(him)) xfer_proc(p, hidden_wait);
}

// Does nothing unless a hide is outstanding, so the taunt and p_lookat_cam can both call it: the
// first puts him back and clears saved, the later one returns early.
void restore_opponent(qxpdata_plyr* him) {
    if (!him) return;
    uzgrath_camreset& s = camreset_of(him);
    qxobj* o = obj_of_record(him);
    if (!s.saved || !o) return;
    o->pos = s.pos;
    show_player(him);
    s.saved = 0;
    if (qxproc* p = main_proc_of_record(him)) xfer_proc(p, j_exit);
}

} // namespace

// Limits the wait: restore_opponent can move the process away earlier, and after 1800 sleeps it
// leaves by itself.
f32 hidden_wait() {
    for (u32 i = 0; i < UZGRATH_HIDDEN_TICKS; ++i)
        qxproc_sleep(1.0f);
    return continue_at(j_exit);
}

// ---- Cameras.

uzgrath_cam_data at_cam_data = {};
uzgrath_cam_data dc_data = {};

// With yaw 0 and offset -0.5235988, k is about -87381.3, whole is -87381, the mask makes that
// 961195, and the result is about 5.7596, the same direction as -30 degrees.
f32 uzgrath_cam_angle(f32 yaw, f32 offset) {
    constexpr f64 kTwoPi = 6.283185307179586;
    constexpr f64 kSteps = 1048576.0; // 2^20
    const f64 k = f64(yaw + offset) * (kSteps / kTwoPi);
    // The int32 conversion then the mask: a negative angle wraps as two's complement does. A
    // value beyond int32 (never an angle) saturates rather than being undefined.
    const s32 whole = k >= 2147483647.0 ? INT32_MAX : k <= -2147483648.0 ? INT32_MIN : s32(k);
    return f32(f64(u32(whole) & 0xFFFFFu) * (kTwoPi / kSteps));
}

// Slower play gives more ticks: 250 at speed 0.5 becomes 500. Fractions are dropped.
u32 uzgrath_scaled_ticks(u32 ticks) {
    return game_speed != 0.0f ? u32(f32(ticks) / game_speed) : ticks;
}

namespace {

qxobj* target_of(const uzgrath_cam_data& d) {
    return reinterpret_cast<qxobj*>(qxitem_get(&d.target));
}

qxobj* live_camera() {
    return reinterpret_cast<qxobj*>(qxitem_get(&camera_item));
}

// The camera at its offset from the boss, looking at the point look_height above him.
void place_camera(qxobj* cam, const qxobj* boss, f32 a, f32 distance, f32 height, f32 look_height) {
    cam->pos = {boss->pos.x + std::sin(a) * distance, boss->pos.y + height,
                boss->pos.z + std::cos(a) * distance};
    const RwV3d at = {boss->pos.x, boss->pos.y + look_height, boss->pos.z};
    look_at_target(&at);
}

// Must run in the boss's process, because plyr_obj becomes the target. The record is wiped and
// filled before the camera process is moved, since the program reads it on entry; without a target
// the program goes straight back to p_camera_proc.
void start_camera_program(uzgrath_cam_data& d, qxproc_code program, u32 hold, f32 look_height,
                          u32 pull) {
    d = {};
    if (qxobj* me = plyr_obj) qxitem_set(&d.target, &me->header);
    d.hold_ticks = hold;
    d.angle_offset = -0.5235988f;
    d.distance = 2.35f;
    d.look_height = look_height;
    d.height = -1.1f;
    d.restore_camera = 1;
    d.pull_ticks = pull;
    if (qxproc* cam = find_qxproc_pid(PID_CAMERA)) xfer_proc(cam, program);
}

} // namespace

// The angle is taken once, so the shot doesn't swing if the boss turns. Losing the camera or the
// target ends the hold early. The count runs down in at_cam_data itself, which lets
// uzgrath_taunt_cam_cut_end shorten the shot from the boss's process.
f32 p_lookat_cam() {
    qxobj* cam = live_camera();
    qxobj* boss = target_of(at_cam_data);
    if (!cam || !boss) return continue_at(p_camera_proc);
    const RwV3d kept_pos = cam->pos, kept_ang = cam->ang;
    const f32 a = uzgrath_cam_angle(boss->ang.y, at_cam_data.angle_offset);
    while (at_cam_data.hold_ticks != 0) {
        cam = live_camera();
        boss = target_of(at_cam_data);
        if (!cam || !boss) break;
        place_camera(cam, boss, a, at_cam_data.distance, at_cam_data.height,
                     at_cam_data.look_height);
        qxproc_sleep(1.0f);
        at_cam_data.hold_ticks -= 1;
    }
    restore_opponent(boss == p1_obj ? p2_pdata : p1_pdata);
    if (at_cam_data.restore_camera == 1 && (cam = live_camera())) {
        cam->pos = kept_pos;
        cam->ang = kept_ang;
    }
    force_midpoint_calculation_update = 1;
    return continue_at(p_camera_proc);
}

// A still hold, a pull-up and a slow 600-tick rise follow one another, then the routine sleeps
// until its process is moved elsewhere. It works from a copy, so later writes to dc_data don't
// alter a running shot.
f32 p_death_cam() {
    if (!live_camera() || !target_of(dc_data)) return continue_at(p_camera_proc);
    const uzgrath_cam_data d = dc_data;
    const qxobj* boss = target_of(d);
    const f32 a = uzgrath_cam_angle(boss->ang.y, d.angle_offset);
    // Each tick re-reads the objects: a screen switch may take either away while the shot runs.
    auto frame = [&](f32 distance, f32 height, f32 look_height) {
        qxobj* cam = live_camera();
        const qxobj* b = target_of(d);
        if (cam && b) place_camera(cam, b, a, distance, height, look_height);
        qxproc_sleep(1.0f);
    };
    for (u32 k = 0; k < d.hold_ticks; ++k)
        frame(d.distance, d.height, d.look_height);
    f32 last = 0.0f;
    for (u32 k = 0; k < d.pull_ticks; ++k) {
        // The square root makes the rise quick at first: a quarter of the way through, last is
        // 0.5, so the height has gone from -1.1 to 2.15 and the distance from 2.35 to 2.1.
        const f32 t = f32(k) / f32(d.pull_ticks);
        last = t > 0.0f ? std::sqrt(t) : 0.0f;
        frame(d.distance - 0.5f * last, d.height + 6.5f * last, 0.0f);
    }
    for (u32 k = 0; k < 600; ++k)
        frame(d.distance - 0.5f * last, d.height + 6.5f + std::sqrt(f32(k) / 600.0f), 0.0f);
    for (;;)
        qxproc_sleep(60.0f);
}

// ---- The taunt.

s32 g_uzgrath_intro_tap_out_f = 0;

namespace {

// The taunt's animation steps, each ending the taunt at once when the opponent taps out.
bool tapped_out() {
    const qxpdata_plyr* him = his_pdata;
    return him && check_switch(s32(him->pad), SW_RDN);
}

// One step of the taunt: false once it was tapped out (the process continues elsewhere).
bool taunt_step() {
    if (tapped_out()) {
        // The flag ends uzgrath_wait_for_intro in the top process. jump_sleep has already chosen
        // the next routine, so on false the caller must return at once.
        g_uzgrath_intro_tap_out_f = 1;
        jump_sleep(uzgrath_taunt_cam_cut_end, 0.0f);
        return false;
    }
    ani_1_frame();
    qxproc_sleep(1.0f);
    return true;
}

f32 frame_now() {
    return plyr_anim_pdata ? plyr_anim_pdata->cur.frame : 0.0f;
}
f32 hi_frame_now() {
    return plyr_anim_pdata ? plyr_anim_pdata->cur.hi_frame : 0.0f;
}

} // namespace

// Plays animation 80 to its last frame and 79 until 20 frames before its end, testing for a
// tap-out before each frame. The camera counts its 280 ticks separately; if they run out first,
// p_lookat_cam is the one that brings the opponent back.
f32 uzgrath_taunt_cam_cut() {
    set_my_state(ST_TAUNTING);
    hide_opponent(his_pdata);
    start_camera_program(at_cam_data, p_lookat_cam, UZGRATH_TAUNT_HOLD, 0.6f, 0);
    set_ani_speed(0.8f);
    blend_to_ani(my_style_anim(80), ANIM_MODE_HOLD, 0.1f);
    snd_req(353);
    while (frame_now() < hi_frame_now())
        if (!taunt_step()) return 0.0f;
    blend_to_ani(my_style_anim(79), ANIM_MODE_HOLD, 0.1f);
    set_ani_speed(0.8f);
    snd_req(351);
    play_random_chain_sound(0);
    while (frame_now() < 40.0f)
        if (!taunt_step()) return 0.0f;
    play_random_chain_sound(0);
    while (frame_now() < hi_frame_now() - 20.0f)
        if (!taunt_step()) return 0.0f;
    blend_to_stance(0.05f);
    set_my_state(ST_NORMAL);
    restore_opponent(his_pdata);
    return continue_at(j_exit);
}

f32 uzgrath_taunt_cam_cut_end() {
    blend_to_stance(0.05f);
    set_my_state(ST_NORMAL);
    restore_opponent(his_pdata);
    // Leaves the look-at shot about five more ticks, however many of the 280 remained.
    at_cam_data.hold_ticks = 5;
    return continue_at(j_exit);
}

void uzgrath_wait_for_intro() {
    for (u32 i = 0; i < UZGRATH_INTRO_WAIT && !g_uzgrath_intro_tap_out_f; ++i)
        qxproc_sleep(1.0f);
}

// ---- Rounds lost.

f32 uzgrath_dead() {
    // A finished match gets one of two death scenes at random; a round lost before that gets the
    // roar, and the boss fights on.
    if (f_game_over) {
        stop_tunes();
        bgnd_music_ptr1 = snd_req(1236);
        return continue_at(randu0(2) != 0 ? uzgrath_dead1 : uzgrath_dead2);
    }
    return continue_at(uzgrath_dead_once);
}

f32 uzgrath_dead_once() {
    snd_req(353);
    set_my_state(ST_TAUNTING);
    blend_to_ani(my_style_anim(80), ANIM_MODE_HOLD, 0.1f);
    set_ani_speed(0.95f);
    ani_to_end();
    init_ground_move();
    back_to_normal();
    blend_to_stance(0.1f);
    ani_to_end();
    // Raised before the wait for life, so that the wait does not hold back the signal.
    f_galdreth_finished = 1;
    while (!do_i_have_life_left())
        qxproc_sleep(1.0f);
    return continue_at(plyr_pdata && plyr_pdata->computer_controlled ? drone_start : j_exit);
}

namespace {

constexpr s32 kDeathBleedRegions[] = {16, 9, 15, 17, 24, 25, 1, 2, 4, 5};

enum class death_event : u8 { sound, eyes_black, air, chain, hit_hard, hit_soft, effect };
// Steps must stand in frame order, since the animation runs forward from one to the next. n counts
// for sound and effect; the other events ignore it.
struct death_step {
    f32 frame; // 0: at the start
    death_event what;
    s32 n; // the sound or the effect
};

void do_event(const death_step& e) {
    switch (e.what) {
    case death_event::sound:
        snd_req(e.n);
        break;
    case death_event::eyes_black:
        change_uzgrath_eye_color(kEyeBlack, 1, 1000.0f);
        break;
    case death_event::air:
        init_air_move();
        break;
    case death_event::chain:
        play_random_chain_sound(0);
        break;
    case death_event::hit_hard:
        got_hit_fx(4, 9, 1, 1, 1, 0, 0.0f);
        break;
    case death_event::hit_soft:
        got_hit_fx(4, 8, 0, 0, 0, 0, 0.0f);
        break;
    case death_event::effect:
        vordask_function(e.n);
        break;
    }
}

using E = death_event;
constexpr death_step kDead1[] = {
    {0, E::sound, 359},   {130, E::eyes_black, 0}, {170, E::sound, 355},  {270, E::air, 0},
    {270, E::sound, 354}, {318, E::chain, 0},      {318, E::hit_hard, 0}, {325, E::sound, 345},
    {325, E::effect, 27}, {393, E::chain, 0},      {393, E::hit_soft, 0}, {400, E::effect, 28},
};
constexpr death_step kDead2[] = {
    {0, E::sound, 1006},   {108, E::eyes_black, 0}, {238, E::air, 0},     {238, E::sound, 355},
    {252, E::chain, 0},    {252, E::hit_hard, 0},   {274, E::sound, 345}, {274, E::chain, 0},
    {274, E::effect, 28},  {297, E::chain, 0},      {297, E::effect, 27}, {320, E::chain, 0},
    {320, E::hit_soft, 0}, {320, E::effect, 27},
};

// Neither this routine nor p_death_cam restores the opponent, so he stays out of the scene. Both
// camera times follow the game speed. The end flags go up after the animation and a further sleep
// of 20, so code waiting on them lets the scene play out.
template <std::size_t N> f32 death_sequence(u32 anim, u32 hold, const death_step (&steps)[N]) {
    qxpdata_plyr* me = plyr_pdata;
    for (s32 region : kDeathBleedRegions)
        plyr_bleed_large_ext(me, region, me);
    set_my_state(ST_BOSS_DEFEATED);
    hide_opponent(his_pdata);
    start_camera_program(dc_data, p_death_cam, uzgrath_scaled_ticks(hold), 0.55f,
                         uzgrath_scaled_ticks(250));
    set_ani_speed(1.0f);
    blend_to_ani(my_style_anim(anim), ANIM_MODE_HOLD, 0.1f);
    f32 at = 0.0f;
    for (const death_step& e : steps) {
        // Events of one frame share its step.
        if (e.frame != at) ani_to_frame_x(at = e.frame);
        do_event(e);
    }
    ani_to_end();
    qxproc_sleep(20.0f);
    set_end_round_camera_done(1);
    f_galdreth_finished = 1;
    return continue_at(j_stay_down_dead);
}

} // namespace

f32 uzgrath_dead1() {
    return death_sequence(113, 285, kDead1);
}

f32 uzgrath_dead2() {
    return death_sequence(114, 235, kDead2);
}

// A winner of 0 means player 2 lost, 1 that player 1 lost; another value names no loser and gives
// 0.
s32 ck_uzgrath_defeated() {
    const qxpdata_plyr* loser = winner == 0 ? p2_pdata : winner == 1 ? p1_pdata : nullptr;
    return loser && loser->fighter_id == FIGHTER_UZGRATH ? 1 : 0;
}

// Also takes back the camera-done mark that death_sequence set.
void ck_uzgrath_defeated_fade_away() {
    if (!ck_uzgrath_defeated()) return;
    fade_to_black(20);
    set_end_round_camera_done(0);
}

void play_uzgrath_wins_music() {
    stop_tunes();
    bgnd_music_ptr1 = snd_req(1235);
}

// ---- Guard and breath.

namespace {

constexpr u32 kAniBlockIn = 17;
constexpr u32 kAniBlockedHit = 18;
constexpr u32 kAniBlockHold = 21;
constexpr u32 kAniBreath = 74;
constexpr s32 kBlockSoundCategory = 7;

s32 his_attack_counter() {
    return his_pdata ? s32(his_pdata->attack_counter) : 0;
}

} // namespace

f32 uzgrath_block() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return continue_at(j_exit);
    init_ground_move_no_aniproc();
    stop_me();
    const s32 h = his_pdata ? his_pdata->attack_height : 0;
    if (h == 1 || h == 5 || h == 8) set_my_state(ST_DUCK_BLOCK);
    random_hit(kBlockSoundCategory);
    g_min_time_in_block_for_drone = exec_tick_ctr + u32(drone_ai_get_min_time_in_block());
    set_my_state(ST_BLOCK);
    blend_to_ani(my_style_anim(kAniBlockIn), ANIM_MODE_HOLD, 0.1f);
    set_ani_speed(1.0f);
    snd_req(pick_chain_sound());
    ani_to_end();
    // Read after ani_to_end, so an attack begun while the guard was coming up counts as seen.
    if ((r = plyr_pdata)) r->seen_attack_counter = his_attack_counter();
    blend_to_ani_nosleep(my_style_anim(kAniBlockHold), ANIM_MODE_LOOP, 0.5f);
    return continue_at(uzgrath_block_loop);
}

// Holds the guard until blocking or life ends; a computer boss can also leave through
// drone_blocking_done. Its deadline is 120 ticks at first and 90 from a new attack: set at tick
// 1000, the first counts as passed from 1121. Tick differences are read as signed, so the test
// still works when the counter wraps.
f32 uzgrath_block_loop() {
    u32 deadline = exec_tick_ctr + 120;
    // The loop below doesn't step the animation itself, so the animation process has to run the
    // held pose.
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
    set_ani_speed(1.0f);
    while (am_i_blocking() && do_i_have_life_left()) {
        nudge_towards_him(0.2f);
        qxproc_sleep(1.0f);
        qxpdata_plyr* r = plyr_pdata;
        qxpdata_plyr* him = his_pdata;
        if (!r) break;
        if (r->computer_controlled && him) {
            if (!(him->state & STATE_ATTACKING) &&
                s32(g_min_time_in_block_for_drone - exec_tick_ctr) < 0 &&
                !him->projectile_in_flight)
                return continue_at(drone_blocking_done);
            if (s32(deadline - exec_tick_ctr) < 0) {
                // A projectile flag left up would keep the ordinary exit of the next guard closed
                // too.
                him->projectile_in_flight = 0;
                return continue_at(drone_blocking_done);
            }
        }
        if (his_attack_counter() != r->seen_attack_counter) {
            deadline = exec_tick_ctr + 90;
            if (drone_ai_check_next_block_state() == 1) return continue_at(drone_blocking_done);
            if (r->state == ST_BLOCK) {
                r->seen_attack_counter = his_attack_counter();
                blend_to_ani_nosleep(my_style_anim(kAniBlockHold), ANIM_MODE_LOOP, 0.5f);
            }
        }
    }
    set_my_state(ST_NORMAL);
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}

// Marks the attack as seen, so that uzgrath_block_loop doesn't take this same hit for a new one.
// If the previous state was a blocking one other than ST_BLOCK, that and the hit animation are
// skipped.
f32 uzgrath_block_reaction() {
    qxpdata_plyr* r = plyr_pdata;
    if (r && (r->previous_state == ST_BLOCK || !(r->previous_state & STATE_BLOCKING))) {
        r->seen_attack_counter = his_attack_counter();
        set_my_state(ST_BLOCK);
        blend_to_ani(my_style_anim(kAniBlockedHit), ANIM_MODE_HOLD, 0.5f);
    }
    return continue_at(am_i_blocking() ? uzgrath_block_loop : p_blend_to_stance_in_10);
}

f32 uzgrath_bad_breath() {
    set_block_requirement(0);
    set_my_secondary_state(SEC_GRAPPLE_SPECIAL);
    change_uzgrath_eye_color(kEyeRed, 0, 90.0f);
    snd_req(344);
    blend_to_ani(my_style_anim(kAniBreath), ANIM_MODE_HOLD, 0.1f);
    ani_to_frame_x(20.0f);
    start_uzgrath_breath();
    set_ani_speed(1.25f);
    // Up to four tries, one a tick. The breath lands when the wide test hits and the near one
    // misses, so an opponent standing close is spared; the break keeps it to a single hit.
    for (s32 i = 0; i < 4; ++i) {
        const s32 near_hit = player_area_collision_check(0.5f, 2.5f);
        const s32 far_hit = player_area_collision_check(0.5f, 7.0f);
        if (far_hit && !near_hit) {
            reaction_xfer_him(RR_UZGRATH_BREATH_HIT, 4, 0.0f);
            snd_req(424);
            break;
        }
        qxproc_sleep(1.0f);
        ani_1_frame();
    }
    ani_to_end();
    set_my_state(ST_NORMAL);
    blend_to_stance(0.1f);
    return continue_at(j_exit);
}
