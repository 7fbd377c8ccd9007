/*
 * Loads fighters' weapons with their reflections and trails, attaches them to fighter bones, and
 * moves them between hand, victim and thrown state. A weapon's object id selects its row in
 * weapon_tbl, which supplies the models, bones, grip offsets and trail anchors. Grabbing puts the
 * object in a fighter's attached list, starts a bone matcher and fills a slot; releasing undoes
 * this and hands the object back undestroyed. Impaling and recovering are built from these two
 * steps. Trails are objects of their own, attached to their weapon and also kept in a global list,
 * from which update_weapon_trails moves them.
 */
#include "rig/weapon.h"

#include "assets/section.h"
#include "effects/blood_drops.h"
#include "fight/moves.h"
#include "frontend/journey_mode.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/RtQuat.h"
#include "render/light.h"
#include "render/qx_transl.h"
#include "render/highlight_skin.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/cloth.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_table.h"
#include "stage/bgnd.h"

#include <initializer_list>

// A trail is in this list and in its weapon's attached_list at once. This one lets
// update_weapon_trails reach the trails of all weapons without going through the fighters.
qxlist weapon_trail_qxobj_list = nullptr;

const s32 weapon_bones[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
const s32 trail_bones[] = {0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009,
                           0x200A, 0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x2010, 0x2011, 0x2012,
                           0x2013, 0x2014, 0x2015, 0x2016, 0x2017, 0x2018, 0x2019, 0x201A, 0};
// Bones at the far ends of the delayed chains. The update walks from each of them through the
// parents to an anchor. The 0 ends the list, so bone 0 can never be a tail.
const u32 trail_tails[] = {6, 12, 0};
const u32 trail2_tails[] = {6, 12, 19, 25, 0};

namespace {

// clang-format off
#define WEAPON_TRAIL(name, mx, my, mz, hx, hy, hz, tx, ty, tz)                                    \
    const weapon_trail_anchor name##_trail_anchors[3] = {                                         \
        {0, 0, 1, {mx, my, mz}}, {7, 0, 0, {hx, hy, hz}}, {1, 0, 0, {tx, ty, tz}}};
#include "content/weapon_tbl.def"
#undef WEAPON_TRAIL
// clang-format on

const weapon_trail_anchor nunchaku_trail_anchors[6] = {
    {0, 0, 1, {0.0f, 0.0f, 0.19f}}, {13, 2, 1, {0.0f, 0.0f, 0.19f}},
    {1, 0, 0, {0.0f, 0.0f, 0.0f}},  {7, 0, 0, {0.0f, 0.0f, 0.38f}},
    {20, 2, 0, {0.0f, 0.0f, 0.0f}}, {14, 2, 0, {0.0f, 0.0f, 0.38f}},
};

// Packs the section into the upper 16 bits and the entry into the lower, so art(3, 5) is 0x30005.
// An entry of 65536 or more would spill into the section.
constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}

} // namespace

// clang-format off
#define ART(section, entry) art(section, entry)
// Zero reads as false, so a row with this as its trail model gets no trail bones, and
// start_weapon_trail leaves it alone.
#define NO_ART 0u
// Each expansion fills three neighbouring fields of a row: anchor count, anchors and tails. In the
// anchor arrays the rigid ones come first, because the rigid pass in qxobj_update_weapon_trail
// stops at the first anchor that is not rigid.
#define TRAIL_ANCHORS_none 0, nullptr, nullptr
#define TRAIL_ANCHORS_nunchaku 6, nunchaku_trail_anchors, trail2_tails
#define TRAIL_ANCHORS(name) 3, name##_trail_anchors, trail_tails
#define TRAIL_OF_broadsword TRAIL_ANCHORS(broadsword)
#define TRAIL_OF_butterfly TRAIL_ANCHORS(butterfly)
#define TRAIL_OF_jojutsu TRAIL_ANCHORS(jojutsu)
#define TRAIL_OF_kali TRAIL_ANCHORS(kali)
#define TRAIL_OF_kama TRAIL_ANCHORS(kama)
#define TRAIL_OF_katana TRAIL_ANCHORS(katana)
#define TRAIL_OF_ninja_sword TRAIL_ANCHORS(ninja_sword)
#define TRAIL_OF_staff TRAIL_ANCHORS(staff)
#define TRAIL_OF_straight_sword TRAIL_ANCHORS(straight_sword)
#define TRAIL_OF_hooksword TRAIL_ANCHORS(hooksword)
#define TRAIL_OF_tonfa TRAIL_ANCHORS(tonfa)
#define TRAIL_OF_tirvek TRAIL_ANCHORS(tirvek)
#define TRAIL_OF_tolgamar TRAIL_ANCHORS(tolgamar)
#define TRAIL_OF_pulseblade TRAIL_ANCHORS(pulseblade)
#define TRAIL_OF_sunmoon TRAIL_ANCHORS(sunmoon)
#define TRAIL_OF_nunchaku TRAIL_ANCHORS_nunchaku
#define TRAIL_OF_none TRAIL_ANCHORS_none
// content/weapon_tbl.def is read twice: first with WEAPON_TRAIL, which makes the anchor arrays,
// and then with this macro, whose rows point to them. The anchors argument is pasted onto
// TRAIL_OF_, so a new name there needs its own define above.
#define WEAPON(row, model, bone, wx, wy, wz, hx, hy, hz, ax, ay, az, trail, anchors, refl, init,   \
               r, cx, cy, cz, spark, flash, reach, height)                                        \
    {model, weapon_bones, bone, {wx, wy, wz}, {hx, hy, hz}, {ax, ay, az}, trail,                  \
     (trail) ? trail_bones : nullptr, TRAIL_OF_##anchors, refl, init, {r, cx, cy, cz}, spark,     \
     flash, reach, height},
// Indexed by weapon id less WEAPON_ID_FIRST, so the order of the rows is the order of the ids.
const weapon_row weapon_tbl[NUM_WEAPONS] = {
#include "content/weapon_tbl.def"
};
#undef WEAPON
#undef ART
#undef NO_ART
// clang-format on

// The values 3.1416 and 1.5708 of the table are the f32 nearest to pi and pi/2; 1.57 is itself.
const impale_row impale_tbl[NUM_IMPALE_KINDS] = {
    {{{9, {0, 0.12f, 0.2f}, {0, 0, 0.5f}, {0.2f, kQxPi, 0}, {0, 0.33f, 0.95f}},
      {-1, {}, {}, {}, {}}}},
    {{{2, {-0.2f, -0.1f, 0}, {0, 0, 0.9f}, {0, kQxPi, -kQxHalfPi}, {0, 0.33f, 0.95f}},
      {1, {0.2f, -0.1f, 0}, {0, 0, 0.9f}, {0, kQxPi, -kQxHalfPi}, {0, 0.33f, 0.95f}}}},
    {{{9, {0, 0, 0}, {0, 0, 0.4f}, {3.0f, 0, 0}, {0, 0.33f, 0.95f}},
      {16, {0, 0.08f, 0}, {0, 0, 0.4f}, {3.0f, 0, 0}, {0, 0.4f, 0.7f}}}},
    {{{3, {0, 0.1f, 0}, {0, 0, 0.75f}, {0, kQxPi, -1.57f}, {0, 0.33f, 0.95f}},
      {-1, {}, {}, {}, {}}}},
    {{{3, {0, 0.1f, 0}, {0, 0, 0.75f}, {0, kQxPi, -1.57f}, {0, 0.33f, 0.95f}},
      {-1, {}, {}, {}, {}}}},
    {{{3, {0, 0.1f, 0}, {0, 0, 0.75f}, {0, kQxPi, -1.57f}, {0, 0.33f, 0.95f}},
      {-1, {}, {}, {}, {}}}},
    {{{3, {0, 0.1f, 0}, {0, 0, 0.75f}, {0.2f, kQxPi, 0}, {0, 0.33f, 0.95f}}, {-1, {}, {}, {}, {}}}},
    {{{2, {0, -0.46f, 0}, {0, 0, 0.35f}, {0.1f, kQxPi, -1.57f}, {0, 0.33f, 0.95f}},
      {1, {0, -0.46f, 0}, {0, 0, 0.4f}, {0, kQxPi, 0}, {0, 0.33f, 0.95f}}}},
    {{{2, {0, -0.26f, 0}, {0, 0, 0.35f}, {0.1f, kQxPi, -1.57f}, {0, 0.33f, 0.95f}},
      {1, {0, -0.26f, 0}, {0, 0, 0.4f}, {0, kQxPi, 0}, {0, 0.33f, 0.95f}}}},
};

namespace {

qxobj* obj_of(const qxitem* item) {
    return reinterpret_cast<qxobj*>(qxitem_get(item));
}

void hide(const qxitem* item) {
    if (qxobj* o = obj_of(item)) hide_obj(o);
}
void unhide(const qxitem* item) {
    if (qxobj* o = obj_of(item)) unhide_obj(o);
}

// Copies the rotation only. The trail update relies on this, since it sets the position first and
// the rows afterwards.
void copy_rows(RwMatrix* to, const RwMatrix* from) {
    to->right = from->right;
    to->up = from->up;
    to->at = from->at;
}

// A trail bone's saved matrix lives in four fields trail bones do not otherwise use.
void save_matrix(qxbone* b, const RwMatrix* m) {
    b->q_anim = {m->right.x, m->right.y, m->right.z, m->up.x};
    b->q_stored = {m->up.y, m->up.z, m->at.x, m->at.y};
    b->smooth_velocity = {m->at.z, m->pos.x, m->pos.y};
    b->bind_pos.x = m->pos.z;
}
// Must read the fields in exactly the order save_matrix fills them: 4 + 4 + 3 + 1 values make the
// twelve of a matrix. The identity flag is cleared because the loaded contents are arbitrary.
void load_matrix(RwMatrix* m, const qxbone* b) {
    m->right = {b->q_anim.x, b->q_anim.y, b->q_anim.z};
    m->up = {b->q_anim.w, b->q_stored.x, b->q_stored.y};
    m->at = {b->q_stored.z, b->q_stored.w, b->smooth_velocity.x};
    m->pos = {b->smooth_velocity.y, b->smooth_velocity.z, b->bind_pos.x};
    m->flags &= ~QX_MATRIX_IDENTITY;
}

// The first attached object of a live weapon: its trail.
qxobj* trail_of(qxobj* weapon) {
    return weapon ? reinterpret_cast<qxobj*>(first_qxhdr(&weapon->attached_list)) : nullptr;
}

void start_trail_fade(qxobj* trail, s32 ticks, f32 step) {
    // A fade already running is removed first, so that two never drive the same material. The new
    // one belongs to the trail's owned_list, where the next call finds it.
    destroy_qxprocs_pid_from_list(PID_FADE_MATERIAL, &trail->owned_list);
    if (qxproc* p = fade_qxmaterial(trail, 0, 1, ticks, step))
        qx_insert(&p->header, &trail->owned_list);
}

// The fighter-table row's weapon 1, or 0 when that id is no weapon.
const weapon_row* weapon1_row(const qxpdata_plyr* pdata) {
    const plyr_table_row* row = pdata ? plyr_table_row_of(pdata->fighter_id) : nullptr;
    return row ? weapon_row_of(row->weapon1) : nullptr;
}

s32 grab_by_row(qxpdata_plyr* pdata, qxitem* item, qxitem* matcher, qxobj* obj, s32 held) {
    // The row comes from the object's own id, so an object that is no weapon is refused before
    // anything in the slot is touched.
    const weapon_row* row = obj ? weapon_row_of(obj->oid) : nullptr;
    if (!row) return 0;
    return plyr_obj_item_grab(pdata, item, matcher, obj, row->attach_bone, &row->wrist_offset,
                              &row->handle_offset, &row->angles, held);
}

} // namespace

const weapon_row* weapon_row_of(u32 weapon_id) {
    // The lower bound is tested before the subtraction, since an unsigned id below the first would
    // wrap to a huge index. Callers take null to mean that the object is no weapon.
    if (weapon_id < WEAPON_ID_FIRST || weapon_id >= WEAPON_ID_FIRST + NUM_WEAPONS) return nullptr;
    return &weapon_tbl[weapon_id - WEAPON_ID_FIRST];
}

// Called by the system reset after init_free_qxptrs has taken every node back: only the head is
// forgotten.
void init_weapon_trails() {
    weapon_trail_qxobj_list = nullptr;
}

void init_pulseblade(qxobj* obj) {
    obj->light_mask = 16;
}
void init_nunchaku(qxobj*) {}

// Returns the weapon hidden and attached to nobody; a grab and plyr_weapon_show come later. It
// returns null for an unknown id, a missing fighter or a failed load. A trail that fails to load
// does not fail the weapon.
qxobj* load_weapon(qxobj* fighter, u32 weapon_id) {
    const weapon_row* row = weapon_row_of(weapon_id);
    if (!row || !fighter) return nullptr;
    const s32 slot = get_section_slot_for_player_art(row->model, get_player_number(fighter));
    qxobj* w = load_model_from_slot(row->model, weapon_id, slot);
    if (!w) return nullptr;
    if (row->bones) {
        build_bones_tbl(w, row->bones);
        // Bones other than cloth ones are marked to keep their world matrices current, because
        // matchers and trails work from where the weapon's bones are.
        for (s32 i = 0; w->bones && i < w->num_bones; ++i)
            if (!(w->bones[i].flags & BONE_CLOTH)) w->bones[i].flags |= BONE_WORLD_CURRENT;
        // Only a weapon without translucent parts gets the specular skin. The light is fetched
        // first so that it is set when the clump is initialized.
        if (!obj_scan_for_transl_atomic(w)) {
            specular_light = get_last_directional_light(&plyr_light_list);
            specskin_initialize_clump(w->clump[0]);
            specskin_force_clipping_clump(w->clump[0], 1);
        }
    }
    obj_force_culling_off(w);
    start_cloth_bones(w);
    w->light_mask = 12;
    w->state_flags |= QXOBJ_HIDDEN;
    // The row's hook runs after the defaults, so it can override them: init_pulseblade replaces
    // light mask 12 with 16.
    if (row->init) row->init(w);
    insert_fgnd_qxobj(w);
    start_weapon_trail(w, slot);
    return w;
}

qxobj* load_weapon_reflection(qxobj* fighter, u32 weapon_id) {
    const weapon_row* row = weapon_row_of(weapon_id);
    if (!row || !row->reflection_model || !fighter) return nullptr;
    qxobj* r = load_model_for_plyr(row->reflection_model, OID_WEAPON_REFLECTION,
                                   get_player_number(fighter));
    if (!r) return nullptr;
    // Unlike the weapon, a reflection is useless here without its bones, so the loaded model is
    // destroyed when they cannot be built.
    if (!row->bones || !build_bones_tbl(r, row->bones)) {
        destroy_qxobj(r);
        return nullptr;
    }
    r->light_mask = 4;
    r->state_flags |= QXOBJ_HIDDEN;
    insert_fgnd_qxobj(r);
    return r;
}

void start_weapon_trail(qxobj* weapon, s32 slot) {
    const weapon_row* row = weapon ? weapon_row_of(weapon->oid) : nullptr;
    if (!row || !row->trail_model) return;
    qxobj* trail = load_model_from_slot_transl(row->trail_model, OID_WEAPON_TRAIL, slot);
    if (trail) attach_weapon_trail(weapon, trail);
}

// Returns 0, leaving the trail untouched, when the weapon's row has no trail. Otherwise the trail
// is registered, hidden, and its bones are tied to the weapon's.
s32 attach_weapon_trail(qxobj* weapon, qxobj* trail) {
    const weapon_row* row = weapon_row_of(weapon->oid);
    if (!row || !row->trail_model) return 0;
    if (row->trail_bones) build_bones_tbl(trail, row->trail_bones);
    if (qxsobj* s = obj_create_sobj_by_id(trail, 0)) {
        if (qxmaterial* m = sobj_create_qxmaterial_by_id(s, 1)) {
            sobj_use_material_color(s);
            obj_set_qxmaterial_fade(trail, 1, 0);
            m->depth_offset = 0.2f;
        }
        s->blend = 0x20002;
        s->render_flags |= QXSOBJ_NEVER_CULLED;
        // With back faces kept, the strip shows from both sides as the weapon swings.
        s->motion_flags &= u8(~QXSOBJ_BACKFACE_CULL);
    }
    qx_insert(&trail->header, &weapon_trail_qxobj_list);
    // The update finds the weapon through this reference and destroys the trail once the weapon is
    // gone.
    qxitem_set(&trail->parent, &weapon->header);
    qx_insert(&trail->header, &weapon->attached_list);
    trail->light_mask = 16;
    trail->state_flags |= QXOBJ_HIDDEN;
    insert_fgnd_qxobj(trail);
    for (s32 i = 0; trail->bones && i < trail->num_bones; ++i) {
        qxbone* b = &trail->bones[i];
        b->flags |= BONE_WORLD_CURRENT | BONE_FROZEN;
        // The chains start from where the bones are, not from whatever the fields held.
        if (b->objmat) save_matrix(b, b->objmat);
    }
    for (s32 i = 0; i < row->num_anchors; ++i) {
        const weapon_trail_anchor& a = row->anchors[i];
        // Anchors naming a bone that either loaded model lacks are skipped, so a smaller model
        // still gets the ones that fit.
        if (s32(a.trail_bone) >= trail->num_bones || s32(a.weapon_bone) >= weapon->num_bones ||
            !trail->bones || !weapon->bones)
            continue;
        qxbone* w = &weapon->bones[a.weapon_bone];
        qxbone* t = &trail->bones[a.trail_bone];
        // The update places the anchor from this bone's world matrix, which therefore has to be
        // kept current.
        w->flags |= BONE_WORLD_CURRENT;
        t->pos_parent = w;
        // The flag does two jobs: it marks the bone as placed from the weapon, and it stops the
        // chain walk that comes up from a tail.
        t->flags |= BONE_TRAIL_ANCHOR;
        t->offset = a.offset;
    }
    return 1;
}

// Places the rigid anchors, then shifts each delayed chain by one link, then sets the chain's own
// anchor from the weapon. An anchor must come after its chain, which still needs the anchor's
// matrix from the previous update.
void qxobj_update_weapon_trail(qxobj* trail) {
    qxobj* weapon = obj_of(&trail->parent);
    if (!weapon) {
        destroy_qxobj(trail);
        return;
    }
    const weapon_row* row = weapon_row_of(weapon->oid);
    if (!row || !row->anchors || !trail->bones) return;
    auto placed = [](const qxbone* b) {
        return b->objmat && (b->flags & BONE_TRAIL_ANCHOR) && b->pos_parent;
    };
    // Rigid anchors sit on the blade.
    for (s32 i = 0; i < row->num_anchors && row->anchors[i].rigid; ++i) {
        const weapon_trail_anchor& a = row->anchors[i];
        if (s32(a.trail_bone) >= trail->num_bones) continue;
        qxbone* t = &trail->bones[a.trail_bone];
        if (!placed(t)) continue;
        const RwMatrix& w = t->pos_parent->world;
        // Takes the offset from weapon space to world space. With an unrotated weapon bone at (1,
        // 2, 3) and an offset of (0, 0, 0.19), the trail bone lands at (1, 2, 3.19).
        v3_x_mat_add_v3(&t->objmat->pos, &a.offset, &w, &w.pos);
        copy_rows(t->objmat, &w);
        t->objmat->flags &= ~QX_MATRIX_IDENTITY;
    }
    // Delayed chains: each bone takes the matrix its neighbour toward the blade had a tick ago.
    for (const u32* tail = row->tails; tail && *tail; ++tail) {
        if (s32(*tail) >= trail->num_bones) continue;
        qxbone* b = &trail->bones[*tail];
        qxbone* r = nullptr;
        // The bone count bounds the walk, so a loop among the parents cannot hang it. If no anchor
        // is met, the last bone fails placed() and the chain gets no anchor step.
        for (s32 guard = 0; guard < trail->num_bones; ++guard) {
            r = b->parent;
            if (!r || !r->objmat || !b->objmat) {
                r = nullptr;
                break;
            }
            // Load has to come before save. If 5 is the parent of 6 and 4 of 5, bone 6 takes what
            // bone 5 saved in the last update, bone 5 then saves its present matrix, and the next
            // round overwrites bone 5 from bone 4. Saving first would hand bone 6 the present
            // matrix and lose the delay.
            load_matrix(b->objmat, r);
            save_matrix(r, r->objmat);
            // The anchor is not overwritten from its own parent. On leaving, r is the anchor and b
            // is the chain bone next to it.
            if (r->flags & BONE_TRAIL_ANCHOR) break;
            b = r;
        }
        if (!r || !placed(r)) continue;
        const RwMatrix& w = r->pos_parent->world;
        v3_x_mat_add_v3(&r->objmat->pos, &r->offset, &w, &w.pos);
        const RwV3d x_axis = {1.0f, 0.0f, 0.0f};
        RwV3d p_to_c, dir;
        // The weapon's x axis in world space is turned onto the line between the anchor and its
        // neighbour, and that turn is combined with the weapon's rotation. The trail thus starts
        // along its own path instead of kinking at the blade.
        v3_x_mat(&p_to_c, &x_axis, &w);
        uv_v3_to_v3(&dir, &r->objmat->pos, &b->objmat->pos);
        RtQuat q;
        v3_v3_to_quat(&q, &p_to_c, &dir);
        RwMatrix turn{}, rot{};
        quat_to_mat(&turn, &q);
        mat_x_mat(&rot, &w, &turn);
        copy_rows(r->objmat, &rot);
        r->objmat->flags &= ~QX_MATRIX_IDENTITY;
    }
    // The bone matrices were written directly, so the frame has to be marked as changed for its
    // attached objects to follow.
    if (trail->frame) RwFrameUpdateObjects(trail->frame);
    if (qxsobj* s = obj_first_sobj(trail))
        if (s->frame) s->sort_bias = transl_depth(RwFrameGetLTM(s->frame)->pos) - 1000.0f;
}

void update_weapon_trails() {
    qxwalk walk;
    for (qxptr* n = first_qxptr(&weapon_trail_qxobj_list); n; n = walk.next()) {
        // The walker is told of the node before the update, because the update destroys a trail
        // whose weapon is gone and may take the node with it.
        walk.visit(n);
        qxobj_update_weapon_trail(reinterpret_cast<qxobj*>(n->object));
    }
}

// Attaching and detaching.

bone_matcher* find_bone_matcher_for_obj(qxlist* list, const qxobj* obj) {
    // Needed for items grabbed without a matcher slot, whose matchers are found only by the object
    // they hold. A null list or an object with no matcher gives null.
    if (!list) return nullptr;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n)) {
        bone_matcher* m = reinterpret_cast<bone_matcher*>(n->object);
        if (qxitem_get(&m->obj_b) == &obj->header) return m;
    }
    return nullptr;
}

// Puts an object on a fighter's bone and records it in the slot, destroying any other object the
// slot held. Grabbing the object already there releases and attaches it again. The choice of
// matcher_slot decides where the matcher is kept, so the later release must pass the same one.
s32 plyr_obj_item_grab(qxpdata_plyr* pdata, qxitem* item, qxitem* matcher_slot, qxobj* obj,
                       u32 bone, const RwV3d* wrist_offset, const RwV3d* handle_offset,
                       const RwV3d* angles, s32 held) {
    qxobj* fighter = pdata ? obj_of(&pdata->obj) : nullptr;
    if (!fighter || !obj) return 0;
    // What the slot held goes; a different object would otherwise stay drawn where it was,
    // in no slot and attached to nothing.
    if (qxobj* displaced = plyr_obj_item_release(pdata, item, matcher_slot);
        displaced && displaced != obj) {
        hide_obj(displaced);
        destroy_qxobj(displaced);
    }
    qxitem_set(&obj->parent, &fighter->header);
    if (obj->bones && obj->num_bones > 0 && obj->bones[0].objmat) {
        qxbone* b = &obj->bones[0];
        // The root bone carries only the grip rotation; the matcher offsets set the place. The
        // quaternion is derived from the same matrix so that both forms agree.
        b->objmat->pos = {0.0f, 0.0f, 0.0f};
        ZYX_angles_to_RwMatrix(angles, b->objmat);
        b->objmat->flags &= ~QX_MATRIX_IDENTITY;
        RtQuatConvertFromMatrix(&b->q_anim, b->objmat);
    }
    if (held) {
        qx_insert(&obj->header, &fighter->attached_list);
    } else {
        // An item that is not held goes to the end of the list, and its bones are brought up to
        // date now, before the matcher starts.
        qx_append(&obj->header, &fighter->attached_list);
        update_bone_hierarchy(obj);
        qxobj_bones_dest_mat_no_update(obj);
    }
    bone_matcher* m = start_bone_matcher(fighter, bone, obj, 0, 0.0f);
    if (!m) return 0;
    m->offset_a = *wrist_offset;
    m->offset_b = m->offset_b_target = *handle_offset;
    // For a mirrored fighter only x changes sign: (0.1, 0, 0.3) becomes (-0.1, 0, 0.3).
    m->offset_b_target_mirrored = {-handle_offset->x, handle_offset->y, handle_offset->z};
    if (held) {
        m->flags |= BM_KEEP_ROT_B | BM_ANGLES_OF_A | BM_EASE_TO_A;
        m->flags2 |= BM_COPY_A_MIRROR;
    } else {
        m->flags |= BM_FRAME_LIKE_A;
    }
    if (matcher_slot)
        qxitem_set(matcher_slot, &m->header);
    else
        qx_insert(&m->header, &pdata->item_matchers);
    qxitem_set(item, &obj->header);
    return 1;
}

// Ownership passes to the caller, who has to attach, hide or destroy the result. Null means there
// was no fighter or the slot was empty. The matcher is destroyed in either case of matcher_slot,
// so nothing goes on pulling the object to the bone.
qxobj* plyr_obj_item_release(qxpdata_plyr* pdata, qxitem* item, qxitem* matcher_slot) {
    qxobj* fighter = pdata ? obj_of(&pdata->obj) : nullptr;
    qxobj* obj = fighter ? obj_of(item) : nullptr;
    if (!obj) return nullptr;
    qx_pull_discard(&obj->header, &fighter->attached_list);
    if (matcher_slot) {
        if (qxhdr* m = qxitem_get(matcher_slot)) qxhdr_destroy(m);
        qxitem_clear(matcher_slot);
    } else if (bone_matcher* m = find_bone_matcher_for_obj(&pdata->item_matchers, obj)) {
        qx_pull_destroy(&m->header, &pdata->item_matchers);
    }
    qxitem_clear(item);
    return obj;
}

// The two hand weapons have matcher slots of their own and are grabbed as held. The auxiliary one
// passes no slot and is not held, so its matcher goes into item_matchers, and its release passes
// null as well.
s32 plyr_weapon_grab(qxpdata_plyr* pdata, qxobj* obj) {
    return grab_by_row(pdata, &pdata->weapon1, &pdata->weapon1_matcher, obj, 1);
}
s32 plyr_weapon2_grab(qxpdata_plyr* pdata, qxobj* obj) {
    return grab_by_row(pdata, &pdata->weapon2, &pdata->weapon2_matcher, obj, 1);
}
s32 plyr_aux_weapon_grab(qxpdata_plyr* pdata, qxobj* obj) {
    return grab_by_row(pdata, &pdata->aux_weapon, nullptr, obj, 0);
}
qxobj* plyr_weapon_release(qxpdata_plyr* pdata) {
    return plyr_obj_item_release(pdata, &pdata->weapon1, &pdata->weapon1_matcher);
}
qxobj* plyr_weapon2_release(qxpdata_plyr* pdata) {
    return plyr_obj_item_release(pdata, &pdata->weapon2, &pdata->weapon2_matcher);
}
qxobj* plyr_aux_weapon_release(qxpdata_plyr* pdata) {
    return plyr_obj_item_release(pdata, &pdata->aux_weapon, nullptr);
}

// Showing and state.

void plyr_weapon_show(qxpdata_plyr* pdata) {
    // Trails are not shown here but by plyr_weapon_trail_show. Fighter 6's auxiliary weapon and
    // its reflection keep whatever visibility they have, and the hand weapons' reflections appear
    // only under the background flag.
    unhide(&pdata->weapon1);
    unhide(&pdata->weapon2);
    if (pdata->fighter_id != 6) unhide(&pdata->aux_weapon);
    if (bgnd_flags & 0x08) {
        unhide(&pdata->weapon1_reflection);
        unhide(&pdata->weapon2_reflection);
    }
    if (pdata->fighter_id != 6) unhide(&pdata->aux_weapon_reflection);
}

void plyr_weapon_hide(qxpdata_plyr* pdata) {
    if (qxobj* w = obj_of(&pdata->weapon1)) {
        hide_obj(w);
        // The call covers the trails of both hands. When both hold weapons, the second call merely
        // restarts the fades begun by the first.
        plyr_weapon_trail_hide(pdata);
    }
    if (qxobj* w = obj_of(&pdata->weapon2)) {
        hide_obj(w);
        plyr_weapon_trail_hide(pdata);
    }
    // The worn or sheathed item stays in view either way.
    if (pdata->fighter_id != 6) unhide(&pdata->aux_weapon);
    hide(&pdata->weapon1_reflection);
    hide(&pdata->weapon2_reflection);
    if (pdata->fighter_id != 6) unhide(&pdata->aux_weapon_reflection);
}

void plyr_weapon_trail_show(qxpdata_plyr* pdata) {
    for (qxitem* slot : {&pdata->weapon1, &pdata->weapon2}) {
        qxobj* trail = trail_of(obj_of(slot));
        if (!trail) continue;
        if (!qxitem_get(&trail->parent)) {
            destroy_qxobj(trail);
            continue;
        }
        // A visible trail may still be fading out, and that fade would work against the one
        // started next.
        if (!(trail->state_flags & QXOBJ_HIDDEN))
            destroy_qxprocs_pid_from_list(PID_FADE_MATERIAL, &trail->owned_list);
        if (qxproc* p = fade_qxmaterial(trail, 0, 1, 16, 5.0f))
            qx_insert(&p->header, &trail->owned_list);
        unhide_obj(trail);
        if (trail->frame) RwFrameUpdateObjects(trail->frame);
    }
}

void plyr_weapon_trail_hide(qxpdata_plyr* pdata) {
    for (qxitem* slot : {&pdata->weapon1, &pdata->weapon2}) {
        qxobj* trail = trail_of(obj_of(slot));
        // A trail already hidden is left alone. A visible one stays drawn while it fades instead
        // of vanishing at once.
        if (trail && !(trail->state_flags & QXOBJ_HIDDEN)) start_trail_fade(trail, 26, -10.0f);
    }
}

// Only the two hand slots count; a fighter with just the auxiliary weapon gets 0, as does a null
// record.
s32 plyr_check_has_weapon(const qxpdata_plyr* pdata) {
    return pdata && (qxitem_get(&pdata->weapon1) || qxitem_get(&pdata->weapon2)) ? 1 : 0;
}

void plyr_match_weapon_flip_to_obj_flip(qxpdata_plyr* pdata) {
    const qxobj* fighter = obj_of(&pdata->obj);
    if (!fighter) return;
    // The bit is copied, not toggled, so repeated calls give the same result, and the weapon's
    // other state bits are kept.
    const u8 mirrored = fighter->state_flags & QXOBJ_MIRRORED;
    for (qxitem* slot : {&pdata->weapon1, &pdata->weapon2})
        if (qxobj* w = obj_of(slot))
            w->state_flags = u8((w->state_flags & ~QXOBJ_MIRRORED) | mirrored);
}

// Queries.

void get_weapon_collision_def(u32 weapon_id, f32 out[4]) {
    // An id that is no weapon yields four zeros, so the output is always filled.
    const weapon_row* row = weapon_row_of(weapon_id);
    for (s32 i = 0; i < 4; ++i)
        out[i] = row ? row->collision[i] : 0.0f;
}

u32 weapon_fetch_plyrs_wpn_id(const qxpdata_plyr* pdata, s32 which) {
    // Reads the fighter's table row, not the hand slot, so the answer is the same with the weapon
    // dropped. Any which other than 0 selects the flash id.
    const weapon_row* w = weapon1_row(pdata);
    return w ? (which == 0 ? w->spark : w->flash) : 0;
}

// Gives an offset, not a world position, since the fighter's own position is not added. With
// direction (0.6, 0, 0.8), reach 0.5 and height 1.2 the result is (0.3, 1.2, 0.4). Without a live
// opponent the direction stays zero and only the height remains.
void weapon_fetch_flash_point(const qxpdata_plyr* pdata, RwV3d* out) {
    RwV3d d = {0.0f, 0.0f, 0.0f};
    const qxobj* me = pdata ? obj_of(&pdata->obj) : nullptr;
    const qxobj* him = pdata ? pdata->his_obj : nullptr;
    if (me && him && him->header.instance) xz_unit_vector_recip(&d, &me->pos, &him->pos);
    // This fighter uses fixed distances of 0.6 except in style slot 2, which falls through to the
    // weapon row.
    if (pdata && pdata->fighter_id == 1 && pdata->active_style_slot != 2) {
        *out = {d.x * 0.6f, 0.6f, d.z * 0.6f};
        return;
    }
    // A fighter whose table row names no weapon has no row to read.
    const weapon_row* w = weapon1_row(pdata);
    if (!w) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    *out = {d.x * w->flash_reach, w->flash_height, d.z * w->flash_reach};
}

// Impalement and recovery.

void player_impale(u32 kind) {
    // Counted before any check, so the count rises even when there is no victim or the kind is out
    // of range.
    increment_trial_state_value(0x21, 0);
    qxpdata_plyr* attacker = plyr_pdata;
    qxpdata_plyr* victim = attacker ? attacker->his_pdata : nullptr;
    if (!victim || kind >= NUM_IMPALE_KINDS) return;
    plyr_weapon_trail_hide(attacker);
    for (s32 h = 0; h < 2; ++h) {
        const impale_half& half = impale_tbl[kind].half[h];
        // Bone -1 marks an unused half. Bone 0 is skipped too, so an entry cannot impale the root
        // bone.
        if (half.bone <= 0) continue;
        // Half 0 takes the attacker's first weapon and half 1 the second, and each goes into the
        // victim's slot of the same number. A hand that is empty leaves its half without effect.
        qxobj* w = h == 0 ? plyr_weapon_release(attacker) : plyr_weapon2_release(attacker);
        qxobj* body = obj_of(&victim->obj);
        if (!w || !body) continue;
        // The weapon's bones are straightened and the hierarchy updated before the grab, so it
        // does not enter the body bent as it was in the hand.
        qxobj_zero_bone_rots(w);
        update_bone_hierarchy(w);
        qxitem* item = h == 0 ? &victim->impaled1 : &victim->impaled2;
        qxitem* matcher = h == 0 ? &victim->impaled1_matcher : &victim->impaled2_matcher;
        if (!plyr_obj_item_grab(victim, item, matcher, w, u32(half.bone), &half.offset,
                                &half.handle_offset, &half.angles, 0))
            continue;
        if (bone_matcher* m = reinterpret_cast<bone_matcher*>(qxitem_get(matcher)))
            m->ticks_left = 5.0f;
        // The gusher starts at the same bone and offset as the weapon, and only once the weapon is
        // attached.
        start_gusher(heart_beat, victim, body, half.bone, &half.offset, &half.gusher_direction);
    }
    // Runs even if no half took effect, but not after the early return above.
    advance_my_moveset();
}

// Reverses player_impale: each weapon leaves the victim and returns to the opponent's same hand
// with the grip from its table row. It stays hidden until something shows it, and anything else in
// that hand is destroyed by the grab.
void unimpale_victim(qxpdata_plyr* victim) {
    qxpdata_plyr* opponent = victim->his_pdata;
    for (s32 h = 0; h < 2; ++h) {
        qxobj* w =
            h == 0 ? plyr_obj_item_release(victim, &victim->impaled1, &victim->impaled1_matcher)
                   : plyr_obj_item_release(victim, &victim->impaled2, &victim->impaled2_matcher);
        if (!w) continue;
        hide_obj(w);
        qxobj_zero_bone_rots(w);
        if (!opponent) continue;
        if (h == 0)
            grab_by_row(opponent, &opponent->weapon1, &opponent->weapon1_matcher, w, 1);
        else
            grab_by_row(opponent, &opponent->weapon2, &opponent->weapon2_matcher, w, 1);
    }
}

void reload_fan(qxpdata_plyr* pdata) {
    for (s32 h = 0; h < 2; ++h) {
        qxobj* t = obj_of(h == 0 ? &pdata->thrown1 : &pdata->thrown2);
        if (!t) continue;
        hide_obj(t);
        // The flight flags are cleared so that the object no longer moves by itself once it is
        // back in a hand.
        t->motion_flags &= u8(~(QXOBJ_SPIN | QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS));
        if (t->frame) {
            RwMatrix* m = RwFrameGetMatrix(t->frame);
            // Throwing leaves the frame turned and displaced, so it goes back to no rotation at
            // the origin before the object is attached again.
            m->right = {1.0f, 0.0f, 0.0f};
            m->up = {0.0f, 1.0f, 0.0f};
            m->at = {0.0f, 0.0f, 1.0f};
            m->pos = {0.0f, 0.0f, 0.0f};
            m->flags |= 0x20003;
            RwFrameUpdateObjects(t->frame);
        }
        qxitem* slot = h == 0 ? &pdata->weapon1 : &pdata->weapon2;
        // Only an empty hand takes the object back, since a grab into a full slot would destroy
        // the weapon held there.
        if (!qxitem_get(slot))
            grab_by_row(pdata, slot, h == 0 ? &pdata->weapon1_matcher : &pdata->weapon2_matcher, t,
                        1);
    }
    // Both slots are forgotten whether or not a hand took the object, so a second call finds
    // nothing to reload.
    qxitem_clear(&pdata->thrown1);
    qxitem_clear(&pdata->thrown2);
}
