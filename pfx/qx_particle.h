#pragma once
// Effect records: one particle program state, its particle memory and the bindings that place it,
// run by a no-stack process at priority 39 and drawn from pfx_render_list every frame. Effect
// clones draw an effect's particles a second time at another matrix; pebbles draw one atomic
// many times.
#include "kernel/qx_struct.h"
#include "pfx/particle.h"
#include "pfx/qx_pebble.h"
#include "platform/kit3d/RwMatrix.h"

struct qxproc;
struct qxobj;
struct qxsobj;

// Effect flags.
inline constexpr u8 PFX_DESTROYED = 0x80;
inline constexpr u8 PFX_OWNS_RENDER_OBJ = 0x40;
inline constexpr u8 PFX_OWNS_EMITTER_OBJ = 0x20;
inline constexpr u8 PFX_RENDER_OFFSET = 0x10; // render_offset applied at drawing

// One of the seventeen words an effect's own routines keep (numbered 0 to 16).
union pfx_user_word {
    s32 i;
    u32 u;
    f32 f;
    void* p;
};
inline constexpr s32 PFX_USER_WORDS = 17;
// The groups the effect families address the words by: a weak reference in words 0 and 1
// (pfx_user_item_*), four integers, five floats, three further floats and a fighter record.
inline constexpr s32 PFX_USER_OBJ = 0;
inline constexpr s32 PFX_USER_INT = 2;
inline constexpr s32 PFX_USER_FLOAT = 6;
inline constexpr s32 PFX_USER_POINT = 11;
inline constexpr s32 PFX_USER_REC = 14;

struct pfx {
    qxhdr header;
    u8 flags;
    qxitem proc;
    const RwMatrix* render_matrix; // the drawing binding's matrix, for the effect's routines
    pfx_user_word render_words[2];
    const RwMatrix* bound_matrix; // copied into the current render frame at drawing
    qxitem render_obj;
    qxitem emitter_obj;
    RwV3d render_offset; // along the bound matrix's axes, with PFX_RENDER_OFFSET
    f32 sort_bias;
    u32 wake_tick;
    f32 ticks_lived;
    f32 time_lived;
    u8* particle_memory; // freed 3 frames after the record
    u32 frame_stride;
    pfx_instance instance;
    pfx_user_word user[PFX_USER_WORDS];
    // The creator's extra bytes follow (pfx_extra).
};

inline u8* pfx_extra(pfx* effect) {
    return reinterpret_cast<u8*>(effect + 1);
}
// A weak reference kept in two user words: the record in word w, its instance number in w + 1.
void pfx_user_item_set(pfx* effect, s32 w, qxhdr* record);
qxhdr* pfx_user_item_get(const pfx* effect, s32 w);

using pfx_builder_fn = void (*)(pfx_instance* inst);

// Template flags.
inline constexpr u32 PFXT_NEW_EMITTER_OBJ = 0x1;
inline constexpr u32 PFXT_COMPILE = 0x2;
inline constexpr u32 PFXT_CALLER_TEXTURE = 0x4;

// A row of an effect template table.
struct pfx_template {
    u32 flags;
    u32 render_mask;
    u32 prop_mask;
    f32 accel_x, accel_y, accel_z;
    f32 global_size; // used only when render_mask lacks the size field
    f32 red, green, blue, alpha;
    s32 birth_rate;
    s32 capacity;
    s32 camera_space;
    u32 texture_art; // from the shared-art slot; 0 none
    s32 fb_sheet;    // flip-book sheet size in pixels; 0 no flip-book
    s32 fb_cell_w;
    s32 fb_cell_h;
    s32 fb_frames;
    f32 fb_ticks;
    s32 fb_loop;
    s32 kill_x_on, kill_y_on, kill_z_on;
    f32 kill_x, kill_y, kill_z;
    s32 lifetime; // 0 no age kill; -1 one run of the flip-book; else ticks
    s32 age_min, age_max;
    pfx_builder_fn builder;
};

struct pfx_clone {
    qxhdr header;
    u8 flags;
    qxitem source; // the effect drawn; a weak reference, so a reused address is not taken for it
    const RwMatrix* matrix; // null: not drawn
    qxitem render_obj;
    qxitem second_obj;
    RwV3d offset;
    f32 sort_bias;
};

extern const qxvtbl vtbl_pfx;
extern const qxvtbl vtbl_pfx_clone;

void vdestroy_pfx(qxhdr* effect);
void vdestroy_pfx_clone(qxhdr* clone);

// The live effects and clones; the nodes own the records.
extern qxlist pfx_render_list;
extern qxlist pfx_clone_render_list;

// Set while one effect's routine runs (and around its render-time callback: apfx only).
extern pfx* apfx;
extern qxobj* apfx_obj;
extern qxobj* apfx_render_obj;
extern qxsobj* apfx_render_sobj;
extern qxobj* apfx_emitter_obj;
extern qxsobj* apfx_emitter_sobj;

// The current camera's world matrix, taken once per frame before the effects are sorted.
extern const RwMatrix* inverse_camera_matrix;

// The ground-effect templates.
extern void* small_ground_fx;
extern void* large_ground_fx;
// The freeze effect's light and process per fighter (pfx/fx.h's freeze_player).
extern qxitem p1_freeze_light_item;
extern qxitem p2_freeze_light_item;
extern qxitem p1_freeze_proc_item;
extern qxitem p2_freeze_proc_item;

// Creation. Both return the effect's process or 0, and write the record (or null) through out.
qxproc* pfx_create_raw_userdata(u32 extra_bytes, u32 user_bytes, s32 capacity, u32 render_mask,
                                u32 prop_mask, pfx_builder_fn builder, u32 pid,
                                f32 (*routine)(), pfx** out);
qxproc* create_pfx(u32 oid, u32 pid, f32 (*routine)(), pfx** out, const pfx_template* tmpl);

// The particle memory of an instance whose masks and capacity are set: its size in bytes (0 for
// an unsupported render mask or a size past 32 bits), and its layout in a cleared block of that
// size.
u32 pfx_particle_memory_size(pfx_instance* inst);
void pfx_particle_memory_layout(pfx_instance* inst, u8* block);
// warmup_steps + 1 steps of update, kill and emit; then no warm-up.
void pfx_run_steps(pfx_instance* inst);

f32 pfx_generic_run();
void pfx_generic_update(pfx* effect);
void pfx_generic_kill(pfx* effect);
void pfx_pre_wake(qxproc* proc);
void pfx_post_sleep(qxproc* proc);

// Emitter bindings.
qxobj* pfx_bind_to_new_obj(pfx* effect, u32 oid);
void pfx_bind_emitter_to_obj(pfx* effect, qxobj* obj, s32 owns);
void pfx_bind_emitter_to_obj_bone(pfx* effect, qxobj* obj, s32 bone);
// Drawing bindings.
void pfx_bind_render_to_obj(pfx* effect, qxobj* obj, s32 owns);
void pfx_bind_render_to_obj_bone(pfx* effect, qxobj* obj, s32 bone);
void pfx_bind_render_to_sobj(pfx* effect, qxsobj* sobj, s32 owns);
// The drawing binding's render-time callback; the effect is in apfx.
void apfx_set_transform_matrix();

// Clones.
pfx_clone* pfx_create_clone(pfx* effect);
qxobj* pfx_clone_bind_render_to_new_obj(pfx_clone* clone, u32 oid);
void pfx_clone_bind_render_to_sobj(pfx_clone* clone, qxsobj* sobj, s32 owns);

// Drawing.
void insert_PFXlist_in_transl_tree();
void pfx_start_batch();
void pfx_end_batch();
void render_pfx(pfx* effect);
void render_pfx_clone(pfx_clone* clone);
pfx_render_frame* pfx_current_frame(pfx* effect);
