// The finishing moves of fighters 14, 17, 16, 2 and 18: the head torn off with a blade and a
// cage, the bite at the throat, the skull eaten from the tongue, the soul beam and the chest
// burst from within.
#include "finishing/galdreth_props.h"

#include "assets/section.h"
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
#include "fight/constrain.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpGeometry.h"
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
#include "stage/bgnd2.h"
#include "stage/cam.h"

#include <cmath>

using namespace galdreth_moves;

// Runs five finishing moves, each a single routine that waits for frames of the attacker's
// animation and triggers sounds, blood, props and victim animations between the waits. Three of
// them hold the victim in a grab: they save both fighters' flags, stop the victim's animation,
// grab, play a shared stretch, then release and put the flags back before the closing animations.
// Props are loaded hidden and attached early, then shown at the frame that needs them. The eaten
// skull is finally handed to a small process that moves it to the mouth and destroys it.
const bld_fall_pfx_parms short_spurt_parms = {100, 16, 0.09f, 224.0f, 1.0f};
// Eleven entries share one set of parameters while their second value climbs from 0.6 to 1.6 in
// steps of 0.1. The last entry has no parameters at all, so whatever reads the table has to accept
// a null there.
const gusher_pulse short_spurt_script[12] = {
    {&short_spurt_parms, 0.6f, 20.0f}, {&short_spurt_parms, 0.7f, 10.0f}, {&short_spurt_parms, 0.8f, 15.0f},
    {&short_spurt_parms, 0.9f, 30.0f}, {&short_spurt_parms, 1.0f, 5.0f},  {&short_spurt_parms, 1.1f, 18.0f},
    {&short_spurt_parms, 1.2f, 23.0f}, {&short_spurt_parms, 1.3f, 14.0f}, {&short_spurt_parms, 1.4f, 22.0f},
    {&short_spurt_parms, 1.5f, 9.0f},  {&short_spurt_parms, 1.6f, 40.0f}, {nullptr, 0.0f, 120.0f},
};

namespace {

constexpr RwV3d kZero = {0.0f, 0.0f, 0.0f};
constexpr RwV3d kHeartDir = {0.0f, 0.75f, 0.0f};

// The four flag bytes of an object, kept across a hold and written back whole.
struct saved_flags {
    u8 motion, placement, state, extra;
};
// A null object gives all zeros. They do no harm as long as restore_flags gets the same pointer,
// since it skips null.
saved_flags save_flags(const qxobj* o) {
    return o ? saved_flags{o->motion_flags, o->placement_flags, o->state_flags, o->extra_flags} : saved_flags{};
}
// Whole bytes are written, so a bit changed in them between save and restore is lost. Flags that
// must outlast the hold have to be set after this call.
void restore_flags(qxobj* o, const saved_flags& f) {
    if (!o) return;
    o->motion_flags = f.motion;
    o->placement_flags = f.placement;
    o->state_flags = f.state;
    o->extra_flags = f.extra;
}

void set_mirrored(qxobj* o, bool on) {
    if (!o) return;
    if (on)
        o->state_flags |= QXOBJ_MIRRORED;
    else
        o->state_flags &= u8(~QXOBJ_MIRRORED);
}

// An object without bones or a bone number out of range is passed over, so the flag is never
// written outside the bone array.
void keep_bone_current(qxobj* o, s32 bone) {
    if (o && o->bones && bone >= 0 && bone < o->num_bones) o->bones[bone].flags |= BONE_WORLD_CURRENT;
}

// A prop carried on the carrier's bone, the bone's world matrix kept current.
void carry(qxobj* prop, qxobj* carrier, s32 bone, RwV3d offset) {
    keep_bone_current(carrier, bone);
    qz_start_plyr_attach(prop, carrier, bone, &offset);
}

s32 my_shared_slot() {
    return get_shared_art_section_for_plyr_pdata(plyr_pdata);
}

// The swap is in force while the arguments are read, so plyr_obj and plyr_pdata here stand for the
// victim, not the attacker.
void trail_on_him(s32 kind, s32 bone, f32 up) {
    galdreth_swap s;
    start_sweatblood_pfx_trail_ext(kind, plyr_obj, bone, plyr_pdata, up, 0.0f, 0.0f);
}

// ---- fighter 14

constexpr u32 ART_ULVENT_CAGE = 0x80C00006u;  // prop H, on the victim's head
constexpr u32 ART_ULVENT_BLADE = 0x80C00007u; // prop G, in the hand
constexpr u32 OID_ULVENT_CAGE = 0x8226;
constexpr u32 OID_ULVENT_BLADE = 0x8228;
constexpr RwV3d kBladeOffset = {0.3f, -0.02f, 0.02f};

// RpGeometryForAllMaterials stops when its callback returns null, so the result of
// material_set_texture also decides whether the remaining materials are visited.
RpMaterial* texture_material(RpMaterial* m, void* texture) {
    return material_set_texture(m, texture);
}

// The blade's texture for the victims whose blood is not red: 0 for the others.
u32 blade_texture(s32 victim) {
    switch (victim) {
    case 16:
        return 0x80C00017u;
    case 6:
        return 0x80C00016u;
    case 22:
        return 0x80C00018u;
    default:
        return 0;
    }
}

// ---- fighter 16

constexpr u32 ART_ZOGMAR_SKULL = 0x80E30005u;
constexpr u32 OID_ZOGMAR_SKULL = 0x8225;

// ---- fighter 2

constexpr u32 kSoulLoopTicks = 50;
// An animation frame, while kSoulLoopTicks is a sleep time; the loop tests the frame only between
// sleeps and can therefore run somewhat past it.
constexpr f32 kSoulLoopEnd = 1050.0f;

// The height is fixed just above zero whatever the victim's own height, so the point stays at
// floor level while he hangs in the air. Without a victim it is the origin.
RwV3d victim_floor_point() {
    qxobj* v = him();
    return v ? RwV3d{v->pos.x, 0.01f, v->pos.z} : kZero;
}

// The burst at the victim's feet the beam gives three times: its warning sound, then at the
// burst's frame the shake, the pool, the bleeds, the shards and two souls.
void yrvan_burst(f32 warn_frame, s32 warn, f32 frame, s32 bleed_b, s32 bleed_c, s32 shard_bone, s32 snd,
                 bool lift = false) {
    ani_to_frame_x(warn_frame);
    snd_req(warn);
    ani_to_frame_x(frame);
    if (lift) set_grounded(him(), false);
    // The point is taken after the wait, so pool and souls appear where the victim is at the burst
    // and not where he was at the warning.
    const RwV3d p = victim_floor_point();
    shake_camera(3, 0.02f);
    start_big_blood_pool(10, &p, his_record(), 2.0f, 4.0f, 0.15f);
    snd_req(313);
    plyr_bleed_large_ext(his_record(), 9, nullptr);
    plyr_bleed_large_ext(his_record(), bleed_b, nullptr);
    plyr_bleed_large_ext(his_record(), bleed_c, nullptr);
    skin_shards(him(), shard_bone, {0.0f, 0.02f, 0.0f}, shard_update::flattened, 0.05f, 3.0f);
    emit_soul(2, &p);
    snd_req(snd);
}

} // namespace

// Closes the gap in even steps and then destroys the skull. Both objects are looked up again on
// each tick, and the process ends without touching either if one of them is gone.
f32 p_move_skull_to_mouth() {
    for (;;) {
        auto* d = reinterpret_cast<skull_to_mouth_pdata*>(apdata);
        qxobj* me = d ? reinterpret_cast<qxobj*>(qxitem_get(&d->attacker)) : nullptr;
        qxobj* skull = d ? reinterpret_cast<qxobj*>(qxitem_get(&d->skull)) : nullptr;
        if (!me || !skull) qxproc_die();
        // The mouth is read on each tick because the attacker's animation keeps moving it.
        RwV3d mouth = bone_world_pos(me, 16);
        const RwV3d gap = {mouth.x - skull->pos.x, mouth.y - skull->pos.y, mouth.z - skull->pos.z};
        const f32 len = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
        // Running out of ticks ends the flight even if the skull is not yet within reach, and it
        // also keeps the division below from meeting zero.
        if (len < SKULL_MOUTH_REACH || d->ticks_left <= 0) {
            destroy_qxobj(skull);
            qxproc_die();
        }
        // Moving 1/ticks_left of what remains gives equal steps toward a still mouth. A gap of 12
        // with 4 ticks left moves 3, leaving 9; then a third of 9 is again 3, and the last tick
        // covers all that is left.
        const f32 k = 1.0f / f32(d->ticks_left);
        skull->pos = {skull->pos.x + gap.x * k, skull->pos.y + gap.y * k, skull->pos.z + gap.z * k};
        // The position is written directly, so the object has to be told that it changed.
        skull->motion_flags |= QXOBJ_POS_DIRTY;
        --d->ticks_left;
        qxproc_sleep(1.0f);
    }
}

// Both objects are held by handle, so either may be destroyed during the flight. With ticks at 0
// or below, the skull is destroyed on the first pass instead of moving.
qxproc* start_move_skull_to_mouth(qxobj* attacker, qxobj* skull, s32 ticks) {
    if (!attacker || !skull) return nullptr;
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(PID_SKULL_TO_MOUTH, PRIORITY_SKULL_TO_MOUTH, p_move_skull_to_mouth,
                                                sizeof(skull_to_mouth_pdata), &data);
    if (!p || !data) return nullptr;
    auto* d = reinterpret_cast<skull_to_mouth_pdata*>(data);
    qxitem_set(&d->attacker, &attacker->header);
    qxitem_set(&d->skull, &skull->header);
    d->ticks_left = ticks;
    return p;
}

void ulvent_galdreth() {
    const s32 s = am_i_on_the_left() ? 1 : 0;
    // c is the bone that carries the blade and h the bone that bleeds and sprays: 21 and 25 when
    // the attacker stands on the left, otherwise 20 and 24.
    const s32 c = 20 + s, h = 24 + s;
    position_players_and_run_camera_script(4);
    qxobj* v = him();
    const s32 slot = my_shared_slot();
    qxobj* cage = load_model_from_slot_transl(ART_ULVENT_CAGE, OID_ULVENT_CAGE, slot);
    if (!cage) return;
    // Hidden before it is inserted, so the cage cannot be drawn until it is shown in the hold.
    hide_obj(cage);
    cage->light_mask = 4;
    insert_fgnd_qxobj(cage);
    update_qxobj(cage);
    obj_create_sobjs(cage);
    // The sub-objects exist only after obj_create_sobjs, so the bias has to be set after that
    // call.
    if (qxsobj* first = obj_first_sobj(cage)) first->sort_bias = -1000.0f;
    carry(cage, v, 16, finishing_head_offset(his_id()));

    qxobj* blade = load_model_from_slot_transl(ART_ULVENT_BLADE, OID_ULVENT_BLADE, slot);
    if (!blade) return;
    hide_obj(blade);
    blade->light_mask = 4;
    blade->motion_flags |= QXOBJ_ANG_ALWAYS;
    obj_create_sobjs(blade);
    if (qxsobj* first = obj_first_sobj(blade)) {
        // Only victims 6, 16 and 22 have a texture of their own here. For the others, or if the
        // load fails, the blade keeps the texture it came with.
        if (const u32 art = blade_texture(his_id()); art && first->atomic)
            if (RwTexture* t = load_tga(slot, art))
                if (RpGeometry* g = RpAtomicGetGeometry(first->atomic))
                    RpGeometryForAllMaterials(g, texture_material, t);
        first->motion_flags &= u8(~0x01);
    }
    RwV3d offset = kBladeOffset;
    // The other hand needs the mirror image: both angles change sign and so does the x offset,
    // from 0.3 to -0.3, while y and z stay.
    if (c == 21) {
        blade->ang.y = -1.47f;
        blade->ang.z = -1.0f;
        offset.x = -offset.x;
    } else {
        blade->ang.y = 1.47f;
        blade->ang.z = 1.0f;
    }
    insert_fgnd_qxobj(blade);
    carry(blade, plyr_obj, c, offset);

    set_ani_speed(2.0f);
    ani_to_frame_x(80.0f);
    random_voice(0);
    victim_to_anim(38, 3, 0.1f, 176.0f);
    ani_to_frame_x(90.0f);
    {
        galdreth_swap sw;
        shake_hit_voice(2, 0, 7, 0.02f);
    }
    if (v) {
        // The victim slides along the line tightrope_uv, and the attacker's side decides which way
        // along it.
        const f32 k = s ? 0.02f : -0.02f;
        v->motion_flags |= QXOBJ_VELOCITY;
        v->vel = {k * tightrope_uv.x, k * tightrope_uv.y, k * tightrope_uv.z};
    }
    ani_to_frame_x(130.0f);
    set_ani_speed(1.0f);
    ani_to_frame_x(150.0f);
    // The velocity flag stays on, so zeroing the velocity is what ends the slide. The flags saved
    // below still carry that bit, and restoring them later moves nothing because the velocity is
    // zero.
    if (v) v->vel = kZero;
    trail_on_him(2, 16, 0.0f);
    plyr_bleed_mouth(his_record());
    ani_to_frame_x(290.0f);
    random_voice(1);
    ani_to_end();

    // Taken before the grab and the mirroring change the flags, so that the release can bring back
    // the state from before the hold.
    const saved_flags mine = save_flags(plyr_obj), his = save_flags(v);
    stop_victim_anim();
    set_grounded(v, false);
    if (bone_matcher* m = plyr_grab_other_flip_states(2, 0)) m->share = 0.0f;
    // Both fighters get the same mirroring, depending only on the attacker's side, so the held
    // pair stays matched.
    set_mirrored(plyr_obj, s == 0);
    set_mirrored(v, s == 0);
    if (!set_own_anim(34, 3)) return;
    ani_to_frame_x(3.0f);
    snd_req(335);
    unhide_obj(cage);
    meat_shards(v, 16, {0.0f, 0.01f, 0.0f}, shard_update::statue, 0.04f, 3.0f);
    shake_camera(3, 0.03f);
    random_voice_him(16);
    {
        galdreth_swap sw;
        start_sweatblood_pfx_trail_ext(7, plyr_obj, 16, plyr_pdata, 0.05f, 0.0f, 0.0f);
    }
    plyr_bleed_large_ext(his_record(), 16, nullptr);
    spat_chunks(v, 16, {0.0f, 0.1f, -0.05f}, {0.0f, 0.0f, -0.1f}, 19, 30, 0.05f);
    const RwV3d spurt_off = {0.0f, 0.05f, -0.05f}, spurt_dir = {0.0f, 0.01f, -0.5f};
    // The spurt lasts for the whole hold, so its handle is kept and the gusher is ended once
    // animation 34 has run out.
    qxitem gusher = {};
    if (gusher_data* g = start_gusher(short_spurt_script, his_record(), v, 16, &spurt_off, &spurt_dir))
        qxitem_set(&gusher, &g->header);
    plyr_bleed_large_ext(plyr_pdata, h, his_record());
    ani_to_frame_x(100.0f);
    trail_on_him(7, 16, 0.0f);
    snd_req(444);
    ani_to_end();
    snd_req(400);
    end_side_process(&gusher);
    release_other_player();

    start_sweatblood_pfx_trail_ext(2, plyr_obj, h, his_record(), 0.0f, 0.0f, 0.0f);
    plyr_bleed_large_ext(his_record(), 16, nullptr);
    plyr_bleed_large_ext(plyr_pdata, h, his_record());
    spat_chunks(v, 16, {0.0f, 0.1f, 0.05f}, {0.0f, 0.0f, 0.05f}, 19, 30, 0.05f);
    unhide_obj(blade);
    // The victim is released first, then his animation runs again and the flags return; only after
    // that do both fighters get their next animations, 35 and 39.
    restart_victim_anim();
    restore_flags(plyr_obj, mine);
    restore_flags(v, his);
    if (!set_own_anim(35, 3)) return;
    victim_to_anim(39, 3, 0.1f, 70.0f);
    ani_to_frame_x(40.0f);
    // Read at frame 40 of the new animation, so the pool lies where his bone 16 has come to by
    // then.
    const RwV3d head = bone_world_pos(v, 16);
    start_big_blood_pool(9, &head, his_record(), 0.5f, 4.0f, 0.005f);
    plyr_bleed_large_ext(his_record(), 16, nullptr);
    end_galdreth();
    ani_to_frame_x(80.0f);
    // The two rounds fall at about frames 80 and 160, ahead of the wait for frame 200.
    for (s32 i = 0; i < 2; ++i) {
        if (i) ani_x_more_frames(80.0f);
        plyr_bleed_large_ext(plyr_pdata, h, his_record());
        plyr_bleed_large_ext(his_record(), 16, nullptr);
    }
    ani_to_frame_x(200.0f);
    qxproc_sleep(60.0f);
}

void vamp_galdreth() {
    position_players_and_run_camera_script(4);
    qxobj* v = him();
    ani_to_frame_x(20.0f);
    snd_req(339);
    ani_to_frame_x(121.0f);
    victim_to_anim(38, 11, 0.2f);
    ani_to_blend_frame(5.0f);
    set_grounded(plyr_obj, false);
    random_voice(11);
    // Saved before the victim is forced into the mirrored state, so his own state returns on
    // release.
    const saved_flags mine = save_flags(plyr_obj), his = save_flags(v);
    if (v && !(v->state_flags & QXOBJ_MIRRORED)) set_mirrored(v, true);
    stop_victim_anim();
    plyr_grab_other_flip_states(0, am_i_flipped() ? 2 : 1);
    if (!blend_own_anim(34, 3, 0.2f)) return;
    // Shared by the two bites, at frames 140 and 395; the second passes 0.04 where the first
    // passes 0.03.
    const RwV3d bite_off = {0.0f, 0.05f, -0.01f}, bite_dir = {0.0f, 0.1f, -0.01f};
    ani_to_frame_x(140.0f);
    snd_req(340);
    random_voice_him(16);
    spat_chunks(v, 9, bite_off, bite_dir, 20, 60, 0.03f);
    // No handle is kept for this gusher, so nothing later in this routine ends it.
    heart_gusher(his_record(), v, 9, kZero, kHeartDir);
    // The trail hangs on the attacker's bone 16 but is given the victim's record, as the blood at
    // his mouth is the victim's.
    start_sweatblood_pfx_trail_ext(7, plyr_obj, 16, his_record(), 0.0f, 0.0f, 0.0f);
    plyr_bleed_large_ext(his_record(), 13, nullptr);
    snd_req(444);
    ani_to_frame_x(220.0f);
    start_sweatblood_pfx_trail_ext(7, plyr_obj, 16, his_record(), 0.0f, 0.0f, 0.0f);
    snd_req(444);
    ani_to_frame_x(300.0f);
    start_sweatblood_pfx_trail_ext(2, plyr_obj, 16, his_record(), 0.0f, 0.1f, 0.2f);
    ani_to_frame_x(305.0f);
    plyr_bleed_mouth(plyr_pdata);
    ani_to_frame_x(340.0f);
    start_sweatblood_pfx_trail_ext(2, plyr_obj, 16, his_record(), 0.0f, 0.1f, 0.2f);
    spat_chunks(plyr_obj, 16, {0.0f, 0.05f, 0.05f}, {0.0f, 0.0f, 0.02f}, 43, 30, 0.03f);
    snd_req(341);
    ani_to_frame_x(395.0f);
    snd_req(428);
    start_sweatblood_pfx_trail_ext(7, plyr_obj, 16, his_record(), 0.0f, 0.0f, 0.0f);
    plyr_bleed_large_ext(his_record(), 13, nullptr);
    snd_req(444);
    spat_chunks(v, 9, bite_off, bite_dir, 20, 60, 0.04f);
    ani_to_frame_x(475.0f);
    start_sweatblood_pfx_trail_ext(2, plyr_obj, 16, his_record(), 0.0f, 0.1f, 0.2f);
    ani_to_frame_x(505.0f);
    snd_req(339);
    plyr_bleed_mouth(plyr_pdata);
    ani_to_frame_x(650.0f);
    random_hit(4);
    // The victim is let go here and gets his flags and next animation at once. The attacker's
    // flags wait until animation 34 has ended, since he is still playing the hold.
    release_other_player();
    end_galdreth();
    restart_victim_anim();
    restore_flags(v, his);
    set_victim_anim(39, 3);
    ani_to_end();
    restore_flags(plyr_obj, mine);
    if (!set_own_anim(35, 3)) return;
    ani_to_frame_x(5.0f);
    meat_shards(v, 16, {0.0f, 0.05f, 0.0f}, shard_update::flattened, 0.03f, 3.0f);
    if (v) {
        RwV3d p = bone_world_pos(v, 16);
        p.y = 0.01f;
        start_big_blood_pool(9, &p, his_record(), 0.5f, 6.0f, 0.005f);
    }
    ani_to_frame_x(33.0f);
    // He has been off the ground since before the grab; this frame of the closing animation is
    // where he lands.
    set_grounded(plyr_obj, true);
    random_voice(12);
    random_foot(2);
    ani_to_end();
    qxproc_sleep(60.0f);
}

void zogmar_galdreth() {
    position_players_and_run_camera_script(3);
    qxobj* v = him();
    qxobj* skull = load_model_from_slot(ART_ZOGMAR_SKULL, OID_ZOGMAR_SKULL, my_shared_slot());
    if (!skull) return;
    hide_obj(skull);
    skull->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_SCALE;
    skull->light_mask = 4;
    insert_fgnd_qxobj(skull);
    skull->scale = {1.25f, 1.25f, 1.25f};
    update_qxobj(skull);
    // Attached while still hidden, so the skull already sits on the victim's bone 13 when it is
    // shown during the hold.
    carry(skull, v, 13, kZero);

    set_ani_speed(0.75f);
    snd_req(1078);
    ani_to_frame_x(66.0f);
    set_ani_speed(1.0f);
    ani_to_frame_x(74.0f);
    set_grounded(plyr_obj, false);
    random_voice(11);
    victim_to_anim(38, 11, 0.25f);
    ani_to_blend_frame(5.0f);
    const saved_flags mine = save_flags(plyr_obj), his = save_flags(v);
    stop_victim_anim();
    // How the attacker is flipped decides both arguments of the grab, not just one.
    if (am_i_flipped())
        plyr_grab_other_flip_states(1, 1);
    else
        plyr_grab_other_flip_states(2, 2);
    if (!blend_own_anim(34, 3, 0.2f)) return;
    ani_to_frame_x(124.0f);
    start_pfx_acid_barf(plyr_obj, 88);
    snd_req(369);
    ani_to_frame_x(130.0f);
    start_pfx_acid_steam(plyr_obj, skull, 120);
    snd_req(368);
    random_voice_him(16);
    ani_to_frame_x(175.0f);
    // The skull appears and bone 16 vanishes at the same frame, so the one takes the other's place
    // without a gap.
    unhide_obj(skull);
    hide_bone(v, 16);
    ani_to_frame_x(212.0f);
    ani_to_end();
    release_other_player();
    random_voice(11);
    restart_victim_anim();
    restore_flags(plyr_obj, mine);
    restore_flags(v, his);
    set_victim_anim(39, 3);
    if (!set_own_anim(35, 3)) return;
    ani_to_frame_x(24.0f);
    set_grounded(plyr_obj, true);
    random_voice(12);
    random_foot(2);
    ani_to_frame_x(124.0f);
    start_pfx_tongue_zogmar(plyr_obj, v);
    snd_req(365);
    ani_to_frame_x(138.0f);
    snd_req(366);
    ani_to_frame_x(175.0f);
    snd_req(367);
    meat_shards(v, 13, {0.0f, 0.05f, 0.0f}, shard_update::flattened, 0.05f, 3.0f);
    if (qxbone* b = v ? force_calc_bone_world_mat(v, 13) : nullptr) {
        skull->pos = b->world.pos;
        skull->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_ALWAYS;
        RwV3d a;
        // The skull's present direction is turned into angles before they take over its rotation,
        // so it keeps facing the same way. The bone's direction stands in if it has no frame, and
        // roll is set to 0 because a direction alone does not give one.
        const RwV3d at = skull->frame ? RwFrameGetMatrix(skull->frame)->at : b->world.at;
        v3_to_xy_ang(&a, &at);
        skull->ang = {-a.x, a.y, 0.0f};
    }
    destroy_qxprocs_pid(PID_QZ_FLESHCHUNK);
    heart_gusher(his_record(), v, 9, kZero, kHeartDir);
    plyr_bleed_large_ext(his_record(), 6, nullptr);
    plyr_bleed_large_ext(his_record(), 9, nullptr);
    // From here the process owns the skull and will destroy it, so this routine must not use the
    // pointer again.
    start_move_skull_to_mouth(plyr_obj, skull, SKULL_MOUTH_TICKS);
    ani_to_frame_x(185.0f);
    snd_req(370);
    ani_to_frame_x(220.0f);
    victim_to_anim(40, 3, 0.1f);
    set_victim_anim_rate(0.5f);
    ani_to_frame_x(320.0f);
    snd_req(371);
    ani_to_frame_x(390.0f);
    const RwV3d off = {0.0f, 0.25f, 0.0f};
    RwV3d pool = bone_world_pos(v, 13);
    // The pool's place is moved by the offset of 0.25 only if the victim really has bone 13;
    // otherwise the plain bone position read above stands.
    if (v && v->bones && v->num_bones > 13) get_bone_offset_world_pos(v, 13, &off, &pool);
    start_big_blood_pool(9, &pool, his_record(), 0.5f, 4.0f, 0.0075f);
    end_galdreth();
    ani_to_end();
    qxproc_sleep(60.0f);
}

void yrvankazdel_galdreth() {
    set_grounded(him(), false);
    position_players_and_run_camera_script(7);
    victim_to_anim(38, 3, 0.1f);
    restart_victim_anim();
    start_pfx_emitted_soul_proc(plyr_obj);
    ani_to_frame_x(30.0f);
    start_pfx_yrvan_kazdel_beam(plyr_obj, him());
    // The handle is kept because the sound has to be stopped by hand once the third burst is over.
    vorqSoundHandle beam = snd_req(312);
    yrvan_burst(205.0f, 410, 215.0f, 16, 17, 17, 315);
    ani_to_frame_x(250.0f);
    plyr_bleed_large_ext(his_record(), 9, nullptr);
    yrvan_burst(340.0f, 411, 348.0f, 16, 15, 1, 316);
    ani_to_frame_x(390.0f);
    plyr_bleed_large_ext(his_record(), 9, nullptr);
    // The third burst lifts him off the floor again.
    yrvan_burst(515.0f, 412, 527.0f, 16, 17, 9, 317, true);
    // yrvan_burst returns right after its effects without a further wait, so the beam goes out at
    // the frame of the third burst.
    destroy_yrvan_kazdel_energy_beam();
    if (beam) snd_stop(beam);
    ani_to_frame_x(644.0f);
    init_air_move();
    // Set while he is in the air, before he lands at frame 700; without a ground table for the
    // victim his floor height stays as it was.
    if (plyr_obj && him() && him()->ground_table) plyr_obj->floor_height = 2.0f * him()->ground_table->v[0];
    ani_to_frame_x(700.0f);
    set_grounded(plyr_obj, true);
    shake_camera(4, 0.05f);
    RwV3d p = victim_floor_point();
    start_big_blood_pool(9, &p, his_record(), 3.0f, 6.0f, 0.02f);
    snd_req(314);
    plyr_bleed_large_ext(his_record(), 9, nullptr);
    vorqSoundHandle hum = snd_req(319);
    meat_shards(him(), 3, {0.0f, 0.02f, 0.0f}, shard_update::statue, 0.05f, 3.0f);
    start_pfx_soul_ring(plyr_obj, &p);
    // Set only for the sleeps of the loop below and cleared straight after it.
    if (aproc) aproc->flags |= QXPROC_GAME_SPEED;
    end_galdreth();
    // The frame is tested before each sleep of 50 ticks. At one frame a tick, a pass begun just
    // before frame 1050 ends before 1100, still ahead of the wait for 1140. The loop also ends if
    // the animation data is gone.
    while (plyr_anim_pdata && plyr_anim_pdata->cur.frame < kSoulLoopEnd) {
        qxproc_sleep(f32(kSoulLoopTicks));
        // The floor point is read again after each sleep, so the souls rise from where the victim
        // is now.
        p = victim_floor_point();
        emit_soul(5, &p);
        snd_req(315);
    }
    if (aproc) aproc->flags &= u8(~QXPROC_GAME_SPEED);
    if (hum) snd_stop(hum);
    ani_to_frame_x(1140.0f);
    // The animation process is handed over to the idle routine instead of playing its script to
    // the end.
    xfer_proc(plyr_anim_proc, p_anim_idle);
    qxproc_sleep(60.0f);
}

void keshult_galdreth() {
    position_players_and_run_camera_script(7);
    // This move has no grab and saves no flags, so the cleared mirroring is not put back here.
    set_mirrored(plyr_obj, false);
    qxobj* v = him();
    ani_to_frame_x(10.0f);
    random_voice(13);
    ani_to_frame_x(170.0f);
    victim_to_anim(38, 3, 0.1f, 180.0f);
    ani_to_frame_x(180.0f);
    shake_camera(3, 0.04f);
    start_blood_particles(20, 25);
    plyr_bleed_large_ext(plyr_pdata, 25, nullptr);
    meat_shards(v, 16, kZero, shard_update::flattened, 0.06f, 2.5f);
    const RwV3d spread = {0.1f, 0.1f, 0.1f}, speed = {0.05f, 0.05f, 0.05f};
    start_blood_explosion(v, his_record(), 16, &spread, &speed);
    plyr_bleed_large_ext(his_record(), 13, nullptr);
    // Bone 13 is hidden in the same frame as the shards and the explosion, which cover its
    // disappearance.
    hide_bone(v, 13);
    snd_req(283);
    heart_gusher(his_record(), v, 9, kZero, kHeartDir);
    start_blood_particles(17, 25);
    ani_to_frame_x(508.0f);
    shake_camera(3, 0.04f);
    snd_req(284);
    victim_to_anim(39, 3, 0.1f);
    ani_to_frame_x(516.0f);
    snd_req(404);
    // A hidden bone is still used for its position, read here after the victim's animation 39 has
    // begun.
    const RwV3d head = bone_world_pos(v, 13);
    start_big_blood_pool(9, &head, his_record(), 3.0f, 6.0f, 0.01f);
    ani_to_frame_x(570.0f);
    random_voice(13);
    ani_to_frame_x(700.0f);
    // The finishing state is closed at frame 700 while the attacker's animation plays on to its
    // end.
    end_galdreth();
    ani_to_end();
    qxproc_sleep(60.0f);
}
