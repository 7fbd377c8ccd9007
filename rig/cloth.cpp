/*
 * Moves the loose bones of the objects on cloth_qxobj_list one tick at a time. p_cloth walks the
 * list, and qxobj_update_cloth takes an object through integration, length correction, springs,
 * colliders and write-back. The passes before the write-back change new_pos and leave the bone's
 * matrices alone; set_cloth_pos then commits new_pos and derives the next velocity. The current
 * object, collider and bone travel between the steps in module globals, so set_module_object has
 * to succeed first and two objects can't be worked on at once. start_cloth_proc empties the list,
 * so it has to run before start_cloth_bones adds objects.
 */
#include "rig/cloth.h"

#include "kernel/gxMat.h"
#include "kernel/gxMath.h"
#include "kernel/gxQuat.h"
#include "kernel/gxVect.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "platform/mtx/PSVec.h"
#include "rig/bones.h"
#include "rig/weapon.h"

#include <cstring>

qxobj* cloth_obj = nullptr;
RwMatrix cloth_obj_mat = {};
RwMatrix cloth_obj_mat_inv = {};
cloth_bone* cloth_cur_bone = nullptr;
cloth_coll* cloth_coll_cur = nullptr;
qxbone* cloth_coll_bone = nullptr;
// Kept squared so that the shape tests can compare it with the squared distance from measure
// without taking a root.
f32 cloth_coll_radius_sq = 0.0f;
RwV3d cloth_coll_bone_uv = {};
RwV3d v_ccb_to_coll_pt = {};
RwV3d v_cc_cross = {};
// Written by a shape test that hits and read by point_test right after; following a miss it still
// holds an older push.
RwV3d pt_displacement_v = {};

qxlist cloth_qxobj_list = nullptr;

namespace {

void collide_cylinder(qxhdr* coll);
void collide_plane(qxhdr* coll);
void collide_nothing(qxhdr*) {}

// A bone with this flag is left out of integration, length correction and write-back, and a
// collider riding on it pushes nothing.
constexpr u8 kHiddenInEffect = BONE_HIDDEN_IN_EFFECT;

inline RwV3d sub(const RwV3d& a, const RwV3d& b) {
    RwV3d r;
    PSVECSubtract(&a, &b, &r);
    return r;
}
inline RwV3d add(const RwV3d& a, const RwV3d& b) {
    RwV3d r;
    PSVECAdd(&a, &b, &r);
    return r;
}
inline RwV3d scale(const RwV3d& a, f32 s) {
    RwV3d r;
    PSVECScale(&a, &r, s);
    return r;
}
inline f32 dot(const RwV3d& a, const RwV3d& b) {
    return PSVECDotProduct(&a, &b);
}

// The unit vector of d and its table-root length; a zero vector stays itself.
inline RwV3d unit_of(const RwV3d& d, f32* len) {
    *len = tsqrt(dot(d, d));
    // With two points in the same place the callers scale a zero vector by their error, which
    // gives no push instead of a division by zero.
    return scale(d, *len > 0.0f ? 1.0f / *len : 1.0f);
}

inline RwMatrix* object_matrix(qxobj* obj) {
    return RwFrameGetMatrix(obj->frame);
}

// Fills the module state for the steps that follow. On false the caller has to leave the object
// alone: cloth_obj already names it, but the matrices may still belong to the object before it.
bool set_module_object(qxobj* obj) {
    cloth_obj = obj;
    if (!obj->cloth_bones || obj->num_cloth_bones < 1) return false;
    cloth_obj_mat = *object_matrix(obj);
    if (!RwMatrixInvert(&cloth_obj_mat_inv, &cloth_obj_mat)) {
        // A singular object matrix (a zero scale) has no space to bring the cloth back into.
        return false;
    }
    return true;
}

// The floor rule after integration. Heights are above the object's floor, which is 0 in an
// arena standing on y = 0.
void apply_floor(cloth_bone* cb) {
    const f32 base = cloth_obj->floor_height;
    // With the object's floor at 0 an ordinary bone stops at 0.1, and one with an own floor of
    // 0.05 stops at 0.05.
    const f32 floor =
        base + ((cb->flags & CLOTH_OWN_FLOOR) ? cb->floor_height : CLOTH_DEFAULT_FLOOR);
    // The velocity is later taken from new_pos, so lifting the point here also takes away the
    // fall. Springs and colliders run afterwards and are not checked against the floor again.
    if (cb->new_pos.y < floor) cb->new_pos.y = floor;
}

// Steps 5 and 6 of the integration: where the bone would be carried rigidly.
void desired_position(cloth_bone* cb) {
    const qxbone* b = cb->bone;
    const RwMatrix* m;
    RwV3d p;
    if (const qxbone* r = b->parent) {
        // A simulated parent has its position for this tick in new_pos, while world.pos is still
        // last tick's until the write-back. Records stand parents first, so that new_pos is ready
        // here.
        p = (r->cloth && (r->flags & BONE_FROZEN)) ? r->cloth->new_pos : r->world.pos;
        const qxbone* rr = r->parent;
        // When the grandparent aims at another bone, its rotation carries this bone in place of
        // the parent's; the position still comes from the parent.
        m = (rr && rr->cloth && rr->cloth->aim) ? &rr->world : &r->world;
    } else {
        m = &cloth_obj_mat;
        p = cloth_obj->pos;
    }
    gxMatV3MatAddV3(&cb->desired_pos, &cb->rest_offset, m, &p);
}

s32 apply_update(qxhdr* h, u32) {
    qxobj_update_cloth(reinterpret_cast<qxobj*>(h));
    return 0;
}
// The cast holds because the header is the first member of cloth_force.
s32 apply_force(qxhdr* h, u32) {
    do_cloth_force(reinterpret_cast<cloth_force*>(h));
    return 0;
}
s32 apply_coll(qxhdr* h, u32) {
    do_cloth_colls(h);
    return 0;
}

// The point test of the current cylinder, with its shape test.
void point_test(s32 (*shape)(const RwV3d*)) {
    cloth_bone* cb = cloth_cur_bone;
    // The bone's own point goes first; a push from it also carries the extra points tested below.
    if (shape(&cb->new_pos)) cb->new_pos = add(cb->new_pos, pt_displacement_v);
    for (s32 i = 0; i < cb->num_extra_points && i < s32(CLOTH_MAX_EXTRA_POINTS); ++i) {
        RwV3d x;
        gxMatV3MatAddV3(&x, &cb->extra_points[i], &cb->bone->world, &cb->new_pos);
        if (shape(&x)) {
            // With a softness of 0.39 a push of 0.1 moves the bone by 0.061. contact_depth was
            // recorded by the shape test before this and keeps the full depth.
            pt_displacement_v = scale(pt_displacement_v, 1.0f - cb->extra_softness);
            cb->new_pos = add(cb->new_pos, pt_displacement_v);
        }
    }
}

// The measurement every shape test starts with; returns q, writes t and the axis origin.
f32 measure(const RwV3d* x, f32* t, RwV3d* a0) {
    *a0 = cloth_coll_bone->pos_parent->world.pos;
    // Measured from the pos_parent, so t is 0 at that end of the segment and grows toward the
    // bone.
    v_ccb_to_coll_pt = sub(*x, *a0);
    PSVECCrossProduct(&cloth_coll_bone_uv, &v_ccb_to_coll_pt, &v_cc_cross);
    *t = dot(v_ccb_to_coll_pt, cloth_coll_bone_uv);
    // With a unit axis the cross product is as long as the distance from the axis. For an axis
    // along y and a point at (0.03, 0.5, 0) from its origin, t is 0.5 and q is 0.0009.
    return dot(v_cc_cross, v_cc_cross);
}

// The push direction of the outside tests: from the axis point to X with the collision offset.
RwV3d outside_direction(const RwV3d* x, const RwV3d& c) {
    const cloth_bone* cb = cloth_cur_bone;
    RwV3d y;
    // The offset bends the direction of the push and has no part in deciding whether X is inside.
    // An offset of -0.02 in z makes the bone leave the cylinder more toward its own -z side.
    gxMatV3MatAddV3(&y, &cb->coll_offset, &cb->bone->world, x);
    RwV3d dir;
    gxVectUVV3ToV3(&dir, &c, &y);
    return dir;
}

void collide_cylinder(qxhdr* h) {
    cloth_coll* c = reinterpret_cast<cloth_coll*>(h);
    // The point test takes no arguments, so cylinder, bone, squared radius and axis all have to be
    // in the globals before the loop starts.
    cloth_coll_cur = c;
    cloth_coll_bone = c->bone;
    const qxbone* b = c->bone;
    if (b->vis_flags & (BONE_HIDDEN | kHiddenInEffect)) return;
    // A root has no segment to wrap.
    if (!b->pos_parent) return;
    cloth_coll_radius_sq = c->radius * c->radius;
    // Scaling by the stored inverse length gives a unit axis as long as the posed segment has that
    // length; t and q are distances only then.
    cloth_coll_bone_uv = scale(sub(b->world.pos, b->pos_parent->world.pos), b->inv_length);
    for (u32 i = 0; i < c->num_members && i < CLOTH_COLL_MAX_MEMBERS; ++i) {
        cloth_bone* m = c->members[i];
        if (!m->state) continue;
        cloth_cur_bone = m;
        c->point_test();
    }
}

void collide_plane(qxhdr* h) {
    cloth_coll_plane* c = reinterpret_cast<cloth_coll_plane*>(h);
    const qxbone* b = c->bone;
    if (b->vis_flags & (BONE_HIDDEN | kHiddenInEffect | BONE_SCALED)) return;
    RwV3d n, p;
    // The normal is turned without being moved, while the point below also gets the bone's
    // position.
    gxMat33Tx31(&n, &c->normal, &b->world);
    gxMatV3MatAddV3(&p, &c->point, &b->world, &b->world.pos);
    const f32 level = dot(n, p);
    for (u32 i = 0; i < c->num_members && i < CLOTH_COLL_MAX_MEMBERS; ++i) {
        cloth_bone* m = c->members[i];
        const f32 at = dot(n, m->new_pos);
        // A member at 0.04 along the normal under a level of 0.1 is moved by 0.06, straight onto
        // the plane. No contact_depth is recorded, so planes don't slow a bone in the next tick.
        if (at < level) m->new_pos = add(m->new_pos, scale(n, level - at));
    }
}

} // namespace

// do_cloth_colls reads a collider's table as a cloth_coll_vtbl, so colliders on an object's list
// need one of these tables and not a bare qxvtbl.
const cloth_coll_vtbl vtbl_cloth_coll = {
    {not_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_cloth_coll}, collide_cylinder};
const cloth_coll_vtbl vtbl_cloth_coll_plane = {
    {not_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_cloth_coll_plane},
    collide_plane};
const cloth_coll_vtbl vtbl_cloth_coll_volume = {
    {not_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_cloth_coll_volume},
    collide_nothing};

// Set-up.

void start_cloth_bones(qxobj* obj) {
    if (!obj->bones || obj->num_bones < 1) return;
    s32 count = 0;
    // The first pass counts the cloth bones and clears their links, since the second pass takes a
    // null link to mean that the bone has no record yet.
    for (s32 i = 0; i < obj->num_bones; ++i) {
        qxbone* b = &obj->bones[i];
        if (!(b->flags & BONE_CLOTH)) continue;
        b->flags |= BONE_WORLD_CURRENT;
        if (b->pos_parent) b->pos_parent->flags |= BONE_WORLD_CURRENT;
        b->cloth = nullptr;
        ++count;
    }
    if (count == 0) return;
    cloth_bone* array = static_cast<cloth_bone*>(get_mem(u32(count) * sizeof(cloth_bone)));
    if (!array) return;
    // Zeroed records start with state 0, no aim, no extra points and no own floor, so a bone stays
    // unsimulated until a table row names it.
    std::memset(array, 0, u32(count) * sizeof(cloth_bone));
    obj->cloth_bones = array;
    obj->num_cloth_bones = count;

    // Parents first: each record takes the topmost unlinked cloth bone above the next unlinked
    // one in table order.
    s32 scan = 0;
    // If a child stands at index 4 and its cloth parent at 9, scan stops at 4, the climb reaches 9
    // and bone 9 gets the record. The next round stops at 4 again and links the child.
    // desired_position and set_cloth_pos count on this order.
    for (s32 k = 0; k < count; ++k) {
        while (scan < obj->num_bones &&
               (!(obj->bones[scan].flags & BONE_CLOTH) || obj->bones[scan].cloth))
            ++scan;
        // The loop runs once per cloth bone and links one each time, so an unlinked one is still
        // left and scan stays inside the table.
        qxbone* b = &obj->bones[scan];
        while (b->parent && (b->parent->flags & BONE_CLOTH) && !b->parent->cloth)
            b = b->parent;
        cloth_bone* cb = &array[k];
        cb->bone = b;
        b->cloth = cb;
        cb->contact_depth = 0.0f;
        cb->anchor_pull = 1.0f;
        // Mass and give too start at 0: a spring or stretch that reaches a bone no row named
        // reads defined values.
        cb->rest_offset = b->offset;
        cb->rest_length = cb->current_length = PSVECMag(&b->offset);
        // A bone at its parent's place has no direction; it is taken as hanging.
        cb->rest_dir = cb->rest_length > 0.0f ? scale(b->offset, 1.0f / cb->rest_length)
                                              : RwV3d{0.0f, -1.0f, 0.0f};
    }
    // Reached only with records made, so an object without cloth bones, or one whose allocation
    // failed, stays off the list.
    qx_insert(&obj->header, &cloth_qxobj_list);
}

void cloth_bone_init_data(cloth_bone* cb, const f32* p) {
    // The row holds the root of the pull: 0.7 moves the bone 0.49 of the way to its rigid place
    // per tick.
    cb->anchor_pull = p[0] * p[0];
    cb->mass = p[1];
    // One parameter sets both spring weight and inertia. A value of 0.04 keeps 0.2 of the
    // velocity; zero or less keeps none and avoids the root of a negative number.
    cb->velocity_keep = p[1] > 0.0f ? tsqrt(p[1]) : 0.0f;
    // A weight of 0.3 adds -0.006 to the y velocity per tick, and a negative weight of -0.25 adds
    // 0.005, so the bone rises.
    cb->gravity = -p[2] / 50.0f;
    cb->give = p[3];
    // A friction of 0.3 leaves 0.91 of the velocity at full contact, and 0.6 leaves 0.64.
    cb->contact_keep = 1.0f - p[4] * p[4];
    cb->extra_softness = p[7];
}

void cloth_bones_init_by_tbl(qxobj* obj, const cloth_bone_row* table, s32 rows) {
    for (s32 i = 0; i < rows; ++i) {
        cloth_bone* cb = find_cloth_bone(obj, table[i].tag);
        // A tag the model lacks is passed over, so one table can serve a model with fewer cloth
        // bones.
        if (!cb) continue;
        cb->state = 1;
        // This flag, with the record, is what makes child bones follow new_pos and share their
        // length error with this bone.
        cb->bone->flags |= BONE_FROZEN;
        cloth_bone_init_data(cb, table[i].p);
    }
}

cloth_bone* find_cloth_bone(qxobj* obj, u32 tag) {
    if (!obj || !obj->cloth_bones) return nullptr;
    for (s32 i = 0; i < obj->num_cloth_bones; ++i) {
        cloth_bone* cb = &obj->cloth_bones[i];
        // Tag 0x1003 therefore answers to 3. Array order is parents first, which decides between
        // two bones with equal low bits.
        if ((u32(cb->bone->tag) & 0xFFF) == (tag & 0xFFF)) return cb;
    }
    return nullptr;
}

cloth_force* insert_cloth_force_bones(qxobj* obj, cloth_bone* a, cloth_bone* b, f32 rest_length,
                                      f32 stiffness) {
    // A spring with a missing end is not made, so set-ups can name tags without checking them.
    if (!a || !b) return nullptr;
    cloth_force* f = reinterpret_cast<cloth_force*>(get_qxpdata_generic(sizeof(cloth_force)));
    if (!f) return nullptr;
    f->a = a;
    f->b = b;
    f->rest_length = rest_length;
    f->stiffness = stiffness;
    if (!qx_insert(&f->header, &obj->cloth_forces)) {
        // The spring is on no list at this point, so it has to be destroyed here or it would be
        // lost.
        qxhdr_destroy(&f->header);
        return nullptr;
    }
    return f;
}

cloth_force* insert_cloth_force(qxobj* obj, u32 tag_a, u32 tag_b, f32 rest_length, f32 stiffness) {
    return insert_cloth_force_bones(obj, find_cloth_bone(obj, tag_a), find_cloth_bone(obj, tag_b),
                                    rest_length, stiffness);
}

namespace {
// A set-up's bone index on a model with fewer bones (a model from the disc) names nothing.
bool has_bone(const qxobj* obj, s32 bone) {
    return obj && obj->bones && bone >= 0 && bone < obj->num_bones;
}
} // namespace

cloth_coll* insert_cloth_coll(qxobj* obj, s32 bone, f32 radius) {
    if (!has_bone(obj, bone)) return nullptr;
    cloth_coll* c =
        reinterpret_cast<cloth_coll*>(get_qxhdr(&vtbl_cloth_coll.base, sizeof(cloth_coll)));
    if (!c) return nullptr;
    qxbone* b = &obj->bones[bone];
    c->bone = b;
    c->radius = radius;
    c->lower = -radius;
    // The cylinder reaches one radius past both ends: a segment of 0.4 with radius 0.1 is hit for
    // t from -0.1 to 0.5. A bone without a length gets just the radius.
    c->upper = radius + (b->inv_length > 0.0f ? 1.0f / b->inv_length : 0.0f);
    // The relative test is the default; a set-up can exchange it on the returned collider.
    c->point_test = cloth_coll_point_cyl_rel;
    c->num_members = 0;
    // The axis runs between two world positions, which must follow the pose.
    b->flags |= BONE_WORLD_CURRENT;
    if (b->pos_parent) b->pos_parent->flags |= BONE_WORLD_CURRENT;
    if (!qx_insert(&c->header, &obj->cloth_colliders)) {
        qxhdr_destroy(&c->header);
        return nullptr;
    }
    return c;
}

cloth_coll_plane* insert_cloth_coll_plane(qxobj* obj, s32 bone, f32 px, f32 py, f32 pz, f32 nx,
                                          f32 ny, f32 nz) {
    if (!has_bone(obj, bone)) return nullptr;
    cloth_coll_plane* c = reinterpret_cast<cloth_coll_plane*>(
        get_qxhdr(&vtbl_cloth_coll_plane.base, sizeof(cloth_coll_plane)));
    if (!c) return nullptr;
    qxbone* b = &obj->bones[bone];
    c->bone = b;
    c->num_members = 0;
    c->point = {px, py, pz};
    const RwV3d n = {nx, ny, nz};
    // collide_plane multiplies the normal by a distance, so it has to have length 1; callers may
    // pass a normal such as (0, 0.2, -1).
    PSVECNormalize(&n, &c->normal);
    b->flags |= BONE_WORLD_CURRENT;
    if (!qx_insert(&c->header, &obj->cloth_colliders)) {
        qxhdr_destroy(&c->header);
        return nullptr;
    }
    return c;
}

// A null bone is accepted here and in the xz form, so the result of find_cloth_bone can be passed
// on unchecked.
void set_coll_offset(cloth_bone* cb, f32 x, f32 y, f32 z) {
    if (cb) cb->coll_offset = {x, y, z};
}

void set_coll_offset_xz(cloth_bone* cb, f32 x, f32 z) {
    if (cb) cb->coll_offset = {x, 0.0f, z};
}

void vdestroy_cloth_coll(qxhdr* coll) {
    coll->instance = 0;
    // The members are pointers into the object's cloth array and are not freed with the collider.
    free_mem(coll);
}

void vdestroy_cloth_coll_plane(qxhdr* coll) {
    coll->instance = 0;
    free_mem(coll);
}

void vdestroy_cloth_coll_volume(qxhdr* coll) {
    coll->instance = 0;
    free_mem(coll);
}

// Collisions.

s32 collide_pt_against_coll_bone_rel_GX(const RwV3d* x) {
    f32 t;
    RwV3d a0;
    const f32 q = measure(x, &t, &a0);
    const cloth_coll* c = cloth_coll_cur;
    if (!(q < cloth_coll_radius_sq && c->lower < t && t <= c->upper)) return 0;
    const RwV3d axis_point = add(a0, scale(cloth_coll_bone_uv, t));
    // This avoids a root but pushes past the surface. At half of a radius of 0.1 the depth is
    // (0.01 - 0.0025) / 0.1 = 0.075, where the gap is 0.05.
    const f32 depth = (cloth_coll_radius_sq - q) / c->radius;
    pt_displacement_v = scale(outside_direction(x, axis_point), depth);
    // The deepest hit of the tick is kept, over all cylinders and extra points of the bone, to
    // slow it in the next integration.
    if (depth > cloth_cur_bone->contact_depth) cloth_cur_bone->contact_depth = depth;
    return 1;
}

s32 collide_pt_against_coll_bone_abs_GX(const RwV3d* x) {
    f32 t;
    RwV3d a0;
    const f32 q = measure(x, &t, &a0);
    const cloth_coll* c = cloth_coll_cur;
    if (!(q < cloth_coll_radius_sq && c->lower < t && t <= c->upper)) return 0;
    const RwV3d axis_point = add(a0, scale(cloth_coll_bone_uv, t));
    const RwV3d surface = add(axis_point, scale(outside_direction(x, axis_point), c->radius));
    // Unlike the relative test, this one puts the point exactly on the surface, whatever way the
    // collision offset bends the direction.
    pt_displacement_v = sub(surface, *x);
    const f32 depth = PSVECMag(&pt_displacement_v);
    if (depth > cloth_cur_bone->contact_depth) cloth_cur_bone->contact_depth = depth;
    return 1;
}

s32 collide_pt_against_coll_bone_inside_GX(const RwV3d* x) {
    f32 t;
    RwV3d a0;
    const f32 q = measure(x, &t, &a0);
    const cloth_coll* c = cloth_coll_cur;
    if (!(q > cloth_coll_radius_sq)) return 0;
    // The inside test has no upper bound, and below the lower one it measures from the lower end:
    // with lower at 0.1 a point at t 0.04 is drawn toward the axis point at 0.1.
    const f32 along = t > c->lower ? t : c->lower;
    const RwV3d axis_point = add(a0, scale(cloth_coll_bone_uv, along));
    RwV3d dir;
    gxVectUVV3ToV3(&dir, &axis_point, x);
    pt_displacement_v = sub(add(axis_point, scale(dir, c->radius)), *x);
    return 1;
}

void cloth_coll_point_cyl_rel() {
    point_test(collide_pt_against_coll_bone_rel_GX);
}
void cloth_coll_point_cyl_abs() {
    point_test(collide_pt_against_coll_bone_abs_GX);
}
void cloth_coll_point_cyl_inside() {
    point_test(collide_pt_against_coll_bone_inside_GX);
}

// Per tick.

qxproc* start_cloth_proc() {
    // Objects already on the list would be dropped here and no longer updated.
    cloth_qxobj_list = nullptr;
    const u8 flags = 0;
    qxproc* p = get_qxproc_nostack(&flags);
    return p ? create_qxproc(PRIORITY_CLOTH, p, PID_CLOTH, p_cloth, nullptr) : nullptr;
}

f32 p_cloth() {
    apply_to_qxlist(apply_update, &cloth_qxobj_list);
    update_weapon_trails();
    return 1.0f;
}

void calc_cloth_dwp(cloth_bone* cb) {
    qxbone* b = cb->bone;
    if (b->vis_flags & kHiddenInEffect) return;
    const f32 g = game_speed, s = sqrt_game_speed;
    // Below zero the factor would turn the velocity round every tick (at game speed 1.2 with
    // nothing kept).
    f32 keep = 1.0f - (1.0f - cb->velocity_keep) * s;
    if (keep < 0.0f) keep = 0.0f;
    // The loss is scaled by the root of the game speed. With 0.3 kept and a root of 0.5 the factor
    // is 1 - 0.7 * 0.5 = 0.65.
    RwV3d v = scale(cb->velocity, keep);
    if (cb->contact_depth != 0.0f) {
        // The depth is from the tick before, since colliders run after this. At normal speed full
        // friction is reached at a depth of 0.02, and 0.01 counts half.
        f32 f = cb->contact_depth * 50.0f * s;
        if (f > 1.0f) f = 1.0f;
        v = sub(v, scale(v, (1.0f - cb->contact_keep) * f));
    }
    v.y += cb->gravity * g;
    desired_position(cb);
    // Slow motion weakens the pull, but a speed above 1 doesn't strengthen it, which would carry
    // the bone past its rigid place when the pull is near 1.
    const f32 k = g < 1.0f ? cb->anchor_pull * s : cb->anchor_pull;
    v = add(v, scale(sub(cb->desired_pos, b->world.pos), k));
    cb->new_pos = add(b->world.pos, v);
    apply_floor(cb);
}

void calc_cloth_stretch(cloth_bone* cb) {
    const qxbone* b = cb->bone;
    if ((b->vis_flags & kHiddenInEffect) || !b->pos_parent) return;
    const qxbone* q = b->pos_parent;
    // A simulated parent can take part of the correction; a body bone stays where the pose put it.
    cloth_bone* anchor = (q->cloth && (q->flags & BONE_FROZEN)) ? q->cloth : nullptr;
    const RwV3d at = anchor ? anchor->new_pos : q->world.pos;
    f32 len;
    const RwV3d u = unit_of(sub(cb->new_pos, at), &len);
    // A give of 0 corrects the whole error and 0.4 corrects 0.96 of it.
    const f32 damp = 1.0f - 0.1f * cb->give;
    const f32 sum = anchor ? cb->give + anchor->give : 0.0f;
    // The error is split by give. With 0.4 for the bone and 0.1 for the parent, an error of 0.05
    // moves the parent by 0.01 and the bone by 0.04.
    const bool shared = anchor && anchor->give != 0.0f && sum != 0.0f;
    if (len < cb->rest_length) {
        const f32 e = damp * (cb->rest_length - len);
        cb->current_length = len + e;
        const f32 share = shared ? e * anchor->give / sum : 0.0f;
        if (anchor) anchor->new_pos = sub(anchor->new_pos, scale(u, share));
        cb->new_pos = add(cb->new_pos, scale(u, e - share));
    } else {
        const f32 e = damp * (len - cb->rest_length);
        cb->current_length = len - e;
        const f32 share = shared ? e * anchor->give / sum : 0.0f;
        if (anchor) anchor->new_pos = add(anchor->new_pos, scale(u, share));
        cb->new_pos = add(cb->new_pos, scale(u, share - e));
    }
}

void do_cloth_force(cloth_force* f) {
    cloth_bone* a = f->a;
    cloth_bone* b = f->b;
    f32 len;
    const RwV3d u = unit_of(sub(b->new_pos, a->new_pos), &len);
    const f32 masses = a->mass + b->mass;
    const bool stretched = !(len < f->rest_length);
    const f32 e = f->stiffness * (stretched ? len - f->rest_length : f->rest_length - len);
    // Two ends without mass share the correction equally.
    const f32 sb = masses > 0.0f ? e * a->mass / masses : 0.5f * e;
    if (stretched) {
        b->new_pos = sub(b->new_pos, scale(u, sb));
        a->new_pos = add(a->new_pos, scale(u, e - sb));
    } else {
        b->new_pos = add(b->new_pos, scale(u, sb));
        a->new_pos = add(a->new_pos, scale(u, sb - e));
    }
}

void do_cloth_colls(qxhdr* coll) {
    cloth_coll_cur = nullptr;
    reinterpret_cast<const cloth_coll_vtbl*>(coll->vtbl)->collide(coll);
}

void set_cloth_pos(cloth_bone* cb) {
    qxbone* b = cb->bone;
    qxbone* r = b->parent;
    if (b->vis_flags & kHiddenInEffect) return;
    // Has to come before world.pos is overwritten, because the velocity is the step between the
    // two. It thus includes what springs and colliders did.
    cb->velocity = sub(cb->new_pos, b->world.pos);
    b->world.pos = cb->new_pos;
    const RwV3d rel = sub(b->world.pos, cloth_obj->pos);
    gxMat33Tx31(&b->pos, &rel, &cloth_obj_mat_inv);
    b->objmat->pos = b->pos;
    // Skeleton roots are never cloth; without a parent there is no frame to turn in.
    if (!r || !r->objmat) return;
    RwV3d w;
    if (cb->aim) {
        const RwV3d to_aim = sub(cb->aim->new_pos, cb->new_pos);
        gxMat33Tx31(&w, &to_aim, &cloth_obj_mat_inv);
    } else {
        w = sub(b->pos, r->pos);
    }
    RwMatrix r_inv;
    // Without an inverse the new position stands and the old rotation is kept.
    if (!RwMatrixInvert(&r_inv, r->objmat)) return;
    // The direction is brought into the parent's frame, where the rotation from rest_dir is taken.
    gxMat33Tx31(&w, &w, &r_inv);
    PSVECNormalize(&w, &w);
    RtQuat q;
    gxVectV3V3ToQuat(&q, &cb->rest_dir, &w);
    // An animated rotation is mixed in just when its weight was set in this very tick; an older
    // weight is ignored, and one above 1 counts as 1.
    if (b->weight_tick == exec_tick_ctr && b->rot_weight > 0.0f) {
        const f32 wa = b->rot_weight < 1.0f ? b->rot_weight : 1.0f;
        const RtQuat here = q;
        gxQuatInterpQuat(&q, &b->q_anim, &here, wa);
    }
    RwMatrix qm;
    qm.pos = {};
    gxQuatQuatToMat(&qm, &q);
    gxMat33x33_Check(b->objmat, &qm, r->objmat);
    // RenderWare may skip the work for a matrix marked as identity, so the mark has to go once a
    // rotation is written.
    b->objmat->flags &= ~u32(rwMATRIXINTERNALIDENTITY);
    gxMat33x33_Check(&b->world, b->objmat, &cloth_obj_mat);
}

void qxobj_update_cloth(qxobj* obj) {
    if (!set_module_object(obj)) return;
    cloth_bone* const first = obj->cloth_bones;
    const s32 n = obj->num_cloth_bones;
    for (s32 i = 0; i < n; ++i)
        if (first[i].state == 1) calc_cloth_dwp(&first[i]);
    for (s32 i = 0; i < n; ++i)
        if (first[i].state == 1) calc_cloth_stretch(&first[i]);
    apply_to_qxlist(apply_force, &obj->cloth_forces);
    // Cleared between its use in the integration and its refill by the cylinders; any earlier and
    // contact would not slow the bones.
    for (s32 i = 0; i < n; ++i)
        first[i].contact_depth = 0.0f;
    // Colliders come after stretch and springs, so those can't pull a bone back into the body in
    // the same tick.
    apply_to_qxlist(apply_coll, &obj->cloth_colliders);
    // Runs in array order, because a child's matrix is built on its parent's, which has to be
    // written first.
    for (s32 i = 0; i < n; ++i)
        if (first[i].state != 0) set_cloth_pos(&first[i]);
}

void obj_zero_cloth(qxobj* obj) {
    if (!set_module_object(obj)) return;
    cloth_bone* const first = obj->cloth_bones;
    const s32 n = obj->num_cloth_bones;
    // Bones of state 0 are placed too, unlike in the tick.
    for (s32 i = 0; i < n; ++i) {
        cloth_bone* cb = &first[i];
        if (cb->bone->vis_flags & kHiddenInEffect) continue;
        desired_position(cb);
        cb->new_pos = cb->desired_pos;
        apply_floor(cb);
    }
    for (s32 i = 0; i < n; ++i) {
        set_cloth_pos(&first[i]);
        // set_cloth_pos has just stored the jump to the rest place as velocity; left in, it would
        // fling the bone in the next tick.
        first[i].velocity = {0.0f, 0.0f, 0.0f};
    }
}

void obj_translate_cloth(qxobj* obj, const RwV3d* displacement) {
    if (!obj->cloth_bones) return;
    for (s32 i = 0; i < obj->num_cloth_bones; ++i) {
        qxbone* b = obj->cloth_bones[i].bone;
        // The next integration starts from world.pos, so shifting it alone moves the bone without
        // a trace in its velocity.
        b->world.pos = add(b->world.pos, *displacement);
    }
}

void start_wind() {}
