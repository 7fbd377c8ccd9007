// The finishing moves of fighters 19, 9 and 0: the skeleton torn out through the back, the
// kiss, the choke and the stomp, and the spear through the throat with the skull thrown away.
#include "finishing/galdreth_bones.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "effects/yzu.h"
#include "fight/chores.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "finishing/spear.h"
#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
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

#include <cmath>

using namespace galdreth_moves;

const s32 irbeth_galdreth_sound_array[12] = {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139};
const s32 irbeth_galdreth_f6_cries[7] = {789, 790, 786, 780, 783, 794, 799};

// Whose blood the skull spills when its callback runs. It is set near the start of
// vz_galdreth_runtime and cleared at its end; null makes the callback unhook itself.
qxpdata_plyr* plyr_pdata_for_skull = nullptr;
// Globals, since one reaction ends what another began: the fountains of react_1 are ended by
// react_4.
qxitem vz_blood_gusher1 = {}, vz_blood_gusher2 = {};
qxitem vz_blood_fountain1 = {}, vz_blood_fountain2 = {};
qxitem vz_bld_attach1 = {}, vz_bld_attach2 = {};

namespace {

constexpr RwV3d kZero = {0.0f, 0.0f, 0.0f};
constexpr u32 OID_PROP = 0x6005;

// The row of the object's frame matrix it faces along (its third row).
RwV3d facing(qxobj* o) {
    // Without a frame the z axis stands in, so callers can still scale the result.
    if (!o || !o->frame) return {0.0f, 0.0f, 1.0f};
    return RwFrameGetMatrix(o->frame)->at;
}

bool mirrored(const qxobj* o) {
    return o && (o->state_flags & QXOBJ_MIRRORED);
}

// The vertical velocity is left alone, so a rise or fall goes on.
void stop_horizontal(qxobj* o) {
    if (!o) return;
    o->vel.x = 0.0f;
    o->vel.z = 0.0f;
}

void trail(s32 kind, qxobj* obj, s32 bone, qxpdata_plyr* record, f32 up = -1.0f, f32 least = 0.0f,
           f32 most = 0.0f) {
    start_sweatblood_pfx_trail_ext(kind, obj, bone, record, up, least, most);
}

// The victim's main process runs the routine.
bool victim_runs(qxproc_code routine) {
    // A process that has gone counts as not running the routine, so a loop waiting on this cannot
    // hang on a dead victim.
    const qxproc* p = galdreth_proc(&his_proc);
    return p && p->code == routine;
}

// An object a handle still holds, destroyed, and the handle cleared.
void destroy_held_obj(qxitem* handle) {
    if (qxhdr* h = qxitem_get(handle)) qxhdr_destroy(h);
    qxitem_clear(handle);
}

// ---- fighter 19: the skeleton.

constexpr u32 ART_VK_SKELETON = 0x80DE0006u;
constexpr RwV3d kDropVelocity = {0.01f, -0.002f, 0.01f};

struct drop_source {
    u32 art;
    qxpdata_plyr* record;
};

void drops(const drop_source& s, RwV3d at, s32 n) {
    spawn_bld_fall(nullptr, n, &standard_bld_fall_pfx_parms, &at, nullptr, &kDropVelocity, s.art, s.record);
}

void throw_chunk(qxobj* chunk, const RwV3d& from, f32 floor) {
    // load_chunks leaves null for a model that did not load, and such a piece is just not thrown.
    if (!chunk) return;
    unhide_obj(chunk);
    qz_create_flesh_path(chunk, &from, 0, 1, nullptr, 1, nullptr, nullptr, -0.004f, 0.7f, floor);
}

// The skeleton: its own model and animation process, its bones by the human list, drawn as the
// attacker is but turned as the victim stands; hidden until it comes out. 0 when either fails.
qxobj* make_skeleton(qxobj* v) {
    qxobj* skel = load_model_for_plyr(ART_VK_SKELETON, OID_PROP, get_player_number(plyr_obj));
    if (!skel) return nullptr;
    if (!build_bones_tbl(skel, human_bones)) {
        // The skeleton is not in the scene yet, so each failure from here on has to destroy it.
        destroy_qxobj(skel);
        return nullptr;
    }
    qxpdata_anim* a = nullptr;
    if (!create_qxproc_anim(PID_ANIM, p_animate, &a) || !a) {
        destroy_qxobj(skel);
        return nullptr;
    }
    qxitem_set(&a->obj, &skel->header);
    if (const qxa_hdr* own = special_anim(39)) set_anim_script(a, own, 3);
    a->cur.rate = 1.0f;
    set_root_and_obj_movement_weights(a, 0.0f, 1.0f);
    if (plyr_obj) {
        skel->motion_flags = plyr_obj->motion_flags;
        skel->placement_flags = plyr_obj->placement_flags;
        // These flags carry the mirror bit, so the skeleton is flipped whenever the attacker is.
        skel->state_flags = plyr_obj->state_flags;
        skel->extra_flags = plyr_obj->extra_flags;
    }
    if (v) {
        skel->ang.y = v->ang.y;
        skel->ang.z = v->ang.z;
        skel->light_mask = v->light_mask;
    }
    insert_fgnd_qxobj(skel);
    hide_obj(skel);
    return skel;
}

// ---- fighter 9: the kiss, the choke and the stomp.

// The choke's cries by group, in the order the reaction gives them.
constexpr s32 kCryOrder[4] = {0, 2, 1, 3};
// Indexed by the step itself, not through kCryOrder.
constexpr s32 kChokeSounds[4] = {438, 440, 436, 438};
constexpr RwV3d kZeroSpeeds = {-1.0f, 0.05f, 0.08f}; // up, least and most speed of the trails

// The goo the victim chokes up: dummies carried on his head, kept here since his process may be
// restarted under them.
qxitem g_goo[3] = {}, g_goo_carry[3] = {};

// Both halves have to go, the process that carries the dummy and the dummy itself. For fighter 6
// the slots are never filled, and there is no dummy to destroy.
void end_goo(s32 i) {
    end_side_process(&g_goo_carry[i]);
    destroy_held_obj(&g_goo[i]);
}

// Meant for the victim's own process, where plyr_obj and plyr_pdata are the victim and not the
// attacker.
void head_trail(s32 kind) {
    trail(kind, plyr_obj, 16, plyr_pdata, kZeroSpeeds.x, kZeroSpeeds.y, kZeroSpeeds.z);
}

// Cry k with its sound; then the goo of the dummy kind (fighter 6: a trail of trail_kind).
void choke_step(s32 k, s32 dummy_kind, s32 trail_kind, s32 slot) {
    // With no record, -1 falls into the default cry group.
    const s32 victim = plyr_pdata ? plyr_pdata->fighter_id : -1;
    sound(irbeth_galdreth_cry(victim, k));
    snd_req(kChokeSounds[k]);
    if (victim == 6) {
        head_trail(trail_kind);
        return;
    }
    qxobj* d = nullptr;
    {
        galdreth_swap s;
        d = start_qxpfx_3dp_dummy(dummy_kind, &kZero, plyr_pdata);
    }
    if (!d) return;
    qxitem_set(&g_goo[slot], &d->header);
    if (qz_fleshchunk_pdata* c = qz_start_plyr_attach(d, plyr_obj, 16, &kZero))
        qxitem_set(&g_goo_carry[slot], &c->header);
}

// ---- fighter 0: the spear and the skull.

constexpr u32 ART_VZ_SKULL = 0x80820003u;
constexpr RwV3d kFountainOffset = {0.0f, 0.1f, 0.0f};

// The victim's two gushers at the bone, kept in fighter 0's handles.
void vz_gushers(s32 bone, RwV3d dir1, RwV3d dir2) {
    // A new pair replaces what the handles hold, so the old pair must be ended first; react_1 and
    // react_3 both lead to react_2, which does that.
    qxpdata_plyr* me = plyr_pdata;
    if (gusher_data* g = start_gusher(heart_beat, me, plyr_obj, bone, &kZero, &dir1))
        qxitem_set(&vz_blood_gusher1, &g->header);
    if (gusher_data* g = start_gusher(heart_beat, me, plyr_obj, bone, &kZero, &dir2))
        qxitem_set(&vz_blood_gusher2, &g->header);
}

void vz_end_gushers() {
    end_side_process(&vz_blood_gusher1);
    end_side_process(&vz_blood_gusher2);
}

void vz_fountain(qxitem* fountain, qxitem* carry, f32 yaw) {
    qxobj* d = start_qxpfx_3dp_dummy(14, &kZero, plyr_pdata);
    if (!d) return;
    qxitem_set(fountain, &d->header);
    d->ang.y = yaw;
    d->motion_flags |= QXOBJ_ANG_ALWAYS;
    if (qz_fleshchunk_pdata* c = qz_start_plyr_attach(d, plyr_obj, 16, &kFountainOffset))
        qxitem_set(carry, &c->header);
}

f32 own_yaw() {
    return plyr_obj ? plyr_obj->ang.y : 0.0f;
}

} // namespace

// The victim picks a row of four sounds and kCryOrder the place in it: victim 16 is in group 2, so
// step 1 reads entry 4 * 2 + 2 = 10, which is sound 138. Fighter 6 has his own cries, drawn at
// random whatever the step. A step outside 0 to 3 gives 0.
s32 irbeth_galdreth_cry(s32 victim, s32 k) {
    if (k < 0 || k > 3) return 0;
    // The 7 must match the length of the cry array.
    if (victim == 6) return irbeth_galdreth_f6_cries[randu0(7)];
    s32 group = 1;
    switch (victim) {
    case 4:
    case 9:
    case 11:
    case 15:
    case 17:
        group = 0;
        break;
    case 16:
    case 18:
        group = 2;
        break;
    default:
        break;
    }
    return irbeth_galdreth_sound_array[4 * group + kCryOrder[k]];
}

// ---- fighter 19

void vk_galdreth_runtime() {
    // The opening clip set by start_galdreth plays on through this routine, and the frame waits
    // below time every effect against it.
    position_players_and_run_camera_script(4);
    victim_to_anim(38, 3, 0.1f);
    restart_victim_anim();
    qxobj* v = him();
    qxobj* skel = make_skeleton(v);
    // Giving up before end_galdreth is allowed: start_galdreth sees the flag unset and ends the
    // sequence itself.
    if (!skel) return;
    qxitem skeleton = {};
    // The skeleton is held through a handle across the waits and fetched again before each later
    // use, since it may be gone by then.
    qxitem_set(&skeleton, &skel->header);
    const drop_source blood = {get_art_id_by_blood_type(his_record(), 4), his_record()};
    // When flipped, the bone one lower is used: 23 becomes 22, and 5 becomes 4.
    const s32 m = am_i_flipped();
    const s32 t = 23 - m, k = 5 - m;
    // The bone is read at each call, so the drops start from where it is at that moment.
    auto hand_drops = [&](s32 n) { drops(blood, bone_world_pos(plyr_obj, t), n); };

    ani_to_frame_x(45.0f);
    stop_horizontal(plyr_obj);
    ani_to_frame_x(152.0f);
    {
        galdreth_swap s;
        random_voice(4);
    }
    shake_camera(2, 0.02f);
    qxitem matcher = {};
    // Pairs the attacker's bone 25 with the victim's bone 3 until frame 449, where the skeleton
    // takes the victim's place.
    bone_matcher* bm = start_bone_matcher(plyr_obj, 25, v, 3, 10.0f);
    if (!bm) return;
    qxitem_set(&matcher, &bm->header);
    trail(7, plyr_obj, t, his_record());
    start_blood_pfx_glop(5, nullptr, nullptr, t, nullptr, his_record());
    hand_drops(5);
    snd_req(167);
    snd_req_delay(168, 30);

    // The first pass waits for frame 250 and plays 169; the second waits for frame 333 and plays
    // 170.
    for (s32 snd : {169, 170}) {
        ani_to_frame_x(snd == 169 ? 250.0f : 333.0f);
        random_voice_him(7);
        trail(2, plyr_obj, t, his_record());
        hand_drops(1);
        snd_req(snd);
    }
    ani_to_frame_x(430.0f);
    trail(7, plyr_obj, t, his_record());
    hand_drops(1);
    snd_req(171);
    snd_req_delay(172, 10);
    random_voice_him(16);

    ani_to_frame_x(449.0f);
    // The finish is declared here, while the clip still has until frame 710 to run, so
    // start_galdreth adds no second ending when the routine returns.
    end_galdreth();
    snd_req(173);
    // The victim is let go before bone 25 is matched to the skeleton.
    end_side_process(&matcher);
    skel = reinterpret_cast<qxobj*>(qxitem_get(&skeleton));
    if (!skel) return;
    unhide_obj(skel);
    qxitem carried = {};
    bone_matcher* out = start_bone_matcher(plyr_obj, 25, skel, 3, 0.0f);
    if (!out) return;
    qxitem_set(&carried, &out->header);
    trail(7, plyr_obj, t, his_record());
    // Read once, so the drops and the three chunks leave from the same point.
    const RwV3d chest = bone_world_pos(him(), 3);
    drops(blood, chest, 5);
    throw_chunk(heartchunk, chest, 0.1f);
    throw_chunk(fleshchunk01, chest, 0.08f);
    throw_chunk(fleshchunk02, chest, 0.11f);

    ani_to_frame_x(710.0f);
    // end_galdreth has already played this sound at frame 449; here it is requested again
    // directly.
    snd_req(GALDRETH_END_SOUND);
    end_side_process(&carried);
    hand_drops(5);
    if ((skel = reinterpret_cast<qxobj*>(qxitem_get(&skeleton)))) {
        const RwV3d p = bone_world_pos(skel, k);
        start_big_blood_pool(10, &p, his_record(), 4.0f, 4.0f, 0.15f);
    }
    ani_to_blend_frame(10.0f);
}

// ---- fighter 9

f32 irbeth_galdreth_his_choke() {
    // The goo slots overlap: slot 0 lasts from frame 120 to 172, slot 1 from 154 to 276 and slot 2
    // from 222 to 339. Each must be ended here, as the loop this jumps to does not touch them.
    set_ani_speed(1.2f);
    ani_to_frame_x(120.0f);
    choke_step(0, 38, 2, 0);
    ani_to_frame_x(154.0f);
    choke_step(1, 39, 2, 1);
    ani_to_frame_x(172.0f);
    end_goo(0);
    ani_to_frame_x(222.0f);
    choke_step(2, 38, 16, 2);
    ani_to_frame_x(276.0f);
    random_foot(1);
    end_goo(1);
    ani_to_frame_x(303.0f);
    random_foot(1);
    ani_to_frame_x(339.0f);
    random_foot(1);
    end_goo(2);
    ani_to_frame_x(370.0f);
    random_foot(1);
    ani_to_frame_x(436.0f);
    snd_req(397);
    head_trail(16);
    ani_to_frame_x(475.0f);
    snd_req(399);
    ani_to_frame_x(501.0f);
    head_trail(2);
    // The last cry is given without choke_step because it brings up no goo, only a trail.
    sound(irbeth_galdreth_cry(plyr_pdata ? plyr_pdata->fighter_id : -1, 3));
    snd_req(kChokeSounds[3]);
    ani_x_more_frames(20.0f);
    head_trail(2);
    ani_to_frame_x(559.0f);
    blend_own_anim(39, 0, 0.1f);
    set_ani_speed(0.5f);
    // The jump changes the code of this process, which is the signal the attacker's hold in
    // irbeth_galdreth_runtime waits for.
    jump_sleep(irbeth_galdreth_his_choke_loop, 0.0f);
    return 1000.0f;
}

// Rewinds and replays the clip until the attacker puts another reaction on this process. The sleep
// gives up at least one tick per pass, even if the clip is already at its end.
f32 irbeth_galdreth_his_choke_loop() {
    for (;;) {
        if (plyr_anim_pdata) plyr_anim_pdata->cur.frame = 0.0f;
        ani_to_end();
        qxproc_sleep(1.0f);
    }
}

// The victim's half of the stomp. It runs at 0.75 like the attacker's clip, so both reach their
// frame 58 at about the same time.
f32 irbeth_galdreth_his_stomp() {
    set_own_anim(40, 3);
    set_ani_speed(0.75f);
    ani_to_frame_x(15.0f);
    snd_req(398);
    ani_to_frame_x(58.0f);
    snd_req(127);
    const RwV3d neck = bone_world_pos(plyr_obj, 13), root = bone_world_pos(plyr_obj, 0);
    // Points from the root to the neck across the floor with a fixed rise, so the blood leaves
    // away from the body whichever way he lies. The shards get a tenth of it as their velocity.
    RwV3d d = {neck.x - root.x, 0.25f, neck.z - root.z};
    start_qxpfx_3dp_spurt(14, &neck, &d, plyr_pdata);
    skin_shards(plyr_obj, 16, {0.1f * d.x, 0.1f * d.y, 0.1f * d.z}, shard_update::statue, 0.03f, 1.75f);
    const f32 len = std::sqrt(d.x * d.x + d.z * d.z);
    // A neck straight above the root gives a length of zero, and the z axis is used instead of
    // dividing by it. Otherwise an x of 0.3 and a z of 0.4 give a length of 0.5 and the direction
    // (0.6, 0.8).
    const RwV3d u = len > 0.0f ? RwV3d{d.x / len, 0.0f, d.z / len} : RwV3d{0.0f, 0.0f, 1.0f};
    // One unit beyond the neck, and just above height zero so that it does not coincide with a
    // floor there.
    const RwV3d decal = {neck.x + u.x, 0.001f, neck.z + u.z};
    start_single_z_decal(13, &decal, plyr_pdata, gxMathArcTanYX(u.x, u.z) + kGxPi);
    heart_gusher(plyr_pdata, plyr_obj, 13, {0.0f, 0.2f, 0.0f}, {0.0f, 0.65f, -0.5f});
    hide_bone(plyr_obj, 16);
    snd_req(440);
    for (s32 snd : {439, 438, 436}) {
        ani_x_more_frames(8.0f);
        snd_req(snd);
    }
    ani_to_end();
    jump_sleep(p_anim_idle, 0.0f);
    return 1000.0f;
}

// Gives the same four sounds as the stomp, in the same order but at uneven gaps, then plays out
// the clip at half speed. The speed goes back to 1 before the idle, which would otherwise start at
// 0.5.
f32 irbeth_galdreth_his_twitch() {
    set_own_anim(41, 3);
    snd_req(440);
    ani_x_more_frames(10.0f);
    snd_req(439);
    ani_x_more_frames(15.0f);
    snd_req(438);
    ani_x_more_frames(10.0f);
    snd_req(436);
    set_ani_speed(0.5f);
    ani_to_end();
    set_ani_speed(1.0f);
    jump_sleep(p_anim_idle, 0.0f);
    return 1000.0f;
}

// Plays the attacker's own clips in turn: 34 for the kiss, 36 to hold while the victim chokes, and
// 37 for the stomp. If one is missing the routine returns with the flag still unset, and
// start_galdreth ends the sequence.
void irbeth_galdreth_runtime() {
    position_players_and_run_camera_script(3);
    ani_to_end();
    if (!set_own_anim(34, 3)) return;
    ani_to_frame_x(34.0f);
    snd_req(125);
    ani_to_frame_x(105.0f);
    snd_req(126);
    const bool mir = mirrored(plyr_obj);
    // Taken once and used for both dummies: the first drifts along it, the second is placed 0.75
    // ahead on it.
    const RwV3d row = facing(plyr_obj);
    qxitem kiss[2] = {};
    RwV3d p = bone_world_pos(plyr_obj, 36 + (mir ? 1 : 0));
    if (qxobj* d = start_qxpfx_3dp_dummy(36, &p, plyr_pdata)) {
        qxitem_set(&kiss[0], &d->header);
        d->vel = {0.035f * row.x, 0.0f, 0.035f * row.z};
        d->motion_flags |= QXOBJ_VELOCITY;
    }
    p = bone_world_pos(plyr_obj, mir ? 25 : 24);
    p = {p.x + 0.75f * row.x, p.y + 0.75f * row.y, p.z + 0.75f * row.z};
    if (qxobj* d = start_qxpfx_3dp_dummy(37, &p, plyr_pdata)) qxitem_set(&kiss[1], &d->header);
    ani_to_frame_x(129.0f);
    // Both dummies live only until this frame; the handles make this harmless if either has
    // already gone.
    destroy_held_obj(&kiss[0]);
    destroy_held_obj(&kiss[1]);
    xfer_proc(plyr_anim_proc, p_anim_idle);
    qxproc_sleep(50.0f);

    victim_to_anim(38, 3, 0.1f);
    restart_victim_anim();
    // The choke must be running before the hold below, which lasts only while the victim is in
    // this routine.
    victim_reaction(irbeth_galdreth_his_choke);
    head_tracking_on();
    set_ani_speed(0.5f);
    ani_to_blend_frame(10.0f);
    if (!blend_own_anim(36, 0, 0.1f)) return;
    set_ani_speed(0.2f);
    // The hold loops by its play mode; the attacker lets go as soon as the victim's choke has
    // jumped to its loop.
    while (victim_runs(irbeth_galdreth_his_choke)) ani_loop_more_frames(1.0f);
    if (plyr_anim_pdata) plyr_anim_pdata->cur.frame = 0.0f;
    set_ani_speed(0.5f);
    ani_to_blend_frame(10.0f);
    if (plyr_obj) plyr_obj->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
    set_ani_speed(0.75f);
    // Grounding stays off through the stomp and comes back on at frame 200.
    set_grounded(plyr_obj, false);
    if (!blend_own_anim(37, 3, 0.1f)) return;
    victim_reaction(irbeth_galdreth_his_stomp);
    ani_to_frame_x(21.0f);
    random_voice(11);
    ani_to_frame_x(38.0f);
    if (plyr_obj) {
        const RwV3d a = bone_world_pos(him(), 9), b = bone_world_pos(plyr_obj, 16);
        // Aimed once, at a twentieth of the gap between the attacker's bone 16 and the victim's
        // bone 9: a gap of 2 gives a velocity of 0.1. The drift lasts until stop_horizontal at
        // frame 58.
        plyr_obj->vel.x = 0.05f * (a.x - b.x);
        plyr_obj->vel.z = 0.05f * (a.z - b.z);
    }
    ani_to_frame_x(58.0f);
    // Done by hand instead of through end_galdreth, which would send the victim to
    // player_sleep_forever and cut his stomp reaction short.
    galdreth_sound_the_end();
    f_galdreth_finished = 1;
    start_sweatblood_pfx_explode(17, 10, his_record(), -0.1f);
    start_sweatblood_pfx_explode(18, 10, his_record(), 0.1f);
    stop_horizontal(plyr_obj);
    shake_camera(4, 0.02f);
    ani_to_frame_x(173.0f);
    ani_to_frame_x(200.0f);
    victim_reaction(irbeth_galdreth_his_twitch);
    set_grounded(plyr_obj, true);
    ani_to_end();
    set_ani_speed(1.0f);
    // The sleep comes first, so at least 10 ticks pass even when the victim has already left the
    // stomp.
    do qxproc_sleep(10.0f);
    while (victim_runs(irbeth_galdreth_his_stomp));
}

// ---- fighter 0

s32 vz_galdreth_skull_cb(qz_fleshchunk_pdata* d) {
    // Each call leaves a splat under the skull, plays the next sound and sends it up again, lower
    // each time: counts 0, 1 and 2 give rises of 0.04, 0.03 and 0.02. The count is checked first
    // because it indexes tables of three.
    if (d->callback_count >= 3 || !plyr_pdata_for_skull) {
        d->callback = nullptr;
        return 0;
    }
    if (qxobj* skull = reinterpret_cast<qxobj*>(qxitem_get(&d->object))) {
        const pfx_template& row = pfx_yzu_table[10];
        const u8 rgba[4] = {u8(s32(row.red)), u8(s32(row.green)), u8(s32(row.blue)), u8(s32(row.alpha))};
        const RwV3d under = {skull->pos.x, 0.001f, skull->pos.z};
        spawn_bld_splat(get_art_id_by_blood_type(plyr_pdata_for_skull, 8), plyr_pdata_for_skull, &under, rgba,
                        32 + randu0(160), yzu_splat_start_size(row), yzu_splat_target_size(row), 0.15f);
        static constexpr s32 kSounds[3] = {158, 159, 160};
        static constexpr f32 kRise[3] = {0.04f, 0.03f, 0.02f};
        snd_req(kSounds[d->callback_count]);
        skull->vel.y = kRise[d->callback_count];
        d->gravity = -0.002f;
    }
    // Counted even when the skull has gone, so the callback still unhooks itself after three
    // calls.
    d->callback_count += 1;
    if (d->callback_count >= 3) d->callback = nullptr;
    return 0;
}

// Starts two fountains that last until react_4 and a pair of gushers that last only until react_2.
f32 vz_galdreth_his_react_1() {
    random_voice(16);
    vz_fountain(&vz_blood_fountain1, &vz_bld_attach1, own_yaw());
    // Half a turn from the first, so the two point opposite ways.
    vz_fountain(&vz_blood_fountain2, &vz_bld_attach2, own_yaw() - kGxPi);
    vz_gushers(16, {0.75f, 0.1f, 0.0f}, {-0.75f, 0.1f, 0.0f});
    if (blend_own_anim(38, 3, 0.1f)) {
        ani_to_frame_x(10.0f);
        ani_to_blend_frame(10.0f);
    }
    jump_sleep(vz_galdreth_his_react_2, 0.0f);
    return 1000.0f;
}

// Repeats the gushers of react_1 with another clip but starts no fountains, as the first two are
// kept until react_4. It then goes back to the hold in react_2.
f32 vz_galdreth_his_react_3() {
    vz_gushers(16, {0.75f, 0.1f, 0.0f}, {-0.75f, 0.1f, 0.0f});
    if (blend_own_anim(40, 3, 0.1f)) {
        ani_to_frame_x(20.0f);
        ani_to_blend_frame(10.0f);
    }
    jump_sleep(vz_galdreth_his_react_2, 0.0f);
    return 1000.0f;
}

// The hold that react_1 and react_3 settle into. It never returns, so the victim leaves it only
// when another routine is put on his process.
f32 vz_galdreth_his_react_2() {
    vz_end_gushers();
    if (blend_own_anim(39, 0, 0.1f)) ani_to_end();
    for (;;) {
        ani_1_frame();
        qxproc_sleep(1.0f);
    }
}

// The victim's end, once bone 16 is being hidden: the fountains carried there are destroyed and
// new gushers start at bone 13.
f32 vz_galdreth_his_react_4() {
    destroy_held_obj(&vz_blood_fountain1);
    destroy_held_obj(&vz_blood_fountain2);
    end_side_process(&vz_bld_attach1);
    end_side_process(&vz_bld_attach2);
    vz_gushers(13, {0.0f, 0.75f, 0.25f}, {0.0f, 0.75f, -0.25f});
    if (blend_own_anim(41, 3, 0.1f)) {
        ani_to_frame_x(90.0f);
        // The half turn goes with the change to clip 42 and is made just before it.
        if (plyr_obj) plyr_obj->ang.y -= kGxPi;
        if (set_own_anim(42, 3)) {
            // start_galdreth took this flag off both fighters; the victim gets it back for his
            // last clip.
            if (plyr_obj) plyr_obj->placement_flags |= FOBJ_REPEL;
            for (f32 f : {53.0f, 73.0f}) {
                ani_to_frame_x(f);
                random_hit(9);
                shake_camera(2, 0.015f);
            }
            ani_to_end();
        }
    }
    // The gushers go on; only the handles let go.
    qxitem_clear(&vz_blood_gusher1);
    qxitem_clear(&vz_blood_gusher2);
    jump_sleep(p_anim_idle, 0.0f);
    return 1000.0f;
}

void vz_galdreth_runtime() {
    // The opening clip is the clock here too: the spear leaves at frame 105, the victim reacts at
    // 330 and 430, the spear is called back at 548 and the head comes off at 550.
    position_players_and_run_camera_script(4);
    qxobj* v = him();
    qxitem skull = {};
    // Loaded now and parked out of sight, so nothing has to load at frame 550. If it fails, only
    // the flying skull is lost.
    if (qxobj* s = load_model_for_plyr(ART_VZ_SKULL, OID_PROP, get_player_number(plyr_obj))) {
        s->light_mask = 4;
        s->pos.y = GALDRETH_CHUNK_HIDDEN_Y;
        s->motion_flags |= QXOBJ_POS_DIRTY;
        insert_fgnd_qxobj(s);
        qxitem_set(&skull, &s->header);
    }
    plyr_pdata_for_skull = his_record();
    if (v && plyr_obj) {
        // Placement left the two facing each other; giving the victim the attacker's yaw turns his
        // back to him, and the mirror flag is toggled to go with it.
        v->ang.y = plyr_obj->ang.y;
        v->state_flags ^= QXOBJ_MIRRORED;
        v->motion_flags |= QXOBJ_ANG_DIRTY;
    }
    set_ani_speed(0.75f);
    ani_to_frame_x(105.0f);
    snd_req(146);
    set_ani_speed(1.0f);

    const s32 hand = mirrored(plyr_obj) ? 24 : 25;
    const RwV3d a = bone_world_pos(plyr_obj, hand);
    RwV3d b = {};
    const RwV3d throat = {0.0f, 0.15f, 0.0f};
    get_bone_offset_world_pos(v, 16, &throat, &b);
    // Proportional to the gap, so at a steady speed the flight takes about 1 / 0.14, or seven
    // ticks, at any distance.
    const RwV3d vel = {0.14f * (b.x - a.x), 0.14f * (b.y - a.y), 0.14f * (b.z - a.z)};
    qxitem spear = {};
    if (qxproc* p = fire_vz_spear(plyr_pdata, &vel, 16, 1)) qxitem_set(&spear, &p->header);

    for (s32 snd : {153, 154}) {
        ani_to_frame_x(snd == 153 ? 330.0f : 430.0f);
        victim_reaction(vz_galdreth_his_react_3);
        random_voice_him(3);
        snd_req(snd);
    }
    ani_to_frame_x(548.0f);
    // The spear may have ended by itself since frame 105; the handle then gives null and there is
    // nothing to retract.
    if (qxproc* p = reinterpret_cast<qxproc*>(qxitem_get(&spear))) xfer_proc(p, p_vz_spear_retract);
    ani_to_frame_x(550.0f);
    // A plain end_galdreth would leave the victim asleep for good; here he goes on to react_4.
    end_galdreth_with(vz_galdreth_his_react_4);
    shake_camera(3, 0.04f);
    random_voice_him(3);
    snd_req(157);
    ani_1_frame();

    // The head is hidden on the body, and its position becomes the starting point of the separate
    // skull model.
    hide_bone(him(), 16);
    const RwV3d head = bone_world_pos(him(), 16);
    if (qxobj* s = reinterpret_cast<qxobj*>(qxitem_get(&skull))) {
        const RwV3d h = bone_world_pos(plyr_obj, hand);
        // Thrown towards the attacker's hand: a gap of 2 gives 0.028 across, while the upward
        // speed is fixed.
        const RwV3d sv = {0.014f * (h.x - head.x), 0.06f, 0.014f * (h.z - head.z)};
        const f32 spin[2] = {0.06f + sfrand(0.02f), 0.1f + sfrand(0.02f)};
        if (qz_create_flesh_path(s, &head, 0, 0, &sv, 0, spin, vz_galdreth_skull_cb, -0.004f, 0.7f, 0.18f)) {
            // Enlarged only once the path has started; without one the skull stays parked.
            s->scale = {1.7f, 1.7f, 1.7f};
            s->motion_flags |= QXOBJ_SCALE;
        }
    }
    skin_shards(him(), 16, {0.0f, 0.02f, 0.0f}, shard_update::flattened, 0.06f, 1.75f);
    ani_to_frame_x(615.0f);
    ani_to_end();
    // react_4 lets go of these handles when its clips are done, so this ends the gushers only if
    // it has not got that far.
    vz_end_gushers();
    // Kept for last: from here on the skull's callback unhooks itself at its next call.
    plyr_pdata_for_skull = nullptr;
}
