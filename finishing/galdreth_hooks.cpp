// The finishing moves of fighters 13, 4 and 3: the pull hooks and the two blades, the hand
// through the chest, and the hat moved between the attacker's bones and the victim's head.
#include "finishing/galdreth_hooks.h"

#include "assets/section.h"
#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "effects/yzu.h"
#include "fight/forces.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "finishing/pullhook.h"
#include "kernel/gxMath.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RtQuat.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/RwMatrix.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/cloth.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_hooks.h"
#include "rig/plyr_start_hooks.h"
#include "rig/qx_anim.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

using namespace galdreth_moves;

constexpr f32 kHalfPi = 1.5707964f;

// zp_galdreth_runtime picks these rows by index, so their order must stay. A costume of 0 fits
// both costumes; rows 0 and 1, and likewise rows 4 and 5, are pairs of which one applies.
const zp_hat_placement zp_hat_placements[ZP_HAT_PLACEMENTS] = {
    {"P1", 30.0f, 2, false, 27, {0.0f, 0.0f, 0.0f}, {-kGxPi, 0.0f, 0.0f}, 3.0f, {-0.255f, -0.06f, 0.0f}},
    {"P2", 38.0f, 1, false, 27, {0.0f, 0.0f, 0.0f}, {-kGxPi, 0.0f, 0.0f}, 10.0f, {-0.255f, -0.06f, 0.0f}},
    {"P3", 73.0f, 0, true, 16, {0.0f, 0.0f, -kHalfPi}, {0.0f, 0.0f, kHalfPi}, 10.0f, {0.0f, 0.2f, 0.25f}},
    {"P4", 627.0f, 0, false, 26, {0.0f, 0.0f, 0.0f}, {-kGxPi, 0.0f, 0.0f}, 20.0f, {-0.255f, -0.06f, 0.0f}},
    {"P5", 666.0f, 2, false, 16, {0.086f, 0.026f, -0.104f}, {0.086f, 0.026f, -0.104f}, 5.0f,
     {-0.001f, 0.075f, 0.027f}},
    {"P6", 666.0f, 1, false, 9, {-1.492f, 0.0f, 0.0f}, {-1.492f, 0.0f, 0.0f}, 5.0f, {0.001f, -0.132f, -0.117f}},
};

namespace {

constexpr RwV3d kZero = {0.0f, 0.0f, 0.0f};
constexpr u32 OID_PROP = 0x6005;

// Without a frame the answer is the positive z axis, so callers can scale the result without a
// check.
RwV3d facing(qxobj* o) {
    if (!o || !o->frame) return {0.0f, 0.0f, 1.0f};
    return RwFrameGetMatrix(o->frame)->at;
}

void trail(s32 kind, qxobj* obj, s32 bone, qxpdata_plyr* record, f32 up = -1.0f, f32 least = 0.0f,
           f32 most = 0.0f) {
    start_sweatblood_pfx_trail_ext(kind, obj, bone, record, up, least, most);
}

void glop(s32 bone) {
    start_blood_pfx_glop(5, nullptr, nullptr, bone, nullptr, his_record());
}

void pool_at(qxobj* obj, s32 bone, f32 start, f32 target, f32 rate) {
    const RwV3d p = bone_world_pos(obj, bone);
    start_big_blood_pool(9, &p, his_record(), start, target, rate);
}

// A gusher of heart beats kept in the handle.
void kept_gusher(qxitem* h, qxobj* obj, s32 bone, RwV3d offset, RwV3d dir) {
    if (gusher_data* g = start_gusher(heart_beat, his_record(), obj, bone, &offset, &dir)) qxitem_set(h, &g->header);
}

// A prop carried on the carrier's bone, the bone's world matrix kept current; the carry kept.
void carry(qxitem* h, qxobj* prop, qxobj* carrier, s32 bone, RwV3d offset) {
    if (!prop || !carrier) return;
    // The flag is set before the carry starts because p_qz_plyr_attach reads this bone's world
    // matrix at each step. A negative bone means the carrier's frame, which needs no flag.
    if (carrier->bones && bone >= 0 && bone < carrier->num_bones) carrier->bones[bone].flags |= BONE_WORLD_CURRENT;
    if (qz_fleshchunk_pdata* c = qz_start_plyr_attach(prop, carrier, bone, &offset)) qxitem_set(h, &c->header);
}

qxobj* obj_of(const qxitem* h) {
    return reinterpret_cast<qxobj*>(qxitem_get(h));
}

// Sets x and z and leaves y alone, so the caller decides about height. A negative k moves the
// object backward along the row.
void velocity_along(qxobj* o, RwV3d row, f32 k) {
    if (!o) return;
    o->vel.x = k * row.x;
    o->vel.z = k * row.z;
}

// ---- fighter 13

constexpr u32 ART_GV_BLADE = 0x80BB0006u;
constexpr RwV3d kBladeOffset = {0.0f, -0.1f, 0.07f};
constexpr RwV3d kChunkOffset = {0.0f, -0.2f, 0.0f};
constexpr RwV3d kChunkVelocity = {0.0f, 0.04f, 0.0f};
constexpr f32 kChunkSpin[2] = {0.01f, -0.02f};
constexpr RwV3d kGvGusher = {0.5f, 0.0f, 0.5f};

qxobj* load_blade() {
    qxobj* b = load_model_for_plyr(ART_GV_BLADE, OID_PROP, get_player_number(plyr_obj));
    if (!b) return nullptr;
    b->light_mask = 4;
    // The blade waits out of sight at this height until a carry starts to write its position.
    b->pos.y = GALDRETH_CHUNK_HIDDEN_Y;
    b->motion_flags |= QXOBJ_POS_DIRTY;
    insert_fgnd_qxobj(b);
    return b;
}

void shoot_hook(s32 hand) {
    snd_req(257);
    RwV3d target = {};
    set_pullhook_target(plyr_pdata, hand, &target, 1.3f);
    fire_pullhook(plyr_pdata, hand, &target, 6.0f);
}

void to_end_and_settle() {
    ani_to_end();
    ani_1_frame();
    qxproc_sleep(1.0f);
}

// The blade's carry ended and the blade put out of sight.
void drop_blade(qxitem* blade, qxitem* carry_h) {
    // The carry has to end first: its next step would write the bone's position over the hidden
    // height and bring the blade back to the hand.
    end_side_process(carry_h);
    if (qxobj* b = obj_of(blade)) {
        b->pos.y = GALDRETH_CHUNK_HIDDEN_Y;
        b->motion_flags |= QXOBJ_POS_DIRTY;
    }
}

void throw_carried_chunk(qxitem* carry_h, qxobj* chunk, f32 floor) {
    // The carry ends before the throw starts, or two processes would both move the chunk. The path
    // begins at chunk->pos, which the carry wrote at its last step. The flip argument is 1, so the
    // chunk leaves downward at -0.04 and first rises, at 0.028, after its first bounce.
    end_side_process(carry_h);
    if (chunk) qz_create_flesh_path(chunk, &chunk->pos, 1, 0, &kChunkVelocity, 0, kChunkSpin, nullptr, -0.004f, 0.7f, floor);
}

// The cut is made in the hand: the chunk, hidden until now, is shown and at once carried on
// carry_bone, while the blood comes from bone. The carry's handle lets throw_carried_chunk release
// it later.
void chunk_cut(s32 snd, s32 bone, qxitem* carry_h, qxobj* chunk, s32 carry_bone) {
    snd_req(snd);
    random_voice_him(3);
    start_sweatblood_pfx_explode(3, bone, his_record(), -0.1f);
    start_sweatblood_pfx_explode(4, bone, his_record(), -0.1f);
    trail(2, plyr_obj, bone, his_record());
    if (chunk) unhide_obj(chunk);
    carry(carry_h, chunk, plyr_obj, carry_bone, kChunkOffset);
}

// ---- fighter 4

constexpr RwV3d kWgGushOffset = {0.0f, 0.0f, -0.1f};
constexpr RwV3d kWgGushDir = {0.5f, 0.25f, -0.75f};

void wg_gushers(qxitem* g) {
    qxobj* v = him();
    // The second gusher is the first one mirrored in x: direction (0.5, 0.25, -0.75) becomes
    // (-0.5, 0.25, -0.75).
    kept_gusher(&g[0], v, 6, kWgGushOffset, kWgGushDir);
    kept_gusher(&g[1], v, 6, {-kWgGushOffset.x, kWgGushOffset.y, kWgGushOffset.z},
                {-kWgGushDir.x, kWgGushDir.y, kWgGushDir.z});
}

void end_pair(qxitem* g) {
    end_side_process(&g[0]);
    end_side_process(&g[1]);
}

// ---- fighter 3

bool second_costume() {
    return plyr_pdata && (plyr_pdata->select_flags & PLYR_SEL_COSTUME2);
}

void cloth_bone_hidden(bool hidden) {
    // The cloth bone is looked up at each call, and a model without one is left as it is.
    cloth_bone* c = plyr_obj ? find_cloth_bone(plyr_obj, 31) : nullptr;
    if (!c || !c->bone) return;
    if (hidden)
        c->bone->vis_flags |= BONE_HIDDEN;
    else
        c->bone->vis_flags &= u8(~BONE_HIDDEN);
}

// The hat off its carrier and its matcher ended.
void take_hat_off(qxobj* hat, qxobj* carrier) {
    if (!hat || !plyr_pdata) return;
    // A null carrier skips just the list, so the call also suits a hat that is in flight and hangs
    // on nobody. The matcher is found by the hat itself, whoever the carrier is.
    if (carrier) qx_pull_discard(&hat->header, &carrier->attached_list);
    if (bone_matcher* m = find_bone_matcher_for_obj(&plyr_pdata->item_matchers, hat))
        qx_pull_destroy(&m->header, &plyr_pdata->item_matchers);
}

bool placement_applies(const zp_hat_placement& p, bool costume2) {
    return p.costume == 0 || p.costume == (costume2 ? 2 : 1);
}

} // namespace

// Moves the hat to a bone of the carrier and returns true once the new matcher holds it. The hat
// is removed from the attacker's attached list here but not from the victim's, so a hat on the
// victim must first go through take_hat_off, as the runtime does before its throw.
bool zp_place_hat(qxobj* hat, qxobj* carrier, const zp_hat_placement& p, bool mirrored) {
    if (!hat || !carrier || !plyr_pdata || !plyr_obj) return false;
    plyr_aux_weapon_release(plyr_pdata);
    qx_pull_discard(&hat->header, &plyr_obj->attached_list);
    // An old matcher must go before a new one starts, or two of them would pull the hat to
    // different bones.
    if (bone_matcher* old = find_bone_matcher_for_obj(&plyr_pdata->item_matchers, hat))
        qx_pull_destroy(&old->header, &plyr_pdata->item_matchers);
    // A matcher joins a bone to a bone, so the hat gets a bone table of its own and is held by its
    // bone 0.
    if (!build_bones_tbl(hat, null_bones) || !hat->bones[0].objmat) return false;
    qxobj_zero_bone_rots(hat);
    qxbone* b = &hat->bones[0];
    const RwV3d ang = mirrored ? p.angles_mirrored : p.angles;
    RwMatrix m = {};
    ZYX_angles_to_RwMatrix(&ang, &m);
    m.pos = kZero;
    *b->objmat = m;
    // The quaternion is taken before the scale goes into the matrix, because the conversion
    // expects a pure rotation.
    RtQuatConvertFromMatrix(&b->q_obj, &m);
    if (hat->motion_flags & QXOBJ_SCALE) RwMatrixScale(b->objmat, &hat->scale, rwCOMBINEPOSTCONCAT);
    update_bone_hierarchy(hat);
    qxobj_bones_dest_mat_no_update(hat);
    bone_matcher* bm = start_bone_matcher(carrier, u32(p.bone), hat, 0, p.rate);
    if (!bm) return false;
    bm->offset_a = p.offset;
    bm->flags |= BM_FRAME_LIKE_A;
    // A hat caught from its throw rides the bone only.
    hat->motion_flags &= u8(~(QXOBJ_VELOCITY | QXOBJ_SPIN | QXOBJ_GRAVITY));
    qx_insert(&hat->header, &carrier->attached_list);
    // The matcher goes into the attacker's list even when the victim carries the hat; that is the
    // list which take_hat_off and the next placement search.
    qx_insert(&bm->header, &plyr_pdata->item_matchers);
    return true;
}

// ---- fighter 13

void gv_galdreth_runtime() {
    // m is used as 0 or 1 and swaps the sides of the script. The hooks leave from 25 and then 24
    // when m is 0, and from 24 and then 25 when it is 1.
    const s32 m = am_i_flipped();
    qxitem blade[2] = {}, blade_carry[2] = {};
    {
        qxobj* a = load_blade();
        qxobj* b = load_blade();
        // The blades come as a pair or not at all. If one fails to load, the other is destroyed,
        // both handles stay empty, and the script runs with the same timing but without the props.
        if (a && b) {
            qxitem_set(&blade[0], &a->header);
            qxitem_set(&blade[1], &b->header);
        } else {
            if (a) destroy_qxobj(a);
            if (b) destroy_qxobj(b);
        }
    }
    const bool blades = qxitem_get(&blade[0]) != nullptr;
    position_players_and_run_camera_script(6);
    ani_to_frame_x(25.0f);
    shoot_hook(25 - m);
    ani_to_frame_x(30.0f);
    snd_req(258);
    ani_to_frame_x(77.0f);
    shoot_hook(24 + m);
    ani_to_frame_x(82.0f);
    snd_req(258);
    ani_to_blend_frame(10.0f);
    if (!blend_own_anim(40, 0, 0.1f)) return;
    ani_to_blend_frame(10.0f);
    snd_req(259);

    const qxa_hdr* stab = special_anim(34);
    if (!stab) return;
    blend_to_ani_frame(stab, 0, 0.1f, 40.0f);
    set_ani_speed(0.75f);
    ani_to_frame_x(105.0f);
    snd_req(259);
    ani_to_end();
    // With the low frame at 0 the second pass can run through frame 40, which the loop below waits
    // for before frame 105.
    if (plyr_anim_pdata) plyr_anim_pdata->cur.lo_frame = 0.0f;
    ani_1_frame();
    qxproc_sleep(1.0f);
    for (f32 f : {40.0f, 105.0f}) {
        ani_to_frame_x(f);
        snd_req(259);
    }
    to_end_and_settle();

    ani_to_frame_x(22.0f);
    if (!blend_own_anim(41, 0, 0.1f)) return;
    set_ani_speed(0.5f);
    to_end_and_settle();

    set_ani_speed(0.75f);
    ani_to_blend_frame(10.0f);
    if (!blend_own_anim(35, 3, 0.1f)) return;
    set_ani_speed(1.0f);
    ani_to_blend_frame(10.0f);
    if (!blend_own_anim(42, 0, 0.1f)) return;

    ani_to_frame_x(20.0f);
    // The first blade goes to bone 7 + m and the second, further down, to bone 8 - m: bones 7 and
    // 8 when m is 0, bones 8 and 7 when it is 1.
    if (blades) carry(&blade_carry[0], obj_of(&blade[0]), plyr_obj, 7 + m, kBladeOffset);
    snd_req(258);
    set_ani_speed(0.3f);
    ani_to_end();

    if (!blend_own_anim(36, 3, 0.1f)) return;
    set_ani_speed(0.2f);
    set_grounded(plyr_obj, false);
    ani_to_end();
    if (!set_own_anim(37, 0)) return;
    // The direction is taken once and serves both the slow drift back at -0.05 and the leap at
    // 0.2, so the two lie on one line even if he turns in between.
    const RwV3d row = facing(plyr_obj);
    velocity_along(plyr_obj, row, -0.05f);
    if (blades) carry(&blade_carry[1], obj_of(&blade[1]), plyr_obj, 8 - m, kBladeOffset);
    snd_req(258);
    set_ani_speed(1.0f);
    ani_to_end();

    // The frame is put back to 0 so that the animation which has just ended runs again during the
    // leap.
    if (plyr_anim_pdata) plyr_anim_pdata->cur.frame = 0.0f;
    snd_req(260);
    snd_req(422);
    random_voice(1);
    velocity_along(plyr_obj, row, 0.2f);
    if (plyr_obj) plyr_obj->vel.y = 0.0f;
    // The leap ends where he meets the victim: the moment the distance stops falling.
    for (f32 last = xz_distance_between_players(); last > GV_APPROACH_END;) {
        qxproc_sleep(1.0f);
        const f32 d = xz_distance_between_players();
        if (gv_approach_over(last, d)) break;
        last = d;
    }

    // The leap's velocity has no end of its own; he would slide on through the victim if it were
    // not cleared here.
    if (plyr_obj) plyr_obj->vel = kZero;
    stop_victim_anim();
    plyr_grab_other_flip_states(2, 0);
    if (!set_own_anim(39, 3)) return;
    set_ani_speed(0.5f);
    snd_req(256);
    random_voice_him(16);
    trail(7, plyr_obj, 10, his_record());
    qxitem gush[2] = {};
    kept_gusher(&gush[0], plyr_obj, 10, kZero, kGvGusher);
    kept_gusher(&gush[1], plyr_obj, 11, kZero, {-kGvGusher.x, kGvGusher.y, kGvGusher.z});
    while (plyr_anim_pdata && plyr_anim_pdata->cur.frame < 9.0f) {
        const f32 before = plyr_anim_pdata->cur.frame;
        start_sweatblood_pfx_explode(3, 5, his_record(), -0.5f);
        const f32 rate = plyr_anim_pdata->cur.rate;
        // The wait is two divided by the rate, so at a rate of 0.5 the argument is 4. A rate of
        // zero or less falls back to 2 and avoids the division.
        ani_loop_more_frames(rate > 0.0f ? 2.0f / rate : 2.0f);
        // If the frame has not moved forward, frame 9 might not be reached and the loop would not
        // end, so it stops here.
        if (!plyr_anim_pdata || plyr_anim_pdata->cur.frame <= before) break;
    }

    glop(5);
    snd_req(427);
    end_pair(gush);
    set_grounded(him(), true);
    if (plyr_obj) {
        // He is still ungrounded, from animation 36 until frame 314, so his height is lowered by
        // hand.
        plyr_obj->pos.y -= 0.175f;
        plyr_obj->motion_flags |= QXOBJ_POS_DIRTY;
    }
    // Both hooks are called back, so the order in which m made them leave does not matter.
    retract_pullhook(plyr_pdata, 24, 10.0f);
    retract_pullhook(plyr_pdata, 25, 10.0f);
    set_ani_speed(1.0f);
    glop(10);
    pool_at(him(), 6, 3.0f, 4.0f, 0.01f);
    snd_req(252);

    qxitem chunk_carry = {};
    ani_to_frame_x(244.0f);
    end_galdreth();
    chunk_cut(250, 11, &chunk_carry, fleshchunk01, 8);
    ani_to_frame_x(275.0f);
    throw_carried_chunk(&chunk_carry, fleshchunk01, 0.08f);
    set_ani_speed(0.25f);
    snd_req(436);
    ani_to_frame_x(280.0f);
    set_ani_speed(0.75f);

    // The blade away from the camera goes first.
    const s32 first = m == 1 ? 0 : 1;
    ani_to_frame_x(300.0f);
    // In either case this is the blade on bone 8: blade 1 when m is 0, blade 0 when m is 1. It is
    // the same bone that carried the first chunk, which was thrown at frame 275.
    if (blades) drop_blade(&blade[first], &blade_carry[first]);
    set_ani_speed(1.0f);
    snd_req(258);

    ani_to_frame_x(314.0f);
    random_foot(1);
    pool_at(plyr_obj, 11, 0.5f, 1.5f, 0.01f);
    set_grounded(plyr_obj, true);
    if (plyr_obj) plyr_obj->placement_flags |= QXOBJ_GROUND_PULL;
    set_grounded(him(), true);

    ani_to_frame_x(342.0f);
    // The carry handle serves a second time; throw_carried_chunk ended the first chunk's carry at
    // frame 275.
    chunk_cut(248, 10, &chunk_carry, fleshchunk02, 7);
    ani_to_frame_x(370.0f);
    throw_carried_chunk(&chunk_carry, fleshchunk02, 0.11f);
    set_ani_speed(0.25f);
    snd_req(436);
    ani_to_frame_x(375.0f);
    set_ani_speed(0.75f);

    ani_to_frame_x(385.0f);
    // The other blade, on bone 7, goes after the second chunk has left that bone at frame 370.
    if (blades) drop_blade(&blade[1 - first], &blade_carry[1 - first]);
    set_ani_speed(1.0f);
    snd_req(258);

    ani_to_frame_x(397.0f);
    random_foot(1);
    pool_at(plyr_obj, 10, 0.5f, 1.5f, 0.01f);
    ani_to_frame_x(444.0f);
    random_foot(1);
    pool_at(plyr_obj, 11, 0.5f, 1.5f, 0.01f);
    ani_to_end();
    for (qxitem& b : blade) {
        // drop_blade put the blades out of sight but did not destroy them, so that is done here.
        // Without blades the handles are empty and the loop does nothing.
        if (qxhdr* h = qxitem_get(&b)) qxhdr_destroy(h);
        qxitem_clear(&b);
    }
}

// ---- fighter 4

f32 wg_galdreth_his_react_1() {
    // This runs in the victim's own process, handed over by wg_galdreth_runtime once the head is
    // gone, so the animation calls here act on the victim.
    shake_hit_voice(2, 2, -1, 0.02f);
    force_away(6, 8, 0.2f, 0.8f);
    if (const qxa_hdr* knock = shared_anim(110)) blend_to_ani(knock, 3, 0.5f);
    set_ani_speed(0.5f);
    ani_to_frame_x(20.0f);
    if (blend_own_anim(39, 3, 0.05f)) {
        ani_to_frame_x(53.0f);
        random_hit(9);
        ani_to_frame_x(73.0f);
        random_hit(9);
        ani_to_end();
    }
    // The runtime waits until this process is in p_anim_idle, so the jump is what lets the move
    // finish. It stands outside the test above so that it also happens when the animation could
    // not be blended in.
    jump_sleep(p_anim_idle, 0.0f);
    return 1000.0f;
}

void wg_galdreth_runtime() {
    const s32 m = am_i_flipped();
    // b is bone 8 when m is 0 and bone 7 when it is 1; the blood effects on the attacker below use
    // it.
    const s32 b = 8 - m;
    position_players_and_run_camera_script(6);
    ani_to_frame_x(48.0f);
    snd_req(1389);
    random_voice(12);
    for (f32 f : {132.0f, 161.0f, 170.0f}) {
        ani_to_frame_x(f);
        snd_req(1389);
    }
    ani_to_frame_x(178.0f);
    random_voice(1);

    qxobj* v = him();
    const RwV3d row = facing(plyr_obj);
    if (v && plyr_obj) {
        // He is to stop 1.25 short of the victim along his own facing, and one eighth of the way
        // per step fits the eight frames from 178 to 186. With the victim 3.25 ahead the way is
        // 2.0 and the speed 0.25, and eight steps of that cover it.
        plyr_obj->vel.x = 0.125f * (v->pos.x - plyr_obj->pos.x - 1.25f * row.x);
        plyr_obj->vel.z = 0.125f * (v->pos.z - plyr_obj->pos.z - 1.25f * row.z);
    }
    ani_to_frame_x(186.0f);
    snd_req(323);
    if (plyr_obj) plyr_obj->vel = kZero;

    if (qxpdata_anim* h = galdreth_his_anim()) h->cur.frame = h->cur.hi_frame - 2.0f;
    victim_to_anim(38, 3, 0.5f, 186.0f);
    v = him();
    // The yaw is kept because the victim is turned half round for animation 38 and must face his
    // old way again when his next reaction starts.
    const f32 saved_yaw = v ? v->ang.y : 0.0f;
    if (v) {
        v->ang.y = galdreth_norm_yaw(v->ang.y + kGxPi);
        v->motion_flags |= QXOBJ_ANG_DIRTY;
    }
    glop(b);
    trail(7, plyr_obj, b, his_record());
    skin_shards(v, 3, {0.1f * row.x, 0.1f * row.y, 0.1f * row.z}, shard_update::statue, 0.07f, 1.75f);

    ani_x_more_frames(10.0f);
    random_voice_him(16);
    // The victim is looked up again after the wait instead of using the pointer from before it.
    if ((v = him())) {
        const RwV3d h = bone_world_pos(plyr_obj, b);
        // Just x and z follow the hand; his height stays as it was.
        v->pos.x = h.x;
        v->pos.z = h.z;
        v->motion_flags |= QXOBJ_POS_DIRTY;
    }
    qxitem gush[2] = {};
    ani_to_frame_x(199.0f);
    start_blood_particles(5, b);
    wg_gushers(gush);

    ani_to_frame_x(245.0f);
    snd_req(438);
    snd_req(324);
    end_pair(gush);
    trail(2, plyr_obj, b, his_record(), -1.0f, -0.5f, -0.25f);
    ani_to_frame_x(337.0f);
    trail(2, plyr_obj, b, his_record(), -1.0f, -0.5f, -0.25f);
    snd_req(436);

    ani_to_frame_x(357.0f);
    snd_req(438);
    snd_req(325);
    skin_shards(him(), 3, {-0.05f * row.x, -0.05f * row.y, -0.05f * row.z}, shard_update::flattened, 0.05f, 0.75f);
    start_blood_particles(5, b);
    trail(2, plyr_obj, b, his_record());
    // The same two handles are filled again. end_pair ended the first gushers at frame 245, so
    // none is lost by this.
    wg_gushers(gush);

    ani_to_frame_x(380.0f);
    pool_at(plyr_obj, b, 1.0f, 2.5f, 0.01f);
    ani_to_blend_frame(10.0f);
    end_pair(gush);
    // The attacker's animation process is set to idle so that he holds his pose through the sleep;
    // the blend to animation 34 then takes over.
    xfer_proc(plyr_anim_proc, p_anim_idle);
    qxproc_sleep(60.0f);

    set_ani_speed(0.7f);
    if (!blend_own_anim(34, 3, 0.1f)) return;
    ani_to_frame_x(11.0f);
    galdreth_sound_the_end();
    // The end is marked here, but the victim's reaction starts a little later, after his bone 16
    // is hidden and his yaw put back.
    f_galdreth_finished = 1;
    meat_shards(him(), 16, {0.1f * row.x, 0.01f, 0.1f * row.z}, shard_update::statue, 0.08f, 2.0f);
    random_voice(0);
    set_ani_speed(0.5f);
    hide_bone(him(), 16);
    if ((v = him())) {
        v->ang.y = saved_yaw;
        v->motion_flags |= QXOBJ_ANG_DIRTY;
    }
    xfer_proc(galdreth_proc(&his_proc), wg_galdreth_his_react_1);

    start_blood_particles(5, b);
    trail(2, plyr_obj, b, his_record());
    glop(b);
    v = him();
    heart_gusher(his_record(), v, 13, kZero, {0.2f, 0.7f, 0.2f});
    heart_gusher(his_record(), v, 13, kZero, {-0.2f, 0.7f, 0.2f});
    ani_to_end();
    // The process is fetched anew at each turn, so the wait ends both when the victim comes to
    // rest in p_anim_idle and when his process has gone.
    for (const qxproc* p = galdreth_proc(&his_proc); p && p->code != p_anim_idle; p = galdreth_proc(&his_proc))
        qxproc_sleep(10.0f);
    qxproc_sleep(60.0f);
}

// ---- fighter 3

f32 zp_galdreth_his_react_1() {
    blend_own_anim(38, 3, 0.1f);
    set_ani_speed(0.6f);
    start_blood_particles(30, 16);
    ani_to_frame_x(83.0f);
    snd_req(427);
    start_blood_particles(6, 16);
    // In this function plyr_obj and plyr_pdata mean the victim, since it runs as his reaction; the
    // runtime reaches the same fighter through him() and his_record().
    const RwV3d p = bone_world_pos(plyr_obj, 16);
    start_big_blood_pool(9, &p, plyr_pdata, 1.0f, 2.5f, 0.01f);
    ani_to_end();
    jump_sleep(p_anim_idle, 0.0f);
    return 1000.0f;
}

f32 zp_galdreth_his_react_2() {
    if (blend_own_anim(39, 3, 0.1f)) {
        set_ani_speed(0.8f);
        ani_to_end();
    }
    // The victim comes to idle whether or not animation 39 could be blended in.
    jump_sleep(p_anim_idle, 0.0f);
    return 1000.0f;
}

void zp_galdreth_runtime() {
    qxitem hat_h = {};
    // The handle is taken before the first placement, which releases the auxiliary weapon; from
    // then on the script finds the hat through this handle. Without a hat the move does not play.
    if (qxobj* hat = plyr_pdata ? obj_of(&plyr_pdata->aux_weapon) : nullptr)
        qxitem_set(&hat_h, &hat->header);
    else
        return;
    const bool mir = am_i_flipped() != 0;
    const bool costume2 = second_costume();
    position_players_and_run_camera_script(2);
    qxobj* carrier = plyr_obj; // whose attached list holds the hat
    auto place = [&](const zp_hat_placement& p) {
        if (!placement_applies(p, costume2)) return;
        qxobj* on = p.on_victim ? him() : plyr_obj;
        // carrier changes just when the placement succeeds, so take_hat_off later searches the
        // list that really holds the hat.
        if (zp_place_hat(obj_of(&hat_h), on, p, mir)) carrier = on;
    };

    ani_to_frame_x(30.0f);
    // Row 0 is for costume 2 and row 1 for costume 1, so the hat is taken at frame 30 or at frame
    // 38, and the other call does nothing.
    place(zp_hat_placements[0]);
    ani_to_frame_x(33.0f);
    random_foot(1);
    if (costume2) cloth_bone_hidden(false);
    ani_to_frame_x(38.0f);
    place(zp_hat_placements[1]);

    ani_to_frame_x(73.0f);
    random_voice(11);
    snd_req(245);
    random_voice(11);
    place(zp_hat_placements[2]);

    ani_to_frame_x(78.0f);
    snd_req(391);
    snd_req(246);
    random_voice_him(16);
    victim_to_anim(38, 3, 0.1f);
    victim_reaction(zp_galdreth_his_react_1);
    qxitem fountain = {}, fountain_carry = {}, gush = {};
    qxobj* v = him();
    if (qxobj* d = start_qxpfx_3dp_dummy(14, &kZero, his_record())) {
        qxitem_set(&fountain, &d->header);
        // The fountain is a dummy object that a carry process keeps on the victim's bone 16, hence
        // two handles for it beside the gusher's own.
        carry(&fountain_carry, d, v, 16, {0.0f, 0.1f, 0.1f});
    }
    kept_gusher(&gush, v, 16, {0.0f, 0.1f, 0.1f}, {0.0f, 0.75f, 0.2f});

    ani_to_frame_x(330.0f);
    set_ani_weight(1.3f);
    ani_to_frame_x(543.0f);
    set_ani_weight(1.0f);

    ani_to_frame_x(589.0f);
    end_galdreth_with(zp_galdreth_his_react_2);
    snd_req(393);
    if (qxobj* hat = obj_of(&hat_h)) {
        // The hat must be off its matcher before it gets a velocity, or the matcher would hold it
        // to the bone.
        take_hat_off(hat, carrier);
        carrier = nullptr;
        if (qxobj* a = plyr_obj; a && (v = him())) {
            // The sideways speed is 0.02 of the way to the attacker per step: over the 38 frames
            // up to 627 that is about 0.76 of it at one step per frame. With 0.127 upward and
            // gravity -0.003 the hat climbs for about 42 steps, so it is still near its top when
            // he catches it.
            hat->vel = {0.02f * (a->pos.x - v->pos.x), 0.127f, 0.02f * (a->pos.z - v->pos.z)};
            hat->spin = {0.0f, 0.25f, 0.2f};
            hat->gravity = -0.003f;
            hat->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN | QXOBJ_GRAVITY;
        }
        start_qxpfx_3dp_blood_trail(2, hat, nullptr, his_record());
    }
    ani_x_more_frames(15.0f);
    if (qxobj* hat = obj_of(&hat_h)) start_qxpfx_3dp_blood_trail(2, hat, nullptr, his_record());
    // A carry does not destroy its object, so the dummy has to be destroyed separately once the
    // carry has ended.
    end_side_process(&fountain_carry);
    if (qxhdr* f = qxitem_get(&fountain)) qxhdr_destroy(f);

    ani_to_frame_x(627.0f);
    // The catch: placing the hat on bone 26 also clears the velocity, spin and gravity flags set
    // by the throw.
    place(zp_hat_placements[3]);
    ani_to_frame_x(654.0f);
    ani_to_frame_x(666.0f);
    take_hat_off(obj_of(&hat_h), carrier);
    if (costume2) {
        // Costume 2 hides the cloth bone that was shown at frame 33 as the hat goes to bone 16;
        // costume 1 has the hat on bone 9 instead.
        cloth_bone_hidden(true);
        place(zp_hat_placements[4]);
    } else {
        place(zp_hat_placements[5]);
    }
    for (f32 f : {719.0f, 903.0f, 924.0f}) {
        ani_to_frame_x(f);
        random_foot(1);
    }
    ani_to_end();

    end_side_process(&gush);
    if (qxobj* hat = obj_of(&hat_h)) {
        // The hat leaves its matcher and list and is then grabbed as the auxiliary weapon again,
        // which undoes the release made by the placements. The object id for the costume is set
        // before the grab.
        take_hat_off(hat, carrier);
        hat->oid = costume2 ? ZP_HAT_COSTUME2 : ZP_HAT_COSTUME1;
        if (plyr_pdata) plyr_aux_weapon_grab(plyr_pdata, hat);
    }
}
