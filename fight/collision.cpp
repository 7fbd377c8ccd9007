/*
 * Tells whether the fighters, their weapons and arena obstacles touch, using world-space spheres
 * and cylinders. init_player_collision ties body and repel spheres to bones, and
 * p_collision_update moves them along. An attack calls start_plyr_attack once, then on each tick
 * set_plyr_attack_region, which builds the hitting spheres, and collide_plyr_vs_plyr, which tests
 * them, saves them for the next sweep and empties the list. A separate table of danger zones lifts
 * the camera or fades and hides props in its way. The debug drawing reads the same records and
 * flags when it has shown them.
 */
#include "fight/collision.h"

#include "fight/constrain.h"
#include "fight/move_primitives.h"
#include "kernel/gxMath.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwIm2D.h"
#include "platform/kit3d/RwRenderState.h"
#include "render/display.h"
#include "render/qx_plugins.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/weapon.h"
#include "stage/cam.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

// Row order matters: a mirrored fighter swaps sides by stepping one row, so a left row must sit
// directly before its right twin. A zero repel or body radius means no such sphere is made. Bones
// 24 and 25 have only an attack radius, so they can hit but not be hit. Seven rows have a repel
// radius, which exactly fills MAX_REPEL_REGIONS.
const col_def col_def_list[NUM_COL_DEFS] = {
    {0x1001, COL_LEFT, 0.35f, 0.225f, 0.225f},    {0x1002, COL_RIGHT, 0.35f, 0.225f, 0.225f},
    {0x1004, COL_LEFT, 0.0f, 0.188f, 0.16f},      {0x1005, COL_RIGHT, 0.0f, 0.188f, 0.16f},
    {0x1006, COL_CENTRE, 0.35f, 0.225f, 0.225f},  {0x1007, COL_LEFT, 0.17f, 0.188f, 0.188f},
    {0x1008, COL_RIGHT, 0.17f, 0.188f, 0.188f},   {0x100A, COL_LEFT, 0.0f, 0.125f, 0.125f},
    {0x100B, COL_RIGHT, 0.0f, 0.125f, 0.125f},    {0x100C, COL_LEFT, 0.0f, 0.125f, 0.125f},
    {0x100E, COL_RIGHT, 0.0f, 0.125f, 0.125f},    {0x100F, COL_LEFT, 0.0f, 0.125f, 0.125f},
    {0x1011, COL_RIGHT, 0.0f, 0.125f, 0.125f},    {0x1010, COL_CENTRE, 0.0f, 0.125f, 0.125f},
    {0x1012, COL_LEFT, 0.0f, 0.125f, 0.125f},     {0x1013, COL_RIGHT, 0.0f, 0.125f, 0.125f},
    {0x1014, COL_LEFT, 0.0f, 0.125f, 0.1f},       {0x1015, COL_RIGHT, 0.0f, 0.125f, 0.1f},
    {0x1016, COL_LEFT, 0.12f, 0.125f, 0.125f},    {0x1017, COL_RIGHT, 0.12f, 0.125f, 0.125f},
    {0x1018, COL_LEFT, 0.0f, 0.125f, 0.0f},       {0x1019, COL_RIGHT, 0.0f, 0.125f, 0.0f},
};

namespace {
// Order counts in a chain: the last two bones of a sub-chain give the direction in which its tip
// is extended.
const s32 forearm_l[] = {20, 22, 24, 0};
const s32 forearm_r[] = {21, 23, 25, 0};
const s32 lowleg_l[] = {4, 7, 0};
const s32 lowleg_r[] = {5, 8, 0};
// The -1 restarts the bone count, so no tip is extended across from bone 8 to bone 4.
const s32 lowlegs[] = {5, 8, -1, 4, 7, 0};
const s32 arm_left[] = {15, 18, 20, 22, 24, 0};
const s32 arm_right[] = {17, 19, 21, 23, 25, 0};
const s32 leg_left[] = {1, 4, 7, 10, 0};
const s32 leg_right[] = {2, 5, 8, 11, 0};
const s32 arm_both[] = {17, 19, 21, 23, 25, -1, 15, 18, 20, 22, 24, 0};
const s32 armleg_right[] = {17, 19, 21, 23, 25, -1, 2, 5, 8, 11, 0};
const s32 armleg_left[] = {15, 18, 20, 22, 24, -1, 1, 4, 7, 10, 0};
const s32 leg_both[] = {1, 4, 7, 10, -1, 2, 5, 8, 11, 0};
const s32 back[] = {1, 2, 0};
} // namespace

// The index is the region number given to set_plyr_attack_region. Entry 0 must not reach the chain
// walk, which would read through the null; region 0 takes the weapon path instead.
const s32* const attack_region_list[NUM_ATTACK_CHAINS] = {
    nullptr,  forearm_l, forearm_r,    lowleg_l,    lowleg_r, lowlegs, arm_left, arm_right,
    leg_left, leg_right, arm_both, armleg_right, armleg_left, leg_both, back,
};

player_collision_info plyr_collision[2] = {};
col_node* const p1_col_regions = plyr_collision[0].col_regions;
col_node* const p2_col_regions = plyr_collision[1].col_regions;

namespace {

RwV3d centre_of(const col_shape& s) {
    return {s.f[0], s.f[1], s.f[2]};
}

void set_centre(col_shape* s, const RwV3d& c) {
    s->f[0] = c.x;
    s->f[1] = c.y;
    s->f[2] = c.z;
}

col_shape sphere(const RwV3d& c, f32 r) {
    col_shape s = {};
    set_centre(&s, c);
    s.f[3] = r;
    s.kind = COL_SPHERE;
    return s;
}

// With a unit axis, the cross product's length is the centre's distance from the axis line, so
// squares are compared without a root. t is the height above the base, and both ends are widened
// by the sphere's radius: length 2 and sphere radius 0.5 accept t from -0.5 to 2.5.
s32 sphere_vs_cylinder(const col_shape& s, const col_shape& c) {
    const RwV3d axis = {c.f[0], c.f[1], c.f[2]};
    const RwV3d base = {c.f[3], c.f[4], c.f[5]};
    const RwV3d centre = centre_of(s);
    RwV3d d, x;
    v3_sub_v3(&d, &centre, &base);
    v3_cross_v3(&x, &d, &axis);
    const f32 reach = s.f[3] + c.f[6];
    if (v3_dot_v3(&x, &x) > reach * reach) return 0;
    const f32 t = v3_dot_v3(&d, &axis);
    return t >= 0.0f ? t <= c.f[7] + s.f[3] : -t <= s.f[3];
}

// The record of the fighter whose process runs, or null.
player_collision_info* active_info() {
    // Outside a fighter's process there is no active record, and the callers then do nothing.
    if (!plyr_pdata) return nullptr;
    if (plyr_pdata == p1_pdata) return &plyr_collision[0];
    if (plyr_pdata == p2_pdata) return &plyr_collision[1];
    return nullptr;
}

player_collision_info* opponent_info(const player_collision_info* me) {
    return me == &plyr_collision[0] ? &plyr_collision[1] : &plyr_collision[0];
}

// Shapes past the 36th are missing from the debug list only; the collision test itself still runs.
void note_tested(player_collision_info* info, const col_shape& s) {
    if (info->num_regions_to_draw < MAX_ATTACK_REGIONS)
        info->attack_regions_to_draw[info->num_regions_to_draw++] = s;
}

// Appends a world-space node; null when the window is full.
col_node* append_attack(player_collision_info* info, qxbone* bone, const col_shape& world) {
    if (info->num_attack_regions >= MAX_ATTACK_REGIONS) return nullptr;
    col_node* n = &info->attack_regions[info->num_attack_regions++];
    n->bone = bone;
    // Attack nodes hold the world shape in both fields, so place_nodes must not run on them: it
    // would apply the bone's matrix a second time.
    n->local = world;
    n->world = world;
    return n;
}

// Bone 20 is tag 0x1014, found at row 16. Some bones, such as 3 and 9, have no row and give -1.
s32 find_col_def(s32 bone) {
    for (u32 i = 0; i < NUM_COL_DEFS; ++i)
        if (col_def_list[i].tag == 0x1000u + static_cast<u32>(bone)) return static_cast<s32>(i);
    return -1;
}

qxbone* bone_at(qxobj* obj, s32 index) {
    if (!obj->bones || index < 0 || index >= obj->num_bones) return nullptr;
    return &obj->bones[index];
}

// Walks the region's chain and puts a sphere on each bone, pushed attack_reach ahead along the
// fighter's facing. A bone that has no row, or is missing from the skeleton, ends the whole walk,
// and the spheres already added stay.
void add_plyr_body_attack_nodes(player_collision_info* info, s32 region, f32 size, f32 extend) {
    qxobj* obj = info->obj;
    RwV3d forward;
    uv_from_angle_y(&forward, obj->ang.y);
    scale_v3(&forward, &forward, info->attack_reach);
    const s32 mirrored = am_i_flipped();
    u32 in_sub_chain = 0;
    for (const s32* b = attack_region_list[region]; *b != 0; ++b) {
        if (*b == -1) {
            in_sub_chain = 0;
            continue;
        }
        s32 row = find_col_def(*b);
        if (row < 0) return;
        // A flipped fighter strikes with the opposite limb: bone 20 at row 16 becomes row 17,
        // which is bone 21. Centre rows stay as they are.
        if (mirrored && col_def_list[row].side == COL_LEFT) ++row;
        else if (mirrored && col_def_list[row].side == COL_RIGHT) --row;
        const col_def& def = col_def_list[row];
        qxbone* bone = bone_at(obj, static_cast<s32>(def.tag - 0x1000u));
        if (!bone) return;
        const col_shape local = sphere({0.0f, 0.0f, 0.0f}, size * def.attack_radius);
        col_shape world;
        col_shape_to_world(&world, &local, &bone->world);
        world.f[0] += forward.x;
        world.f[1] += forward.y;
        world.f[2] += forward.z;
        // Counts only the nodes that fitted, so the tip below is built from two stored spheres of
        // the same sub-chain.
        if (append_attack(info, bone, world)) ++in_sub_chain;
        const s32 next = b[1];
        if ((next == 0 || next == -1) && extend != 0.0f && in_sub_chain >= 2) {
            const RwV3d last = centre_of(info->attack_regions[info->num_attack_regions - 1].world);
            const RwV3d before = centre_of(info->attack_regions[info->num_attack_regions - 2].world);
            RwV3d d;
            v3_sub_v3(&d, &last, &before);
            const f32 len = length_v3(&d);
            // The tip lies on the line through the last two bones, extend beyond the last one.
            // With bones 0.4 apart and extend 0.2, k is 0.6 / 0.4 = 1.5, a point 0.6 from the
            // earlier bone. Coinciding bones give no direction, so k is 0 and nothing is divided
            // by zero.
            const f32 k = len == 0.0f ? 0.0f : (len + extend) / len;
            RwV3d tip;
            v3_add_v3_scaled(&tip, &before, &d, k);
            append_attack(info, bone, sphere(tip, size * def.attack_radius));
        }
    }
}

// Covers both held weapons with spheres: one per bone, one at the tip and one in each wide gap.
// size scales the weapon's own radius def[0], and def[1] to def[3] are the tip in the last bone's
// frame. The weapons come from plyr_pdata, so info must be the running fighter's record.
void add_plyr_weapon_attack_nodes(player_collision_info* info, f32 size) {
    qxobj* obj = info->obj;
    RwV3d forward;
    uv_from_angle_y(&forward, obj->ang.y);
    scale_v3(&forward, &forward, info->attack_reach);
    qxpdata_plyr* record = plyr_pdata;
    for (qxitem* item : {&record->weapon1, &record->weapon2}) {
        qxobj* weapon = reinterpret_cast<qxobj*>(qxitem_get(item));
        if (!weapon || !weapon->bones || weapon->num_bones <= 0) continue;
        // Gap filling starts here for each weapon, so the end of the first one is not joined to
        // the start of the second.
        const u32 first = info->num_attack_regions;
        // The bones' world matrices are read just below, so the hierarchy is updated first.
        update_bone_hierarchy(weapon);
        f32 def[4];
        get_weapon_collision_def(weapon->oid, def);
        const f32 r = size * def[0];
        for (s32 i = 0; i < weapon->num_bones; ++i) {
            qxbone* bone = &weapon->bones[i];
            RwV3d c = {bone->world.pos.x, bone->world.pos.y, bone->world.pos.z};
            v3_add_v3(&c, &c, &forward);
            append_attack(info, bone, sphere(c, r));
        }
        qxbone* last = &weapon->bones[weapon->num_bones - 1];
        const RwV3d tip_local = {def[1], def[2], def[3]};
        RwV3d tip;
        p3_x_mat(&tip, &tip_local, &last->world);
        v3_add_v3(&tip, &tip, &forward);
        append_attack(info, last, sphere(tip, r));
        // Fixed before the loop because midpoints are appended behind it and must not be paired as
        // neighbours themselves.
        const u32 end = info->num_attack_regions;
        for (u32 j = first; j + 1 < end; ++j) {
            const col_node& a = info->attack_regions[j];
            const col_node& b = info->attack_regions[j + 1];
            const RwV3d ca = centre_of(a.world), cb = centre_of(b.world);
            // Spheres of radius r leave a hole once their centres are more than 2r apart. With r
            // 0.1 and centres 0.3 apart the hole is 0.1 wide, and a sphere halfway closes it. A
            // pair gets one midpoint, enough up to a spacing of 4r.
            if (dist_v3_to_v3(&ca, &cb) > 2.0f * a.world.f[3]) {
                RwV3d mid;
                midpoint_v3(&mid, &ca, &cb);
                append_attack(info, b.bone, sphere(mid, b.world.f[3]));
            }
        }
    }
}

// Recomputes the world shapes of a set of nodes from their bones.
void place_nodes(col_node* nodes, u32 count) {
    for (u32 i = 0; i < count; ++i)
        if (nodes[i].bone) col_shape_to_world(&nodes[i].world, &nodes[i].local, &nodes[i].bone->world);
}

// The shape goes on the debug list of `shown_on`.
s32 shape_vs_regions(const col_shape& shape, player_collision_info* target,
                     player_collision_info* shown_on) {
    // Noted before the test, so misses are drawn as well as hits.
    note_tested(shown_on, shape);
    for (u32 i = 0; i < target->num_col_regions; ++i)
        if (test_collision(&shape, &target->col_regions[i].world)) return 1;
    return 0;
}

} // namespace

// Just touching counts as a hit. Two cylinders, or a box with anything, give 0, so callers need a
// sphere on at least one side.
s32 test_collision(const col_shape* a, const col_shape* b) {
    if (a->kind == COL_SPHERE && b->kind == COL_SPHERE) {
        const RwV3d ca = centre_of(*a), cb = centre_of(*b);
        const f32 r = a->f[3] + b->f[3];
        return dist2_v3_to_v3(&ca, &cb) <= r * r;
    }
    if (a->kind == COL_SPHERE && b->kind == COL_CYLINDER) return sphere_vs_cylinder(*a, *b);
    if (a->kind == COL_CYLINDER && b->kind == COL_SPHERE) return sphere_vs_cylinder(*b, *a);
    return 0;
}

// Expects m to rotate and move without scaling: radii and lengths are copied unchanged, and a
// cylinder's axis must stay a unit vector for sphere_vs_cylinder.
void col_shape_to_world(col_shape* out, const col_shape* local, const RwMatrix* m) {
    // Working on a copy lets out and local be the same shape.
    col_shape w = *local;
    switch (local->kind) {
    case COL_SPHERE: {
        const RwV3d c = centre_of(*local);
        RwV3d p;
        p3_x_mat(&p, &c, m);
        set_centre(&w, p);
        break;
    }
    case COL_CYLINDER: {
        const RwV3d axis = {local->f[0], local->f[1], local->f[2]};
        const RwV3d base = {local->f[3], local->f[4], local->f[5]};
        RwV3d a, b;
        // The axis is a direction and is only rotated; the base is a point and is moved as well.
        v3_x_mat(&a, &axis, m);
        p3_x_mat(&b, &base, m);
        w.f[0] = a.x, w.f[1] = a.y, w.f[2] = a.z;
        w.f[3] = b.x, w.f[4] = b.y, w.f[5] = b.z;
        break;
    }
    case COL_BOX: {
        const RwV3d pos = {m->pos.x, m->pos.y, m->pos.z};
        for (s32 k = 0; k < 3; ++k) {
            const RwV3d axis = {local->f[3 * k], local->f[3 * k + 1], local->f[3 * k + 2]};
            RwV3d a;
            v3_x_mat(&a, &axis, m);
            w.f[3 * k] = a.x, w.f[3 * k + 1] = a.y, w.f[3 * k + 2] = a.z;
            // The bounds are measured along the box's axes. Moving the box changes a point's
            // projection on an axis by the position's projection on it, so minimum and maximum get
            // the same shift. With axis (1, 0, 0) and pos.x 3, bounds -1 and 1 become 2 and 4.
            const f32 shift = v3_dot_v3(&a, &pos);
            w.f[9 + 2 * k] = local->f[9 + 2 * k] + shift;
            w.f[10 + 2 * k] = local->f[10 + 2 * k] + shift;
        }
        break;
    }
    default:
        break;
    }
    *out = w;
}

// A null centre means the origin.
void build_col_shape_sphere(col_shape* shape, const RwV3d* centre, f32 radius) {
    *shape = sphere(centre ? *centre : RwV3d{0.0f, 0.0f, 0.0f}, radius);
}

// With zero body counts p_collision_update skips both records until init_player_collision fills
// them.
void init_collision_system() {
    for (player_collision_info& info : plyr_collision) {
        info.num_col_regions = info.num_attack_regions = info.num_prev_attack_regions = 0;
        info.num_regions_to_draw = info.regions_drawn = 0;
        info.attack_reach = 0.0f;
    }
    create_qxproc_generic_nostack(PID_COLLISION, PRIORITY_COLLISION, p_collision_update,
                                  sizeof(qxpdata_generic), nullptr);
}

// Has to run again when the fighter's object is replaced, because p_collision_update skips a
// record whose obj is no longer the current one.
void init_player_collision(s32 player) {
    player_collision_info& info = plyr_collision[player == 1 ? 0 : 1];
    qxobj* obj = player == 1 ? p1_obj : p2_obj;
    const qxpdata_plyr* record = player == 1 ? p1_pdata : p2_pdata;
    info.obj = obj;
    info.num_col_regions = info.num_attack_regions = info.num_regions_to_draw = 0;
    info.num_repel_regions = info.regions_drawn = 0;
    info.repel_scale = 1.0f;
    // The counts are already zero here, so a missing fighter has nothing to be hit or pushed by.
    if (!obj) return;
    // Enlarges the body spheres only, so a radius of 0.16 becomes 0.2; the repel and attack radii
    // do not take this scale.
    const f32 scale = record && record->fighter_id == BOSS_FIGHTER_ID ? BOSS_BODY_SCALE : 1.0f;
    for (const col_def& def : col_def_list) {
        qxbone* bone = bone_at(obj, static_cast<s32>(def.tag - 0x1000u));
        if (!bone) continue;
        // Set even for rows without a body or repel sphere, since attack spheres read the world
        // matrix of those bones too.
        bone->flags |= BONE_WORLD_CURRENT;
        if (def.body_radius != 0.0f && info.num_col_regions < MAX_BODY_REGIONS) {
            col_node& n = info.col_regions[info.num_col_regions++];
            n.bone = bone;
            n.local = sphere({0.0f, 0.0f, 0.0f}, scale * def.body_radius);
            col_shape_to_world(&n.world, &n.local, &bone->world);
        }
        if (def.repel_radius != 0.0f && info.num_repel_regions < MAX_REPEL_REGIONS) {
            col_node& n = info.repel_regions[info.num_repel_regions++];
            n.bone = bone;
            n.local = sphere({0.0f, 0.0f, 0.0f}, def.repel_radius);
            col_shape_to_world(&n.world, &n.local, &bone->world);
        }
    }
}

void init_p1_collision() {
    init_player_collision(1);
}

void init_p2_collision() {
    init_player_collision(2);
}

// The scale is applied when repel_check_plyrs runs, not to the stored radii, so setting it
// repeatedly does not compound. It lasts until it is set again or the fighter is initialised.
void set_plyr_repel_scale(f32 scale) {
    if (player_collision_info* info = active_info()) info->repel_scale = scale;
}

// Comes before an attack's first set_plyr_attack_region. The zero count makes that call take its
// old positions from the new ones; otherwise the sweep would stretch from where the last attack
// ended.
void start_plyr_attack(f32 reach) {
    if (player_collision_info* info = active_info()) {
        info->attack_reach = reach;
        info->num_prev_attack_regions = 0;
    }
}

// Builds this tick's spheres, then fills the path they covered since the last tick.
// collide_plyr_vs_plyr should follow in the same tick: it empties the list, which would otherwise
// keep filling up to 36 nodes.
void set_plyr_attack_region(s32 region, f32 size, f32 extend) {
    player_collision_info* info = active_info();
    if (!info || !info->obj || region < 0 || region >= static_cast<s32>(NUM_ATTACK_CHAINS)) return;
    if (region == 0) add_plyr_weapon_attack_nodes(info, size);
    else add_plyr_body_attack_nodes(info, region, size, extend);

    // Taken before the sweep, so midpoints are neither swept themselves nor saved as previous
    // positions.
    const u32 count = info->num_attack_regions;
    // On an attack's first tick old and new positions are equal, so the distances are 0 and no
    // midpoint is added.
    if (info->num_prev_attack_regions == 0)
        for (u32 i = 0; i < count; ++i)
            info->attack_regions_prev[i] = info->attack_regions[i];
    info->num_prev_attack_regions = count;
    for (u32 i = 0; i < count; ++i) {
        const col_shape& now = info->attack_regions[i].world;
        const col_shape& before = info->attack_regions_prev[i].world;
        const RwV3d a = centre_of(now), b = centre_of(before);
        // A sphere that moved more than its diameter could skip over a thin target, so one is
        // added halfway. Radius 0.188 allows a move of 0.376; a move of 0.5 gets a midpoint 0.25
        // from both ends. Old and new are paired by index, so the region should stay the same
        // during an attack.
        if (dist_v3_to_v3(&a, &b) > 2.0f * now.f[3]) {
            RwV3d mid;
            midpoint_v3(&mid, &a, &b);
            append_attack(info, info->attack_regions[i].bone, sphere(mid, before.f[3]));
        }
    }
}

s32 collide_plyr_vs_plyr() {
    player_collision_info* info = active_info();
    if (!info) return 0;
    player_collision_info* him = opponent_info(info);
    s32 hit = 0;
    if (him->num_col_regions != 0) {
        // Stops at the first hit, so the remaining spheres test neither the body nor the
        // obstacles.
        for (u32 i = 0; i < info->num_attack_regions && !hit; ++i) {
            const col_shape& s = info->attack_regions[i].world;
            // The result is dropped on purpose of scoring: a struck obstacle may break through its
            // callback, but it neither counts as a hit nor blocks the sphere.
            test_collision_vs_obstacles(info->obj, &s);
            hit = shape_vs_regions(s, him, info);
        }
    }
    // Done after the test and also on a miss, because these positions are where the next tick's
    // sweep starts.
    for (u32 i = 0; i < info->num_prev_attack_regions; ++i)
        info->attack_regions_prev[i] = info->attack_regions[i];
    info->num_attack_regions = 0;
    return hit;
}

// No attacker's record is known here, so the shape goes on the target's own debug list.
s32 collide_shape_vs_plyr(s32 n, const col_shape* shape) {
    player_collision_info* target = &plyr_collision[n == 0 ? 0 : 1];
    return shape_vs_regions(*shape, target, target);
}

s32 collide_sphere_vs_plyr(s32 n, const RwV3d* centre, f32 radius) {
    col_shape s;
    build_col_shape_sphere(&s, centre, radius);
    return collide_shape_vs_plyr(n, &s);
}

// The shape is built directly in world space. A null base puts it at the origin.
s32 collide_cylinder_vs_plyr(s32 n, const RwV3d* base, const RwV3d* angles, f32 radius,
                             f32 length) {
    RwV3d axis = {0.0f, 0.0f, 1.0f};
    if (angles) uv_from_angles_xy(&axis, angles->x, angles->y);
    col_shape c = {};
    c.f[0] = axis.x, c.f[1] = axis.y, c.f[2] = axis.z;
    if (base) c.f[3] = base->x, c.f[4] = base->y, c.f[5] = base->z;
    c.f[6] = radius;
    c.f[7] = length;
    c.kind = COL_CYLINDER;
    return collide_shape_vs_plyr(n, &c);
}

f32 repel_check_plyrs() {
    player_collision_info& a = plyr_collision[0];
    player_collision_info& b = plyr_collision[1];
    f32 deepest = 0.0f;
    if (b.num_col_regions == 0) return deepest;
    for (u32 i = 0; i < a.num_repel_regions; ++i) {
        col_shape sa = a.repel_regions[i].world;
        sa.f[3] *= a.repel_scale;
        for (u32 j = 0; j < b.num_repel_regions; ++j) {
            col_shape sb = b.repel_regions[j].world;
            sb.f[3] *= b.repel_scale;
            if (!test_collision(&sa, &sb)) continue;
            const RwV3d ca = centre_of(sa), cb = centre_of(sb);
            const f32 overlap = sa.f[3] + sb.f[3] - dist_v3_to_v3(&ca, &cb);
            if (overlap > deepest) deepest = overlap;
        }
    }
    return deepest;
}

f32 p_collision_update() {
    for (s32 n = 0; n < 2; ++n) {
        player_collision_info& info = plyr_collision[n];
        // The nodes point into the fighter's bones: a fighter deleted since is not followed.
        if (!info.obj || info.obj != (n == 0 ? p1_obj : p2_obj) || info.num_col_regions == 0)
            continue;
        place_nodes(info.col_regions, info.num_col_regions);
        place_nodes(info.repel_regions, info.num_repel_regions);
    }
    // The debug list is emptied only once render_player_collision_regions has shown it, so shapes
    // tested between two drawings are kept, up to the list's limit.
    for (player_collision_info& info : plyr_collision) {
        if (info.regions_drawn) {
            info.num_regions_to_draw = 0;
            info.regions_drawn = 0;
        }
    }
    return 1.0f;
}

s32 number_of_danger_zones = 0;
danger_zone background_danger_zones[MAX_DANGER_ZONES] = {};

namespace {

// A box or an empty shape gives the origin, so the kind decides whether the point means anything.
RwV3d zone_point(const col_shape& s) {
    if (s.kind == COL_SPHERE) return centre_of(s);
    if (s.kind == COL_CYLINDER) return {s.f[3], s.f[4], s.f[5]};
    return {0.0f, 0.0f, 0.0f};
}

// The table root with one refinement step.
f32 refined_sqrt(f32 t) {
    const f32 s = tsqrt(t);
    // One step shrinks the table's error: for t = 4 and a rough root of 1.9 it gives 0.95 * (3 -
    // 0.9025), about 1.993. A zero root returns early, before the division by t.
    return s == 0.0f ? 0.0f : 0.5f * s * (3.0f - s * s / t);
}

// The alpha travels as a plain number in the callback's data pointer, and set_material_alpha casts
// it back. It changes the materials themselves, so anything else sharing them changes too.
void for_all_materials(RpAtomic* atomic, u8 alpha) {
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, set_material_alpha,
                                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(alpha)));
}

// Without a positive plugin offset there is no data on the atomic to read.
qxsobj* sobj_of(RpAtomic* atomic) {
    return QxsobjLocalOffset > 0 ? QXSOBJDATA(atomic)->sobj : nullptr;
}

// A faded prop that still wrote depth would hide whatever is drawn behind it afterwards.
void set_no_depth_write(RpAtomic* atomic, bool on) {
    if (qxsobj* sobj = sobj_of(atomic))
        sobj->render_flags = on ? u8(sobj->render_flags | QXSOBJ_NO_ZWRITE)
                                : u8(sobj->render_flags & ~QXSOBJ_NO_ZWRITE);
}

void set_shown(RpAtomic* atomic, bool shown) {
    const RwUInt32 f = RpAtomicGetFlags(atomic);
    RpAtomicSetFlags(atomic, shown ? f | rpATOMICRENDER : f & ~RwUInt32(rpATOMICRENDER));
}

} // namespace

// Clears the records only; the atomics keep their present alpha and visibility.
void initialize_background_danger_zones() {
    number_of_danger_zones = 0;
    for (danger_zone& z : background_danger_zones)
        z = {};
}

danger_zone* add_background_danger_zone(RpAtomic* atomic, s32 type, s32 view_test) {
    if (number_of_danger_zones >= MAX_DANGER_ZONES) return nullptr;
    if ((type == DANGER_FADE || type == DANGER_HIDE) && !atomic) return nullptr;
    danger_zone* z = &background_danger_zones[number_of_danger_zones++];
    *z = {};
    z->atomic = atomic;
    z->type = type;
    z->view_test = view_test;
    if (!atomic) return z;
    // Copied once, so the zone does not follow a prop that moves later. Without a sphere the kind
    // stays COL_NONE, which the camera check never finds in view.
    if (const RwSphere* s = RpAtomicGetWorldBoundingSphere(atomic)) {
        z->shape = sphere(s->center, s->radius);
    }
    // RenderWare applies a material's colour only when the geometry has the modulate flag, so
    // without it the faded alpha would not show.
    if (type == DANGER_FADE) {
        if (RpGeometry* g = RpAtomicGetGeometry(atomic))
            RpGeometrySetFlags(g, RpGeometryGetFlags(g) | rpGEOMETRYMODULATEMATERIALCOLOR);
        if (QxsobjLocalOffset > 0) QXSOBJDATA(atomic)->word |= QX_ATOMIC_TRANSLUCENT;
        if (qxsobj* sobj = sobj_of(atomic)) sobj->atomic_word |= QX_ATOMIC_TRANSLUCENT;
    }
    return z;
}

void toggle_danger_zone(s32 n) {
    if (n < 0 || n >= number_of_danger_zones) return;
    background_danger_zones[n].disabled ^= 1;
}

// Returning the material keeps RpGeometryForAllMaterials going; null would stop it.
RpMaterial* set_material_alpha(RpMaterial* material, void* alpha) {
    RwRGBA c = *RpMaterialGetColor(material);
    c.alpha = static_cast<RwUInt8>(reinterpret_cast<std::uintptr_t>(alpha));
    RpMaterialSetColor(material, &c);
    return material;
}

// Works on the ground plane, with heights dropped. Take (x, z) points: camera (0, 10), fighters
// (-2, 0) and (2, 0), zone (0, 5). t is 0.5, the nearest point on the fighters' line is (0, 0) and
// e is (0, -5). The fighters' directions have cosine 0.92 to each other and 0.98 to the zone's, so
// the zone lies between them, and 25 > 1 gives 1.
s32 is_shape_in_frustum(const RwV3d* camera, const danger_zone* zone) {
    if (!p1_obj || !p2_obj || zone->shape.kind == COL_BOX) return 0;
    const RwV3d C = {camera->x, 0.0f, camera->z};
    const RwV3d P1 = {p1_obj->pos.x, 0.0f, p1_obj->pos.z};
    const RwV3d P2 = {p2_obj->pos.x, 0.0f, p2_obj->pos.z};
    const RwV3d zp = zone_point(zone->shape);
    const RwV3d Z = {zp.x, 0.0f, zp.z};
    RwV3d a, b, c, line, zo;
    v3_sub_v3(&a, &C, &Z);
    v3_sub_v3(&b, &C, &P1);
    // The zone is behind the camera as seen toward player 1.
    if (v3_dot_v3(&a, &b) <= 0.0f) return 0;
    v3_sub_v3(&line, &P2, &P1);
    const f32 len2 = v3_dot_v3(&line, &line);
    // Two fighters on one spot give no line to stand off.
    if (len2 == 0.0f) return 0;
    v3_sub_v3(&zo, &Z, &P1);
    const f32 t = v3_dot_v3(&zo, &line) / len2;
    // Only the end past player 2 is cut off here; a zone before player 1 is left to the angle test
    // below.
    if (t > 1.0f) return 0;
    RwV3d q, e;
    v3_add_v3_scaled(&q, &P1, &line, t);
    v3_sub_v3(&e, &q, &Z);
    // e points from the zone to the fighters' line, so a clearly positive product with the
    // direction to the camera means the zone stands behind the fighters.
    if (v3_dot_v3(&e, &b) >= 1.0f) return 0;
    v3_sub_v3(&c, &C, &P2);
    normalize_v3(&a);
    normalize_v3(&b);
    normalize_v3(&c);
    const f32 bc = v3_dot_v3(&b, &c);
    // A smaller cosine is a wider angle: the zone must be closer in direction to both fighters
    // than they are to each other.
    if (!(bc < v3_dot_v3(&b, &a) && bc < v3_dot_v3(&c, &a))) return 0;
    return v3_dot_v3(&e, &e) > 1.0f;
}

// Each call is one step of the restore countdowns. Zones are taken in table order, and a later
// zone sees the height an earlier one gave the camera.
s32 keep_camera_out_of_danger_zones(RwV3d* camera) {
    if (!intro_finished) return 0;
    s32 raised = 0;
    for (s32 i = 0; i < number_of_danger_zones; ++i) {
        danger_zone& z = background_danger_zones[i];
        // A disabled zone is frozen, countdown included, so a faded prop stays faded until the
        // zone is enabled again.
        if (z.disabled) continue;
        const RwV3d p = zone_point(z.shape);
        const f32 r = z.shape.kind == COL_CYLINDER ? z.shape.f[6] : z.shape.f[3];
        const f32 d2 = dist2_v3_to_v3(camera, &p);
        s32 in_view = 0;
        if (z.shape.kind == COL_SPHERE)
            in_view = d2 < r * r || (z.view_test == 1 && is_shape_in_frustum(camera, &z));
        else if (z.shape.kind == COL_CYLINDER && z.view_test == 1)
            in_view = is_shape_in_frustum(camera, &z);
        if (in_view) {
            if (z.type == DANGER_LIFT) {
                const f32 h2 = r * r - d2;
                // For a camera level with the centre, radius 5 and distance 3 give a lift of 4,
                // which puts it on the sphere's surface. Outside the sphere, when only the view
                // test matched, h2 is not positive and the centre's height is used.
                const f32 lift = h2 > 0.0f ? p.y + refined_sqrt(h2) : p.y;
                if (camera->y < lift) {
                    camera->y = lift;
                    // Nothing is restored for a lift zone; the 1 just marks it as active for the
                    // debug colours and runs out on the next call out of view.
                    z.countdown = 1;
                    raised = 1;
                }
            } else if (z.countdown == 0 && z.atomic) {
                if (z.type == DANGER_FADE) {
                    for_all_materials(z.atomic, DANGER_FADED_ALPHA);
                    set_no_depth_write(z.atomic, true);
                } else if (z.type == DANGER_HIDE) {
                    set_shown(z.atomic, false);
                }
                // The count stands still while the zone is in view, which also keeps the prop from
                // being changed again. It falls only out of view, so the prop returns on the 60th
                // such call; coming back into view at 20 holds it at 20.
                z.countdown = DANGER_RESTORE_TICKS;
            }
        } else if (z.countdown > 0 && --z.countdown == 0 && z.atomic) {
            if (z.type == DANGER_FADE) {
                for_all_materials(z.atomic, 0xFF);
                set_no_depth_write(z.atomic, false);
            } else if (z.type == DANGER_HIDE) {
                set_shown(z.atomic, true);
            }
        }
    }
    return raised;
}

// The list ends at part_id 0, and only the first obstacle touched is handled. The shape must be a
// sphere, because the obstacles are cylinders.
s32 test_collision_vs_obstacles(qxobj* obj, const col_shape* shape) {
    if (!arena_obstacles) return 0;
    for (bgnd_obstacle* o = arena_obstacles; o->part_id != 0; ++o) {
        if (o->live != 1) continue;
        // An upright cylinder standing on height 0, with the +y axis as its unit direction.
        col_shape c = {};
        c.f[1] = 1.0f;
        c.f[3] = o->x;
        c.f[5] = o->z;
        c.f[6] = o->radius;
        c.f[7] = o->height;
        c.kind = COL_CYLINDER;
        if (!test_collision(shape, &c)) continue;
        if (!arena_obstacle_cb) return 1;
        // The direction from the fighter to the obstacle on the ground plane, or zero when there
        // is no fighter.
        RwV3d to = {0.0f, 0.0f, 0.0f};
        if (obj) to = {o->x - obj->pos.x, 0.0f, o->z - obj->pos.z};
        // A nonzero answer means the obstacle broke, and clearing live takes it out of later
        // tests.
        if (arena_obstacle_cb(o->part_id, &to, 1)) o->live = 0;
        return 1;
    }
    return 0;
}

namespace {

// A sphere as a 16-point circle facing the camera; nothing when it is behind the camera.
void draw_sphere(const RwV3d& centre, f32 radius, RwRGBA colour) {
    if (!Camera) return;
    const RwV3d c = kit::camera_space(Camera, centre);
    // Also keeps the depth away from zero for the divisions below.
    if (!(c.z > RwCameraGetNearClipPlane(Camera))) return;
    const RwV2d* w = RwCameraGetViewWindow(Camera);
    const f32 half_w = 0.5f * f32(screen_width), half_h = 0.5f * f32(screen_height);
    // The view window is the half-size of the view at depth 1. On a 640-wide screen with w->x 0.5,
    // a point at x 0.5 and depth 2 lands at 320 * 1.5 = 480.
    const f32 sx = half_w * (1.0f + c.x / (c.z * w->x));
    const f32 sy = half_h * (1.0f - c.y / (c.z * w->y));
    const f32 rx = half_w * radius / (c.z * w->x), ry = half_h * radius / (c.z * w->y);
    RwIm2DVertex v[17] = {};
    for (s32 i = 0; i <= 16; ++i) {
        // The modulo makes the 17th vertex equal the first, which closes the line.
        const f32 a = kQxTwoPi * f32(i % 16) / 16.0f;
        RwIm2DVertexSetScreenX(&v[i], sx + rx * std::cos(a));
        RwIm2DVertexSetScreenY(&v[i], sy + ry * std::sin(a));
        RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f / c.z);
        RwIm2DVertexSetIntRGBA(&v[i], colour.red, colour.green, colour.blue, colour.alpha);
    }
    RwIm2DRenderPrimitive(rwPRIMTYPEPOLYLINE, v, 17);
}

// A cylinder is shown by circles at its two ends; other kinds draw nothing.
void draw_shape(const col_shape& s, f32 scale, RwRGBA colour) {
    if (s.kind == COL_SPHERE) {
        draw_sphere(centre_of(s), s.f[3] * scale, colour);
    } else if (s.kind == COL_CYLINDER) {
        const RwV3d base = {s.f[3], s.f[4], s.f[5]};
        const RwV3d axis = {s.f[0], s.f[1], s.f[2]};
        RwV3d top;
        v3_add_v3_scaled(&top, &base, &axis, s.f[7]);
        draw_sphere(base, s.f[6] * scale, colour);
        draw_sphere(top, s.f[6] * scale, colour);
    }
}

// Texture, depth test and depth write off for the debug shapes, and back afterwards.
struct debug_draw_states {
    RwUInt32 ztest = 0, zwrite = 0;
    void* raster = nullptr;
    // Saves the three states before changing them, so the object must live as long as the drawing
    // does.
    debug_draw_states() {
        RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &ztest);
        RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &zwrite);
        RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &raster);
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(std::uintptr_t(0)));
        RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(std::uintptr_t(0)));
    }
    ~debug_draw_states() {
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(std::uintptr_t(ztest)));
        RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(std::uintptr_t(zwrite)));
    }
};

} // namespace

// Red marks a zone with a running countdown, green an idle one.
void render_background_danger_areas() {
    const debug_draw_states states;
    for (s32 i = 0; i < number_of_danger_zones; ++i) {
        const danger_zone& z = background_danger_zones[i];
        draw_shape(z.shape, 1.0f, z.countdown > 0 ? RwRGBA{255, 0, 0, 255} : RwRGBA{0, 255, 0, 255});
    }
}

void render_player_collision_regions() {
    {
        // The block ends before the danger areas are drawn, so these states are restored before
        // that call saves its own.
        const debug_draw_states states;
        for (player_collision_info& info : plyr_collision) {
            for (u32 i = 0; i < info.num_col_regions; ++i)
                draw_shape(info.col_regions[i].world, 1.0f, {255, 255, 0, 255});
            for (u32 i = 0; i < info.num_repel_regions; ++i)
                draw_shape(info.repel_regions[i].world, info.repel_scale, {0, 0, 255, 255});
            for (u32 i = 0; i < info.num_regions_to_draw; ++i)
                draw_shape(info.attack_regions_to_draw[i], 1.0f, {255, 0, 0, 255});
            info.regions_drawn = 1;
        }
    }
    render_background_danger_areas();
}
