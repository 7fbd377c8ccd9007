#pragma once
// Game objects: up to two kit clumps and a frame, moved once per tick by the object process and
// drawn with the light lists their mask selects; and the headers that let a plain heap block or
// a kit light hang on a list and die with it.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RpClump.h"

struct qxbone;
struct cloth_bone;
struct mirror_map;
struct qxsobj;

// Motion flags (first byte).
inline constexpr u8 QXOBJ_POS_DIRTY = 0x80;
inline constexpr u8 QXOBJ_POS_ALWAYS = 0x40;
inline constexpr u8 QXOBJ_VELOCITY = 0x20;
inline constexpr u8 QXOBJ_ANG_DIRTY = 0x10;
inline constexpr u8 QXOBJ_ANG_ALWAYS = 0x08;
inline constexpr u8 QXOBJ_SPIN = 0x04;
inline constexpr u8 QXOBJ_SCALE = 0x02;
inline constexpr u8 QXOBJ_GRAVITY = 0x01;

// Placement flags (second byte).
inline constexpr u8 QXOBJ_GROUNDING = 0x80;
inline constexpr u8 QXOBJ_GROUND_PULL = 0x40;
inline constexpr u8 QXOBJ_HEAD_TRACKING = 0x02;
inline constexpr u8 QXOBJ_BILLBOARD = 0x01;

// State flags (third byte).
inline constexpr u8 QXOBJ_MIRRORED = 0x40;
inline constexpr u8 QXOBJ_HIDDEN = 0x20;
inline constexpr u8 QXOBJ_FRAME_ONLY = 0x10;
inline constexpr u8 QXOBJ_OWNS_FRAME = 0x08;
inline constexpr u8 QXOBJ_BONE_PLACEMENT = 0x01;

// Extra flags (fourth byte).
inline constexpr u8 QXOBJ_ROOT_YAW_START = 0x80;
inline constexpr u8 QXOBJ_ROOT_YAW_TRANSFER = 0x40;
inline constexpr u8 QXOBJ_NO_GAME_SPEED = 0x10;

// The kit's identity bit of a matrix, cleared whenever game code writes one.
inline constexpr u32 QX_MATRIX_IDENTITY = 0x20000;
// The frame private flag of a billboarded atomic's frame.
inline constexpr u8 QX_FRAME_BILLBOARD = 0x20;

// A row of a ground table; a negative bone ends the table.
struct ground_row {
    s32 bone;
    f32 v[4];
};

struct qxobj {
    qxhdr header;
    u8 motion_flags;
    u8 placement_flags;
    u8 state_flags;
    u8 extra_flags;
    u32 oid; // the object's role, not unique
    s32 num_clumps;
    RpClump* clump[2]; // the first is the main one
    RwFrame* frame;
    qxlist owned_list; // resources that die with the object
    u32 light_mask;
    f32 gravity;
    s32 placement_bone;
    qxitem parent;
    qxlist attached_list; // child objects destroyed with this one
    qxbone* bones;
    s32 num_bones;
    f32 root_yaw_base;
    f32 last_root_yaw;
    const ground_row* ground_table;
    f32 floor_height;
    cloth_bone* cloth_bones; // freed with free_mem
    s32 num_cloth_bones;
    qxlist cloth_forces;
    qxlist cloth_colliders;
    qxlist sobj_list;
    const mirror_map* mirror_bone_table;
    RwV3d placement_target;
    RwV3d pos;
    RwV3d vel; // units per tick
    RwV3d ang; // about X, Y, Z, radians
    RwV3d spin;
    RwV3d scale;
};

extern const qxvtbl vtbl_qxobj;

extern qxlist fgnd_qxobj_list;
extern qxlist particle_qxobj_list;
extern qxlist bone_hierarchy_qxobj_list;
extern f32 obj_game_speed;
extern u32 f_render_all_atomics;
extern u32 oid_to_kill;
extern u32 oid_to_kill_mask;

// Creation and lists.
// A new object placed by frame, or by a frame of its own when frame is 0; or 0.
qxobj* get_qxobj_frame(u32 oid, RwFrame* frame);
qxobj* get_qxobj(u32 oid, RpClump* clump);
qxptr* insert_fgnd_qxobj(qxobj* obj);
qxptr* insert_particle_qxobj(qxobj* obj);
qxptr* insert_bone_hierarchy_qxobj(qxobj* obj);
// Empties the object, light and effect lists and starts the object process.
void start_obj_proc();

// Per tick and drawing.
f32 p_obj();
void update_qxobj(qxobj* obj);
void update_obj_pos(qxobj* obj);
RpAtomic* AtomicFaceCamera(RpAtomic* atomic);
void render_fgnd_qxobjs();
void render_qxobj(qxobj* obj);
RpAtomic* render_qxatomic(RpAtomic* atomic);
void obj_set_rw_lights(qxobj* obj); // obj may be 0
void force_rw_lights();

void hide_obj(qxobj* obj);
void unhide_obj(qxobj* obj);

// Resource headers.
struct qxx_mem {
    qxhdr header;
    void* block; // owned: freed with the header
};

struct qxx_rplight {
    qxhdr header;
    RpLight* light; // owned: destroyed with its frame
};

extern const qxvtbl vtbl_qxx_mem;
extern const qxvtbl vtbl_qxx_rplight;
qxx_mem* get_qxx_mem(void* block);
void vdestroy_qxx_mem(qxhdr* mem);
qxx_rplight* get_qxx_rplight(RpLight* light);
void vdestroy_qxx_rplight(qxhdr* light);
qxptr* bind_rplight_to_obj(RpLight* light, qxobj* obj);
qxx_rplight* find_qxx_rplight_in_obj(qxobj* obj);

// Destruction.
void vdestroy_qxobj(qxhdr* obj);
void destroy_qxobj(qxobj* obj);
void destroy_clump(RpClump* clump);
RpAtomic* atomic_null_texture_pointers(RpAtomic* atomic, void* data);
RpMaterial* material_null_texture_pointer(RpMaterial* material, void* data);
void destroy_qxobjs_oid(u32 oid);

// Scale scripts: consecutive keys ending with a key flagged SCALE_KEY_END.
inline constexpr u32 SCALE_KEY_END = 0x10000;
inline constexpr u32 SCALE_KEY_APPLY = 0x40000;
inline constexpr u32 SCALE_KEY_EASE_SIN = 0x400000;
inline constexpr u32 SCALE_KEY_EASE_COS = 0x800000;

struct scale_key {
    u32 flags;
    RwV3d target;
    f32 duration; // ticks
};

struct qxpdata_scale {
    qxhdr header;
    qxitem obj;
    const scale_key* script;
    const scale_key* cursor;
    RwV3d start;
    f32 timer;
};

// Move-to-point flags.
inline constexpr u32 MOVE_NO_EASE_IN = 0x1;
inline constexpr u32 MOVE_NO_EASE_OUT = 0x2;
inline constexpr u32 MOVE_NO_WAIT = 0x4;

struct qxpdata_move_obj {
    qxhdr header;
    qxitem obj; // taken when the move is asked for
    RwV3d target;
    s32 frames;
    u32 flags;
};

inline constexpr u32 PID_OBJ = 0x5001;
inline constexpr u32 PID_SCALE = 0x5022;
inline constexpr u32 PID_MOVE_OBJ = 0x2030;

qxpdata_scale* start_scale_proc(qxobj* obj, const scale_key* script);
f32 p_scale();
// Moves the object (whose velocity flag must be set) to point over frames ticks; unless
// MOVE_NO_WAIT, the calling coroutine sleeps those ticks.
void move_obj_to_point(qxobj* obj, const RwV3d* point, s32 frames, u32 flags);
f32 p_move_obj();
