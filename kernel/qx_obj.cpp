/*
 * Creates, updates, draws and destroys game objects, which tie a kit frame and up to two clumps to
 * a position, angles, a scale and motion flags. p_obj updates the foreground and particle lists,
 * turning those fields into frame matrices; rendering walks the foreground list, switches the
 * light groups for each object and draws its atomics or queues the translucent ones. The scale and
 * move processes never touch a matrix: they write scale, vel and pos, and update_qxobj applies
 * them. They reach their object through a qxitem and end when it no longer resolves.
 */
#include "kernel/qx_obj.h"

#include "kernel/gxMath.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwRenderState.h"
#include "render/display.h"
#include "render/light.h"
#include "render/qx_plugins.h"
#include "render/qx_transl.h"
#include "rig/bones.h"
#include "stage/cam.h"

#include <cstring>

// A game object is process data: it can be the data record of a process.
const qxvtbl vtbl_qxobj = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_qxobj};
// The four type tests all answer no, so the two small wrappers below take part in the lists just
// for their destroy function.
const qxvtbl vtbl_qxx_mem = {not_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_qxx_mem};
const qxvtbl vtbl_qxx_rplight = {not_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial,
                                 vdestroy_qxx_rplight};

qxlist fgnd_qxobj_list = nullptr;
qxlist particle_qxobj_list = nullptr;
qxlist bone_hierarchy_qxobj_list = nullptr;
// Speed factor of the object being updated; update_qxobj sets it before it runs the sub-objects.
f32 obj_game_speed = 1.0f;
// While nonzero, hidden objects, atomics without their render flag and atomics outside the view
// are drawn as well.
u32 f_render_all_atomics = 0;
// Arguments of destroy_qxobj_oid_mask, which must both be set before a list is walked with it.
u32 oid_to_kill = 0;
u32 oid_to_kill_mask = 0;

namespace {

inline qxobj* as_qxobj(qxhdr* h) {
    // Valid because the header stands at the start of the object.
    return reinterpret_cast<qxobj*>(h);
}

s32 apply_update_qxobj(qxhdr* h, u32) {
    update_qxobj(as_qxobj(h));
    return 0;
}

s32 apply_render_qxobj(qxhdr* h, u32) {
    render_qxobj(as_qxobj(h));
    return 0;
}

s32 destroy_qxobj_oid_mask(qxhdr* h, u32) {
    // Compares just the masked bits: with mask 0xFFFF0000 and oid_to_kill 0x00120000, oid
    // 0x00120005 matches. A bit set in oid_to_kill but not in the mask would make every comparison
    // fail.
    if ((as_qxobj(h)->oid & oid_to_kill_mask) == oid_to_kill) qxhdr_destroy(h);
    return 0;
}

// Calls the atomic's render callback; during the render-all pass with its render flag set.
void call_render_callback(RpAtomic* atomic) {
    if (f_render_all_atomics) {
        const u8 flags = atomic->object.object.flags;
        atomic->object.object.flags = u8(flags | rpATOMICRENDER);
        RpAtomicRender(atomic);
        // Puts the saved flags back, so the render-all pass leaves no atomic switched on for later
        // frames.
        atomic->object.object.flags = flags;
    } else {
        RpAtomicRender(atomic);
    }
}

bool in_view(RpAtomic* atomic) {
    // A sphere that straddles the frustum's edge counts as in view; with no camera nothing does.
    return Camera && RwCameraFrustumTestSphere(Camera, RpAtomicGetWorldBoundingSphere(atomic)) !=
                         rwSPHEREOUTSIDE;
}

RpAtomic* render_qxobj_atomic_callback(RpAtomic* atomic, void*) {
    if (!(atomic->object.object.flags & rpATOMICRENDER) && !f_render_all_atomics) return atomic;
    const QxsobjData* data = QXSOBJDATA(atomic);
    // A sub-object's word takes the place of the atomic's own.
    const u32 word = data->sobj ? data->sobj->atomic_word : data->word;
    if (word & QX_ATOMIC_TRANSLUCENT)
        InsertTranslAtomic(atomic);
    else
        render_qxatomic(atomic);
    // Returning null here would end RpClumpForAllAtomics early and leave the remaining atomics
    // undrawn.
    return atomic;
}

RpAtomic* face_camera_callback(RpAtomic* atomic, void*) {
    return AtomicFaceCamera(atomic);
}

} // namespace

// Builds an object around the given frame, or around a new one when frame is null. A null return
// means that nothing was kept, and a frame passed in still belongs to the caller.
qxobj* get_qxobj_frame(u32 oid, RwFrame* frame) {
    qxobj* obj = static_cast<qxobj*>(
        _jqMemMalloc(qxobj_heap, sizeof(qxobj), jqMEM_ALIGN_16, "qxobj", __FILE__, __LINE__));
    if (!obj) return nullptr;
    // Fields the creator sets (light mask, placement, root yaw, scale) start cleared here, the
    // scale at one.
    std::memset(static_cast<void*>(obj), 0, sizeof(qxobj));
    obj->header.vtbl = &vtbl_qxobj;
    obj->header.instance = new_instance_number();
    if (!frame) {
        frame = RwFrameCreate();
        if (!frame) {
            obj->header.instance = 0;
            free_mem(obj);
            return nullptr;
        }
        // destroy_qxobj releases the frame just when the first flag is set; the second makes the
        // update routines stop after writing the matrix, as no clump hangs on this frame.
        obj->state_flags |= QXOBJ_OWNS_FRAME | QXOBJ_FRAME_ONLY;
    }
    qx_insert(&obj->header, &master_clean_up_list);
    obj->oid = oid;
    obj->frame = frame;
    obj->scale = {1.0f, 1.0f, 1.0f};
    // Both dirty flags make the first update write position and angles into the matrix, so the
    // angles the creator sets replace whatever rotation the frame had.
    obj->motion_flags = QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
    // Starting from the frame's own position keeps that first update from moving the object to the
    // origin.
    obj->pos = RwFrameGetMatrix(frame)->pos;
    return obj;
}

// The object takes over the clump, which destroy_qxobj later destroys. On a null return the clump
// is still the caller's.
qxobj* get_qxobj(u32 oid, RpClump* clump) {
    qxobj* obj = get_qxobj_frame(oid, RpClumpGetFrame(clump));
    if (!obj) return nullptr;
    obj->num_clumps = 1;
    obj->clump[0] = clump;
    return obj;
}

qxptr* insert_fgnd_qxobj(qxobj* obj) {
    return qx_insert(&obj->header, &fgnd_qxobj_list);
}
qxptr* insert_particle_qxobj(qxobj* obj) {
    return qx_insert(&obj->header, &particle_qxobj_list);
}
qxptr* insert_bone_hierarchy_qxobj(qxobj* obj) {
    return qx_insert(&obj->header, &bone_hierarchy_qxobj_list);
}

// Empties the lists by assignment: no node or object on them is released here.
void start_obj_proc() {
    fgnd_qxobj_list = nullptr;
    particle_qxobj_list = nullptr;
    for (light_qxlist& l : light_qxlists)
        *l.list = nullptr;
    pfx_render_list = nullptr;
    pfx_clone_render_list = nullptr;
    create_qxproc_generic_nostack(PID_OBJ, 13, p_obj, 0, nullptr);
}

f32 p_obj() {
    // Comes first because billboard objects copy this matrix during the updates below.
    update_camera_facing_matrix();
    apply_to_qxlist(apply_update_qxobj, &fgnd_qxobj_list);
    apply_to_qxlist(apply_update_qxobj, &particle_qxobj_list);
    return 1.0f;
}

// Runs the sub-objects, then moves pos and ang by their speeds and rewrites the parts of the frame
// matrix that changed. The order of rotation, then scale, matters, since scaling works on the rows
// in place.
void update_qxobj(qxobj* obj) {
    // The speed factor is the object's before its sub-objects move, so they move at its speed.
    const f32 s = (obj->extra_flags & QXOBJ_NO_GAME_SPEED) ? 1.0f : game_speed;
    obj_game_speed = s;
    apply_to_qxlist(update_qxhdr_sobj, &obj->sobj_list);

    RwMatrix* m = RwFrameGetMatrix(obj->frame);
    bool changed = false;
    // Gravity changes the velocity before the position uses it: from rest, with gravity -0.5 and s
    // = 1, the first tick already moves the object by -0.5. It also switches on QXOBJ_VELOCITY,
    // which stays set if gravity is later turned off.
    if (obj->motion_flags & QXOBJ_GRAVITY) {
        obj->motion_flags |= QXOBJ_VELOCITY;
        obj->vel.y = obj->gravity * s + obj->vel.y;
    }
    if (obj->motion_flags & QXOBJ_VELOCITY) v3_x_v_add_v3(&obj->pos, &obj->vel, s);
    if (obj->motion_flags & (QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS | QXOBJ_POS_DIRTY)) {
        obj->motion_flags &= u8(~QXOBJ_POS_DIRTY);
        m->pos = obj->pos;
        changed = true;
    }
    if (obj->motion_flags & QXOBJ_SPIN) v3_x_v_add_v3(&obj->ang, &obj->spin, s);
    // QXOBJ_SCALE forces a fresh rotation every tick. Otherwise the scaling below would act on
    // rows already scaled, and a scale of 2 would grow to 4, then 8.
    if (obj->motion_flags & (QXOBJ_SPIN | QXOBJ_ANG_ALWAYS | QXOBJ_ANG_DIRTY | QXOBJ_SCALE)) {
        obj->motion_flags &= u8(~QXOBJ_ANG_DIRTY);
        norm_angles_v3(&obj->ang);
        YXZ_angles_to_RwMatrix(&obj->ang, m);
        changed = true;
    }
    // Runs even when nothing moved, because the camera may have turned; AtomicFaceCamera notifies
    // the frames itself.
    if ((obj->placement_flags & QXOBJ_BILLBOARD) && obj->num_clumps > 0 && obj->clump[0])
        RpClumpForAllAtomics(obj->clump[0], face_camera_callback, nullptr);
    if (obj->motion_flags & QXOBJ_SCALE) {
        mat_scaled_by_v3(m, m, &obj->scale);
        changed = true;
    }
    if (!changed) return;
    // Left set, the flag would still declare an identity matrix after its rows or position were
    // written.
    m->flags &= ~QX_MATRIX_IDENTITY;
    if (obj->state_flags & QXOBJ_FRAME_ONLY) return;
    RwFrameUpdateObjects(obj->frame);
    // The second clump has a frame of its own, so it must be given the same matrix to stay in
    // place with the first.
    if (obj->num_clumps == 2 && obj->clump[1]) {
        RwFrame* f = RpClumpGetFrame(obj->clump[1]);
        *RwFrameGetMatrix(f) = *m;
        RwFrameUpdateObjects(f);
    }
}

// Puts pos into the frame at once instead of at the next update_qxobj. Rotation and scale are left
// alone, in the second clump's frame too.
void update_obj_pos(qxobj* obj) {
    RwMatrix* m = RwFrameGetMatrix(obj->frame);
    m->pos = obj->pos;
    m->flags &= ~QX_MATRIX_IDENTITY;
    if (obj->state_flags & QXOBJ_FRAME_ONLY) return;
    RwFrameUpdateObjects(obj->frame);
    if (obj->num_clumps == 2 && obj->clump[1]) {
        RwFrame* f = RpClumpGetFrame(obj->clump[1]);
        RwFrameGetMatrix(f)->pos = obj->pos;
        RwFrameUpdateObjects(f);
    }
}

RpAtomic* AtomicFaceCamera(RpAtomic* atomic) {
    RwFrame* f = RpAtomicGetFrame(atomic);
    if (!f) return atomic;
    f->object.privateFlags |= QX_FRAME_BILLBOARD;
    RwMatrix* m = RwFrameGetMatrix(f);
    // Replaces the three rotation rows and keeps pos, so the atomic turns on the spot; any scale
    // held in the old rows is lost.
    m->right = camera_facing_matrix_ay.right;
    m->up = camera_facing_matrix_ay.up;
    m->at = camera_facing_matrix_ay.at;
    RwFrameUpdateObjects(f);
    return atomic;
}

void render_fgnd_qxobjs() {
    apply_to_qxlist(apply_render_qxobj, &fgnd_qxobj_list);
}

void render_qxobj(qxobj* obj) {
    if ((obj->state_flags & QXOBJ_HIDDEN) && !f_render_all_atomics) return;
    // Must precede the atomics, since the light flags are shared by all objects and still hold the
    // previous object's choice.
    obj_set_rw_lights(obj);
    for (s32 i = 0; i < obj->num_clumps && i < 2; ++i)
        if (obj->clump[i])
            RpClumpForAllAtomics(obj->clump[i], render_qxobj_atomic_callback, nullptr);
}

RpAtomic* render_qxatomic(RpAtomic* atomic) {
    // The result is dropped on purpose: the call brings the frame's world matrix up to date if it
    // is dirty, before the view test and the draw use it.
    if (RwFrame* f = RpAtomicGetFrame(atomic)) RwFrameGetLTM(f);
    qxsobj* s = QXSOBJDATA(atomic)->sobj;
    if (!s) {
        set_render_state(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);
        if (f_render_all_atomics || in_view(atomic)) call_render_callback(atomic);
        return atomic;
    }
    if (!(s->render_flags & QXSOBJ_NEVER_CULLED) && !f_render_all_atomics && !in_view(atomic))
        return atomic;
    if (s->render_flags & QXSOBJ_NO_ZWRITE) set_render_state(rwRENDERSTATEZWRITEENABLE, 0);
    if (s->render_flags & QXSOBJ_NO_ZTEST) set_render_state(rwRENDERSTATEZTESTENABLE, 0);
    // The source factor sits in the high half and the destination factor in the low half:
    // 0x00050002 sets source 5 and destination 2. Zero leaves the current blend alone.
    if (s->blend) {
        set_render_state(rwRENDERSTATESRCBLEND, s->blend >> 16);
        set_render_state(rwRENDERSTATEDESTBLEND, s->blend & 0xFFFF);
    }
    set_render_state(rwRENDERSTATECULLMODE, (s->motion_flags & QXSOBJ_BACKFACE_CULL)
                                                ? rwCULLMODECULLBACK
                                                : rwCULLMODECULLNONE);
    call_render_callback(atomic);
    // These go back to fixed values rather than to saved ones, so code around this call must treat
    // depth write and test on, and source alpha over inverse source alpha, as the normal state.
    // Cull mode needs no reset, because both drawing paths here set it first.
    if (s->render_flags & QXSOBJ_NO_ZWRITE) set_render_state(rwRENDERSTATEZWRITEENABLE, 1);
    if (s->render_flags & QXSOBJ_NO_ZTEST) set_render_state(rwRENDERSTATEZTESTENABLE, 1);
    if (s->blend) {
        set_render_state(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        set_render_state(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    }
    return atomic;
}

// Switches each light group on or off to suit the object's light mask; a null object has mask 0,
// which turns every group off.
void obj_set_rw_lights(qxobj* obj) {
    const u32 mask = obj ? obj->light_mask : 0;
    for (light_qxlist& l : light_qxlists) {
        const bool on = (mask & l.mask) != 0;
        // The group's state remembers the last switch, so a run of objects with equal masks
        // changes no light flags. LIGHTS_UNDETERMINED matches neither case and always falls
        // through to the lights.
        if ((l.state == LIGHTS_ON && on) || (l.state == LIGHTS_OFF && !on)) continue;
        l.state = on ? LIGHTS_ON : LIGHTS_OFF;
        for (qxptr* n = first_qxptr(l.list); n; n = next_qxptr(n)) {
            // The list holds generic headers, so the cast below needs this check.
            if (n->object->vtbl != &vtbl_qxx_rplight) continue;
            RpLight* light = reinterpret_cast<qxx_rplight*>(n->object)->light;
            const u32 flags = RpLightGetFlags(light);
            RpLightSetFlags(light, on ? flags | (rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD)
                                      : flags & ~u32(rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD));
        }
    }
}

// Makes the next obj_set_rw_lights write the flags of every group. Needed when lights were added
// or their flags changed elsewhere, as the remembered state would otherwise skip them.
void force_rw_lights() {
    for (light_qxlist& l : light_qxlists)
        l.state = LIGHTS_UNDETERMINED;
}

// Affects drawing alone: a hidden object on an updated list keeps moving.
void hide_obj(qxobj* obj) {
    obj->state_flags |= QXOBJ_HIDDEN;
}
void unhide_obj(qxobj* obj) {
    obj->state_flags &= u8(~QXOBJ_HIDDEN);
}

// The wrapper owns the block and frees it when destroyed. If null is returned, the block is still
// the caller's.
qxx_mem* get_qxx_mem(void* block) {
    qxx_mem* m = reinterpret_cast<qxx_mem*>(get_qxhdr(&vtbl_qxx_mem, sizeof(qxx_mem)));
    if (m) m->block = block;
    return m;
}

void vdestroy_qxx_mem(qxhdr* h) {
    qxx_mem* m = reinterpret_cast<qxx_mem*>(h);
    free_mem(m->block);
    m->header.instance = 0;
    free_mem(m);
}

qxx_rplight* get_qxx_rplight(RpLight* light) {
    qxx_rplight* l =
        reinterpret_cast<qxx_rplight*>(get_qxhdr(&vtbl_qxx_rplight, sizeof(qxx_rplight)));
    if (l) l->light = light;
    return l;
}

void vdestroy_qxx_rplight(qxhdr* h) {
    qxx_rplight* l = reinterpret_cast<qxx_rplight*>(h);
    if (RpLight* light = l->light) {
        // The light leaves its world before it is destroyed, or the world would keep a pointer to
        // freed memory.
        if (RpWorld* w = RpLightGetWorld(light)) RpWorldRemoveLight(w, light);
        if (RwFrame* f = RpLightGetFrame(light)) RwFrameDestroy(f);
        RpLightDestroy(light);
    }
    l->header.instance = 0;
    free_mem(l);
}

// Ties the light's lifetime to the object's through owned_list. On null the light was not taken
// over and the caller must still release it.
qxptr* bind_rplight_to_obj(RpLight* light, qxobj* obj) {
    qxx_rplight* l = get_qxx_rplight(light);
    if (!l) return nullptr;
    qxptr* n = qx_insert(&l->header, &obj->owned_list);
    if (!n) {
        // Nothing holds the header: it must not keep the light it cannot release.
        l->light = nullptr;
        vdestroy_qxx_rplight(&l->header);
    }
    return n;
}

qxx_rplight* find_qxx_rplight_in_obj(qxobj* obj) {
    // Recognises a light by its destroy function and returns the first one on the list, or null if
    // there is none.
    for (qxptr* n = first_qxptr(&obj->owned_list); n; n = next_qxptr(n))
        if (n->object->vtbl->destroy == vdestroy_qxx_rplight)
            return reinterpret_cast<qxx_rplight*>(n->object);
    return nullptr;
}

void vdestroy_qxobj(qxhdr* obj) {
    destroy_qxobj(as_qxobj(obj));
}

// Releases the object and what it owns. The instance number is cleared before anything else, so
// the object is already marked dead while its parts are torn down.
void destroy_qxobj(qxobj* obj) {
    obj->header.instance = 0;
    // A frame that came from a clump or a caller lacks this flag and is not destroyed here.
    if (obj->state_flags & QXOBJ_OWNS_FRAME) RwFrameDestroy(obj->frame);
    qxlist* lists[] = {&obj->sobj_list, &obj->owned_list, &obj->attached_list, &obj->cloth_forces,
                       &obj->cloth_colliders};
    for (qxlist* l : lists) {
        destroy_qxptrs(*l);
        *l = nullptr;
    }
    for (s32 i = 0; i < obj->num_clumps && i < 2; ++i) {
        if (!obj->clump[i]) continue;
        destroy_clump(obj->clump[i]);
        obj->clump[i] = nullptr;
    }
    if (obj->bones) qxobj_destroy_bones(obj);
    if (obj->cloth_bones) free_mem(obj->cloth_bones);
    free_mem(obj);
}

void destroy_clump(RpClump* clump) {
    pull_clump_from_world(clump);
    // Must come before RpClumpDestroy, which destroys the materials along with the geometry and
    // would release their textures too.
    RpClumpForAllAtomics(clump, atomic_null_texture_pointers, nullptr);
    RpClumpDestroy(clump);
}

RpAtomic* atomic_null_texture_pointers(RpAtomic* atomic, void*) {
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, material_null_texture_pointer, nullptr);
    return atomic;
}

// Textures belong to the art sections: the material forgets its texture without releasing it.
RpMaterial* material_null_texture_pointer(RpMaterial* material, void*) {
    material->texture = nullptr;
    return material;
}

void destroy_qxobjs_oid(u32 oid) {
    oid_to_kill = oid;
    // A full mask asks for an exact oid match.
    oid_to_kill_mask = 0xFFFFFFFFu;
    apply_to_qxlist(destroy_qxobj_oid_mask, &fgnd_qxobj_list);
    apply_to_qxlist(destroy_qxobj_oid_mask, &particle_qxobj_list);
}

// Starts a process that plays a list of scale keys on the object. The script is kept by pointer,
// so it must outlive the process and finish with a SCALE_KEY_END key.
qxpdata_scale* start_scale_proc(qxobj* obj, const scale_key* script) {
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_nostack(PID_SCALE, 28, p_scale, sizeof(qxpdata_scale), &data))
        return nullptr;
    qxpdata_scale* d = reinterpret_cast<qxpdata_scale*>(data);
    qxitem_set(&d->obj, &obj->header);
    d->script = d->cursor = script;
    // The first key blends from unit scale, whatever obj->scale holds at the time.
    d->start = {1.0f, 1.0f, 1.0f};
    d->timer = 0.0f;
    return d;
}

// Plays one step of the script per run, advancing at most one key, and returns -1 at the end key
// or once the object is gone.
f32 p_scale() {
    if (!aproc || aproc->pid != PID_SCALE || !apdata) return -1.0f;
    qxpdata_scale* d = reinterpret_cast<qxpdata_scale*>(apdata);
    qxobj* obj = as_qxobj(qxitem_get(&d->obj));
    if (!obj) return -1.0f;
    const scale_key* key = d->cursor;
    if (key->flags & SCALE_KEY_END) return -1.0f;
    d->timer += game_speed;
    f32 t = d->timer > key->duration ? 1.0f : d->timer / key->duration;
    // Sine starts fast and cosine starts slowly: halfway through a key, t = 0.5 becomes about 0.71
    // or 0.29. With both flags set, sine wins.
    if (key->flags & SCALE_KEY_EASE_SIN)
        t = gxMathSin(kQxHalfPi * t);
    else if (key->flags & SCALE_KEY_EASE_COS)
        t = 1.0f - gxMathCos(kQxHalfPi * t);
    // A key without this flag acts as a pause: its time passes with the scale untouched, yet its
    // target still becomes the next key's start.
    if (key->flags & SCALE_KEY_APPLY) {
        obj->motion_flags |= QXOBJ_SCALE;
        interp_v3(&obj->scale, &key->target, &d->start, t);
        if (obj->scale.x == 1.0f && obj->scale.y == 1.0f && obj->scale.z == 1.0f)
            obj->motion_flags &= u8(~QXOBJ_SCALE);
    }
    if (d->timer >= key->duration) {
        // Surplus time carries over, so keys do not drift: a timer of 10.5 on a key of 10 starts
        // the next one at 0.5.
        d->timer -= key->duration;
        d->start = key->target;
        d->cursor = key + 1;
    }
    return 1.0f;
}

void move_obj_to_point(qxobj* obj, const RwV3d* point, s32 frames, u32 flags) {
    qxhdr* data = nullptr;
    // p_move_obj sleeps in the middle of its loops and so needs a stack that survives between
    // ticks, unlike p_scale, which returns every time.
    if (create_qxproc_generic_bigstack(PID_MOVE_OBJ, 27, p_move_obj, sizeof(qxpdata_move_obj),
                                       &data)) {
        qxpdata_move_obj* d = reinterpret_cast<qxpdata_move_obj*>(data);
        qxitem_set(&d->obj, &obj->header);
        d->target = *point;
        d->frames = frames;
        d->flags = flags;
    }
    // The caller itself sleeps for the length of the move unless told not to.
    if (!(flags & MOVE_NO_WAIT)) qxproc_sleep(static_cast<f32>(frames));
}

namespace {

// Ends the move with the object on its target.
f32 place_at_target(qxobj* obj, const RwV3d& target) {
    obj->pos = target;
    zero_v3(&obj->vel);
    return -1.0f;
}

} // namespace

// Moves the object to the target in N frames: a quarter easing in, the middle at constant speed
// and a quarter easing out. With N = 40, that is 10, 20 and 10 frames. It writes just vel and pos,
// so the object needs QXOBJ_VELOCITY set for update_qxobj to carry the motion out.
f32 p_move_obj() {
    qxpdata_move_obj* d = reinterpret_cast<qxpdata_move_obj*>(apdata);
    if (!d) return -1.0f;
    const qxitem item = d->obj;
    const RwV3d T = d->target;
    s32 N = d->frames;
    const u32 flags = d->flags;
    qxobj* obj = as_qxobj(qxitem_get(&item));
    if (!obj) return -1.0f;
    const s32 Q = N / 4;

    RwV3d D;
    v3_sub_v3(&D, &T, &obj->pos);
    const f32 dd = v3_dot_v3(&D, &D);
    // No frames, no distance or frozen time: the speeds below would be infinite or undefined.
    if (N <= 0 || dd <= 0.0f || game_speed <= 0.0f) return place_at_target(obj, T);
    const f32 d_len = tsqrt(dd);
    RwV3d u;
    v3_x_v(&u, &D, fisqrt(dd));
    // Average speed per frame: 80 units in 40 frames give 2. The eased frames run at this speed
    // times a sine.
    const f32 v = d_len / static_cast<f32>(N);
    RwV3d L;
    v3_x_v(&L, &u, v);
    // Q steps take the angle from 0 to about a quarter turn; with Q = 10 each is 0.157. Moves
    // under 4 frames have Q = 0 and no easing.
    const f32 step = Q > 0 ? 1.57f / static_cast<f32>(Q) : 0.0f;

    RwV3d p = obj->pos;
    f32 a = 0.0f;
    // Rehearses the ease-in without touching the object, to learn how far it will get. For 80
    // units in 40 frames, e comes to about 13.7.
    for (s32 i = 0; i < Q; ++i) {
        a += step;
        v3_x_v_add_v3(&p, &L, gxMathSin(a));
    }
    const f32 e = d_len - dist_v3_to_v3(&T, &p);

    f32 covered = 0.0f;
    a = 0.0f;
    if (!(flags & MOVE_NO_EASE_IN)) {
        for (s32 i = 0; i < Q; ++i) {
            // The object may have been destroyed during the sleep, so it is looked up again before
            // every use.
            obj = as_qxobj(qxitem_get(&item));
            if (!obj) return -1.0f;
            if (game_speed <= 0.0f) return place_at_target(obj, T);
            a += step;
            // Dividing by game_speed cancels the factor update_qxobj multiplies by, so the move
            // takes the same number of frames at any speed.
            v3_x_v(&obj->vel, &L, gxMathSin(a) * (1.0f / game_speed));
            qxproc_sleep(1.0f);
        }
        covered += e;
        N -= Q;
    }
    // The ease-out mirrors the ease-in, so it covers the same distance e. N now counts the middle
    // frames and is still at least half its first value, so the division by N below is sound.
    if (!(flags & MOVE_NO_EASE_OUT)) {
        N -= Q;
        covered += e;
    }

    obj = as_qxobj(qxitem_get(&item));
    if (!obj) return -1.0f;
    if (game_speed <= 0.0f) return place_at_target(obj, T);
    const f32 r = d_len - covered;
    RwV3d lin;
    // Equal when plain speed v covers the rest in N frames, as with both easings off. Otherwise
    // the middle makes up what the slow ends lose: in the example, 80 - 27.4 = 52.6 units over 20
    // frames, or about 2.63 a frame.
    if (N == f32_to_s32(r / v)) {
        if (!(flags & MOVE_NO_EASE_IN) && Q >= 1)
            v3_x_v(&lin, &L, gxMathSin(a));
        else
            lin = L;
    } else {
        v3_x_v(&lin, &u, r / static_cast<f32>(N));
    }
    v3_x_v(&obj->vel, &lin, 1.0f / game_speed);
    // One velocity serves the whole stretch, so a change of game_speed during it is not followed
    // until the next phase.
    qxproc_sleep(static_cast<f32>(N));

    obj = as_qxobj(qxitem_get(&item));
    if (!obj) return -1.0f;
    if (game_speed <= 0.0f) return place_at_target(obj, T);
    v3_x_v(&obj->vel, &L, 1.0f / game_speed);
    if (!(flags & MOVE_NO_EASE_OUT)) {
        // Runs the ease-in's angles backwards, from near full speed down to one step above zero.
        a = 1.57f;
        for (s32 i = 0; i < Q; ++i) {
            obj = as_qxobj(qxitem_get(&item));
            if (!obj) return -1.0f;
            if (game_speed <= 0.0f) return place_at_target(obj, T);
            v3_x_v(&obj->vel, &L, gxMathSin(a) * (1.0f / game_speed));
            a -= step;
            qxproc_sleep(1.0f);
        }
    }
    obj = as_qxobj(qxitem_get(&item));
    if (!obj) return -1.0f;
    // Setting the exact target removes the rounding error gathered over the frames and stops the
    // object.
    return place_at_target(obj, T);
}
