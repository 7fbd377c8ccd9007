/*
 * Creates, runs, places, draws and destroys particle effects and their clones. A created effect
 * goes on a render list and, if it has a routine, gets a process whose wake and sleep hooks
 * publish it in the apfx globals and open and close its particle frame. Bindings store matrix
 * pointers rather than copies, so emitters and drawing follow the bound object. Each drawn frame
 * the lists are queued first, which also fetches the camera matrix; the render functions then load
 * the matrices into the current render frame and draw. Clones borrow their source's frame for one
 * draw and put its matrix back.
 */
#include "pfx/qx_particle.h"

#include <cstdint>
#include <cstring>

#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/compile.h"
#include "pfx/emitter.h"
#include "pfx/texture_anim.h"
#include "pfx/vm_kill.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwFrame.h"
#include "render/pfx2d.h"
#include "render/qx_transl.h"
#include "rig/bones.h"

const qxvtbl vtbl_pfx = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_pfx};
const qxvtbl vtbl_pfx_clone = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                               vdestroy_pfx_clone};

qxlist pfx_render_list = nullptr;
qxlist pfx_clone_render_list = nullptr;

pfx* apfx = nullptr;
qxobj* apfx_obj = nullptr;
qxobj* apfx_render_obj = nullptr;
qxsobj* apfx_render_sobj = nullptr;
qxobj* apfx_emitter_obj = nullptr;
qxsobj* apfx_emitter_sobj = nullptr;
const RwMatrix* inverse_camera_matrix = nullptr;

void* small_ground_fx = nullptr;
void* large_ground_fx = nullptr;

namespace {

// Destroys the objects an effect or clone owns, each only while its reference is live.
template <class Record> bool mark_destroyed(Record* r, qxitem* second) {
    // The flag is set before the owned objects are destroyed, so a second or nested call for the
    // same record returns false and the caller frees nothing twice.
    if (r->flags & PFX_DESTROYED) return false;
    r->flags |= PFX_DESTROYED;
    // Weak references pair a pointer with an instance number, so zeroing the number makes those
    // still held to this record stale.
    r->header.instance = 0;
    if (r->flags & PFX_OWNS_RENDER_OBJ)
        if (qxhdr* o = qxitem_get(&r->render_obj)) qxhdr_destroy(o);
    if (r->flags & PFX_OWNS_EMITTER_OBJ)
        if (qxhdr* o = qxitem_get(second)) qxhdr_destroy(o);
    return true;
}

qxobj* as_game_object(qxhdr* h) {
    // Game objects are recognised by the address of their vtable, sub-objects by the vtable's own
    // test; either gives null for a null or different record, so callers may pass any header.
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}
qxsobj* as_sub_object(qxhdr* h) {
    return h && h->vtbl->sobj_test(h) ? reinterpret_cast<qxsobj*>(h) : nullptr;
}

const RwMatrix* frame_matrix_of(qxobj* obj) {
    return obj && obj->frame ? RwFrameGetMatrix(obj->frame) : nullptr;
}

// The bone's world matrix, kept current by the hierarchy from now on; null for a bone the object
// lacks.
const RwMatrix* bone_matrix_of(qxobj* obj, s32 bone) {
    if (!obj || !obj->bones || bone < 0 || bone >= obj->num_bones) return nullptr;
    // The flag has to be set on the bone itself, because callers keep the returned pointer and
    // read the matrix on later frames.
    obj->bones[bone].flags |= BONE_WORLD_CURRENT;
    return &obj->bones[bone].world;
}

void set_owns(u8* flags, u8 bit, s32 owns) {
    *flags = owns ? (*flags | bit) : (*flags & ~bit);
}

// m's rows right, up, at, position with the fourth column 0, 0, 0, 1, plus an offset along its
// own axes.
void load_matrix(f32 out[4][4], const RwMatrix& m, const RwV3d* offset) {
    const RwV3d* rows[4] = {&m.right, &m.up, &m.at, &m.pos};
    for (int r = 0; r < 4; ++r) {
        out[r][0] = rows[r]->x;
        out[r][1] = rows[r]->y;
        out[r][2] = rows[r]->z;
        out[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    // The offset is measured along the matrix's own axes, scale included: an offset of (0, 2, 0)
    // moves the position by twice the up row. The rows must already be in out, since the sum reads
    // them from there.
    if (!offset) return;
    for (int c = 0; c < 3; ++c)
        out[3][c] += offset->x * out[0][c] + offset->y * out[1][c] + offset->z * out[2][c];
}

void load_camera_matrix(pfx_instance* inst) {
    // With no camera matrix the instance keeps the one it had.
    if (inverse_camera_matrix) load_matrix(inst->camera_matrix, *inverse_camera_matrix, nullptr);
}

void draw_current_frame(pfx* e) {
    pfx_instance* inst = &e->instance;
    load_camera_matrix(inst);
    pfx_count_add(inst);
    particle_render(inst, inst->render_mask, pfx_current_frame(e), inst->cur_frame);
}

s32 insert_effect(qxhdr* h, u32) {
    InsertPFXInTranslTree(reinterpret_cast<pfx*>(h));
    return 0;
}

s32 insert_clone(qxhdr* h, u32) {
    InsertPFXCloneInTranslTree(reinterpret_cast<pfx_clone*>(h));
    return 0;
}

// Lists a new record; false (and nothing listed) when no node is free.
bool list_record(qxhdr* h, qxlist* list) {
    return qx_insert(h, list) != nullptr;
}

} // namespace

void pfx_user_item_set(pfx* e, s32 w, qxhdr* record) {
    // The reference takes two consecutive words, so w may be at most PFX_USER_WORDS - 2. A null
    // record stores instance 0.
    e->user[w].p = record;
    e->user[w + 1].u = record ? record->instance : 0;
}

qxhdr* pfx_user_item_get(const pfx* e, s32 w) {
    // The pair is rebuilt as a qxitem so that the usual staleness check decides whether the record
    // is returned.
    const qxitem item = {static_cast<qxhdr*>(e->user[w].p), e->user[w + 1].u};
    return qxitem_get(&item);
}

u32 pfx_particle_memory_size(pfx_instance* inst) {
    if (!pfx_native_is_supported_type(inst->render_mask) || inst->capacity < 0) return 0;
    const u64 cap = static_cast<u64>(inst->capacity);
    const u64 p = pfx_particle_estimate_size(inst);
    const u64 stride = pfx_estimate_render_size(inst) + pfx_shader_estimate_size(inst);
    // Room for one particle state per particle, three render frames, and 16 bytes that cover the
    // alignment gap. With 40 state bytes, a stride of 32 and a capacity of 100 this is 4000 + 9600
    // + 16 = 13616. The sum is made in 64 bits so that a size too large for u32 is seen and
    // reported as 0.
    const u64 size = p * cap + 3 * stride * cap + 16;
    return size > 0xFFFFFFFFull ? 0 : static_cast<u32>(size);
}

void pfx_particle_memory_layout(pfx_instance* inst, u8* block) {
    // Must use the same estimates as pfx_particle_memory_size, or the frames would run past the
    // block; masks and capacity may not change between the two calls.
    const u32 cap = static_cast<u32>(inst->capacity);
    const u32 p = pfx_particle_estimate_size(inst);
    const u32 r = pfx_estimate_render_size(inst);
    const u32 shader = pfx_shader_estimate_size(inst);
    const u32 stride = r + shader;
    pfx_particle_set_memory(inst, block);
    // The frames start on a 16-byte boundary of the block's addresses.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = start + std::size_t(p) * cap;
    // Rounds the address, not the offset, up to 16. A block at 0x1008 with 100 bytes of particle
    // state ends that part at 0x106C, so the frames start at 0x1070, which is block + 104.
    u8* base = block + (((first + 15u) & ~std::uintptr_t(15u)) - start);
    for (s32 f = 0; f < 3; ++f) {
        pfx_set_render_memory(inst, f, base);
        // Render and shader data are interleaved per particle: the shader part begins r bytes into
        // the record, and the stride steps over both.
        inst->frames[f].shader = shader ? base + r : nullptr;
        inst->frames[f].stride = static_cast<s32>(stride);
        base += std::size_t(stride) * cap;
    }
}

void pfx_run_steps(pfx_instance* inst) {
    // The bound is inclusive, so a warm-up of 3 gives four steps on the first call. Clearing the
    // count afterwards leaves one step for each later call.
    for (s32 step = 0; step <= inst->spawn.warmup_steps; ++step) {
        _pfxvm_execute_update(inst, -1, -2);
        _pfxvm_execute_kill(inst);
        pfx_emitter_run_frame(inst);
    }
    inst->spawn.warmup_steps = 0;
}

qxproc* pfx_create_raw_userdata(u32 extra_bytes, u32 user_bytes, s32 capacity, u32 render_mask,
                                u32 prop_mask, pfx_builder_fn builder, u32 pid,
                                f32 (*routine)(), pfx** out) {
    // Cleared first so that every failure below leaves the caller with null.
    if (out) *out = nullptr;
    // Keeps the record size, extra bytes included, within 31 bits.
    if (extra_bytes > 0x7FFFFFFFu - sizeof(pfx)) return nullptr;
    pfx* e = reinterpret_cast<pfx*>(get_qxhdr(&vtbl_pfx, u32(sizeof(pfx)) + extra_bytes));
    if (!e) return nullptr;
    // The flags, references and memory pointer that vdestroy_pfx reads are set before the first
    // failure path that destroys the record.
    e->flags = 0;
    qxitem_clear(&e->proc);
    e->render_matrix = nullptr;
    e->render_words[0].u = e->render_words[1].u = 0;
    e->bound_matrix = nullptr;
    qxitem_clear(&e->render_obj);
    qxitem_clear(&e->emitter_obj);
    e->render_offset = {0.0f, 0.0f, 0.0f};
    e->sort_bias = 0.0f;
    e->wake_tick = 0;
    e->ticks_lived = 0.0f;
    e->time_lived = 0.0f;
    e->particle_memory = nullptr;
    e->frame_stride = 0;

    pfx_instance* inst = &e->instance;
    pfxvm_init(inst);
    inst->user_bytes = user_bytes;
    inst->capacity = capacity;
    inst->render_mask = render_mask;
    inst->prop_mask = prop_mask;
    // Every user word starts at 0 (words 6 to 10 as the float 0.0).
    for (pfx_user_word& w : e->user)
        w.p = nullptr;
    for (s32 w = PFX_USER_FLOAT; w < PFX_USER_FLOAT + 5; ++w)
        e->user[w].f = 0.0f;

    // The builder runs before the memory is sized, so any change it makes to the instance's masks
    // or capacity is counted.
    if (builder) builder(inst);

    const u32 size = pfx_particle_memory_size(inst);
    if (size) e->particle_memory = static_cast<u8*>(get_mem(size));
    // Covers both a refused size of 0 and a failed allocation.
    if (!e->particle_memory) {
        qxhdr_destroy(&e->header);
        return nullptr;
    }
    std::memset(e->particle_memory, 0, size);
    e->frame_stride = pfx_estimate_render_size(inst) + pfx_shader_estimate_size(inst);
    pfx_particle_memory_layout(inst, e->particle_memory);

    // An effect without a routine gets no process, so the result is null even on success; only out
    // tells the caller whether the effect exists.
    if (!routine) {
        if (!list_record(&e->header, &pfx_render_list)) {
            qxhdr_destroy(&e->header);
            return nullptr;
        }
        if (out) *out = e;
        return nullptr;
    }
    const u8 flags = QXPROC_DIES_WITHOUT_DATA;
    qxproc* p = create_qxproc(39, get_qxproc_nostack(&flags), pid, routine, &e->header);
    if (!p) return nullptr; // the kernel destroyed the record
    p->prewake = pfx_pre_wake;
    p->postsleep = pfx_post_sleep;
    // From here the process holds the record as its data and the record refers back to it, so the
    // failure below destroys the process, not the record.
    qxitem_set(&e->proc, &p->header);
    if (!list_record(&e->header, &pfx_render_list)) {
        qxhdr_destroy(&p->header);
        return nullptr;
    }
    if (out) *out = e;
    return p;
}

qxproc* create_pfx(u32 oid, u32 pid, f32 (*routine)(), pfx** out, const pfx_template* t) {
    if (!t) return nullptr;
    pfx* e = nullptr;
    qxproc* p = pfx_create_raw_userdata(0, 0, t->capacity, t->render_mask, t->prop_mask,
                                        t->builder, pid, routine, &e);
    if (out) *out = e;
    if (!p) return nullptr;
    pfx_instance* inst = &e->instance;
    // The effect was already written to out, so a failed binding has to clear it again as well as
    // destroy the process.
    if ((t->flags & PFXT_NEW_EMITTER_OBJ) && !pfx_bind_to_new_obj(e, oid)) {
        qxhdr_destroy(&p->header);
        if (out) *out = nullptr;
        return nullptr;
    }
    inst->accel[0] = t->accel_x;
    inst->accel[1] = t->accel_y;
    inst->accel[2] = t->accel_z;
    // With a size field in the render mask each particle has its own size; otherwise one global
    // size serves the whole instance.
    if (t->render_mask & PFXRM_SIZE) {
        inst->iflags &= ~PFXI_GLOBAL_SIZE;
    } else {
        inst->iflags |= PFXI_GLOBAL_SIZE;
        inst->global_size = t->global_size;
    }
    inst->iflags |= PFXI_INSTANCE_COLOR;
    pfx_native_set_rgba(&inst->rgba, t->red, t->green, t->blue, t->alpha);
    inst->spawn.birth_rate = t->birth_rate;
    inst->capacity = t->capacity;
    inst->spawn.camera_space = t->camera_space;
    // PFXT_CALLER_TEXTURE leaves out the flip-book too, so the caller must set up both.
    if (!(t->flags & PFXT_CALLER_TEXTURE)) {
        if (t->texture_art) zol_pfx_set_texture(inst, t->texture_art);
        if (t->fb_sheet) {
            pfx_texture_animate(inst, t->fb_sheet, t->fb_cell_w, t->fb_cell_h, t->fb_frames,
                                t->fb_ticks);
            // Set after pfx_texture_animate, which fills the flip-book but does not touch its loop
            // field.
            inst->flipbook.loop = t->fb_loop;
        }
    }
    if (t->kill_x_on) pfxvm_kill_on_intersect_plane_x(&inst->program, t->kill_x);
    if (t->kill_y_on) pfxvm_kill_on_intersect_plane_y(&inst->program, t->kill_y);
    if (t->kill_z_on) pfxvm_kill_on_intersect_plane_z(&inst->program, t->kill_z);
    if (t->lifetime) {
        // For -1 the limit is one tick short of a full run: 8 frames of 4 ticks give 8 * 4 - 1 =
        // 31. A lifetime of 0 adds neither the age range nor the age kill.
        const f32 age = t->lifetime == -1
                            ? static_cast<f32>(t->fb_frames) * t->fb_ticks - 1.0f
                            : static_cast<f32>(t->lifetime);
        pfxvm_spawn_line_1f(inst, PFXPP_AGE, static_cast<f32>(t->age_min),
                            static_cast<f32>(t->age_max));
        pfxvm_kill_on_age(&inst->program, age);
    }
    // Compiling comes last, once the kills and the age spawn above have been added.
    if (t->flags & PFXT_COMPILE) pfxvm_compile(inst);
    return p;
}

void pfx_generic_update(pfx* e) {
    _pfxvm_execute_update(&e->instance, -1, -2);
}

void pfx_generic_kill(pfx* e) {
    _pfxvm_execute_kill(&e->instance);
}

f32 pfx_generic_run() {
    // Works only while apfx is set, which pfx_pre_wake does before the process routine runs.
    pfx_run_steps(&apfx->instance);
    return 1.0f;
}

// Publishes the process's effect and its bound objects in the apfx globals, then opens the
// particle frame that pfx_post_sleep closes.
void pfx_pre_wake(qxproc*) {
    apfx = reinterpret_cast<pfx*>(apdata);
    if (!apfx) return;
    apfx_render_obj = nullptr;
    apfx_render_sobj = nullptr;
    // The raw pointer is tested first to tell an effect that was never bound, which goes on
    // running, from one whose object has gone.
    if (apfx->render_obj.object) {
        qxhdr* r = qxitem_get(&apfx->render_obj);
        if (!r) qxproc_die(); // the effect ends with what it is drawn on
        // apfx_obj is set only when the effect is drawn on a game object; for a sub-object it is
        // left alone.
        if (qxobj* o = as_game_object(r)) apfx_render_obj = apfx_obj = o;
        apfx_render_sobj = as_sub_object(r);
    }
    // A lost emitter object does not end the effect; its globals simply stay as pfx_post_sleep
    // left them, null.
    if (qxhdr* m = qxitem_get(&apfx->emitter_obj)) {
        apfx_emitter_obj = as_game_object(m);
        apfx_emitter_sobj = as_sub_object(m);
    }
    pfx_frame_begin(&apfx->instance);
    apfx->wake_tick = exec_tick_ctr;
}

void pfx_post_sleep(qxproc* p) {
    if (apfx) {
        pfx_frame_end(&apfx->instance);
        // Two clocks advance: ticks_lived by the timer cut to a whole number, time_lived by the
        // timer scaled with game_speed. A timer of 2 at speed 0.5 adds 2 and 1.
        apfx->ticks_lived += static_cast<f32>(static_cast<s32>(p->timer));
        apfx->time_lived += p->timer * game_speed;
        apfx = nullptr;
        apfx_obj = nullptr;
    }
    // Cleared even without an effect, so the next effect to wake cannot inherit these objects.
    apfx_render_obj = nullptr;
    apfx_emitter_obj = nullptr;
    apfx_render_sobj = nullptr;
    apfx_emitter_sobj = nullptr;
}

void vdestroy_pfx(qxhdr* h) {
    pfx* e = reinterpret_cast<pfx*>(h);
    if (!mark_destroyed(e, &e->emitter_obj)) return;
    // The block also holds the three render frames, so its release is delayed while the record
    // itself goes at once.
    if (e->particle_memory) free_mem_delayed(e->particle_memory, 3);
    e->particle_memory = nullptr;
    free_mem(e);
}

void vdestroy_pfx_clone(qxhdr* h) {
    pfx_clone* c = reinterpret_cast<pfx_clone*>(h);
    // second_obj takes the place of the emitter object under PFX_OWNS_EMITTER_OBJ. The source
    // effect is only weakly referenced and is left alive.
    if (mark_destroyed(c, &c->second_obj)) free_mem(c);
}

// ---- bindings ----

qxobj* pfx_bind_to_new_obj(pfx* e, u32 oid) {
    qxobj* o = get_qxobj_frame(oid, nullptr);
    if (!o) return nullptr;
    // The new object belongs to the effect and is destroyed with it.
    e->flags |= PFX_OWNS_EMITTER_OBJ;
    qxitem_set(&e->emitter_obj, &o->header);
    e->instance.spawn.emitter_matrix = frame_matrix_of(o);
    insert_particle_qxobj(o);
    return o;
}

void pfx_bind_emitter_to_obj(pfx* e, qxobj* obj, s32 owns) {
    set_owns(&e->flags, PFX_OWNS_EMITTER_OBJ, owns);
    // A null object is accepted here and unbinds the emitter, leaving a null reference and a null
    // matrix.
    qxitem_set(&e->emitter_obj, obj ? &obj->header : nullptr);
    e->instance.spawn.emitter_matrix = frame_matrix_of(obj);
}

void pfx_bind_emitter_to_obj_bone(pfx* e, qxobj* obj, s32 bone) {
    const RwMatrix* m = bone_matrix_of(obj, bone);
    // An object without that bone leaves the earlier binding untouched. A successful bone binding
    // never takes ownership.
    if (!m) return;
    e->flags &= ~PFX_OWNS_EMITTER_OBJ;
    qxitem_set(&e->emitter_obj, &obj->header);
    e->instance.spawn.emitter_matrix = m;
}

namespace {

void bind_render(pfx* e, qxhdr* obj, const RwMatrix* m) {
    qxitem_set(&e->render_obj, obj);
    e->render_matrix = e->bound_matrix = m;
    // The callback makes render_pfx copy the matrix at drawing time, so movement after the binding
    // is picked up.
    e->instance.transform_cb = apfx_set_transform_matrix;
}

} // namespace

void pfx_bind_render_to_obj(pfx* e, qxobj* obj, s32 owns) {
    // Unlike the emitter binding, a null object changes nothing here.
    if (!obj) return;
    set_owns(&e->flags, PFX_OWNS_RENDER_OBJ, owns);
    bind_render(e, &obj->header, frame_matrix_of(obj));
}

void pfx_bind_render_to_obj_bone(pfx* e, qxobj* obj, s32 bone) {
    const RwMatrix* m = bone_matrix_of(obj, bone);
    if (!m) return;
    e->flags &= ~PFX_OWNS_RENDER_OBJ;
    bind_render(e, &obj->header, m);
}

void pfx_bind_render_to_sobj(pfx* e, qxsobj* s, s32 owns) {
    if (!s) return;
    set_owns(&e->flags, PFX_OWNS_RENDER_OBJ, owns);
    // A sub-object is placed by its frame's world matrix, whereas a game object uses the frame's
    // own matrix. Without a frame the matrix is null and apfx_set_transform_matrix leaves the
    // render frame as it is.
    bind_render(e, &s->header, s->frame ? RwFrameGetLTM(s->frame) : nullptr);
}

void apfx_set_transform_matrix() {
    pfx* e = apfx;
    if (!e || !e->bound_matrix) return;
    load_matrix(pfx_current_frame(e)->matrix, *e->bound_matrix,
                (e->flags & PFX_RENDER_OFFSET) ? &e->render_offset : nullptr);
}

// ---- clones ----

pfx_clone* pfx_create_clone(pfx* e) {
    pfx_clone* c = reinterpret_cast<pfx_clone*>(get_qxhdr(&vtbl_pfx_clone, sizeof(pfx_clone)));
    if (!c) return nullptr;
    c->flags = 0;
    qxitem_set(&c->source, e ? &e->header : nullptr);
    // A clone is listed at once but render_pfx_clone skips it until a binding gives it a matrix.
    c->matrix = nullptr;
    qxitem_clear(&c->render_obj);
    qxitem_clear(&c->second_obj);
    c->offset = {0.0f, 0.0f, 0.0f};
    c->sort_bias = 0.0f;
    if (!list_record(&c->header, &pfx_clone_render_list)) {
        qxhdr_destroy(&c->header);
        return nullptr;
    }
    return c;
}

qxobj* pfx_clone_bind_render_to_new_obj(pfx_clone* c, u32 oid) {
    qxobj* o = get_qxobj_frame(oid, nullptr);
    if (!o) return nullptr;
    c->flags |= PFX_OWNS_RENDER_OBJ;
    qxitem_set(&c->render_obj, &o->header);
    c->matrix = frame_matrix_of(o);
    insert_particle_qxobj(o);
    return o;
}

void pfx_clone_bind_render_to_sobj(pfx_clone* c, qxsobj* s, s32 owns) {
    if (!s) return;
    set_owns(&c->flags, PFX_OWNS_RENDER_OBJ, owns);
    qxitem_set(&c->render_obj, &s->header);
    c->matrix = s->frame ? RwFrameGetLTM(s->frame) : nullptr;
}

// ---- drawing ----

pfx_render_frame* pfx_current_frame(pfx* e) {
    const s32 f = e->instance.cur_frame;
    // An index outside the three frames selects frame 0, so the result is never null.
    return &e->instance.frames[f >= 0 && f < 3 ? f : 0];
}

// Has to run before the effects are rendered, since drawing loads the camera matrix fetched here.
// Without a camera or its frame nothing is queued.
void insert_PFXlist_in_transl_tree() {
    RwCamera* camera = kit::current_camera();
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    inverse_camera_matrix = frame ? RwFrameGetLTM(frame) : nullptr;
    if (!inverse_camera_matrix) return;
    apply_to_qxlist(insert_effect, &pfx_render_list);
    apply_to_qxlist(insert_clone, &pfx_clone_render_list);
}

void pfx_start_batch() {}
void pfx_end_batch() {}

void render_pfx(pfx* e) {
    if (e->instance.transform_cb) {
        // The callback takes its effect from apfx, which is null again afterwards; a routine still
        // relying on apfx must not call this.
        apfx = e;
        e->instance.transform_cb();
        apfx = nullptr;
    }
    draw_current_frame(e);
}

void render_pfx_clone(pfx_clone* c) {
    pfx* source = reinterpret_cast<pfx*>(qxitem_get(&c->source));
    // The source may have been destroyed since the clone was made; the weak reference then yields
    // null and the clone is skipped.
    if (!c->matrix || !source) return;
    pfx_render_frame* frame = pfx_current_frame(source);
    f32 saved[4][4];
    std::memcpy(saved, frame->matrix, sizeof saved);
    // The source's transform callback is not run here, as it would overwrite the clone's matrix.
    // The saved matrix goes back after the draw so that the source's frame is unchanged for
    // others.
    load_matrix(frame->matrix, *c->matrix, &c->offset);
    draw_current_frame(source);
    std::memcpy(frame->matrix, saved, sizeof saved);
}
