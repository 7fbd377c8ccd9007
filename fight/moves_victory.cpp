/*
 * Plays the end of a fight for both sides, and also the wall dodge and the rolls. A winner lets
 * both fighters' moves run out, turns towards the screen, plays the pose with its timed sounds and
 * camera, and then sleeps for good while the body's animation process keeps the loop going. A
 * loser sways until f_galdreth_finished is set and then falls. In quest mode the winner and the
 * loser branch off to animations chosen by the quest. The routines work on the running fighter's
 * globals and pass the pose's mirror mode along by hand.
 */
#include "fight/moves_victory.h"

#include "assets/qx_fileinfo.h"
#include "effects/zol.h"
#include "fight/fight_styles.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/boss.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "opponent/ai_hit_fx.h"
#include "opponent/ai_defence.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/weapon.h"
#include "sound/tunes.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <initializer_list>

// Indexed by victory program: 0 to 7 loop at full speed, 8 to 12 at half speed.
const f32 ideal_step_rates[NUM_IDEAL_STEP_RATES] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                    1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

// The boss style's program (14) lies past the table; a non-boss fighter can still be given it.
f32 victory_loop_rate(s32 program) {
    return program >= 0 && program < NUM_IDEAL_STEP_RATES ? ideal_step_rates[program] : 1.0f;
}

namespace {
// The victory program (0..14) of the fighter's active style; 0 without a record.
s32 my_victory_camera(const qxpdata_plyr* r) {
    if (!r) return 0;
    const style_slot* slot = active_style_slot_of(r);
    // A style number past the table gives program 0 instead of a read beyond its end.
    return slot->style < NUM_FSTYLES ? fstyle_table[slot->style].victory_camera : 0;
}
} // namespace

namespace {

constexpr s32 FIGHTER_CHUBBY = 20;
// The limit of each wait in settle_for_the_pose, so an animation that never reaches its last frame
// cannot hold up the pose. The two waits together take 480 ticks at most.
constexpr s32 kWaitCap = 240;
constexpr u32 SHARED_ANI_FACE_SCREEN = 150;
constexpr s32 SND_BOSS_ROAR = 0x168;
constexpr s32 SND_BOSS_STOMP = 0x166;
constexpr s32 SND_KICK = 0x18B;
constexpr s32 SND_CHUBBY_FALL = 0xC8;
constexpr s32 EFFECT_FALL_DEAD = 20;

constexpr f32 kPi = 3.14159265f;

s32 fighter() {
    // Without a record the result is -1, which matches none of the fighter numbers tested here.
    return plyr_pdata ? plyr_pdata->fighter_id : -1;
}

bool anim_running(const qxpdata_anim* p) {
    return p && p->cur.frame < p->cur.hi_frame;
}

qxpdata_anim* his_anim() {
    // The opponent's animation data hangs on his body process as the first entry of its data list.
    // Null when he has no record or no such process, which anim_running treats as finished.
    auto* proc = his_pdata ? reinterpret_cast<qxproc*>(qxitem_get(&his_pdata->body_anim)) : nullptr;
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

void leave_the_fight_axis() {
    if (qxobj* o = plyr_obj) {
        o->placement_flags &= u8(~(FOBJ_TIGHTROPE | FOBJ_REPEL));
        o->extra_flags |= FOBJ_OUT_OF_FIGHT;
    }
}

void head_tracking_off(qxobj* o) {
    if (o) o->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
}

void park_body() {
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_anim_idle);
}

void animate_body() {
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
}

[[noreturn]] void pose_forever() {
    // The body's own process takes over again, so the loop animation keeps moving while this
    // routine only sleeps.
    animate_body();
    for (;;) qxproc_sleep(60.0f);
}

// Steps 3 to 7 of the victory pose: the fighter's own move played out, the turn to the
// opponent, the camera, the opponent's move played out and the turn to face the screen. The
// pose's mirror mode.
u32 settle_for_the_pose(bool quick_face) {
    const qxpdata_anim* p = plyr_anim_pdata;
    // A fighter already in his stance has no move to play out. One who is lying stops the wait
    // early.
    if (p && p->cur.anim != my_stance())
        for (s32 t = 0; t < kWaitCap && anim_running(plyr_anim_pdata) && plyr_pdata &&
                        plyr_pdata->state != ST_LYING;
             ++t)
            qxproc_sleep(1.0f);
    if (plyr_pdata) plyr_weapon_hide(plyr_pdata);
    set_ani_speed(1.0f);
    // The quick way turns at once; the other spends 20 ticks on the blend before it rotates.
    if (quick_face) {
        face_opponent_now();
    } else {
        blend_to_stance(0.1f);
        qxproc_sleep(20.0f);
        rotate_towards_him(0.2f);
    }
    turn_victory_camera_near_edge();
    for (s32 t = 0; t < kWaitCap && anim_running(his_anim()) && his_pdata && his_pdata->state != ST_LYING &&
                    his_pdata->state != ST_NORMAL && his_pdata->state != ST_DIZZY;
         ++t)
        qxproc_sleep(1.0f);
    // Undone by animate_body in pose_forever, which both victory routines end in.
    park_body();
    u32 m = 0;
    if (!is_my_chest_to_screen() && fighter() != FIGHTER_UZGRATH) {
        const qxpdata_anim* a = plyr_anim_pdata;
        // Flips the current side: a mirrored body gets 0 and an unmirrored one gets the flag. The
        // callers must use the returned mode for the pose too, or it would jump to the other side
        // after this turn.
        if (!(a && (a->cur.flags & ANIM_MIRRORED))) m = ANIM_MIRRORED;
        blend_to_ani(shared_anim(SHARED_ANI_FACE_SCREEN), m | ANIM_MODE_HOLD, 0.1f);
        ani_to_blend_frame(10.0f);
    }
    return m;
}

void to(f32 frame) {
    ani_to_frame_x(frame);
}

void swing(u32 category) {
    random_hit(category);
}

void boss_pose() {
    set_ani_speed(1.0f);
    play_uzgrath_wins_music();
    blend_to_ani(my_style_anim(STYLE_ANI_VICTORY), ANIM_MODE_HOLD, 0.1f);
    to(10.0f);
    snd_req(SND_BOSS_ROAR);
    do_victory_camera(14);
    to(100.0f);
    // Frames 100 to 170 run under the air set-up; the stomp sounds ten frames after the return to
    // the ground one.
    init_air_move();
    to(170.0f);
    init_ground_move();
    to(180.0f);
    snd_req(SND_BOSS_STOMP);
    to(206.0f);
    set_ani_speed(1.0f);
    to(278.0f);
}

void own_voice_after_kick(s32 id) {
    switch (id) {
    case 0: plyr_snd_req(50); break;
    case 1: plyr_snd_req(1); break;
    case 7:
    case 9:
    case 18: plyr_snd_req(2); break;
    case 21: plyr_snd_req(4); break;
    default: break;
    }
}

// The frames are those of the victory animation already playing, so the cues of a program must be
// in rising order. Programs without a case add nothing.
void timed_effects(s32 v) {
    const s32 id = fighter();
    switch (v) {
    case 4:
        to(120.0f);
        swing(8);
        random_voice(1);
        to(146.0f);
        qxproc_sleep(2.0f);
        kick_the_camera();
        snd_req(SND_KICK);
        // The last cue, and the voice after it, come six frames earlier for fighter 1.
        to(id == 1 ? 230.0f : 236.0f);
        own_voice_after_kick(id);
        break;
    case 5:
        for (f32 f : {34.0f, 82.0f}) { to(f); swing(7); }
        break;
    case 7:
        to(210.0f);
        if (id == 4) plyr_snd_req(3);
        random_voice(17);
        break;
    case 8:
        for (f32 f : {36.0f, 67.0f}) { to(f); swing(7); }
        break;
    case 9:
        for (f32 f : {30.0f, 85.0f}) { to(f); swing(7); }
        break;
    case 10:
        for (f32 f : {64.0f, 80.0f, 97.0f}) { to(f); swing(8); }
        break;
    case 12:
        for (f32 f : {26.0f, 54.0f, 68.0f, 113.0f}) { to(f); swing(7); }
        break;
    default:
        break;
    }
}

// The four rolls: the side's animation by the fighter's facing, then the blend into the stance.
f32 roll(u32 anim_chest, u32 anim_back) {
    init_3d_move();
    blend_to_ani(shared_anim(is_my_chest_to_screen() ? anim_chest : anim_back), ANIM_MODE_HOLD, 0.2f);
    set_ani_speed(1.0f);
    ani_x_more_frames(15.0f);
    random_voice(11);
    ani_to_blend_frame(15.0f);
    if (qxpdata_plyr* r = plyr_pdata) {
        // Read by the exit routine as the blend length, with the parameter 1 where the special
        // moves pass 0.
        r->exit_float_1 = 15.0f;
        r->exit_param_1 = 1;
    }
    return continue_at(j_blend_to_stance_in_x);
}

} // namespace

// A winner standing near the arena's edge with the camera beyond the fighters' midpoint would
// be shot from outside: the camera moves to the mirror side of the midpoint, turned round.
void turn_victory_camera_near_edge() {
    if (!plyr_obj || !camera_obj) return;
    const f32 d2 = plyr_obj->pos.x * plyr_obj->pos.x + plyr_obj->pos.z * plyr_obj->pos.z;
    // Compares squares, so no root is needed. With a radius of 12 the limit is 144 - 9 = 135,
    // which is about 11.6 from the centre.
    if (d2 <= arena_radius * arena_radius - 9.0f) return;
    RwV3d mid;
    get_players_midpoint(&mid);
    if (cam_forward_uv.x * mid.x + cam_forward_uv.y * mid.y + cam_forward_uv.z * mid.z >= 0.0f) return;
    // A reflection through the midpoint: with the midpoint at 4, a camera at 10 moves to -2. The
    // height is left alone.
    camera_obj->pos.x = 2.0f * mid.x - camera_obj->pos.x;
    camera_obj->pos.z = 2.0f * mid.z - camera_obj->pos.z;
    // The half turn makes the camera look back at the fighters from its new side.
    camera_obj->ang.y += kPi;
    camera_obj->motion_flags |= QXOBJ_ANG_DIRTY;
}

f32 victory() {
    set_my_state(ST_VICTORY);
    leave_the_fight_axis();
    head_tracking_off(plyr_obj);
    // Fighter 20 keeps the ordinary pose even in the quest.
    if (mode_of_play == MODE_QUEST && fighter() != FIGHTER_CHUBBY) return continue_at(journey_victory);

    // Must come before the pose is started, since it supplies the mirror mode for both the pose
    // and its loop.
    const u32 m = settle_for_the_pose(f_galdreth_finished != 0);
    const s32 v = my_victory_camera(plyr_pdata);
    const bool boss = fighter() == FIGHTER_UZGRATH;
    if (boss) {
        boss_pose();
    } else if (his_pdata && his_pdata->fighter_id != FIGHTER_UZGRATH) {
        blend_to_ani(my_style_anim(STYLE_ANI_VICTORY), m | ANIM_MODE_HOLD, 0.1f);
        to(10.0f);
        do_victory_camera(v);
    }
    timed_effects(v);
    ani_to_blend_frame(10.0f);
    // The boss stays in the animation that boss_pose played; the others blend into the loop of
    // their style, at the rate of their program.
    if (!boss) {
        blend_to_ani(my_style_anim(STYLE_ANI_VICTORY_LOOP), m, 0.1f);
        set_ani_speed(victory_loop_rate(v));
    }
    pose_forever();
}

f32 journey_victory() {
    set_my_state(ST_VICTORY);
    // The camera of the last blow is waited for before anything moves the fighter or the view.
    wait_for_killing_blow_cam();
    leave_the_fight_axis();
    const u32 m = settle_for_the_pose(false);
    set_ani_speed(1.0f);
    blend_to_ani(journey_get_winner_animation_script(1), m | ANIM_MODE_HOLD, 0.1f);
    to(10.0f);
    do_victory_camera(13);
    ani_to_end();
    // Argument 1 above gave the pose and 0 gives what follows it; the mirror mode goes into both,
    // so the side does not change between them.
    if (plyr_anim_pdata) set_anim_script(plyr_anim_pdata, journey_get_winner_animation_script(0), m | 0x40);
    pose_forever();
}

f32 dizzy() {
    if (plyr_pdata) plyr_weapon_hide(plyr_pdata);
    init_ground_move_no_aniproc();
    rotate_towards_him(0.2f);
    if (!is_my_chest_to_screen() && plyr_anim_pdata) {
        // With his back to the screen, the object and the animation are flipped together before
        // the turn is played.
        toggle_obj_and_ani_flips(plyr_anim_pdata);
        animate_body();
        blend_to_ani(shared_anim(SHARED_ANI_FACE_SCREEN), ANIM_MODE_HOLD, 0.1f);
        ani_to_end();
    }
    set_my_state(ST_DIZZY);
    if (plyr_pdata) plyr_pdata->plyr_flags |= PLYR_FLAG_DIZZY_POSE;
    for (qxobj* o : {plyr_obj, his_obj})
        if (o) o->placement_flags &= u8(~(QXOBJ_HEAD_TRACKING | FOBJ_TIGHTROPE));
    blend_to_ani(shared_anim(SHARED_ANI_DIZZY), ANIM_MODE_LOOP, 0.1f);
    animate_body();
    while (!f_galdreth_finished) qxproc_sleep(1.0f);
    return continue_at(fall_dead);
}

f32 fall_dead() {
    init_ground_move_no_aniproc();
    set_my_state(ST_LYING);
    if (plyr_pdata) plyr_pdata->lying_pose = 1;
    head_tracking_off(plyr_obj);
    // A chance of one in five, for fighter 20 alone.
    if (fighter() == FIGHTER_CHUBBY && randu0(5) == 0) snd_req(SND_CHUBBY_FALL);
    // The quest's loser leaves here, before the fall animation and its effects at frame 49.
    if (mode_of_play == MODE_QUEST) return continue_at(j_journey_run_loser_animation_script);
    blend_to_ani(shared_anim(SHARED_ANI_FALL_DEAD), ANIM_MODE_HOLD, 0.1f);
    to(49.0f);
    vordask_function(EFFECT_FALL_DEAD);
    got_hit_fx(4, 9, 1, 0, 0, 0, 0.0f);
    ani_to_end();
    return continue_at(j_stay_down_dead);
}

f32 wall_dodge() {
    qxpdata_plyr* r = plyr_pdata;
    // A computer fighter may decline the dodge and go back to his stance; a player's fighter
    // always carries it out.
    if (r && r->computer_controlled && !drone_ai_should_roll(1)) return continue_at(p_blend_to_stance_in_10);
    init_3d_move();
    bool s = !(r && r->exit_param_1 == 1);
    // With his chest to the screen, parameter 1 picks animation 0 and another value picks
    // animation 1; with his back to it the choice is reversed. The same choice selects the exit
    // below.
    if (!is_my_chest_to_screen()) s = !s;
    blend_to_ani(shared_anim(s ? SHARED_ANI_WALL_DODGE_1 : SHARED_ANI_WALL_DODGE_0), ANIM_MODE_HOLD, 0.1f);
    if ((r = plyr_pdata)) r->dodging = 1;
    set_ani_speed(0.8f);
    return continue_at(s ? p_blend_to_fstance_in_10 : p_blend_to_stance_in_10);
}

// The left and right rolls pass the same two animations in opposite order, so the picture depends
// on both the side and the facing. The back rolls do the same.
f32 j_front_roll_left() {
    return roll(SHARED_ANI_FRONT_ROLL_A, SHARED_ANI_FRONT_ROLL_B);
}

f32 j_front_roll_right() {
    return roll(SHARED_ANI_FRONT_ROLL_B, SHARED_ANI_FRONT_ROLL_A);
}

f32 j_back_rollup_OUT() {
    return roll(SHARED_ANI_BACK_ROLL_B, SHARED_ANI_BACK_ROLL_A);
}

f32 j_back_rollup_IN() {
    return roll(SHARED_ANI_BACK_ROLL_A, SHARED_ANI_BACK_ROLL_B);
}

// Needs no choice by facing and no movement set-up, so it does not go through roll; it blends to
// the stance itself and leaves by the plain exit.
f32 j_ass_rollup() {
    blend_to_ani(shared_anim(SHARED_ANI_ROLL_UP), ANIM_MODE_HOLD, 0.1f);
    set_ani_speed(1.0f);
    ani_to_blend_frame(15.0f);
    blend_to_fstance(0.1f);
    return continue_at(j_exit);
}
