// Fighter 5's finishing move: he holds the victim by telekinesis and breaks him limb by limb,
// each limb a reaction of its own, and tears out his eyes.
#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "effects/yzu_moves.h"
#include "effects/zyp_gore.h"
#include "effects/zol_telekinesis.h"
#include "effects/yzu.h"
#include "effects/zyp_beam.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_fighters.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_hooks.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

#include <initializer_list>
#include <numbers>

using namespace galdreth_moves;

// Fighter 0 costume 2, fighter 1 costume 1, fighter 5, fighter 6 costume 1 and fighter 14 have
// no eyes to lose; fighter 21 has one.
const u32 orbelth_galdreth_eye_table[48] = {
    0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0,
};
// The victim's record for orbelth_galdreth_eye_cb, which receives only the chunk and needs the
// victim's blood type. It stays null when no eyes are thrown.
qxpdata_plyr* plyr_pdata_for_eye = nullptr;

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;
constexpr RwV3d kBeamOffset = {0.0f, 0.3f, 0.5f};
constexpr f32 kBeamScale = 0.4f;
constexpr RwV3d kEyeVelocity = {0.0f, 0.1f, 0.02f};
constexpr f32 kEyeLift = 0.005f;
constexpr RwV3d kFountainOffsets[2] = {{-0.05f, 0.05f, 0.05f}, {0.05f, 0.05f, 0.05f}};

// One set of eyes and fountains for the whole program, so only one run of this move can own them
// at a time.
qxobj* orbelth_eye1 = nullptr;
qxobj* orbelth_eye2 = nullptr;
qxitem orbelth_blood_gusher[2] = {};
qxitem orbelth_blood_attach[2] = {};

// The victim's animation at 10 frames before its end, then the next own animation blended in.
void play_to_blend() {
    // The 10 frames left over are what the next blend overlaps; waiting for the end would leave it
    // none.
    ani_to_blend_frame(10.0f);
}

// The attacker's turn between two breaks: back to the hold (34), then the cast (35).
void hold_then_cast() {
    play_to_blend();
    blend_own_anim(34, 0, 0.1f);
    play_to_blend();
    blend_own_anim(35, 3, 0.1f);
}

// A limb reaction: the victim's animation, his cries at its frame, the rate after, and the loop.
struct limb_break {
    u32 anim;
    f32 frame;
    s32 sound;
    s32 voice;
    f32 rate_after; // 0: unchanged
    qxproc_code loop;
};

// Runs on the victim, with the steps in strict order. For the left arm: blend to 44, wait for
// frame 31, play sound 180 and a cry from voice 3, wait until 10 frames before the end, set the
// rate to 1, then hand over to the loop on 45.
f32 break_limb(const limb_break& b) {
    blend_own_anim(b.anim, 3, 0.1f);
    ani_to_frame_x(b.frame);
    if (b.sound) snd_req(b.sound);
    random_voice(b.voice);
    play_to_blend();
    if (b.rate_after > 0.0f) set_ani_speed(b.rate_after);
    return continue_at(b.loop);
}

// Sleeps forever once the pose is reached, so the victim hangs there until the attacker's next
// victim_reaction gives him another routine.
f32 loop_in(u32 anim) {
    blend_own_anim(anim, 0, 0.1f);
    play_to_blend();
    return player_sleep_forever();
}

f32 orbelth_galdreth_his_startloop() { return loop_in(39); }
f32 orbelth_galdreth_his_right_arm_loop() { return loop_in(43); }
f32 orbelth_galdreth_his_left_arm_loop() { return loop_in(45); }
f32 orbelth_galdreth_torso_loop() { return loop_in(47); }
f32 orbelth_galdreth_his_right_leg_loop() { return loop_in(49); }
f32 orbelth_galdreth_his_eyeloop() { return loop_in(41); }

f32 orbelth_galdreth_his_start() {
    start_sweatblood_pfx_explode(17, 9, plyr_pdata, -0.5f);
    start_sweatblood_pfx_explode(18, 9, plyr_pdata, -0.5f);
    random_voice(11);
    ani_to_frame_x(109.0f);
    play_to_blend();
    return continue_at(orbelth_galdreth_his_startloop);
}

f32 orbelth_galdreth_his_right_arm() {
    return break_limb({42, 13.0f, 180, 3, 0.0f, orbelth_galdreth_his_right_arm_loop});
}

f32 orbelth_galdreth_his_left_arm() {
    return break_limb({44, 31.0f, 180, 3, 1.0f, orbelth_galdreth_his_left_arm_loop});
}

// The same steps as break_limb, written out because the blood trail must start at frame 27 and
// limb_break has no field for it.
f32 orbelth_galdreth_torso() {
    blend_own_anim(46, 3, 0.1f);
    ani_to_frame_x(27.0f);
    start_sweatblood_pfx_trail_ext(16, plyr_obj, 9, plyr_pdata, -1.0f, 0.15f, 0.2f);
    snd_req(182);
    random_voice(4);
    play_to_blend();
    set_ani_speed(1.0f);
    return continue_at(orbelth_galdreth_torso_loop);
}

// With rate_after 0 the double rate set by the attacker is not reset here; the left leg's reaction
// sets it back to 1 first thing.
f32 orbelth_galdreth_his_right_leg() {
    return break_limb({48, 29.0f, 180, 2, 0.0f, orbelth_galdreth_his_right_leg_loop});
}

// An eye thrown from the point of the victim's head, in the bone's frame.
void throw_eye(qxobj* eye, qxobj* v, RwV3d point, const RwV3d& velocity) {
    // The bone's matrix is brought up to date first, since the world position of the point is
    // worked out from it.
    calc_bone_world_mat(v, 16);
    RwV3d from;
    get_bone_offset_world_pos(v, 16, &point, &from);
    const f32 spin[2] = {0.0f, 0.0f};
    // The upward speed is replaced only when the path was made: the eye then starts at 0.005, not
    // at the 0.1 handed in with the velocity.
    if (qz_create_flesh_path(eye, &from, 0, 0, &velocity, 0, spin, orbelth_galdreth_eye_cb, -0.002f, 0.7f, 0.08f))
        eye->vel.y = kEyeLift;
    snd_req(186);
}

// Each attachment ends before its fountain is destroyed, so nothing is left moving a dead object.
// A fountain already gone gives null and is skipped.
void end_fountains() {
    for (s32 i = 0; i < 2; ++i) {
        end_side_process(&orbelth_blood_attach[i]);
        if (qxhdr* g = qxitem_get(&orbelth_blood_gusher[i])) destroy_qxobj(reinterpret_cast<qxobj*>(g));
        qxitem_clear(&orbelth_blood_gusher[i]);
    }
}

// Hangs one fountain on each side of bone 16, at x -0.05 and 0.05. Both take the attacker's angle
// less a quarter turn, so 0 becomes about -1.57; with no attacker object the yaw is 0.
void start_fountains(qxobj* v) {
    const RwV3d origin = {0.0f, 0.0f, 0.0f};
    const f32 yaw = plyr_pdata && plyr_pdata->his_obj ? plyr_pdata->his_obj->ang.x - kPi / 2.0f : 0.0f;
    for (s32 i = 0; i < 2; ++i) {
        qxobj* f = start_qxpfx_3dp_dummy(15, &origin, plyr_pdata);
        // A fountain that cannot be made is skipped and the other is still tried.
        if (!f) continue;
        qxitem_set(&orbelth_blood_gusher[i], &f->header);
        f->ang.x = yaw;
        f->motion_flags |= QXOBJ_ANG_ALWAYS;
        if (qz_fleshchunk_pdata* c = qz_start_plyr_attach(f, v, 16, &kFountainOffsets[i]))
            qxitem_set(&orbelth_blood_attach[i], &c->header);
    }
}

} // namespace

// Two entries per fighter, costume 2 second: fighter 21 in costume 1 reads index 42, which is 2,
// and fighter 23 in costume 2 reads 47, the last. A null record or an id outside 0 to 23 counts as
// having no eyes.
u32 orbelth_eye_entry(const qxpdata_plyr* victim) {
    if (!victim || victim->fighter_id < 0 || victim->fighter_id >= 24) return ORBELTH_NO_EYES;
    return orbelth_galdreth_eye_table[victim->fighter_id * 2 + ((victim->select_flags & PLYR_SEL_COSTUME2) ? 1 : 0)];
}

// Leaves a splat under the eye on each call. The chunk's bone field serves as a marker: the first
// call finds 0, strengthens gravity to -0.007, sets it to 1 and returns 0; the next call returns
// 1.
s32 orbelth_galdreth_eye_cb(qz_fleshchunk_pdata* d) {
    qxpdata_plyr* r = plyr_pdata_for_eye;
    if (!r) return 1;
    if (const qxobj* eye = fleshchunk_obj) {
        const pfx_template& row = pfx_yzu_table[10];
        const u8 colour[4] = {u8(s32(row.red)), u8(s32(row.green)), u8(s32(row.blue)), u8(s32(row.alpha))};
        // The height is fixed instead of taken from the eye, so the splat lies just above zero
        // wherever the eye is.
        const RwV3d at = {eye->pos.x, 0.001f, eye->pos.z};
        spawn_bld_splat(get_art_id_by_blood_type(r, 8), r, &at, colour, 32 + randu0(160), yzu_splat_start_size(row),
                        yzu_splat_target_size(row), 0.15f);
    }
    if (d->bone == 0) {
        if (randu0(3)) snd_req(185);
        d->gravity = -0.007f;
        d->bone = 1;
        return 0;
    }
    if (randu0(2)) snd_req(184);
    return 1;
}

// Runs on the victim, so plyr_obj is his and his_pdata is the attacker's. For a victim with two
// eyes, the first flies at frame 20, the second 10 frames later, and the fountains start 30 frames
// after that.
f32 orbelth_galdreth_his_eye() {
    blend_own_anim(40, 3, 0.1f);
    ani_to_frame_x(20.0f);
    random_voice(2);
    const u32 e = orbelth_eye_entry(plyr_pdata);
    qxobj* v = plyr_obj;
    plyr_pdata_for_eye = nullptr;
    // This test also covers a null plyr_pdata, because orbelth_eye_entry answers ORBELTH_NO_EYES
    // for it; the lines below use the record unchecked.
    if (e != ORBELTH_NO_EYES && v) {
        plyr_pdata_for_eye = plyr_pdata;
        const f32 a = (v->state_flags & QXOBJ_MIRRORED) ? kPi / 2.0f : -kPi / 2.0f;
        // The eyes are the attacker's art: they load from his player's sections.
        const s32 owner = plyr_pdata->his_pdata ? plyr_pdata->his_pdata->player_number : -1;
        orbelth_eye1 = load_model_for_plyr(ART_ORBELTH_EYE, OID_ORBELTH_EYE, owner);
        orbelth_eye2 = orbelth_eye1 ? load_model_for_plyr(ART_ORBELTH_EYE, OID_ORBELTH_EYE, owner) : nullptr;
        // Both models or neither: if the second fails to load, the first is destroyed and the
        // throw is skipped, while the animation goes on.
        if (!orbelth_eye2) {
            if (orbelth_eye1) destroy_qxobj(orbelth_eye1);
            orbelth_eye1 = nullptr;
        }
        if (orbelth_eye1 && orbelth_eye2) {
            for (qxobj* eye : {orbelth_eye1, orbelth_eye2}) {
                eye->light_mask = 4;
                eye->ang.x = v->ang.x + a;
                insert_fgnd_qxobj(eye);
                qx_insert(&eye->header, &v->attached_list);
            }
            RwV3d vel;
            // Turns the forward speed to the eyes' own heading, a quarter turn from the victim's
            // angle with the sign flipped when he is mirrored.
            rotate_xz(&vel, &kEyeVelocity, v->ang.x + a);
            vel.y = kEyeVelocity.y;
            if (e != ORBELTH_ONE_EYE)
                throw_eye(orbelth_eye1, v, {-0.05f, 0.0f, 0.1f}, vel);
            else
                orbelth_eye1->pos.y = GALDRETH_CHUNK_HIDDEN_Y;
            // The second eye waits out of sight until its own throw. For a one-eyed victim the
            // first is hidden instead of thrown, and this one is his only eye.
            orbelth_eye2->pos.y = GALDRETH_CHUNK_HIDDEN_Y;
            orbelth_eye2->motion_flags |= QXOBJ_POS_DIRTY;
            ani_x_more_frames(10.0f);
            throw_eye(orbelth_eye2, v, {0.05f, 0.0f, 0.1f}, vel);
            ani_x_more_frames(30.0f);
            if (e != ORBELTH_ONE_EYE) start_fountains(v);
        }
    }
    play_to_blend();
    set_ani_speed(1.0f);
    return continue_at(orbelth_galdreth_his_eyeloop);
}

// The last reaction: the victim is shaken in the air with his animation stopped, then falls and
// goes on to p_anim_idle. He is off the ground from here until frame 58.
f32 orbelth_galdreth_his_left_leg() {
    set_ani_speed(1.0f);
    set_grounded(plyr_obj, false);
    blend_own_anim(50, 3, 0.1f);
    ani_to_frame_x(17.0f);
    snd_req(180);
    stop_victim_anim();
    // Thirty passes of 2 give a shake of 60. Even passes move him -0.05 along his frame's at axis
    // and odd ones 0.05, so with the axis unchanged the even count brings him back to where he
    // began.
    for (s32 pass = 0; pass < 30; ++pass) {
        if (qxobj* v = plyr_obj; v && v->frame) {
            const RwV3d at = RwFrameGetMatrix(v->frame)->at;
            const f32 k = pass % 2 == 0 ? -0.05f : 0.05f;
            v->pos = {v->pos.x + k * at.x, v->pos.y + k * at.y, v->pos.z + k * at.z};
            v->motion_flags |= QXOBJ_POS_DIRTY;
        }
        qxproc_sleep(2.0f);
    }
    // The fountains run from the eye reaction through every limb until here.
    end_fountains();
    restart_victim_anim();
    ani_to_frame_x(42.0f);
    snd_req(427);
    ani_to_frame_x(58.0f);
    set_grounded(plyr_obj, true);
    ani_to_end();
    return continue_at(p_anim_idle);
}

// The attacker's side and the clock of the move: at a set frame of each cast (35) he gives the
// victim the next reaction, in the order eyes, right arm, left arm, torso, right leg, left leg.
// Between casts he returns to the hold (34).
void orbelth_galdreth_runtime() {
    position_players_and_run_camera_script(2);
    start_orbelth_supermove(1, plyr_obj, 850.0f);
    start_orbelth_supermove_reaction(him(), 850.0f);

    ani_to_frame_x(15.0f);
    const vorqSoundHandle hum = snd_req(179);
    victim_to_anim(38, 3, 0.1f);
    victim_reaction(orbelth_galdreth_his_start);
    set_victim_anim_rate(1.0f);
    play_to_blend();
    start_pfx_energy_beam(plyr_obj, 16, him(), -1, OID_ORBELTH_BEAM, PID_ORBELTH_BEAM, ART_ORBELTH_BEAM, &kBeamOffset,
                          kBeamScale);
    // The hold played once whole, then to its blend, before each cast.
    if (!blend_own_anim(34, 0, 0.1f)) return;
    ani_to_end();
    // Rewound by hand so the hold plays again; left at its end, the wait for the blend frame would
    // already be over.
    if (plyr_anim_pdata) plyr_anim_pdata->cur.frame = 0.0f;
    play_to_blend();
    blend_own_anim(35, 3, 0.1f);

    ani_to_frame_x(24.0f);
    snd_req(177);
    set_victim_anim_rate(2.0f);
    victim_reaction(orbelth_galdreth_his_eye);
    play_to_blend();
    blend_own_anim(34, 0, 0.1f);
    ani_to_end();
    if (plyr_anim_pdata) plyr_anim_pdata->cur.frame = 0.0f;
    play_to_blend();
    blend_own_anim(35, 3, 0.1f);

    ani_to_frame_x(26.0f);
    snd_req(176);
    victim_reaction(orbelth_galdreth_his_right_arm);
    set_victim_anim_rate(1.0f);
    hold_then_cast();

    ani_to_frame_x(16.5f);
    set_victim_anim_rate(2.0f);
    snd_req(176);
    victim_reaction(orbelth_galdreth_his_left_arm);
    hold_then_cast();

    ani_to_frame_x(25.5f);
    snd_req(177);
    set_victim_anim_rate(2.0f);
    victim_reaction(orbelth_galdreth_torso);
    hold_then_cast();

    ani_to_frame_x(24.5f);
    snd_req(176);
    set_victim_anim_rate(2.0f);
    victim_reaction(orbelth_galdreth_his_right_leg);
    play_to_blend();
    blend_own_anim(34, 0, 0.1f);
    play_to_blend();

    galdreth_sound_the_end();
    // Set before the last break, so the finish already counts as done while the left leg's
    // reaction plays.
    f_galdreth_finished = 1;
    blend_own_anim(35, 3, 0.1f);
    ani_to_frame_x(22.0f);
    snd_req(176);
    if (hum && vorqSoundIsValid(hum)) snd_stop(hum);
    victim_reaction(orbelth_galdreth_his_left_leg);
    ani_to_end();

    destroy_energy_beam(OID_ORBELTH_BEAM, PID_ORBELTH_BEAM);
    // At a rate of 0.1 this animation lasts ten times its normal length; the next one needs the
    // rate put back to 1.
    if (blend_own_anim(36, 3, 0.1f)) {
        set_ani_speed(0.1f);
        ani_to_end();
    }
    if (blend_own_anim(37, 0, 0.1f)) {
        set_ani_speed(1.0f);
        if (plyr_anim_pdata) plyr_anim_pdata->cur.frame = 0.0f;
        ani_to_end();
    }
    orbelth_eye1 = nullptr;
    orbelth_eye2 = nullptr;
    // From here a late eye callback finds no record and returns 1 without a splat.
    plyr_pdata_for_eye = nullptr;
    qxproc_sleep(60.0f);
}
