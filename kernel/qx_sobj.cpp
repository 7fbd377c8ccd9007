/*
 * Keeps one record per atomic and per material of a model, so that each can be moved, recoloured
 * or faded by itself. The creation callbacks compare ids from the plug-in words, and leave a
 * pointer to the new record in the plug-in data. Sub-objects hang on the object's sobj_list and
 * own a list of material records, so destroying a sub-object takes its materials with it.
 * update_qxsobj turns position, angles and scale into the frame's matrix. Material records must be
 * created before the material finder, the fade setter or the fade process can reach them.
 */
#include "kernel/qx_sobj.h"

#include "kernel/gxMath.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_math.h"
#include "kernel/qx_proc.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/qx_plugins.h"
#include "stage/cam.h"

#include <algorithm>
#include <cstring>

// The base part comes first, so a header can point at it and update_qxhdr_sobj can cast that
// pointer back to reach the extra update slot.
const qxsobj_vtbl vtbl_qxsobj = {
    {not_qxproc, not_qxpdata, is_qxsobj, not_qxmaterial, vdestroy_qxsobj}, vupdate_qxsobj};
const qxvtbl vtbl_qxmaterial = {not_qxproc, not_qxpdata, not_qxsobj, is_qxmaterial,
                                vdestroy_qxmaterial};

namespace {

inline qxsobj* as_qxsobj(qxhdr* h) {
    return reinterpret_cast<qxsobj*>(h);
}

// Case-insensitive comparison of two texture names (ASCII letters only).
s32 stricmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        u8 ca = static_cast<u8>(*a), cb = static_cast<u8>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = u8(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = u8(cb + 32);
        // Equal bytes go on until both strings end: "Arm1" and "arm1" reach the terminator
        // together and give 0, while "arm" against "arm1" stops at 0 - 49 = -49.
        if (ca != cb || !ca) return s32(ca) - s32(cb);
    }
}

// A mask of 0 makes the id test hold for every atomic. The callback does not stop the walk at a
// match, so ctx->result ends as the sub-object of the last matching atomic, or 0 when none
// matched.
void create_sobjs_in_clumps(qxobj* obj, u32 id, u32 mask, sobj_create_context* ctx) {
    *ctx = {obj, id, mask, nullptr};
    for (s32 i = 0; i < obj->num_clumps && i < 2; ++i)
        if (obj->clump[i]) RpClumpForAllAtomics(obj->clump[i], atomic_create_sobj_callback, ctx);
}

// The render settings make every atomic's sub-object when the object has none yet.
void ensure_sobjs(qxobj* obj) {
    // One sub-object is enough to skip creation. An object that got a single one through
    // obj_create_sobj_by_id keeps just that one, and the setting reaches nothing else.
    if (!obj_first_sobj(obj)) obj_create_sobjs(obj);
}

// The next node is read after fn returns, so fn must not destroy or unlink the sub-object it is
// given.
template <typename Fn> void for_each_sobj(qxobj* obj, Fn fn) {
    for (qxptr* n = first_qxptr(&obj->sobj_list); n; n = next_qxptr(n))
        fn(as_qxsobj(n->object));
}

struct atomic_find_context {
    u32 id;
    u32 mask;
    RpAtomic* result;
};

RpAtomic* atomic_find_by_id_callback(RpAtomic* atomic, void* data) {
    atomic_find_context* c = static_cast<atomic_find_context*>(data);
    // Both sides are masked, so bits of id outside the mask do not matter. Returning the atomic
    // continues the walk; returning 0 ends it at the first match.
    if ((QXSOBJDATA(atomic)->word & c->mask) != (c->id & c->mask)) return atomic;
    c->result = atomic;
    return nullptr;
}

RpAtomic* obj_get_1st_atomic_callback(RpAtomic* atomic, void* data) {
    *static_cast<RpAtomic**>(data) = atomic;
    return nullptr;
}

RpAtomic* atomic_ck_transl_callback(RpAtomic* atomic, void* data) {
    if (!(QXSOBJDATA(atomic)->word & QX_ATOMIC_TRANSLUCENT)) return atomic;
    *static_cast<s32*>(data) = 1;
    return nullptr;
}

struct texture_find_context {
    const char* name;
    RpMaterial* result;
};

RpMaterial* material_find_texture_callback(RpMaterial* material, void* data) {
    texture_find_context* c = static_cast<texture_find_context*>(data);
    if (!material->texture || stricmp(RwTextureGetName(material->texture), c->name) != 0)
        return material;
    c->result = material;
    return nullptr;
}

RpAtomic* atomic_find_texture_callback(RpAtomic* atomic, void* data) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    if (!g) return atomic;
    RpGeometryForAllMaterials(g, material_find_texture_callback, data);
    // The material walk stops only inside its own geometry. The result is checked here to stop the
    // atomic walk too, or a later atomic could replace the first match.
    return static_cast<texture_find_context*>(data)->result ? nullptr : atomic;
}

struct wiff_context {
    u32 art;
    const char* x;
    ani_texture_control* result;
};

RpAtomic* replace_tex_with_wiff_callback(RpAtomic* atomic, void* data) {
    wiff_context* c = static_cast<wiff_context*>(data);
    c->result = attach_wiff_to_atomic_material(18, c->art, atomic, c->x);
    return atomic;
}

// The record keeps its own copy of the colour, which p_fade_material reads back as the start of
// its next step.
void set_material_colour(qxmaterial* m, u8 r, u8 g, u8 b, u8 a) {
    m->color = {r, g, b, a};
    RpMaterialSetColor(m->material, &m->color);
}

} // namespace

qxsobj* get_qxsobj(RwFrame* frame) {
    qxsobj* s = static_cast<qxsobj*>(
        _jqMemMalloc(qxsobj_heap, sizeof(qxsobj), 0, "qxsobj", __FILE__, __LINE__));
    if (!s) return nullptr;
    std::memset(static_cast<void*>(s), 0, sizeof(qxsobj));
    s->header.vtbl = &vtbl_qxsobj.base;
    s->header.instance = new_instance_number();
    s->frame = frame;
    // The position is taken from the frame below, so the first update writes it back unchanged.
    // The angles start at zero with no dirty bit: the model's own rotation stays until spin, scale
    // or an angle flag makes update_qxsobj rebuild it from ang.
    s->motion_flags = QXOBJ_POS_DIRTY | QXSOBJ_BACKFACE_CULL;
    s->scale = {1.0f, 1.0f, 1.0f};
    if (frame) s->pos = RwFrameGetMatrix(frame)->pos;
    return s;
}

qxmaterial* get_qxmaterial(RpMaterial* material) {
    qxmaterial* m = static_cast<qxmaterial*>(
        _jqMemMalloc(qxmaterial_heap, sizeof(qxmaterial), 0, "qxmaterial", __FILE__, __LINE__));
    if (!m) return nullptr;
    std::memset(static_cast<void*>(m), 0, sizeof(qxmaterial));
    m->header.vtbl = &vtbl_qxmaterial;
    m->header.instance = new_instance_number();
    const u32 word = QXMATERIALDATA(material)->word;
    m->id = word & QX_MATERIAL_ID_MASK;
    m->flags = (word & QX_MATERIAL_FLAG) ? QXMATERIAL_FLAG : 0;
    m->material = material;
    // The record starts white whatever colour the material has, and the material is not touched.
    // The two can differ until set_material_colour first runs, and a fade started before that
    // begins from white.
    m->color = {0xFF, 0xFF, 0xFF, 0xFF};
    m->depth_offset = 0.0f;
    return m;
}

void vdestroy_qxsobj(qxhdr* h) {
    destroy_sobj(as_qxsobj(h));
}

void destroy_sobj(qxsobj* s) {
    // Zeroed first, so that a list node still holding this record finds its snapshot unequal and
    // does not destroy it again. The record itself is freed last, because the material nodes
    // unlink themselves through the list head inside it.
    s->header.instance = 0;
    destroy_qxptrs(s->materials);
    s->materials = nullptr;
    if (qxhdr* u = qxitem_get(&s->user_data)) qxhdr_destroy(u);
    qxitem_clear(&s->user_data);
    free_mem(s);
}

void vdestroy_qxmaterial(qxhdr* h) {
    h->instance = 0;
    free_mem(h);
}

void vupdate_qxsobj(qxhdr* h) {
    update_qxsobj(as_qxsobj(h));
}

s32 update_qxhdr_sobj(qxhdr* h, u32) {
    // The cast is valid only for tables of the sub-object kind, so the type test comes first and a
    // list may hold other kinds.
    if (h->vtbl->sobj_test(h)) reinterpret_cast<const qxsobj_vtbl*>(h->vtbl)->update(h);
    return 0;
}

// The order matters: position, then angles, then facing the camera, then scale. Without a frame
// there is nothing to write, and even the velocity and spin are not applied.
void update_qxsobj(qxsobj* s) {
    if (!s->frame) return;
    const f32 k = obj_game_speed;
    RwMatrix* m = RwFrameGetMatrix(s->frame);
    bool changed = false;
    if (s->motion_flags & QXOBJ_VELOCITY) v3_x_v_add_v3(&s->pos, &s->vel, k);
    if (s->motion_flags & (QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS | QXOBJ_POS_DIRTY)) {
        s->motion_flags &= u8(~QXOBJ_POS_DIRTY);
        m->pos = s->pos;
        changed = true;
    }
    if (s->motion_flags & QXOBJ_SPIN) v3_x_v_add_v3(&s->ang, &s->spin, k);
    // Scale forces the rotation to be rebuilt at each update because the scaling below multiplies
    // the matrix in place. On a kept matrix a scale of 2 would give 2, 4, 8 on successive updates.
    if (s->motion_flags & (QXOBJ_SPIN | QXOBJ_ANG_ALWAYS | QXOBJ_ANG_DIRTY | QXOBJ_SCALE)) {
        s->motion_flags &= u8(~QXOBJ_ANG_DIRTY);
        norm_angles_v3(&s->ang);
        YXZ_angles_to_RwMatrix(&s->ang, m);
        changed = true;
    }
    // This follows the angle step, which would overwrite the turn if both work on the same frame.
    if ((s->render_flags & QXSOBJ_BILLBOARD) && s->atomic && RpAtomicGetFrame(s->atomic))
        AtomicFaceCamera(s->atomic);
    if (s->motion_flags & QXOBJ_SCALE) {
        mat_scaled_by_v3(m, m, &s->scale);
        changed = true;
    }
    if (!changed) return;
    // The matrix was written directly, so it may no longer be the identity that its flag promises.
    // RwFrameUpdateObjects then marks the frame so that the matrices depending on it are
    // recalculated.
    m->flags &= ~QX_MATRIX_IDENTITY;
    RwFrameUpdateObjects(s->frame);
}

RpAtomic* atomic_create_sobj_callback(RpAtomic* atomic, void* data) {
    sobj_create_context* c = static_cast<sobj_create_context*>(data);
    QxsobjData* d = QXSOBJDATA(atomic);
    if ((d->word & c->mask) != (c->id & c->mask)) return atomic;
    // An atomic that already has a sub-object keeps it, so creating twice adds no duplicate and
    // still reports the existing one in the result.
    if (!d->sobj) {
        if (qxsobj* s = get_qxsobj(RpAtomicGetFrame(atomic))) {
            s->atomic = atomic;
            qx_insert(&s->header, &c->obj->sobj_list);
            s->owner = c->obj;
            d->sobj = s;
            s->atomic_word = d->word;
        }
    }
    c->result = d->sobj;
    return atomic;
}

void obj_create_sobjs(qxobj* obj) {
    sobj_create_context ctx;
    create_sobjs_in_clumps(obj, 0, 0, &ctx);
}

// Also works as find-or-create. When several atomics share the id, each gets a sub-object and the
// last one is returned; 0 means no match or no memory for it.
qxsobj* obj_create_sobj_by_id(qxobj* obj, u32 id) {
    sobj_create_context ctx;
    create_sobjs_in_clumps(obj, id, QX_PART_ID_MASK, &ctx);
    return ctx.result;
}

// The copy shares the geometry of the original, as RpAtomicClone does, so a material colour change
// shows on both. It gets a fresh frame under the root of the owner's first clump, which must
// exist, and the default settings of get_qxsobj; position, motion and render flags are not carried
// over.
qxsobj* clone_sobj(qxsobj* s) {
    qxobj* owner = s->owner;
    RpAtomic* c = RpAtomicClone(s->atomic);
    RwFrame* f = RwFrameCreate();
    // Nothing is attached yet, so whichever of the two was made can simply be destroyed.
    if (!c || !f) {
        if (c) RpAtomicDestroy(c);
        if (f) RwFrameDestroy(f);
        return nullptr;
    }
    RpAtomicSetFrame(c, f);
    RpClumpAddAtomic(owner->clump[0], c);
    RwFrameAddChild(RpClumpGetFrame(owner->clump[0]), f);
    qxsobj* n = get_qxsobj(f);
    if (!n) return nullptr;
    n->atomic = c;
    qx_insert(&n->header, &owner->sobj_list);
    n->owner = owner;
    QXSOBJDATA(c)->sobj = n;
    n->atomic_word = s->atomic_word;
    return n;
}

qxsobj* obj_first_sobj(qxobj* obj) {
    return as_qxsobj(first_qxhdr(&obj->sobj_list));
}

qxsobj* obj_find_sobj_by_id(qxobj* obj, u32 id) {
    for (qxptr* n = first_qxptr(&obj->sobj_list); n; n = next_qxptr(n)) {
        qxsobj* s = as_qxsobj(n->object);
        // Only the stored word is masked here. An id with bits outside QX_PART_ID_MASK matches
        // nothing, unlike in obj_find_atomic_by_id, which masks both.
        if ((s->atomic_word & QX_PART_ID_MASK) == id) return s;
    }
    return nullptr;
}

RpAtomic* obj_find_atomic_by_id(qxobj* obj, u32 id) {
    atomic_find_context ctx = {id, QX_PART_ID_MASK, nullptr};
    // A callback's 0 ends the walk of one clump only, so the loop tests the result as well before
    // it enters the second.
    for (s32 i = 0; i < obj->num_clumps && i < 2 && !ctx.result; ++i)
        if (obj->clump[i]) RpClumpForAllAtomics(obj->clump[i], atomic_find_by_id_callback, &ctx);
    return ctx.result;
}

RpAtomic* obj_get_1st_atomic(qxobj* obj) {
    RpAtomic* a = nullptr;
    if (obj->num_clumps > 0 && obj->clump[0])
        RpClumpForAllAtomics(obj->clump[0], obj_get_1st_atomic_callback, &a);
    return a;
}

RpAtomic* get_xth_atomic_from_clumps_list(RpClump* clump, s32 x) {
    if (x < 0) return nullptr;
    RwLLLink* term = rwLinkListGetTerminator(&clump->atomicList);
    // x counts from 0: with x = 2 the first two atomics lower it to 0 and the third is returned.
    // An x past the end gives 0.
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&clump->atomicList); l != term; l = l->next)
        if (x-- == 0) return rwLLLinkGetData(l, RpAtomic, inClumpLink);
    return nullptr;
}

s32 obj_scan_for_transl_atomic(qxobj* obj) {
    s32 found = 0;
    for (s32 i = 0; i < obj->num_clumps && i < 2 && !found; ++i)
        if (obj->clump[i]) RpClumpForAllAtomics(obj->clump[i], atomic_ck_transl_callback, &found);
    return found;
}

RpMaterial* obj_find_material_with_texture(qxobj* obj, const char* name) {
    texture_find_context ctx = {name, nullptr};
    if (obj->num_clumps > 0 && obj->clump[0])
        RpClumpForAllAtomics(obj->clump[0], atomic_find_texture_callback, &ctx);
    return ctx.result;
}

void obj_clear_backface_cull(qxobj* obj) {
    ensure_sobjs(obj);
    for_each_sobj(obj, [](qxsobj* s) { s->motion_flags &= u8(~QXSOBJ_BACKFACE_CULL); });
}

void obj_set_backface_cull(qxobj* obj) {
    ensure_sobjs(obj);
    for_each_sobj(obj, [](qxsobj* s) { s->motion_flags |= QXSOBJ_BACKFACE_CULL; });
}

void obj_set_z_offsets(qxobj* obj, f32 bias) {
    ensure_sobjs(obj);
    for_each_sobj(obj, [bias](qxsobj* s) { s->sort_bias = bias; });
}

void obj_force_culling_off(qxobj* obj) {
    // Creation runs even when some sub-objects exist, so atomics that lack one are covered too.
    // Those already present are reused.
    obj_create_sobjs(obj);
    for_each_sobj(obj, [](qxsobj* s) { s->render_flags |= QXSOBJ_NEVER_CULLED; });
}

void sobj_use_material_color(qxsobj* s) {
    // RenderWare applies a material's colour only when the geometry has this flag. It belongs to
    // the geometry, so every atomic sharing that geometry is affected.
    if (RpGeometry* g = RpAtomicGetGeometry(s->atomic))
        RpGeometrySetFlags(g, RpGeometryGetFlags(g) | rpGEOMETRYMODULATEMATERIALCOLOR);
}

void hide_atomic(RpAtomic* atomic) {
    // Only the render bit changes: the atomic stays in its clump, and its sub-object still moves
    // in update_qxsobj.
    atomic->object.object.flags &= u8(~rpATOMICRENDER);
}
void unhide_atomic(RpAtomic* atomic) {
    atomic->object.object.flags |= rpATOMICRENDER;
}
void hide_sobj(qxsobj* s) {
    hide_atomic(s->atomic);
}
void unhide_sobj(qxsobj* s) {
    unhide_atomic(s->atomic);
}

RpMaterial* material_create_qxmaterial_callback(RpMaterial* material, void* data) {
    qxmaterial_create_context* c = static_cast<qxmaterial_create_context*>(data);
    const u32 id = QXMATERIALDATA(material)->word & QX_MATERIAL_ID_MASK;
    // The first test refuses, the second selects. Asking for id 3 with masks 0 and full compares 3
    // with 0, then 3 with the material's id. Asking for all with id 0 and masks full and 0 refuses
    // id 0, then compares 0 with 0, so a material with id 5 is taken.
    if (c->id == (id & c->skip_mask) || (c->id & c->match_mask) != (id & c->match_mask))
        return material;
    qxmaterial* m = get_qxmaterial(material);
    // Out of memory ends the walk of this geometry; records made before stay in the list.
    if (!m) return nullptr;
    qx_insert(&m->header, &c->sobj->materials);
    QXMATERIALDATA(material)->qxmat = m;
    c->result = m;
    return material;
}

qxmaterial* sobj_create_qxmaterial_by_id(qxsobj* s, u32 m) {
    RpGeometry* g = RpAtomicGetGeometry(s->atomic);
    if (!g) return nullptr;
    // Skip mask 0 refuses id 0; the full match mask takes only id m.
    qxmaterial_create_context ctx = {s, m, 0, QX_MATERIAL_ID_MASK, nullptr};
    RpGeometryForAllMaterials(g, material_create_qxmaterial_callback, &ctx);
    return ctx.result;
}

void obj_create_qxmaterials(qxobj* obj) {
    // Only sub-objects that already exist are visited; none are made here, so obj_create_sobjs has
    // to come first for full cover.
    for_each_sobj(obj, [](qxsobj* s) {
        RpGeometry* g = RpAtomicGetGeometry(s->atomic);
        if (!g) return;
        // Id 0 under the full skip mask refuses material id 0; match mask 0 takes every other.
        qxmaterial_create_context ctx = {s, 0, 0xFFFFFFFFu, 0, nullptr};
        RpGeometryForAllMaterials(g, material_create_qxmaterial_callback, &ctx);
    });
}

qxmaterial* obj_find_qxmaterial_by_id(qxobj* obj, u32 m) {
    for (qxptr* n = first_qxptr(&obj->sobj_list); n; n = next_qxptr(n))
        for (qxptr* k = first_qxptr(&as_qxsobj(n->object)->materials); k; k = next_qxptr(k)) {
            qxmaterial* q = reinterpret_cast<qxmaterial*>(k->object);
            if (q->id == m) return q;
        }
    return nullptr;
}

void obj_set_qxmaterial_fade(qxobj* obj, u32 m, u8 v) {
    if (qxmaterial* q = obj_find_qxmaterial_by_id(obj, m)) set_material_colour(q, v, v, v, v);
}

// Starts a process that adds step to the material's colour each tick for at most ticks runs. The
// sub-object and its material record must exist already; otherwise, or when no process can be
// made, 0 is returned and nothing changes.
qxproc* fade_qxmaterial(qxobj* obj, u32 part, u32 m, s32 ticks, f32 step) {
    qxsobj* s = obj_find_sobj_by_id(obj, part);
    if (!s) return nullptr;
    qxmaterial* q = nullptr;
    for (qxptr* k = first_qxptr(&s->materials); k && !q; k = next_qxptr(k))
        if (reinterpret_cast<qxmaterial*>(k->object)->id == m)
            q = reinterpret_cast<qxmaterial*>(k->object);
    if (!q) return nullptr;
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_FADE_MATERIAL, 28, p_fade_material,
                                              sizeof(qxpdata_fade_material), &data);
    if (!p) return nullptr;
    qxpdata_fade_material* d = reinterpret_cast<qxpdata_fade_material*>(data);
    qxitem_set(&d->obj, &obj->header);
    d->material = q;
    d->step = step;
    d->ticks = ticks;
    d->acc = 0.0f;
    return p;
}

f32 p_fade_material() {
    if (!aproc || aproc->pid != PID_FADE_MATERIAL || !apdata) return -1.0f;
    qxpdata_fade_material* d = reinterpret_cast<qxpdata_fade_material*>(apdata);
    // The object is looked up before the material pointer is used, because the material record
    // belongs to one of its sub-objects. If the object is gone the process ends.
    qxobj* obj = reinterpret_cast<qxobj*>(qxitem_get(&d->obj));
    if (!obj) return -1.0f;
    d->acc += d->step;
    const s32 n = f32_to_s32(d->acc);
    // The fraction is carried over since colours are whole bytes: a step of -2.5 changes them by
    // -5 over two ticks, with nothing lost to rounding.
    d->acc -= static_cast<f32>(n);
    qxmaterial* q = d->material;
    // Clamping stops a byte from wrapping: 3 with n = -5 becomes 0, not 254.
    auto add = [n](u8 c) { return static_cast<u8>(std::clamp(s32(c) + n, 0, 255)); };
    set_material_colour(q, add(q->color.red), add(q->color.green), add(q->color.blue),
                        add(q->color.alpha));
    // Only a fade going down ends at black; a slow fade up from black has not moved yet.
    if (d->step < 0.0f && q->color.red == 0 && q->color.green == 0 && q->color.blue == 0) {
        // Alpha is not part of the test, and the whole object is hidden, not only the faded
        // material.
        hide_obj(obj);
        return -1.0f;
    }
    // The count drops after the colour step, so ticks = 3 gives three steps, and a count of 0 or
    // less still gives one.
    if (--d->ticks <= 0) return -1.0f;
    return 1.0f;
}

void obj_set_color_for_all_materials(qxobj* obj, const RwRGBA* colour, s32 lit) {
    // Only the first clump is coloured. The const_cast is needed for the untyped callback
    // argument; material_set_color reads the colour and does not write it.
    if (obj->num_clumps <= 0 || !obj->clump[0]) return;
    RpClumpForAllAtomics(obj->clump[0],
                         lit ? set_atomic_material_color : set_atomic_material_color_no_light,
                         const_cast<RwRGBA*>(colour));
}

RpAtomic* set_atomic_material_color(RpAtomic* atomic, void* colour) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    if (!g) return atomic;
    // Lighting goes on and prelit colours go off, so the result comes from the lights and the
    // material colour. The unlit version swaps these two flags and keeps the modulate flag.
    RpGeometrySetFlags(g,
                       (RpGeometryGetFlags(g) | rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR) &
                           ~u32(rpGEOMETRYPRELIT));
    RpGeometryForAllMaterials(g, material_set_color, colour);
    return atomic;
}

RpAtomic* set_atomic_material_color_no_light(RpAtomic* atomic, void* colour) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    if (!g) return atomic;
    RpGeometrySetFlags(
        g, (RpGeometryGetFlags(g) | rpGEOMETRYPRELIT | rpGEOMETRYMODULATEMATERIALCOLOR) &
               ~u32(rpGEOMETRYLIGHT));
    RpGeometryForAllMaterials(g, material_set_color, colour);
    return atomic;
}

RpMaterial* material_set_color(RpMaterial* material, void* colour) {
    RpMaterialSetColor(material, static_cast<const RwRGBA*>(colour));
    return material;
}

ani_texture_control* replace_sobj_texture_with_wiff(qxsobj* s, u32 art, const char* x) {
    if (!s) return nullptr;
    return attach_wiff_to_atomic_material(18, art, s->atomic, x);
}

// The wiff is attached to each atomic of the first clump, and the control returned is that of the
// last one.
ani_texture_control* replace_obj_texture_with_wiff(qxobj* obj, u32 art, const char* x) {
    wiff_context ctx = {art, x, nullptr};
    if (obj->num_clumps > 0 && obj->clump[0])
        RpClumpForAllAtomics(obj->clump[0], replace_tex_with_wiff_callback, &ctx);
    return ctx.result;
}

s32 is_pt_on_view_side_of_cam(const RwV3d* p) {
    if (!camera_obj) return 0;
    RwV3d d;
    v3_sub_v3(&d, p, &camera_obj->pos);
    // The sign of the dot product tells the side. With the camera at z = 10 looking along +z, a
    // point at z = 4 gives -6 and so 0; a point exactly in the camera plane counts as in view.
    // This is no test against the view's edges.
    return v3_dot_v3(&d, &RwFrameGetMatrix(camera_obj->frame)->at) >= 0.0f ? 1 : 0;
}
