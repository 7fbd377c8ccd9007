#pragma once
// Cloth: the loose parts of a costume are bones that are simulated instead of animated. Each
// simulated bone is a point (Verlet style: its velocity is the difference of its last two
// positions) pulled toward where its parent would carry it rigidly, swinging with its own
// damping and gravity, held at its length from its parent, tied to other points by springs and
// pushed out of cylinders and half-spaces that ride on body bones. The result is written back
// into the bone's world and object-space matrices, from which the skin is drawn.
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwMatrix.h"

struct qxobj;
struct qxbone;

inline constexpr u32 PID_CLOTH = 0x5003;
inline constexpr s32 PRIORITY_CLOTH = 20;

// cloth_bone::flags
inline constexpr u32 CLOTH_OWN_FLOOR = 0x80000000u;
// The lowest y of a bone without a floor of its own, above the object's floor height.
inline constexpr f32 CLOTH_DEFAULT_FLOOR = 0.1f;
inline constexpr u32 CLOTH_MAX_EXTRA_POINTS = 2;
inline constexpr u32 CLOTH_COLL_MAX_MEMBERS = 12;

struct cloth_bone {
    s32 num_extra_points;
    f32 extra_softness; // an extra point's hit moves the bone by (1 - softness) of its push
    f32 anchor_pull;    // fraction of the distance to the desired position added per tick
    f32 velocity_keep;  // fraction of the velocity kept per tick at game speed 1
    f32 contact_keep;   // velocity kept under full contact
    f32 mass;           // weight of this end in a spring
    f32 gravity;        // y velocity change per tick at game speed 1
    f32 give;           // part of a length error left; weight as the moving parent of a stretch
    f32 floor_height;   // with CLOTH_OWN_FLOOR, the lowest world y
    s32 state;          // 1: simulated
    u32 flags;
    cloth_bone* aim; // when set, the bone points at this one
    qxbone* bone;
    f32 rest_length;
    f32 contact_depth; // deepest cylinder penetration of the tick
    f32 current_length;
    RwV3d coll_offset; // bone space, added before a cylinder's push direction is taken
    RwV3d extra_points[CLOTH_MAX_EXTRA_POINTS]; // bone space
    RwV3d rest_offset;
    RwV3d rest_dir;
    RwV3d desired_pos;
    RwV3d new_pos;
    RwV3d velocity;
};

// A row of a cloth-bone table: the tag (matched by its low 12 bits) and p0 to p7.
struct cloth_bone_row {
    u32 tag;
    f32 p[8];
    u32 unused;
};

// A spring: generic process data on the object's spring list.
struct cloth_force {
    qxhdr header;
    cloth_bone* a;
    cloth_bone* b;
    f32 rest_length;
    f32 stiffness;
};

// The colliders' operation tables add the collision step after the common slots.
struct cloth_coll_vtbl {
    qxvtbl base;
    void (*collide)(qxhdr* coll);
};

using cloth_point_test = void (*)();

// A cylinder around a bone's segment, from its pos_parent's position to its own; t runs along
// the axis from the pos_parent.
struct cloth_coll {
    qxhdr header;
    qxbone* bone;
    f32 radius;
    f32 lower; // t bounds
    f32 upper;
    cloth_point_test point_test;
    u32 num_members;
    cloth_bone* members[CLOTH_COLL_MAX_MEMBERS];
};

// A half-space: members are pushed to the side the normal points to. Point and normal are in
// the bone's space.
struct cloth_coll_plane {
    qxhdr header;
    qxbone* bone;
    u32 num_members;
    cloth_bone* members[CLOTH_COLL_MAX_MEMBERS];
    RwV3d normal;
    RwV3d point;
};

// A third kind that nothing makes; the update skips it.
struct cloth_coll_volume {
    qxhdr header;
};

extern const cloth_coll_vtbl vtbl_cloth_coll;
extern const cloth_coll_vtbl vtbl_cloth_coll_plane;
extern const cloth_coll_vtbl vtbl_cloth_coll_volume;

// Module state, valid during one qxobj_update_cloth or obj_zero_cloth.
extern qxobj* cloth_obj;
extern RwMatrix cloth_obj_mat;
extern RwMatrix cloth_obj_mat_inv;
extern cloth_bone* cloth_cur_bone;
extern cloth_coll* cloth_coll_cur;
extern qxbone* cloth_coll_bone;
extern f32 cloth_coll_radius_sq;
extern RwV3d cloth_coll_bone_uv;
extern RwV3d v_ccb_to_coll_pt;
extern RwV3d v_cc_cross;
extern RwV3d pt_displacement_v;

extern qxlist cloth_qxobj_list;

// Set-up, once per model: start_cloth_bones, then the costume's set-up.
void start_cloth_bones(qxobj* obj);
void cloth_bones_init_by_tbl(qxobj* obj, const cloth_bone_row* table, s32 rows);
void cloth_bone_init_data(cloth_bone* cb, const f32* p);
// The first cloth bone in array order whose tag has the low 12 bits of tag; 0 when none.
cloth_bone* find_cloth_bone(qxobj* obj, u32 tag);
cloth_force* insert_cloth_force(qxobj* obj, u32 tag_a, u32 tag_b, f32 rest_length, f32 stiffness);
cloth_force* insert_cloth_force_bones(qxobj* obj, cloth_bone* a, cloth_bone* b, f32 rest_length,
                                      f32 stiffness);
// Callers pass a bone index below the bone count.
cloth_coll* insert_cloth_coll(qxobj* obj, s32 bone, f32 radius);
cloth_coll_plane* insert_cloth_coll_plane(qxobj* obj, s32 bone, f32 px, f32 py, f32 pz, f32 nx,
                                          f32 ny, f32 nz);
void set_coll_offset(cloth_bone* cb, f32 x, f32 y, f32 z);
void set_coll_offset_xz(cloth_bone* cb, f32 x, f32 z);

void vdestroy_cloth_coll(qxhdr* coll);
void vdestroy_cloth_coll_plane(qxhdr* coll);
void vdestroy_cloth_coll_volume(qxhdr* coll);

// The point tests of a cylinder, on the current cloth bone.
void cloth_coll_point_cyl_rel();
void cloth_coll_point_cyl_abs();
void cloth_coll_point_cyl_inside();
// The shape tests of a point against the current cylinder: 1 and pt_displacement_v on a hit.
s32 collide_pt_against_coll_bone_rel_GX(const RwV3d* x);
s32 collide_pt_against_coll_bone_abs_GX(const RwV3d* x);
s32 collide_pt_against_coll_bone_inside_GX(const RwV3d* x);

// Per tick.
qxproc* start_cloth_proc();
f32 p_cloth();
void qxobj_update_cloth(qxobj* obj);
void calc_cloth_dwp(cloth_bone* cb);
void calc_cloth_stretch(cloth_bone* cb);
void do_cloth_force(cloth_force* f);
void do_cloth_colls(qxhdr* coll);
void set_cloth_pos(cloth_bone* cb);

// Every cloth bone at its rest place under the current pose, without velocity.
void obj_zero_cloth(qxobj* obj);
// Moves the cloth along with an object placed elsewhere, adding no velocity.
void obj_translate_cloth(qxobj* obj, const RwV3d* displacement);
// The cloth has no wind.
void start_wind();
