/*
 * Gives a newly started fighter its extras, working on the fighter that plyr_obj and plyr_pdata
 * point to at that moment. Small helpers load rest weapons, reflections, animated textures and
 * bone-attached models, and do nothing when the fighter or the asset is missing. The hooks combine
 * them with bone and effect set-ups, and several alternate costumes reuse the first costume's
 * steps. The heart's animation player and the torch light's flicker are processes that go on after
 * their hook has returned, each working on what the hook stored in its data.
 */
#include "rig/plyr_start_hooks.h"

#include "assets/section.h"
#include "effects/zol_flames.h"
#include "effects/zol_eye.h"
#include "effects/zyp_sine.h"
#include "effects/yzu_moves.h"
#include "effects/yzu_ice.h"
#include "effects/zyp_fly.h"
#include "effects/zyp_ground.h"
#include "effects/zyp_mist.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpLight.h"
#include "render/ani_texture.h"
#include "rig/anim_proc.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/cloth_setups.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_effects.h"
#include "rig/plyr_hooks.h"
#include "rig/pose.h"
#include "rig/weapon.h"

#include <cmath>

const light_def torchguy_ambient_light = {LIGHT_AMBIENT, nullptr, 0x1, {0.5f, 0.5f, 0.5f, 1.0f}};
const light_def torchguy_direct_light = {
    LIGHT_DIRECTIONAL, nullptr, 0x1, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, {}, {0.7f, 1.57f, 0.0f}};
const light_def ap_torchguy_ambient_light = {LIGHT_AMBIENT, nullptr, 0x1, {0.0f, 0.0f, 1.0f, 1.0f}};
const light_def ap_torchguy_direct_light = {
    LIGHT_DIRECTIONAL, nullptr, 0x1, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, {}, {0.7f, 1.57f, 0.0f}};
// load_lights is given no count, so the closing null is what marks the end of a list.
const light_def* const torchguy_lights[] = {&torchguy_ambient_light, &torchguy_direct_light,
                                            nullptr};
const light_def* const ap_torchguy_lights[] = {&ap_torchguy_ambient_light,
                                               &ap_torchguy_direct_light, nullptr};

// Tuning of the torch flicker. The range goes to sfrand and the speed scales what it returns, so a
// drawn value of 15 moves the phase by 0.033 * 15 = 0.495 radians at game speed 1.
f32 brownian_motion_speed = 0.033f;
f32 brownian_motion_range = 15.0f;

// The heart's and the eye's models carry a single node, tag 1.
const s32 null_bones[] = {1, 0};

namespace {

bool second_costume() {
    return plyr_pdata && (plyr_pdata->select_flags & PLYR_SEL_COSTUME2);
}
bool variant() {
    return plyr_pdata && (plyr_pdata->select_flags & PLYR_SEL_VARIANT);
}

// Loads a weapon by id and hands it to the fighter as its auxiliary weapon. Ids are WEAPON_ID_BASE
// plus a weapon-table row, so 0x1F14 is row 20. With shown false the object keeps the visibility
// load_weapon gave it.
void rest_weapon(u32 id, bool shown) {
    if (!plyr_obj || !plyr_pdata) return;
    qxobj* w = load_weapon(plyr_obj, id);
    if (!w) return;
    plyr_aux_weapon_grab(plyr_pdata, w);
    if (shown) unhide_obj(w);
}

// The reflection is recorded in the fighter's aux_weapon_reflection in either case; attached also
// puts it on the fighter's attached list.
void rest_weapon_reflection(u32 id, bool shown, bool attached) {
    if (!plyr_obj || !plyr_pdata) return;
    qxobj* r = load_weapon_reflection(plyr_obj, id);
    if (!r) return;
    if (shown) unhide_obj(r);
    qxitem_set(&plyr_pdata->aux_weapon_reflection, &r->header);
    if (attached) qx_insert(&r->header, &plyr_obj->attached_list);
}

// The model section's slot of the fighter whose hook runs; -1 for another object.
s32 model_slot() {
    if (!plyr_obj) return -1;
    return plyr_obj->oid == 0x1001 ? 2 : plyr_obj->oid == 0x1002 ? 8 : -1;
}

// Animates a texture on the fighter's first clump only. An object without a model slot or without
// clumps is left alone, and the rate is set only if the texture control could be made.
void animated_texture(u32 art, const char* texture, f32 rate) {
    const s32 slot = model_slot();
    if (slot < 0 || plyr_obj->num_clumps <= 0) return;
    if (ani_texture_control* c =
            append_wiff_to_clump_material(slot, art, plyr_obj->clump[0], texture))
        set_ani_texture_framerate(c, rate);
}

// The first cloth bone made from a bone whose tag has these low 12 bits.
qxbone* cloth_bone_of_tag(qxobj* obj, s32 tag) {
    // Bits above the low 12 are ignored, so a tag of 0x201F matches 31. A missing object or bone
    // table ends the loop at once and gives null.
    for (s32 i = 0; obj && obj->bones && i < obj->num_bones; ++i)
        if ((obj->bones[i].flags & BONE_CLOTH) && (obj->bones[i].tag & 0xFFF) == tag)
            return &obj->bones[i];
    return nullptr;
}

// Builds the heart or the eye as a one-bone object that a bone matcher ties to a bone of the
// fighter, bone 9 for the heart and 16 for the eye. The object joins the attached list and the
// foreground only after its bones and matcher exist, so the earlier failure paths can simply
// destroy it.
void bone_object(bool heart) {
    if (!plyr_obj || !plyr_pdata) return;
    const s32 player = get_player_number(plyr_obj);
    qxobj* o = heart ? load_model_for_plyr_transl(ART_HEART, OID_HEART, player)
                     : load_model_for_plyr(ART_EYE, OID_EYE, player);
    if (!o) return;
    if (!build_bones_tbl(o, null_bones) || !o->bones[0].objmat) {
        destroy_qxobj(o);
        return;
    }
    qxbone* b = &o->bones[0];
    if (!heart) b->flags |= BONE_KEEP_MATRIX;
    // Start from identity axes at the origin, so the bone has a defined matrix before the matcher
    // works on it.
    b->objmat->right = {1.0f, 0.0f, 0.0f};
    b->objmat->up = {0.0f, 1.0f, 0.0f};
    b->objmat->at = {0.0f, 0.0f, 1.0f};
    b->objmat->pos = {0.0f, 0.0f, 0.0f};
    b->objmat->flags |= 0x20003;
    bone_matcher* m = start_bone_matcher(plyr_obj, heart ? 9 : 16, o, 0, 0.0f);
    if (!m) {
        destroy_qxobj(o);
        return;
    }
    if (heart) {
        m->offset_a = m->offset_b = {0.0f, 0.0f, 0.0f};
        m->flags |= BM_KEEP_ROT_B;
    } else {
        m->flags |= BM_FRAME_LIKE_A;
    }
    o->light_mask = 0x10;
    qx_insert(&o->header, &plyr_obj->attached_list);
    insert_fgnd_qxobj(o);
    // The eye starts hidden and needs neither the sub-object nor the animation set up below.
    if (!heart) {
        hide_obj(o);
        return;
    }
    // With a sub-object the matcher drives it through aux_sobj; without one the matcher's frame
    // flag is used instead, as for the eye.
    if (qxsobj* s = obj_create_sobj_by_id(o, 1)) {
        qxitem_set(&m->aux_sobj, &s->header);
        m->flags |= BM_AUX_LIKE_A;
        s->blend = 0x20002;
    } else {
        m->flags |= BM_FRAME_LIKE_A;
    }
    // The heartbeat is optional: if the fighter's first own animation or the process is missing,
    // the heart stays attached but unanimated.
    if (const qxa_hdr* beat = static_cast<const qxa_hdr*>(plyr_pdata->own_anims[0])) {
        qxpdata_anim* p = nullptr;
        if (create_qxproc_anim(PID_ANIM, p_animate, &p) && p) {
            qxitem_set(&p->obj, &o->header);
            set_anim_script(p, beat, 0);
            p->cur.rate = 1.0f;
        }
    }
}

} // namespace

void start_vostik_heart() {
    bone_object(true);
}
void start_vrego_eye() {
    bone_object(false);
}

f32 p_torchguylight_proc() {
    qxpdata_torch_flicker* d = reinterpret_cast<qxpdata_torch_flicker*>(apdata);
    if (!d) return -1.0f;
    const f32 s = gxMathSin(d->phase);
    RwRGBAReal c;
    if (d->variant) {
        const f32 v = 0.125f * s + 0.625f;
        c = {v, 0.6f * v, 1.0f, 1.0f};
    } else {
        const f32 v = 0.28f * s + 0.72f;
        c = {v, v, v, 1.0f};
    }
    if (d->light) RpLightSetColor(d->light, &c);
    d->phase += brownian_motion_speed * sfrand(brownian_motion_range) * game_speed;
    // One turn off at most with the game's tuning; a larger step wraps as often as it needs.
    if (d->phase > kQxTwoPi || d->phase < 0.0f) {
        // fmod keeps the sign of the phase, so a negative one needs a turn added: 6.5 becomes
        // about 0.217, while -0.2 stays -0.2 and then becomes about 6.083.
        d->phase = std::fmod(d->phase, kQxTwoPi);
        if (d->phase < 0.0f) d->phase += kQxTwoPi;
    }
    return 1.0f;
}

// Starts the animation waiting in pose_b with no root weight, then hands over to the loop routine.
// The counter goes into user[3] before the switch because the loop only counts it down.
f32 p_animate_weapon_rest() {
    set_anim_script(anim_pdata, anim_pdata->pose_b, ANIM_ROOT_ZERO_WEIGHT);
    anim_pdata->user[3].s = 10;
    jump_sleep(p_animate_weapon_rest_lp, 1.0f);
    return 1.0f;
}

// Poses before it counts: from 10, ten calls bring the counter down to 0 and return 1, and the
// eleventh makes it -1 and returns -1.
f32 p_animate_weapon_rest_lp() {
    pose_anim(anim_pdata, 1);
    return --anim_pdata->user[3].s < 0 ? -1.0f : 1.0f;
}

// The hooks, by fighter.

void start_vezhrak() {
    start_vezhrak_bones();
    rest_weapon(0x1F14, true);
    start_pfx_vezhrak_fire_burst_proc();
    if (second_costume()) start_vezhrak_head_flames();
}

void start_hexmor() {
    rest_weapon(0x1F12, true);
    rest_weapon_reflection(0x1F12, true, false);
    init_pfx_hexmor();
}
// Only the bone set-up differs from the first costume; the weapon, its reflection and the effect
// come from start_hexmor.
void start_alt_hexmor() {
    start_alt_hexmor_bones();
    start_hexmor();
}

void start_alt_zehnupavro() {
    start_alt_zehnupavro_bones();
    rest_weapon(0x1F27, true);
    build_sine_table();
}
void start_zehnupavro() {
    start_zehnupavro_bones();
    // Looked up after the bone set-up has run; if no cloth bone carries tag 31, nothing is hidden.
    if (qxbone* b = cloth_bone_of_tag(plyr_obj, 31)) b->vis_flags |= BONE_HIDDEN;
    rest_weapon(0x1F26, true);
    build_sine_table();
}

void start_pelskor() {
    start_pelskor_bones();
    const s32 slot = model_slot();
    // The slot is tested here as well as in animated_texture because it is needed first to look up
    // the art id.
    if (slot >= 0)
        animated_texture(get_nth_art_type_in_section_slot(slot, 1, 1),
                         variant() ? "ap_pelskor_anim_01" : "pelskor_anim_01", 0.25f);
    rest_weapon(0x1F28, false);
}
void start_alt_pelskor() {
    start_alt_pelskor_bones();
    rest_weapon(0x1F29, false);
}

void start_vostik() {
    start_vostik_heart();
    init_pfx_vostik();
}
void start_alt_vostik() {
    start_vostik();
}

void start_irbeth() {
    start_irbeth_bones();
    init_pfx_irbeth();
}
void start_alt_irbeth() {
    start_alt_irbeth_bones();
    init_pfx_irbeth();
}

void start_okthor() {
    start_okthor_energy(plyr_obj);
    start_okthor_bones();
}
void start_alt_okthor() {
    start_okthor_energy(plyr_obj);
    start_alt_okthor_bones();
}

void start_volkrashette() {
    start_volkrashette_bones();
    start_pfx_mist_volkrashette(plyr_obj);
    init_pfx_zirvela();
}
void start_alt_volkrashette() {
    start_alt_volkrashette_bones();
    start_pfx_mist_volkrashette(plyr_obj);
    start_pfx_breath_mist(plyr_obj);
    init_pfx_zirvela();
}

void start_ulvent() {
    start_ulvent_bones();
    init_pfx_fz();
}
void start_alt_ulvent() {
    init_pfx_fz();
}

void start_zogmar() {
    start_zogmar_bones();
    // pose_anim reads this table when a pose is mirrored, to find the bone that takes over each
    // channel.
    if (plyr_obj) plyr_obj->mirror_bone_table = &flipped_zogmar_bones;
}
void start_alt_zogmar() {
    start_alt_zogmar_bones();
    if (plyr_obj) plyr_obj->mirror_bone_table = &flipped_zogmar_bones;
}

namespace {
// The costumes differ only in the bone set-up passed in. The weapon is shown at once, while its
// reflection is attached without being unhidden.
void keshult(void (*cloth)()) {
    rest_weapon(0x1F2A, true);
    rest_weapon_reflection(0x1F2A, false, true);
    cloth();
    start_pfx_fly(plyr_obj);
}
} // namespace
void start_keshult() {
    keshult(start_keshult_bones);
}
void start_alt_keshult() {
    keshult(start_alt_keshult_bones);
}

void start_volkrash() {
    start_volkrash_bones();
    start_pfx_mist_volkrash(plyr_obj);
    start_pfx_breath_mist(plyr_obj);
    init_pfx_volkrash();
}
// Shares the first costume's bone set-up and differs from it only in having no breath mist.
void start_alt_volkrash() {
    start_volkrash_bones();
    start_pfx_mist_volkrash(plyr_obj);
    init_pfx_volkrash();
}

void start_fatman() {
    start_fatman_bones();
    start_pfx_stomp_dust_proc();
}
void start_alt_fatman() {
    start_alt_fatman_bones();
    start_pfx_stomp_dust_proc();
}

void start_vrego() {
    start_vrego_eye();
    start_vrego_eye_glow();
    start_vrego_bones();
}
void start_alt_vrego() {
    start_vrego_eye();
    start_vrego_eye_glow();
    start_alt_vrego_bones();
}

void start_torch() {
    const bool ap = variant();
    if (ap)
        load_lights(ap_torchguy_lights, &ap_pyrruk_light_list);
    else
        load_lights(torchguy_lights, &pyrruk_light_list);
    // Taken once the lights are loaded: this is the light the flicker process will recolour.
    RpLight* ambient = dbg_rp_light;
    static const char* const kTextures[5] = {"torch_arm_anim1", "torch_foot_hand_anim1",
                                             "torch_head_anim1", "torch_leg_anim1",
                                             "torch_torso_anim1"};
    // The art id holds the section in its high half and the texture's index in its low half, so i
    // = 2 gives 0x80E90002.
    for (u32 i = 0; i < 5; ++i)
        animated_texture(TORCH_TEXTURE_SECTION << 16 | i, kTextures[i], 0.125f);
    qxhdr* data = nullptr;
    if (create_qxproc_generic_nostack(PID_TORCH_FLICKER, PRIORITY_TORCH_FLICKER,
                                      p_torchguylight_proc, sizeof(qxpdata_torch_flicker), &data) &&
        data) {
        qxpdata_torch_flicker* d = reinterpret_cast<qxpdata_torch_flicker*>(data);
        d->light = ambient;
        d->variant = ap ? 1 : 0;
        // Phase 0 has a sine of 0, so the first colour is the middle of the range: grey 0.72, or
        // red 0.625 for the variant.
        d->phase = 0.0f;
    }
    start_torch_flaming_limbs();
}
