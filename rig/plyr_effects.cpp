/*
 * Turns a fighter's head toward the opponent, keeps a reflection copy in step with the fighter and
 * its weapons, and drives an energy aura. The create functions fill a process's data, and the
 * matching p_ routines do one step per call, reading that data through apdata or, for head
 * tracking, through pdata_headtracking. Reflection and aura share copy_skeleton and the same data
 * layout, differing in their bone map. The copy routines write fresh matrices and mirror_guy then
 * flips them in place, so a copy has to come before each flip.
 */
#include "rig/plyr_effects.h"

#include "assets/section.h"
#include "kernel/gxMat.h"
#include "kernel/gxQuat.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/RtQuat.h"
#include "render/ani_texture.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"

#include <algorithm>
#include <cmath>

// Set by trackhead_prewake and cleared by trackhead_postsleep, so it is only meaningful while a
// head tracking process runs.
qxpdata_headtracking* pdata_headtracking = nullptr;

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kTwoPi = 6.2831855f;
constexpr f32 kFadeStep = 0.06f;
// Reaches are radians either side of the chest's direction; steps are the largest change of angle
// in one run.
constexpr f32 kYawReach = 1.0f;
constexpr f32 kPitchReach = 1.0f;
constexpr f32 kYawStep = 0.2f;
constexpr f32 kPitchStep = 0.035f;
constexpr u32 kStateNoTrackA = 0x6200;
constexpr u32 kStateNoTrackB = 0x6201;
constexpr u32 kStateNoTrackBits = 0x600;
constexpr u8 kObjInMove = 0x80;
constexpr u32 kAuraTextureArt = 0x80B10001;

constexpr s32 kOkthorEnergyBones[] = {0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006,
                                      0x1007, 0x1008, 0x1009, -1,     -1,     0x100C, 0x100D,
                                      0x100E, 0x100F, 0x1010, 0x1011, 0x1012, 0x1013, 0x1014,
                                      0x1015, 0x1016, 0x1017, 0x1018, 0x1019, 0};

// Same-index pairs for bones 0 to 9 and 12 to 25, which is 10 + 14 = 24 and fills v exactly.
// Indices 10 and 11 are left out because kOkthorEnergyBones holds -1 there. The count in
// okthorenergy_bones_map must change with these loops.
struct okthor_pairs {
    bone_pair v[24] = {};
    constexpr okthor_pairs() {
        s32 n = 0;
        for (s32 b = 0; b <= 9; ++b)
            v[n++] = {b, b};
        for (s32 b = 12; b <= 25; ++b)
            v[n++] = {b, b};
    }
};
constexpr okthor_pairs kOkthorPairs;

// Shared by every aura, so two auras on screen keep one common crackle rhythm. Both start at zero,
// which lets the first eligible run sound at once.
u32 g_last_crackle_tick = 0;
u32 g_crackle_interval = 0;

qxobj* obj_of(const qxitem* item) {
    return reinterpret_cast<qxobj*>(qxitem_get(item));
}

// Moves by at most the given amount and lands exactly on the goal when it is nearer: from 0 to 1
// with 0.2 gives 0.2, from 0.9 to 1 gives 1.
f32 step_toward(f32 from, f32 to, f32 most) {
    return from + std::clamp(to - from, -most, most);
}

// The world position of a bone, or the object's position when the skeleton has no such bone.
RwV3d world_point(qxobj* obj, s32 bone) {
    if (obj->num_bones <= bone) return obj->pos;
    RwV3d p;
    get_bone_world_pos(obj, bone, &p);
    return p;
}

RwV3d normalized(RwV3d v) {
    const f32 len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned unchanged, which avoids dividing by zero when both points
    // coincide.
    if (len <= 0.0f) return v;
    return {v.x / len, v.y / len, v.z / len};
}

// The mapped bones' object-space matrices and the frame's modelling matrix, from one object
// to another; pairs outside either table are left out.
void copy_skeleton(qxobj* from, qxobj* to, const bone_map* map) {
    // A null map or a missing bone table skips only the bones; the frame matrix below is still
    // copied.
    if (map && from->bones && to->bones)
        for (s32 i = 0; i < map->count; ++i) {
            const bone_pair& p = map->pairs[i];
            if (p.src < 0 || p.src >= from->num_bones || p.dst < 0 || p.dst >= to->num_bones)
                continue;
            const RwMatrix* src = from->bones[p.src].objmat;
            RwMatrix* dst = to->bones[p.dst].objmat;
            if (src && dst) *dst = *src;
        }
    *RwFrameGetMatrix(to->frame) = *RwFrameGetMatrix(from->frame);
    RwFrameUpdateObjects(to->frame);
}

// Reflects a matrix across the plane y = 0 by negating the y part of all three axes and the
// position. Applying it twice restores the original.
void negate_y(RwMatrix* m) {
    m->right.y = -m->right.y;
    m->up.y = -m->up.y;
    m->at.y = -m->at.y;
    m->pos.y = -m->pos.y;
}

void aura_frame(ani_texture_control* c, f32 frame) {
    // The conversion drops the fraction, so 3.9 shows frame 3. Callers must pass a value that is
    // not negative, since converting a negative float to unsigned is undefined.
    set_ani_texture_frame(c, s32(u32(frame)));
}

} // namespace

const s32* const okthor_energy_bones = kOkthorEnergyBones;
const bone_map okthorenergy_bones_map = {24, kOkthorPairs.v};

// Head tracking.

qxproc* create_qxproc_headtracking(u32 pid, qxobj* obj, qxpdata_plyr* record) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(pid, PRIORITY_HEADTRACKING, p_plyr_head_tracking,
                                              sizeof(qxpdata_headtracking), &data);
    if (!p || !data) return nullptr;
    auto* d = reinterpret_cast<qxpdata_headtracking*>(data);
    d->obj = obj;
    d->record = record;
    // A weight of zero makes tracking fade in from the animated pose instead of snapping to the
    // target.
    d->pitch = d->yaw = d->weight = 0.0f;
    p->prewake = trackhead_prewake;
    p->postsleep = trackhead_postsleep;
    // Without this flag the routine treats tracking as switched off and fades the weight out.
    obj->placement_flags |= QXOBJ_HEAD_TRACKING;
    return p;
}

void trackhead_prewake(qxproc* proc) {
    qxhdr* data = pdata_of_proc(proc);
    if (proc->pid != PID_HEADTRACKING || !data) qxproc_die();
    pdata_headtracking = reinterpret_cast<qxpdata_headtracking*>(data);
}

void trackhead_postsleep(qxproc*) {
    pdata_headtracking = nullptr;
}

// Works out pitch and yaw toward the opponent relative to the body, limits them around the chest's
// direction, moves the stored angles a step closer and blends the result with the animated head by
// weight. The head's dependants are refreshed last.
f32 p_plyr_head_tracking() {
    qxpdata_headtracking* d = pdata_headtracking;
    if (!d) return 1.0f;
    qxobj* obj = d->obj;
    qxpdata_plyr* r = d->record;
    qxobj* his = r ? r->his_obj : nullptr;
    if (!his || !obj->bones || obj->num_bones <= HEAD_BONE) return 1.0f;
    qxbone* head = &obj->bones[HEAD_BONE];
    if (!head->objmat) return 1.0f;
    if (head->vis_flags & BONE_HIDDEN) {
        head->flags &= u8(~BONE_KEEP_MATRIX);
        return 1.0f;
    }

    const u32 state = r->state;
    if (state == kStateNoTrackA || state == kStateNoTrackB || (state & kStateNoTrackBits) ||
        !(obj->placement_flags & QXOBJ_HEAD_TRACKING)) {
        // While fading out, the code below still runs with the shrinking weight, so the head eases
        // back to its animation. At 0.06 a run, a full fade takes 17 runs; only at zero is the
        // keep flag dropped.
        d->weight -= kFadeStep;
        if (d->weight <= 0.0f) {
            d->weight = 0.0f;
            head->flags &= u8(~BONE_KEEP_MATRIX);
            return 1.0f;
        }
    } else {
        d->weight = std::min(d->weight + kFadeStep, 1.0f);
    }

    // The head's position from its parent, in object space: the skin reads the matrix there.
    head->flags |= BONE_KEEP_MATRIX;
    if (qxbone* parent = head->parent; parent && parent->objmat)
        gxMatV3MatAddV3(&head->pos, &head->offset, parent->objmat, &parent->pos);
    head->objmat->pos = head->pos;

    const RwV3d a = world_point(obj, HEAD_BONE);
    const RwV3d b = world_point(his, HEAD_BONE);
    const RwV3d c = world_point(his, CHEST_BONE);
    // Aims at the opponent's head while it is above the chest, otherwise at the chest, for
    // instance when the opponent is bent over.
    const RwV3d target = b.y > c.y ? b : c;
    const RwV3d dir = normalized({target.x - a.x, target.y - a.y, target.z - a.z});

    RwV3d ad, fd, nd;
    v3_to_xy_ang(&ad, &dir);
    v3_to_xy_ang(&fd, &RwFrameGetMatrix(obj->frame)->at);
    const qxbone* chest = obj->num_bones > CHEST_BONE ? &obj->bones[CHEST_BONE] : nullptr;
    // Without a chest matrix the object's own forward axis is used, so the limits centre on
    // straight ahead.
    const RwV3d chest_at = chest && chest->objmat ? chest->objmat->at : RwV3d{0.0f, 0.0f, 1.0f};
    v3_to_xy_ang(&nd, &chest_at);
    // Subtracting the body's facing gives angles in object space, the space the head matrix is
    // kept in.
    f32 pitch = fd.x - ad.x;
    f32 yaw = ad.y - fd.y;

    // The yaw is measured from the chest before wrapping and clamping, then the chest's yaw is
    // added back. With the chest at 0, a target at 3.0 and facing at -3.0, the difference 6.0
    // wraps to about -0.28; starting from 0, this run applies -0.2.
    yaw -= nd.y;
    if (yaw > kPi)
        yaw -= kTwoPi;
    else if (yaw <= -kPi)
        yaw += kTwoPi;
    yaw = std::clamp(yaw, -kYawReach, kYawReach) + nd.y;
    yaw = step_toward(d->yaw, yaw, kYawStep);
    pitch = std::clamp(pitch, nd.x - kPitchReach, nd.x + kPitchReach);
    pitch = step_toward(d->pitch, pitch, kPitchStep);
    // The stepped angles are stored before blending, so the next step continues from them whatever
    // the weight is.
    d->pitch = pitch;
    d->yaw = yaw;

    const RwV3d angles = {pitch, yaw, 0.0f};
    RwMatrix* m = head->objmat;
    // The position is set aside while the rotation is rebuilt and restored afterwards.
    const RwV3d pos = m->pos;
    // At full weight the animation is not needed: the matrix comes straight from the angles and
    // the quaternion is read back from it. Either branch leaves q_obj and the matrix describing
    // the same rotation.
    if (d->weight >= 1.0f) {
        YXZ_angles_to_RwMatrix(&angles, m);
        RtQuatConvertFromMatrix(&head->q_obj, m);
    } else {
        RtQuat q;
        YXZ_angles_to_quat(&angles, &q);
        // Parent then child, as the bone hierarchy composes them.
        RtQuat animated;
        const RtQuat parent_q = obj->num_bones > HEAD_PARENT_BONE
                                    ? obj->bones[HEAD_PARENT_BONE].q_obj
                                    : RtQuat{0.0f, 0.0f, 0.0f, 1.0f};
        gxQuatMul(&animated, &parent_q, &head->q_anim);
        gxQuatInterpQuat(&head->q_obj, &q, &animated, d->weight);
        gxQuatQuatToMat(m, &head->q_obj);
    }
    m->pos = pos;
    // The matrix now holds a rotation, so a leftover identity flag would misdescribe it.
    m->flags &= ~QX_MATRIX_IDENTITY;
    // The rebuilt rotation carries no scale, so a scaled head needs it applied again.
    if (head->vis_flags & BONE_SCALED) gxMatScaledByV3(m, m, &head->scale);
    // A world matrix already marked current was built from the old head matrix and must be rebuilt
    // here.
    if (head->flags & BONE_WORLD_CURRENT) {
        const RwMatrix* om = RwFrameGetMatrix(obj->frame);
        gxMat33x33_Check(&head->world, m, om);
        gxMatV3MatAddV3(&head->world.pos, &head->pos, om, &om->pos);
    }
    // Bones below the head take their placement from it, so they are updated after its matrix is
    // final.
    if (head->first_child) qxobj_update_bone_subhierarchy(obj, head);
    return 1.0f;
}

// The reflection copy.

qxproc* create_shadow_proc(u32 pid, qxpdata_plyr* record, qxobj* obj, qxobj* copy,
                           const bone_map* map) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(pid, PRIORITY_REFLECTION, p_shadow_obj,
                                              sizeof(qxpdata_reflection), &data);
    // Failure stores null, so the record does not keep an earlier process pointer.
    if (record) record->reflection_proc = p && data ? p : nullptr;
    if (!p || !data) return nullptr;
    auto* d = reinterpret_cast<qxpdata_reflection*>(data);
    qxitem_set(&d->obj, &obj->header);
    qxitem_set(&d->copy, &copy->header);
    d->record = record;
    d->map = map;
    p->flags |= QXPROC_RUNS_PAUSED;
    return p;
}

f32 p_shadow_obj() {
    auto* d = reinterpret_cast<qxpdata_reflection*>(apdata);
    qxobj* obj = d ? obj_of(&d->obj) : nullptr;
    qxobj* copy = d ? obj_of(&d->copy) : nullptr;
    if (!obj || !copy) return -1.0f;
    copy_skeleton(obj, copy, d->map);
    if (qxpdata_plyr* r = d->record) {
        const struct {
            qxitem* weapon;
            qxitem* reflection;
        } pairs[] = {{&r->weapon1, &r->weapon1_reflection},
                     {&r->weapon2, &r->weapon2_reflection},
                     {&r->aux_weapon, &r->aux_weapon_reflection}};
        for (const auto& p : pairs) {
            qxobj* w = obj_of(p.weapon);
            qxobj* refl = obj_of(p.reflection);
            if (!refl) continue;
            // When the weapon is gone its reflection is destroyed, and clearing the item keeps the
            // record from referring to it.
            if (!w) {
                qxhdr_destroy(&refl->header);
                qxitem_clear(p.reflection);
                continue;
            }
            // A weapon's reflection takes the world matrix of the weapon's bone 0 as its whole
            // frame; with no bones, the frame stays as it was.
            if (w->bones && w->num_bones > 0) {
                *RwFrameGetMatrix(refl->frame) = w->bones[0].world;
                RwFrameUpdateObjects(refl->frame);
            }
        }
    }
    return 1.0f;
}

// Expects matrices freshly written by p_shadow_obj, because a second flip of the same matrices
// would undo the first. A null copy skips the body, but the weapon reflections are still flipped.
void mirror_guy(qxobj* obj, qxobj* copy, qxpdata_plyr* r) {
    if (!obj || !r) return;
    if (copy) {
        // Bounded like the copy's own update: maps may name bones the copy does not have.
        if (const bone_map* map = r->shadow_bone_map; map && copy->bones)
            for (s32 i = 0; i < map->count; ++i) {
                const s32 dst = map->pairs[i].dst;
                if (dst < 0 || dst >= copy->num_bones) continue;
                if (RwMatrix* m = copy->bones[dst].objmat) negate_y(m);
            }
        RwMatrix* fm = RwFrameGetMatrix(copy->frame);
        const RwV3d pos = fm->pos;
        YXZ_angles_to_RwMatrix(&obj->ang, fm);
        const plyr_table_row* row = plyr_table_row_of(r->fighter_id);
        const f32 offset =
            row ? row->costume[(r->select_flags & PLYR_SEL_COSTUME2) ? 1 : 0].reflection_offset
                : 0.0f;
        // x and z stay as copied, while the height is mirrored with the costume's offset: an
        // object at 1.0 with offset 0.5 puts the copy at -1.5. A fighter without a table row uses
        // offset 0.
        fm->pos = {pos.x, -(obj->pos.y + offset), pos.z};
        fm->flags &= ~QX_MATRIX_IDENTITY;
        RwFrameUpdateObjects(copy->frame);
    }
    for (qxitem* item :
         {&r->weapon1_reflection, &r->weapon2_reflection, &r->aux_weapon_reflection}) {
        qxobj* refl = obj_of(item);
        if (!refl || (refl->state_flags & QXOBJ_HIDDEN)) continue;
        RwMatrix* m = RwFrameGetMatrix(refl->frame);
        negate_y(m);
        // RenderWare needs to be told after matrix elements are edited directly.
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(refl->frame);
    }
}

// Fighter 10's aura.

void start_okthor_energy(qxobj* obj) {
    if (!obj || !plyr_pdata) return;
    qxpdata_plyr* r = plyr_pdata;
    const s32 c2 = (r->select_flags & PLYR_SEL_COSTUME2) ? 1 : 0;
    const s32 var = (r->select_flags & PLYR_SEL_VARIANT) ? 1 : 0;
    const u32 model = get_player_artid(r->fighter_id, var, c2);
    if (!model) return;
    // Keeps the model id's upper 16 bits and sets the lower half to 3, so 0x12345678 would become
    // 0x12340003.
    const u32 art = (model & 0xFFFF0000u) | 3;
    // Both counts must stay within AURA_MAX_TEXTURES, the size of the control and tex arrays.
    const s32 n = c2 ? 6 : 7;

    qxobj* aura = load_model_for_plyr(art, OID_AURA, get_player_number(obj));
    if (!aura) return;
    if (!build_bones_tbl(aura, okthor_energy_bones)) {
        destroy_qxobj(aura);
        return;
    }
    aura->light_mask = 0x10;
    obj_create_sobjs(aura);
    qxsobj* first = reinterpret_cast<qxsobj*>(first_qxhdr(&aura->sobj_list));
    if (!first) {
        destroy_qxobj(aura);
        return;
    }
    first->blend = 0x20002;
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_AURA, PRIORITY_REFLECTION, p_okthor_energy,
                                              sizeof(qxpdata_reflection), &data);
    if (!p || !data) {
        destroy_qxobj(aura);
        return;
    }
    auto* d = reinterpret_cast<qxpdata_reflection*>(data);
    qxitem_set(&d->obj, &obj->header);
    qxitem_set(&d->copy, &aura->header);
    d->record = r;
    d->map = &okthorenergy_bones_map;

    qxhdr* tdata = nullptr;
    qxproc* tp =
        create_qxproc_generic_nostack(PID_AURA_TEXTURES, PRIORITY_REFLECTION, p_okthor_energy_ani,
                                      sizeof(qxpdata_aura_textures), &tdata);
    if (!tp || !tdata) {
        qxhdr_destroy(&p->header);
        destroy_qxobj(aura);
        return;
    }
    auto* t = reinterpret_cast<qxpdata_aura_textures*>(tdata);
    qxitem_set(&t->aura, &aura->header);
    t->count = n;
    const s32 slot = get_shared_art_section_for_player(aproc);
    for (s32 i = 0; i < n; ++i) {
        ani_texture_control* c =
            attach_wiff_to_clump_material_id(slot, kAuraTextureArt, aura->clump[0], u32(i + 1));
        if (!c) {
            // Only controls 0 to i - 1 exist at this point.
            for (s32 j = 0; j < i; ++j)
                destroy_ani_texture_control(t->control[j]);
            qxhdr_destroy(&tp->header);
            qxhdr_destroy(&p->header);
            destroy_qxobj(aura);
            return;
        }
        // With a rate of zero the control does not advance by itself; p_okthor_energy_ani picks
        // the frames.
        set_ani_texture_framerate(c, 0.0f);
        set_ani_texture_frame(c, 0);
        t->control[i] = c;
        // A zero rate means idle, and the random wait keeps the textures from all starting
        // together.
        t->tex[i] = {0.0f, 0.0f, f32(randu0(30))};
    }
    // Read from the last texture only but used for all of them, so the textures need equal frame
    // counts.
    t->last_frame = f32(get_ani_texture_numframes(t->control[n - 1]) - 1);
    // The aura joins the lists after every step that can fail, so the error paths never deal with
    // a listed object.
    qx_insert(&aura->header, &fgnd_qxobj_list);
    qx_insert(&aura->header, &obj->attached_list);
}

f32 p_okthor_energy() {
    auto* d = reinterpret_cast<qxpdata_reflection*>(apdata);
    qxobj* obj = d ? obj_of(&d->obj) : nullptr;
    qxobj* aura = d ? obj_of(&d->copy) : nullptr;
    if (!obj || !aura) return -1.0f;
    copy_skeleton(obj, aura, d->map);
    // Crackles sound only while the move flag is set, and each one draws a new gap of at least 50
    // ticks before the next.
    if ((obj->state_flags & kObjInMove) &&
        exec_tick_ctr - g_last_crackle_tick >= g_crackle_interval) {
        g_crackle_interval = 50 + randu0(75);
        g_last_crackle_tick = exec_tick_ctr;
        snd_req(0x11E + randu0(4));
    }
    return 1.0f;
}

// Each texture alternates between a pause (rate 0) and a single pass through its frames, backward
// or forward, and rests on frame 0 after it. Frame steps and pauses both scale with game_speed.
f32 p_okthor_energy_ani() {
    if (!aproc || aproc->pid != PID_AURA_TEXTURES) return 100.0f;
    auto* t = reinterpret_cast<qxpdata_aura_textures*>(apdata);
    if (!t || !qxitem_get(&t->aura)) return -1.0f;
    for (s32 i = 0; i < t->count && i < AURA_MAX_TEXTURES; ++i) {
        aura_texture& x = t->tex[i];
        ani_texture_control* c = t->control[i];
        x.frame += x.rate * game_speed;
        if (x.rate < 0.0f) {
            if (x.frame < 0.0f) {
                x.frame = x.rate = 0.0f;
                aura_frame(c, 0.0f);
            } else {
                aura_frame(c, x.frame);
            }
        } else if (x.rate > 0.0f) {
            // The end is one past the last frame because fractions are dropped: with last_frame 7,
            // a value of 7.9 still shows frame 7 and the pass ends at 8.
            if (x.frame >= t->last_frame + 1.0f) {
                x.frame = x.rate = 0.0f;
                aura_frame(c, 0.0f);
            } else {
                aura_frame(c, x.frame);
            }
        } else {
            x.wait -= game_speed;
            if (x.wait <= 0.0f) {
                // One draw sets both the direction and the pause that follows the pass, since wait
                // is not counted down while playing. A draw of 20 plays backward from the last
                // frame and then rests for 20; a draw of 10 plays forward and rests for 10.
                x.wait = f32(randu0(30));
                if (x.wait > 15.0f) {
                    x.frame = t->last_frame;
                    x.rate = -(0.25f + frand(0.25f));
                } else {
                    x.frame = 0.0f;
                    x.rate = 0.25f + frand(0.25f);
                }
            }
        }
    }
    return 1.0f;
}
