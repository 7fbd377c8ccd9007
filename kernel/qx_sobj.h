#pragma once
// Sub-objects (one per atomic that needs handling of its own) and game materials (one per kit
// material that is recoloured or faded), made on demand from the plug-in words of the model.
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"

struct ani_texture_control;

// Motion flags: as for game objects, but bit 0x01 is back-face culling.
inline constexpr u8 QXSOBJ_BACKFACE_CULL = 0x01;

// Render flags.
inline constexpr u8 QXSOBJ_NO_ZWRITE = 0x80;
inline constexpr u8 QXSOBJ_NO_ZTEST = 0x40;
inline constexpr u8 QXSOBJ_BILLBOARD = 0x20;
inline constexpr u8 QXSOBJ_NEVER_CULLED = 0x10;

// Slot 5 of the sub-object table updates it.
struct qxsobj_vtbl {
    qxvtbl base;
    void (*update)(qxhdr* sobj);
};

struct qxsobj {
    qxhdr header;
    u8 motion_flags;
    u8 render_flags;
    u32 blend; // 0: the default; else source blend << 16 | destination blend
    u32 atomic_word;
    RpAtomic* atomic;
    RwFrame* frame;
    qxobj* owner;
    qxitem user_data; // destroyed with the sub-object
    f32 sort_bias;    // added to the depth in the translucent pass
    qxlist materials;
    RwV3d pos; // in the frame's parent space
    RwV3d vel;
    RwV3d ang;
    RwV3d spin;
    RwV3d scale;
};

inline constexpr u8 QXMATERIAL_FLAG = 0x80;

struct qxmaterial {
    qxhdr header;
    u8 flags;
    u32 id;
    RpMaterial* material;
    RwRGBA color;
    f32 depth_offset;
};

struct qxpdata_fade_material {
    qxhdr header;
    qxitem obj;
    qxmaterial* material;
    f32 step; // colour change per tick
    s32 ticks;
    f32 acc; // the fraction carried
};

inline constexpr u32 PID_FADE_MATERIAL = 0x5010;

extern const qxsobj_vtbl vtbl_qxsobj;
extern const qxvtbl vtbl_qxmaterial;

// Records.
qxsobj* get_qxsobj(RwFrame* frame);
qxmaterial* get_qxmaterial(RpMaterial* material);
void vdestroy_qxsobj(qxhdr* sobj);
void destroy_sobj(qxsobj* s);
void vdestroy_qxmaterial(qxhdr* material);
void update_qxsobj(qxsobj* s);
void vupdate_qxsobj(qxhdr* sobj);
// Slot 5 of every sub-object of a list; an apply_to_qxlist routine.
s32 update_qxhdr_sobj(qxhdr* obj, u32 instance);

// Creating sub-objects.
struct sobj_create_context {
    qxobj* obj;
    u32 id;
    u32 mask;
    qxsobj* result;
};
RpAtomic* atomic_create_sobj_callback(RpAtomic* atomic, void* context);
void obj_create_sobjs(qxobj* obj);
qxsobj* obj_create_sobj_by_id(qxobj* obj, u32 id);
qxsobj* clone_sobj(qxsobj* s);

// Finding and walking.
qxsobj* obj_first_sobj(qxobj* obj);
qxsobj* obj_find_sobj_by_id(qxobj* obj, u32 id);
RpAtomic* obj_find_atomic_by_id(qxobj* obj, u32 id);
RpAtomic* obj_get_1st_atomic(qxobj* obj);
RpAtomic* get_xth_atomic_from_clumps_list(RpClump* clump, s32 x);
s32 obj_scan_for_transl_atomic(qxobj* obj);
RpMaterial* obj_find_material_with_texture(qxobj* obj, const char* name);

// Render settings.
void obj_clear_backface_cull(qxobj* obj);
void obj_set_backface_cull(qxobj* obj);
void obj_set_z_offsets(qxobj* obj, f32 bias);
void obj_force_culling_off(qxobj* obj);
void sobj_use_material_color(qxsobj* s);

// Showing and hiding.
void hide_atomic(RpAtomic* atomic);
void unhide_atomic(RpAtomic* atomic);
void hide_sobj(qxsobj* s);
void unhide_sobj(qxsobj* s);

// Materials.
struct qxmaterial_create_context {
    qxsobj* sobj;
    u32 id;
    u32 skip_mask;
    u32 match_mask;
    qxmaterial* result;
};
RpMaterial* material_create_qxmaterial_callback(RpMaterial* material, void* context);
qxmaterial* sobj_create_qxmaterial_by_id(qxsobj* s, u32 m);
void obj_create_qxmaterials(qxobj* obj);
qxmaterial* obj_find_qxmaterial_by_id(qxobj* obj, u32 m);
void obj_set_qxmaterial_fade(qxobj* obj, u32 m, u8 v);
qxproc* fade_qxmaterial(qxobj* obj, u32 part, u32 m, s32 ticks, f32 step);
f32 p_fade_material();

// Colours of the whole first clump.
void obj_set_color_for_all_materials(qxobj* obj, const RwRGBA* colour, s32 lit);
RpAtomic* set_atomic_material_color(RpAtomic* atomic, void* colour);
RpAtomic* set_atomic_material_color_no_light(RpAtomic* atomic, void* colour);
RpMaterial* material_set_color(RpMaterial* material, void* colour);

// Animated textures.
ani_texture_control* replace_sobj_texture_with_wiff(qxsobj* s, u32 art, const char* x);
ani_texture_control* replace_obj_texture_with_wiff(qxobj* obj, u32 art, const char* x);

// 1 when p lies on the side of the camera object it looks toward.
s32 is_pt_on_view_side_of_cam(const RwV3d* p);
