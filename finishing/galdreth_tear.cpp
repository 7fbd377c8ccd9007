// The finishing moves of fighters 15, 12, 10 and 20: the bodies stretched until they burst, the
// neck pulled long, the electrocution and the belly slam that tears the limbs off.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zyp_gore.h"
#include "effects/yzu.h"
#include "effects/zyp_acid.h"
#include "effects/zyp_beam.h"
#include "effects/zyp_ground.h"
#include "effects/zyp_okthar.h"
#include "effects/zyp_souls.h"
#include "effects/yzu.h"
#include "assets/section.h"
#include "effects/zyp_body.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_hooks.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <iterator>

using namespace galdreth_moves;

namespace {

constexpr RwV3d kZero = {0.0f, 0.0f, 0.0f};

// ---- fighter 15: the victim is stretched three times, let back twice, and bursts.

constexpr bone_stretch kSeluvraStretch[] = {
    {9, {0.2f, 0.0f, 0.2f}},  {17, {0.2f, 0.0f, 0.2f}}, {15, {0.2f, 0.0f, 0.2f}}, {3, {0.2f, 0.0f, 0.2f}},
    {2, {0.2f, 0.0f, 0.2f}},  {1, {0.2f, 0.0f, 0.2f}},  {5, {0.2f, 0.0f, 0.2f}},  {4, {0.2f, 0.0f, 0.2f}},
    {19, {0.0f, 0.2f, 0.2f}}, {18, {0.0f, 0.2f, 0.2f}}, {21, {0.0f, 0.2f, 0.2f}}, {20, {0.0f, 0.2f, 0.2f}},
    {25, {0.0f, 0.2f, 0.2f}}, {24, {0.0f, 0.2f, 0.2f}}, {-1, {0.0f, 0.0f, 0.0f}},
};
constexpr RwV3d kSeluvraShard = {0.0f, 0.05f, 0.0f};
constexpr RwV3d kSeluvraBurstPos = {0.2f, 0.4f, 0.2f};
constexpr RwV3d kSeluvraBurstVel = {0.05f, 0.07f, 0.05f};

// The stretcher reads its list while it runs, and the victim's process may be restarted under it:
// the copies live here, not on his stack.
bone_stretch g_seluvra_list[std::size(kSeluvraStretch)];

// Needed before each outward stretch, because stretch_back leaves the shared list negated.
void fresh_seluvra_list() {
    std::copy(std::begin(kSeluvraStretch), std::end(kSeluvraStretch), g_seluvra_list);
}

// Works in place and stops at the entry with bone -1, so a list without that end mark would be
// overrun. A growth of {0.2, 0, 0.2} becomes {-0.2, 0, -0.2}, and a second call would turn it
// back.
void negate(bone_stretch* list) {
    for (bone_stretch* e = list; e->bone >= 0; ++e) e->growth = {-e->growth.x, -e->growth.y, -e->growth.z};
}

// Stretches the running fighter by the list over 10 ticks with the sound, and waits for the end.
void stretch_me(s32 snd) {
    // The list is handed over by pointer and must stay unchanged until the stretcher ends, which
    // is why the function waits before returning.
    qxproc* p = start_bone_stretcher(plyr_obj, g_seluvra_list, 10);
    snd_req(snd);
    // Without a stretcher the sound has still been requested, and there is nothing to wait for.
    if (!p) return;
    qxitem h = {};
    qxitem_set(&h, &p->header);
    wait_on_process(&h);
}
// A fresh copy stretched out, and the same copy negated to let him back.
void stretch_out() {
    fresh_seluvra_list();
    stretch_me(268);
}
// Relies on a stretch_out just before it: the list must still hold the outward growth, or the
// negation would stretch him further.
void stretch_back() {
    negate(g_seluvra_list);
    stretch_me(269);
}

// On the victim's process: frames are his, in the attacker's animation 38.
f32 seluvra_victim_reaction() {
    qxpdata_plyr* me = plyr_pdata;
    ani_to_frame_x(500.0f);
    random_voice(16);
    stretch_out();
    ani_to_frame_x(600.0f);
    stretch_back();
    ani_to_frame_x(680.0f);
    stretch_out();
    ani_to_frame_x(770.0f);
    stretch_back();
    ani_to_frame_x(805.0f);
    start_sweatblood_pfx_trail_ext(2, plyr_obj, 16, me, 0.0f, 0.0f, 0.0f);
    // A missing record passes -1, which belongs to no scream group, so the sound number is 0.
    sound(scream_sound(me ? me->fighter_id : -1, 275, 274, 276));
    ani_to_frame_x(890.0f);
    // Nothing lets him back after this third stretch, so he is still drawn out when his body is
    // hidden at frame 960.
    stretch_out();
    ani_to_frame_x(960.0f);
    shake_camera(4, 0.02f);
    // Only the display of the body goes. The object itself remains, and the shards, explosion and
    // pool below still take their place from it.
    hide_player(me);
    hide_player_extras(me);
    meat_shards(plyr_obj, 3, kSeluvraShard, shard_update::statue, 0.07f, 3.0f);
    meat_shards(plyr_obj, 9, kSeluvraShard, shard_update::flattened, 0.07f, 3.0f);
    skin_shards(plyr_obj, 6, kSeluvraShard, shard_update::statue, 0.07f, 3.0f);
    start_blood_explosion(plyr_obj, me, 6, &kSeluvraBurstPos, &kSeluvraBurstVel);
    snd_req(270);
    if (plyr_obj) start_big_blood_pool(9, &plyr_obj->pos, his_record(), 0.5f, 6.0f, 0.015f);
    // The end without restarting this process (it is his_proc): the attacker waits on the flag.
    galdreth_sound_the_end();
    f_galdreth_finished = 1;
    qxproc_sleep(60.0f);
    // Cleared last, since this releases the attacker from wait_on_victim_flag. He therefore
    // resumes after these 60 ticks and adds 180 of his own.
    seluvra_victim_reacting = 0;
    return j_exit();
}

// ---- fighter 12: the victim's neck pulled long from the air.

bone_stretch g_neck_list[2];

// Enters animation 39 at frame 20 and plays the eight frames up to 28 at a quarter of the speed. A
// missing entry skips only the blend. The process then sleeps for good, so he stays in this
// reaction until something else moves him on.
f32 duskelvehra_gald_him_react1() {
    if (const qxa_hdr* a = special_anim(39)) blend_to_ani_frame(a, 3, 0.1f, 20.0f);
    set_ani_speed(0.25f);
    ani_to_frame_x(28.0f);
    random_hit(9);
    return player_sleep_forever();
}

// ---- fighter 10: both hands through the chest, the current through him, the burst.

constexpr RwV3d kOktharShard = {0.0f, 0.05f, 0.0f};
constexpr RwV3d kOktharBurstPos = {0.3f, 1.0f, 0.2f};
constexpr RwV3d kOktharBurstVel = {0.05f, 0.05f, 0.05f};
constexpr s32 kOktharRewinds = 5;
constexpr f32 kOktharRewind = 60.0f;

// Three victims have cries of their own, tested before the groups: fighter 1 is in group m and
// would otherwise get 301. Fighter 4 falls through to group w and gets 300, and a victim of no
// group gets 0.
s32 okthar_cry(s32 victim) {
    if (victim == 1) return 299;
    if (victim == 16) return 303;
    if (victim == 18) return 302;
    return scream_group_of(victim) == scream_group::r ? 0 : scream_sound(victim, 301, 300, 0);
}

// Runs on the attacker's process, so plyr_obj is the attacker and the hidden hand is his, while
// the blood uses the victim's record. The swap comes last so that only the voice is played with
// the victim active, and it is undone on return.
void okthar_hand_in(s32 hand) {
    start_sweatblood_pfx_trail_ext(7, plyr_obj, hand, his_record(), 0.0f, 0.0f, 0.0f);
    plyr_bleed_large_ext(his_record(), 9, nullptr);
    hide_bone(plyr_obj, hand);
    snd_req(400);
    galdreth_swap s;
    random_voice(7);
}

// ---- fighter 20: the limbs his belly slam tears off.

constexpr u32 ART_LIMB_A = 0x0001000Fu; // section 1 entry 15
constexpr u32 ART_LIMB_B = 0x0001000Eu; // entry 14
constexpr u32 ART_LIMB_C = 0x00010010u; // entry 16
constexpr u32 OID_LIMB = 0x8227;

// The listed fighters keep their limbs as models. An id outside 0..23, including that of a missing
// victim, also gives false, so no limb models are loaded for it.
bool has_tearable_limbs(s32 victim) {
    switch (victim) {
    case 1:
    case 6:
    case 8:
    case 16:
    case 18:
    case 22:
        return false;
    default:
        return victim >= 0 && victim < 24;
    }
}

// The limb takes the bone's world matrix and stands at its point (height 0.1), shown.
void limb_at_bone(qxobj* limb, qxobj* v, s32 bone, RwV3d offset) {
    if (!limb || !v) return;
    qxbone* b = force_calc_bone_world_mat(v, bone);
    if (b && limb->frame) RwFrameTransform(limb->frame, &b->world, rwCOMBINEREPLACE);
    RwV3d p;
    get_bone_offset_world_pos(v, bone, &offset, &p);
    p.y = 0.1f;
    // Written after the matrix copy, so the offset point replaces the bone's own place while the
    // bone's orientation stays. The dirty flag marks the changed position.
    limb->pos = p;
    limb->motion_flags |= QXOBJ_POS_DIRTY;
    unhide_obj(limb);
}

// Places the limb on the bone first, because the flight starts from limb->pos. Only the horizontal
// part of the bone's forward axis steers it: an axis of (0.6, 0.5, 0.8) gives a velocity of (0.06,
// 0.1, 0.08). Without a bone the axis is +z, giving (0, 0.1, 0.1).
void throw_limb(qxobj* limb, qxobj* v, s32 bone, f32 spin_y) {
    if (!limb || !v) return;
    limb_at_bone(limb, v, bone, kZero);
    const qxbone* b = force_calc_bone_world_mat(v, bone);
    const RwV3d at = b ? b->world.at : RwV3d{0.0f, 0.0f, 1.0f};
    const RwV3d vel = {0.1f * at.x, 0.1f, 0.1f * at.z};
    const f32 spin[2] = {0.0f, spin_y};
    qz_create_flesh_path(limb, &limb->pos, 0, 0, &vel, 0, spin, nullptr, -0.004f, 0.5f, 0.1f);
}

void slam_gushers(qxobj* v, s32 arm, f32 side, s32 leg) {
    qxpdata_plyr* r = his_record();
    const RwV3d arm_off = {0.25f * side, 0.0f, 0.0f}, arm_dir = {0.7f * side, 0.0f, 0.0f};
    const RwV3d leg_off = {0.0f, -0.3f, 0.0f}, leg_dir = {0.0f, -0.75f, 0.01f};
    start_gusher(heart_beat, r, v, arm, &arm_off, &arm_dir);
    start_gusher(heart_beat, r, v, leg, &leg_off, &leg_dir);
}

} // namespace

// The attacker plays his part up to animation 34, then hands the rest to the victim's own process
// and waits for it.
void seluvra_galdreth() {
    seluvra_victim_reacting = 0;
    position_players_and_run_camera_script(2);
    victim_to_anim(38, 3, 0.1f, 100.0f);
    ani_to_frame_x(125.0f);
    snd_req(267);
    ani_to_blend_frame(10.0f);
    if (!blend_own_anim(34, 0, 0.1f)) return;
    // Set before the reaction starts, because the wait below would fall straight through on a zero
    // flag. The reaction clears it at its end.
    seluvra_victim_reacting = 1;
    victim_reaction(seluvra_victim_reaction);
    wait_on_victim_flag(&seluvra_victim_reacting);
    qxproc_sleep(180.0f);
}

// The attacker takes to the air at frame 95, is tied to the victim at 135, pulls the neck from 225
// to 300, lets go at 335 and returns to the ground move at 380.
void duskelvehra_galdreth() {
    position_players_and_run_camera_script(7);
    victim_to_anim(38, 11, 0.1f);
    ani_to_frame_x(95.0f);
    init_air_move();
    random_voice(11);
    ani_to_frame_x(135.0f);
    qxitem matcher = {};
    if (bone_matcher* m = start_bone_matcher(plyr_obj, 11, him(), 15, 5.0f)) {
        keep_matcher(&matcher, m, 1.0f);
        m->offset_a = {-0.05f, -0.05f, 0.0f};
    }
    ani_to_frame_x(225.0f);
    snd_req(145);
    random_voice_him(16);
    // The list is global because the stretcher reads it while this process sleeps and may be
    // restarted. Its single bone grows along y by the victim's own column, and the -1 entry ends
    // it.
    g_neck_list[0] = {13, {0.0f, finishing_neck_stretch(his_id()), 0.0f}};
    g_neck_list[1] = {-1, {0.0f, 0.0f, 0.0f}};
    qxitem stretcher = {};
    // The 75 ticks match the 75 frames from 225 to 300 when the animation runs at one frame a
    // tick.
    if (qxproc* p = start_bone_stretcher(him(), g_neck_list, 75)) qxitem_set(&stretcher, &p->header);
    ani_to_frame_x(300.0f);
    // Cuts the stretcher off if it is still running. If it has already finished, the handle yields
    // nothing and only gets cleared.
    end_side_process(&stretcher);
    ani_to_frame_x(335.0f);
    end_side_process(&matcher);
    random_voice(11);
    ani_to_frame_x(380.0f);
    init_ground_move();
    random_voice(12);
    random_foot(2);
    ani_to_frame_x(410.0f);
    xfer_proc(galdreth_proc(&his_proc), duskelvehra_gald_him_react1);
    // The end is announced here, while the attacker's animation still has frames to play and the
    // 60-tick pause is to come.
    galdreth_sound_the_end();
    f_galdreth_finished = 1;
    ani_to_end();
    qxproc_sleep(60.0f);
}

void okthar_galdreth() {
    const s32 s = am_i_on_the_left() ? 1 : 0;
    // Picks which hand goes in first by side: on the left s is 1, giving bones 25 then 24, and
    // otherwise 24 then 25. The pair is the same either way, so both hands are shown again later.
    const s32 hand_a = 24 + s, hand_b = 25 - s;
    position_players_and_run_camera_script(8);
    victim_to_anim(38, 3, 0.1f);
    ani_to_frame_x(23.0f);
    qxitem matcher = {};
    keep_matcher(&matcher, start_bone_matcher(plyr_obj, 25, him(), 9, 3.0f), 0.8f);
    ani_to_frame_x(26.0f);
    okthar_hand_in(hand_a);
    ani_to_frame_x(62.0f);
    okthar_hand_in(hand_b);
    ani_to_frame_x(120.0f);
    set_grounded(him(), false);
    // The matcher is fetched through its handle because it may have died during the waits. The
    // cast back needs the header to be the first member of bone_matcher. Its pull drops from 0.8
    // to 0.2.
    if (auto* m = reinterpret_cast<bone_matcher*>(qxitem_get(&matcher))) m->share = 0.2f;
    ani_to_frame_x(130.0f);
    plyr_bleed_large_ext(plyr_pdata, 25, nullptr);
    plyr_bleed_large_ext(plyr_pdata, 24, nullptr);
    ani_to_frame_x(160.0f);
    start_pfx_spark_okthar_qz(plyr_obj, him());
    start_pfx_electric_arc(plyr_obj, him(), 9);
    snd_req(298);
    snd_req(285);
    plyr_bleed_large_ext(plyr_pdata, 25, nullptr);
    plyr_bleed_large_ext(plyr_pdata, 24, nullptr);
    ani_to_frame_x(180.0f);
    start_pfx_smoke_okthar_qz(him());
    sound(okthar_cry(his_id()));
    ani_to_frame_x(200.0f);
    snd_req(285);
    {
        // The braces end the swap before the next ani_to_frame_x, which sleeps and must not run
        // with the fighters exchanged.
        galdreth_swap sw;
        char_player(200.0f);
    }
    ani_to_frame_x(260.0f);
    snd_req(298);
    // Each pass puts both players back 60 frames and plays from about 200 to 260 again, so five
    // passes add 300 frames. Both are moved by the same amount to keep the two bodies in step, and
    // the sounds above are not repeated.
    for (s32 i = 0; i < kOktharRewinds; ++i) {
        if (plyr_anim_pdata) plyr_anim_pdata->cur.frame -= kOktharRewind;
        if (qxpdata_anim* h = galdreth_his_anim()) h->cur.frame -= kOktharRewind;
        ani_to_frame_x(260.0f);
    }
    ani_to_frame_x(310.0f);
    snd_req(297);
    // Undoes the hiding done by okthar_hand_in once the hands are out of the chest.
    show_bone(plyr_obj, hand_a);
    show_bone(plyr_obj, hand_b);
    end_side_process(&matcher);
    stop_pfx_electric_arc();
    if (qxpdata_plyr* v = his_record()) {
        hide_player(v);
        hide_player_extras(v);
    }
    start_pfx_burned_meat(plyr_obj, him(), 3, &kOktharShard, pfx_flattened_explosion_run, 0, 0.1f, 2.0f);
    meat_shards(him(), 3, kOktharShard, shard_update::flattened, 0.1f, 2.0f);
    start_blood_explosion(him(), his_record(), 3, &kOktharBurstPos, &kOktharBurstVel);
    {
        galdreth_swap sw;
        start_blood_particles(0x14, 3);
    }
    end_galdreth();
    ani_to_frame_x(330.0f);
    // The sparks and smoke last 20 frames beyond the burst, whereas the arc stopped with it at
    // 310.
    stop_pfx_spark_okthar_qz();
    stop_pfx_smoke_okthar_qz();
    ani_to_frame_x(500.0f);
    ani_to_end();
    qxproc_sleep(60.0f);
}

// Two slams share the work: the first tears off bones 20 and 5, the second bones 21 and 4. The
// limb models are loaded and hidden at the start, so that the slams only have to place them.
void drunken_galdreth() {
    position_players_and_run_camera_script(8);
    const bool tear = has_tearable_limbs(his_id());
    qxobj* limbs[3] = {};
    if (tear) {
        const u32 arts[3] = {ART_LIMB_A, ART_LIMB_B, ART_LIMB_C};
        for (s32 i = 0; i < 3; ++i) {
            qxobj* l = load_model(arts[i], OID_LIMB);
            // A limb that fails to load ends the routine here, so the later steps can count on
            // three models whenever tear is true.
            if (!l) return;
            l->light_mask = 4;
            l->motion_flags |= QXOBJ_POS_ALWAYS;
            insert_fgnd_qxobj(l);
            hide_obj(l);
            limbs[i] = l;
        }
    }
    for (f32 f : {122.0f, 237.0f, 345.0f}) {
        ani_to_frame_x(f);
        shake_camera(2, 0.02f);
        snd_req(191);
    }
    ani_to_frame_x(460.0f);
    set_grounded(plyr_obj, false);
    if (plyr_anim_pdata) plyr_anim_pdata->cur.flags |= 0x40;
    // The 57 equals the frames from here to the slam at 517, so the two must be changed together.
    start_drunken_jump_arc(57, 60);
    random_voice(11);
    ani_to_frame_x(513.0f);
    set_victim_anim(38, 3);
    // He is hurried through the start of animation 38 during the four frames before the slam, then
    // frozen there by stop_victim_anim. The rate is put back to 1 for whatever plays next.
    set_victim_anim_rate(2.5f);
    ani_to_frame_x(517.0f);
    qxobj* v = him();
    const RwV3d shard = {0.0f, 0.05f, 0.0f};
    shake_camera(4, 0.05f);
    stop_victim_anim();
    set_victim_anim_rate(1.0f);
    snd_req(201);
    start_pfx_belly_slam_ring(plyr_obj);
    skin_shards(v, 9, shard, shard_update::flattened, 0.04f, 3.0f);
    spat_chunks(v, 15, kZero, {0.1f, 0.0f, 0.01f}, 19, 30, 0.05f);
    spat_chunks(v, 2, kZero, {0.0f, -0.1f, 0.01f}, 19, 30, 0.05f);
    if (tear) {
        // The first limb flies while the third is only laid down by the leg. The second stays
        // hidden until the next slam.
        throw_limb(limbs[0], v, 20, 0.02f);
        limb_at_bone(limbs[2], v, 5, {0.0f, -1.0f, 0.0f});
    }
    // Done for every victim, even one without limb models, and after the limbs have taken their
    // places from these bones.
    hide_bone(v, 20);
    hide_bone(v, 5);
    plyr_bleed_large_ext(his_record(), 9, nullptr);
    slam_gushers(v, 15, 1.0f, 2);
    if (v) {
        // Uses his ground position with a fixed height of 0.02, so the pools do not follow the
        // height of his object.
        const RwV3d pool = {v->pos.x, 0.02f, v->pos.z};
        start_big_blood_pool(10, &pool, his_record(), 0.5f, 6.0f, 0.15f);
        start_big_blood_pool(9, &pool, his_record(), 0.5f, 6.0f, 0.015f);
    }
    ani_to_end();
    if (!set_own_anim(34, 0)) return;
    ani_to_frame_x(27.0f);
    snd_req(201);
    shake_camera(1, 0.01f);
    start_pfx_belly_slam_ring(plyr_obj);
    meat_shards(v, 9, shard, shard_update::flattened, 0.04f, 3.0f);
    const qxa_hdr* rise = special_anim(35);
    if (!rise) return;
    // Enters the rise at frame 40, which leaves 30 frames before the end is announced at 70.
    blend_to_ani_frame(rise, 3, 0.1f, 40.0f);
    spat_chunks(v, 17, kZero, {-0.1f, 0.0f, 0.01f}, 19, 30, 0.05f);
    spat_chunks(v, 1, kZero, {0.0f, -0.1f, 0.01f}, 19, 30, 0.05f);
    // Mirrors the first throw, with the opposite arm bone and the spin reversed.
    if (tear) throw_limb(limbs[1], v, 21, -0.02f);
    hide_bone(v, 21);
    hide_bone(v, 4);
    slam_gushers(v, 17, -1.0f, 1);
    ani_to_frame_x(70.0f);
    end_galdreth();
    // Restores the grounding that was switched off for the jump at frame 460.
    set_grounded(plyr_obj, true);
    ani_to_end();
    qxproc_sleep(60.0f);
}
