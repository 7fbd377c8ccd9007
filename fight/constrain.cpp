/*
 * Corrects both fighters' floor positions once a tick and answers distance questions about the
 * arena's edge. p_constrain_players grounds and turns the fighters, fits or enforces the fight
 * axis, pulls fallen heads in, then lets repel_players separate bodies, clear obstacles, apply the
 * axis window and finally clamp to the arena. The corrected positions are stored as last_p1_pos
 * and last_p2_pos, the starting points of the next tick's motion tests. The axis and the arena
 * sides are file-wide state that these steps share, so their order matters.
 */
#include "fight/constrain.h"

#include "assets/section.h"
#include "fight/collision.h"
#include "fight/game.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_struct.h"
#include "kernel/switch.h"
#include "platform/os/ByteCursor.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "stage/cam.h"

#include <cmath>
#include <initializer_list>

// Owned here: allocated in build_arena_sides and released in free_sides. The obstacle list below
// is only borrowed from the background row.
arena_side* arena_data = nullptr;
s32 num_arena_sides = 0;
bgnd_obstacle* arena_obstacles = nullptr;
bgnd_obstacle_callback arena_obstacle_cb = nullptr;

// tightrope_uv is the unit fight axis, tightrope_perp_uv its quarter turn on the floor, and
// tightrope_dist the axis line's offset from the origin along that perpendicular.
RwV3d tightrope_uv = {};
RwV3d tightrope_perp_uv = {};
f32 tightrope_dist = 0.0f;
s32 tightrope_set = 0;
s32 tightrope_set_this_tick = 0;
// Raised by the arena clamps at the end of one tick, then read and cleared by
// keep_players_on_tightrope in the next.
s32 update_tr_due_to_arena_edge = 0;
RwV3d last_p1_pos = {};
RwV3d last_p2_pos = {};
f32 last_p1_dist = 0.0f;
f32 last_p2_dist = 0.0f;
f32 left_wall = 0.0f;
f32 right_wall = 0.0f;
f32 left_wall_player_dist = 0.0f;
f32 right_wall_player_dist = 0.0f;

namespace {

// A clamped fighter is put this far inside the edge, not on it, so the next tick's motion starts
// from inside.
constexpr f32 kEdgeInset = 0.001f;
// A cosine: the axis pins a fighter when it lies within about 49 degrees of the wall's normal. At
// flatter angles a polygon side lets him slide.
constexpr f32 kPinnedCos = 0.65f;
constexpr f32 kAxisSlack = 0.1f;
constexpr f32 kHeadPushPerTick = 0.2f;
constexpr f32 kFallenHeadHeight = 1.0f;
constexpr s32 kHeadBone = 16;

RwV3d floor_of(const RwV3d& v) {
    return {v.x, 0.0f, v.z};
}

void move_by(qxobj* obj, const RwV3d& dir, f32 amount) {
    obj->pos.x += dir.x * amount;
    obj->pos.z += dir.z * amount;
    obj->motion_flags |= QXOBJ_POS_DIRTY;
}

void place_at(qxobj* obj, const RwV3d& p) {
    obj->pos.x = p.x;
    obj->pos.z = p.z;
    obj->motion_flags |= QXOBJ_POS_DIRTY;
}

f32 place_along_axis(const qxobj* obj) {
    // Signed distance from the origin along the axis. Comparing the two fighters' values tells who
    // stands on which side.
    return xz_dot_xz(&obj->pos, &tightrope_uv);
}

qxpdata_plyr* record_of(const qxobj* obj) {
    return obj == p1_obj ? p1_pdata : obj == p2_obj ? p2_pdata : nullptr;
}

// Pointer and count are reset together, so loops over the sides run zero times and the null
// pointer selects the circular arena. Calling it twice does no harm.
void free_sides() {
    if (arena_data) free_mem(arena_data);
    arena_data = nullptr;
    num_arena_sides = 0;
}

// The point of segment a-b nearest to p, in the floor plane.
RwV3d nearest_on_segment(const arena_side& s, const RwV3d& p) {
    const RwV3d ap = {p.x - s.a.x, 0.0f, p.z - s.a.z};
    const f32 len = dist_xz_to_xz(&s.a, &s.b);
    // The side's direction is a unit vector, so t is a length along it, and clamping it keeps the
    // answer on the segment. For a side from (0, 0) to (10, 0) and p at (12, -1), t goes from 12
    // to 10 and the corner is returned.
    f32 t = xz_dot_xz(&ap, &s.dir);
    t = t < 0.0f ? 0.0f : t > len ? len : t;
    return {s.a.x + s.dir.x * t, 0.0f, s.a.z + s.dir.z * t};
}

// Among the sides that segment p-q crosses, the crossing nearest to ref: its distance from ref
// and its side, or 0 and side -1 when no side is crossed.
f32 nearest_side_crossing(const RwV3d& p, const RwV3d& q, const RwV3d& ref, s32* side) {
    // Negative means no crossing yet. Zero cannot serve, because a crossing may lie exactly on
    // ref.
    f32 best = -1.0f;
    *side = -1;
    for (s32 i = 0; i < num_arena_sides; ++i) {
        RwV3d c;
        if (!xz_arena_velocity_intersection_test(&arena_data[i].a, &arena_data[i].b, &p, &q, &c))
            continue;
        const f32 d = dist_xz_to_xz(&ref, &c);
        if (best < 0.0f || d < best) {
            best = d;
            *side = i;
        }
    }
    return best < 0.0f ? 0.0f : best;
}

// Handles only a fighter beyond the radius. It finds where his path since the last tick left the
// circle; a nearly head-on path stops him there, and a slanting one carries him round the rim.
void keep_plyr_in_circular_arena(qxobj* obj, const RwV3d* last) {
    const f32 R = arena_radius;
    const RwV3d p = floor_of(obj->pos);
    const f32 plen = length_xz(&p);
    if (plen <= R) return;
    const RwV3d n = {p.x / plen, 0.0f, p.z / plen};
    RwV3d m = {p.x - last->x, 0.0f, p.z - last->z};
    const f32 L = normalize_xz_length(&m);
    // With the factor 1.2, t reaches 1 once the cosine between motion and outward normal is at
    // least 0.833, about 34 degrees. Below that the move counts as a slide.
    f32 t = 1.2f * xz_dot_xz(&m, &n);
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    if (t < 1.0f) {
        // Sliding along the rim takes the fighter off the old axis line, so the next tick must fit
        // a new axis instead of pulling him back to it.
        update_tr_due_to_arena_edge = 1;
    } else {
        update_tr_due_to_arena_edge = 0;
        if (std::fabs(xz_dot_xz(&tightrope_uv, &n)) > kPinnedCos) obj->placement_flags |= FOBJ_PINNED;
    }
    const f32 Rin = R - kEdgeInset;
    const RwV3d wall = {n.x * Rin, 0.0f, n.z * Rin};
    const f32 k = xz_dot_xz(&p, &m);
    // h is the squared half chord that the path's line cuts from the inset circle: radius squared
    // less the line's squared distance from the centre.
    const f32 h = Rin * Rin - (plen * plen - k * k);
    // The line misses the inset circle or the motion does not point outward, so there is no usable
    // exit point; the fighter goes to the rim straight out from the centre through his position.
    if (h <= 0.0f || k <= 0.0f) {
        place_at(obj, wall);
        return;
    }
    // k minus the half chord is the overshoot past the rim. With an inset radius of 10, a move
    // from (9, 0) to (11, 0) gives L = 2, k = 11, h = 100 and back = 1, so the fighter stops at
    // (10, 0).
    const f32 back = L - (k - std::sqrt(h));
    RwV3d c = {last->x + m.x * back, 0.0f, last->z + m.z * back};
    if (t < 1.0f) {
        const f32 chord = dist_xz_to_xz(&c, &wall);
        // The chord between two rim points gives the angle between them: a chord as long as the
        // radius gives s = 0.5 and a = 60 degrees. The cap keeps rounding from pushing asin out of
        // its domain.
        f32 s = (chord / 2.0f) / Rin;
        s = s > 1.0f ? 1.0f : s;
        f32 a = 2.0f * std::asin(s);
        // The sign of the cross product of position and motion turns the fighter the way he was
        // already moving round the centre.
        if (!(m.z * p.x - m.x * p.z < 0.0f)) a = -a;
        const f32 ca = std::cos(a), sa = std::sin(a);
        c = {c.x * ca + c.z * sa, 0.0f, c.z * ca - c.x * sa};
    }
    place_at(obj, c);
}

void keep_plyr_in_polygonal_arena(qxobj* obj, const RwV3d* last) {
    obj->extra_flags &= u8(~FOBJ_SLIDING);
    for (s32 i = 0; i < num_arena_sides; ++i) {
        const arena_side& s = arena_data[i];
        // Read again for each side, so a correction against one side is the input for the next;
        // this matters in corners.
        const RwV3d p = floor_of(obj->pos);
        // A quick rejection for a fighter more than 0.01 inside the side's line. The crossing test
        // after it decides the rest.
        if (xz_dot_xz(&p, &s.normal) + 0.01f < s.d) continue;
        RwV3d c;
        if (!xz_arena_velocity_intersection_test(&s.a, &s.b, last, &p, &c)) continue;
        RwV3d to;
        if (std::fabs(xz_dot_xz(&tightrope_uv, &s.normal)) > kPinnedCos) {
            obj->placement_flags |= FOBJ_PINNED;
            // Pinned, he stays where his path met the wall. Otherwise he goes to the point of the
            // side nearest to where he wanted to be, which keeps the motion along the wall.
            to = c;
        } else {
            to = nearest_on_segment(s, p);
            update_tr_due_to_arena_edge = 1;
            obj->extra_flags |= FOBJ_SLIDING;
        }
        // The normal points outward, so subtracting it steps inside.
        to.x -= kEdgeInset * s.normal.x;
        to.z -= kEdgeInset * s.normal.z;
        place_at(obj, to);
    }
}

void repel_plyr_from_obstacles(qxobj* obj, const RwV3d* last) {
    if (!arena_obstacles) return;
    const qxpdata_plyr* record = record_of(obj);
    // A part_id of 0 ends the list. Each live obstacle the fighter overlaps pushes him straight
    // out to its radius: at 0.5 from the centre of an obstacle of radius 1, he ends at 1.
    for (bgnd_obstacle* o = arena_obstacles; o->part_id != 0; ++o) {
        if (o->live != 1) continue;
        const RwV3d centre = {o->x, 0.0f, o->z};
        const RwV3d before = floor_of(obj->pos);
        RwV3d off = {before.x - centre.x, 0.0f, before.z - centre.z};
        const f32 dist = length_xz(&off);
        if (!(o->radius > dist)) continue;
        // Exactly on the centre there is no way out to choose: the fighter stays.
        if (dist > 0.0f)
            place_at(obj, {centre.x + off.x * o->radius / dist, 0.0f, centre.z + off.z * o->radius / dist});
        // An exempt fighter is still pushed out, but the obstacle does not react to him.
        if (!arena_obstacle_cb || (obj->state_flags & FOBJ_OBSTACLE_EXEMPT)) continue;
        // Uses the position from before the push, so the callback gets the motion that led into
        // the obstacle.
        const RwV3d moved = {before.x - last->x, 0.0f, before.z - last->z};
        const s32 slam = record && record->state == ST_WALL_ELIGIBLE ? 1 : 0;
        // A non-zero answer takes the obstacle out of the tests until initialize_bgnd_collisions
        // sets it live again.
        if (arena_obstacle_cb(o->part_id, &moved, slam)) o->live = 0;
    }
}

void keep_in_axis_window() {
    const f32 a = place_along_axis(p1_obj);
    const f32 b = place_along_axis(p2_obj);
    // While the fighters are close the window is centred between them: at 1 and 4 the middle is
    // 2.5 and the walls are -0.75 and 5.75. From a separation of 5.5 on it stops following.
    if (std::fabs(a - b) < AXIS_WINDOW_FOLLOW) {
        left_wall = (a + b) / 2.0f - AXIS_WINDOW_HALF;
        right_wall = (a + b) / 2.0f + AXIS_WINDOW_HALF;
    } else if (tightrope_set_this_tick) {
        const s32 still1 = player_is_stationary(p1_pdata);
        const s32 still2 = player_is_stationary(p2_pdata);
        if (still1 != still2) {
            const f32 p = still1 ? a : b;
            const f32 other = still1 ? b : a;
            if (p > other) {
                right_wall = p + right_wall_player_dist;
                left_wall = right_wall - AXIS_WINDOW_WIDTH;
            } else {
                left_wall = p - left_wall_player_dist;
                right_wall = left_wall + AXIS_WINDOW_WIDTH;
            }
        }
    }
    const s32 p1_right = a > b;
    // How far each fighter is beyond the wall on his own side; negative while he is within it.
    const f32 over1 = p1_right ? a - right_wall : left_wall - a;
    const f32 over2 = p1_right ? left_wall - b : b - right_wall;
    left_wall_player_dist = over1 > 0.0f ? 0.0f : -over1;
    right_wall_player_dist = over2 > 0.0f ? 0.0f : -over2;
    // One fighter's flag is enough for both to be held, unlike the body push in repel_players,
    // where each needs his own.
    if (!((p1_obj->placement_flags | p2_obj->placement_flags) & FOBJ_KEEP_APART)) return;
    // The right-hand fighter is pulled back down the axis and the left-hand one up it, by exactly
    // the overshoot.
    if (over1 > 0.0f) move_by(p1_obj, tightrope_uv, p1_right ? -over1 : over1);
    if (over2 > 0.0f) move_by(p2_obj, tightrope_uv, p1_right ? over2 : -over2);
}

} // namespace

s32 build_arena_sides(const u8* data, u32 available, f32 scale) {
    // Released first, so every failure below leaves a circular arena and not the old sides.
    free_sides();
    if (!data) return 0;
    os::ByteReader r(data, available);
    const u32 n = r.be32();
    // The list is a 4-byte count and 12 bytes per corner. The sum is done in 64 bits, so a huge
    // count cannot wrap round and pass.
    if (!r.ok() || n < 3 || 4ull + 12ull * n > available) {
        debug_error_message("Arena collision data is damaged: the arena is taken as a circle.");
        return 0;
    }
    if (scale == 0.0f) scale = 1.0f;
    arena_data = static_cast<arena_side*>(get_mem(static_cast<u32>(sizeof(arena_side) * n)));
    if (!arena_data) return 0;
    RwV3d first = {};
    RwV3d prev = {};
    // One pass more than there are corners: the last reuses the first corner to close the shape.
    // With four corners, passes 1 to 4 write sides 0 to 3, and side 3 runs from corner 3 to corner
    // 0.
    for (u32 i = 0; i <= n; ++i) {
        RwV3d c = first;
        if (i < n) {
            c.x = r.bef32() * scale;
            c.y = r.bef32() * scale;
            c.z = r.bef32() * scale;
        }
        if (i == 0) first = c;
        else {
            arena_side& s = arena_data[i - 1];
            s.a = prev;
            s.b = c;
            xz_unit_vector(&s.dir, &prev, &c);
            // Outward only for one winding of the corners. For (0, 0), (10, 0), (10, 10), (0, 10)
            // in x and z, the first side gets normal (0, -1) and d = 0, and the inner point (5, 5)
            // gives -5, below d.
            s.normal = {s.dir.z, 0.0f, -s.dir.x};
            s.d = prev.x * s.normal.x + prev.z * s.normal.z;
        }
        prev = c;
    }
    num_arena_sides = static_cast<s32>(n);
    return 1;
}

void initialize_bgnd_collisions(const bgnd_data* row) {
    // Drops the previous arena first. A null row, or one without collision data, then leaves the
    // circle.
    terminate_bgnd_collisions();
    if (!row) return;
    if (row->collision_data != 0) {
        const sec_dir_entry* entry = get_dir_entry_for_artid(row->collision_data);
        const u8* data = get_cdf_data(14, row->collision_data);
        if (entry && data) build_arena_sides(data, entry->available, row->collision_scale);
        else debug_error_message("Arena collision data is missing: the arena is taken as a circle.");
    }
    arena_obstacles = row->obstacles;
    arena_obstacle_cb = row->obstacle_callback;
    // Writes into the row's own obstacle list, since arena_obstacles points straight at it.
    for (bgnd_obstacle* o = arena_obstacles; o && o->part_id != 0; ++o)
        o->live = 1;
}

void terminate_bgnd_collisions() {
    free_sides();
    arena_obstacles = nullptr;
    arena_obstacle_cb = nullptr;
}

qxproc* start_constrain_proc() {
    // With tightrope_set cleared the first tick fits a fresh axis. The last positions start at the
    // origin, so that tick measures motion from there.
    tightrope_uv = tightrope_perp_uv = last_p1_pos = last_p2_pos = {};
    tightrope_dist = last_p1_dist = last_p2_dist = 0.0f;
    tightrope_set = tightrope_set_this_tick = update_tr_due_to_arena_edge = 0;
    left_wall = right_wall = left_wall_player_dist = right_wall_player_dist = 0.0f;
    return create_qxproc_generic_nostack(PID_CONSTRAIN, PRIORITY_CONSTRAIN, p_constrain_players,
                                         sizeof(qxpdata_generic), nullptr);
}

f32 p_constrain_players() {
    tightrope_set_this_tick = 0;
    for (qxobj* obj : {p1_obj, p2_obj})
        if (obj && (obj->placement_flags & QXOBJ_GROUNDING)) ground_me(obj);
    if (p1_obj && p2_obj) {
        qxobj* pair[2] = {p1_obj, p2_obj};
        for (s32 i = 0; i < 2; ++i) {
            qxobj* me = pair[i];
            const qxobj* him = pair[1 - i];
            if (!(me->placement_flags & FOBJ_FACE_OPPONENT)) continue;
            // Angle 0 faces along +z: an opponent straight along +x gives a quarter turn.
            me->ang.y = std::atan2(him->pos.x - me->pos.x, him->pos.z - me->pos.z);
            me->motion_flags |= QXOBJ_ANG_DIRTY;
        }
    }
    // The axis comes first because repel_players pushes along it.
    keep_players_on_tightrope();
    keep_players_heads_off_wall_edges();
    repel_players();
    if (p1_obj) {
        // Stored after all corrections, so the next tick's path starts from the position the
        // fighter was really given.
        last_p1_pos = p1_obj->pos;
        last_p1_dist = xz_dot_xz(&last_p1_pos, &tightrope_uv);
    }
    if (p2_obj) {
        last_p2_pos = p2_obj->pos;
        last_p2_dist = xz_dot_xz(&last_p2_pos, &tightrope_uv);
    }
    return 1.0f;
}

// Either holds both fighters near the existing axis line or fits a new one through them. Holding
// needs the flag on both, an axis already set and no request from the arena's edge.
void keep_players_on_tightrope() {
    if (!p1_obj || !p2_obj) return;
    const u8 both = p1_obj->placement_flags & p2_obj->placement_flags;
    if ((both & FOBJ_TIGHTROPE) && tightrope_set && !update_tr_due_to_arena_edge) {
        for (qxobj* obj : {p1_obj, p2_obj}) {
            // Sideways drift from the line. At 0.25 the kept value is 0.1, so the fighter moves by
            // -0.15; within the slack he is left alone.
            const f32 s = xz_dot_xz(&obj->pos, &tightrope_perp_uv) - tightrope_dist;
            const f32 kept = s < -kAxisSlack ? -kAxisSlack : s > kAxisSlack ? kAxisSlack : s;
            if (kept != s) move_by(obj, tightrope_perp_uv, kept - s);
        }
    } else {
        RwV3d u = {p2_obj->pos.x - p1_obj->pos.x, 0.0f, p2_obj->pos.z - p1_obj->pos.z};
        // Fighters on the same spot give no direction, so the old axis stays.
        if (u.x != 0.0f || u.z != 0.0f) {
            normalize_xz(&u);
            // Keeps the axis pointing the same way when the fighters change sides, so that places
            // along it stay comparable from tick to tick.
            if (tightrope_set && xz_dot_xz(&u, &tightrope_uv) < 0.0f) u = {-u.x, 0.0f, -u.z};
            tightrope_uv = u;
            tightrope_perp_uv = {u.z, 0.0f, -u.x};
            // The new axis passes through both fighters, so measuring from either gives the same
            // offset.
            tightrope_dist = xz_dot_xz(&p1_obj->pos, &tightrope_perp_uv);
            tightrope_set = tightrope_set_this_tick = 1;
        }
    }
    update_tr_due_to_arena_edge = 0;
}

void keep_players_heads_off_wall_edges() {
    const struct {
        qxobj* obj;
        f32 life;
        const RwV3d* last;
    } fighters[2] = {{p1_obj, p1_life, &last_p1_pos}, {p2_obj, p2_life, &last_p2_pos}};
    for (const auto& f : fighters) {
        // Applies only to a fighter whose life is exactly 0, and below only while his head is near
        // the floor.
        if (!f.obj || f.life != 0.0f) continue;
        RwV3d head;
        get_bone_world_pos(f.obj, kHeadBone, &head);
        if (head.y > kFallenHeadHeight) continue;
        RwV3d in;
        const f32 depth = getintersection(f.last, &head, &in);
        // The body is moved to bring the head in, at most 0.2 a tick, so a deep overlap is worked
        // off gradually. The direction is read only for a positive depth, since getintersection
        // may leave it unwritten otherwise.
        if (depth > 0.0f) move_by(f.obj, in, depth < kHeadPushPerTick ? depth : kHeadPushPerTick);
    }
}

void repel_players() {
    if (!p1_obj || !p2_obj) return;
    const f32 o = repel_check_plyrs();
    if (o != 0.0f) {
        // The square makes light contact soft: 0.4 gives 0.12, while 1.0 gives 0.75. Each flagged
        // fighter moves by the whole push, in opposite directions.
        const f32 push = 0.75f * o * o;
        const s32 p1_ahead = place_along_axis(p1_obj) > place_along_axis(p2_obj);
        if (p1_obj->placement_flags & FOBJ_KEEP_APART) move_by(p1_obj, tightrope_uv, p1_ahead ? push : -push);
        if (p2_obj->placement_flags & FOBJ_KEEP_APART) move_by(p2_obj, tightrope_uv, p1_ahead ? -push : push);
    }
    repel_plyr_from_obstacles(p1_obj, &last_p1_pos);
    repel_plyr_from_obstacles(p2_obj, &last_p2_pos);
    if (!((p1_obj->extra_flags | p2_obj->extra_flags) & FOBJ_OUT_OF_FIGHT)) keep_in_axis_window();
    // Last on purpose: the body push, the obstacles and the window can each move a fighter across
    // the edge.
    keep_plyr_in_arena(p1_obj, &last_p1_pos);
    keep_plyr_in_arena(p2_obj, &last_p2_pos);
}

void keep_plyr_in_arena(qxobj* obj, const RwV3d* last) {
    if (!obj) return;
    if (arena_data) keep_plyr_in_polygonal_arena(obj, last);
    else keep_plyr_in_circular_arena(obj, last);
}

void uv_to_opponent(RwV3d* out) {
    if (!p1_obj || !p2_obj) return;
    // The fighter asking is the one whose record is current in plyr_pdata. With no match the
    // output is left untouched.
    const qxobj* me = plyr_pdata == p1_pdata ? p1_obj : plyr_pdata == p2_pdata ? p2_obj : nullptr;
    if (!me || !plyr_pdata) return;
    const qxobj* him = me == p1_obj ? p2_obj : p1_obj;
    const f32 s = place_along_axis(me) < place_along_axis(him) ? 1.0f : -1.0f;
    *out = {tightrope_uv.x * s, 0.0f, tightrope_uv.z * s};
}

f32 dist_behind_me() {
    if (!plyr_obj) return 0.0f;
    RwV3d back;
    uv_from_angle_y(&back, plyr_obj->ang.y + kQxPi);
    // The distance may come back negative for a circular arena, so its size is taken.
    return std::fabs(dist_from_plyr_pos_to_arena_edge(&plyr_obj->pos, &back));
}

s32 tr_dist_to_arena_edge(f32* a, f32* b) {
    if (!plyr_obj) return 0;
    // Preset with the axis, because uv_to_opponent may leave its output as it was.
    RwV3d t = tightrope_uv;
    uv_to_opponent(&t);
    // The two sideways directions: with the opponent along +z, they are +x and -x.
    const RwV3d da = {t.z, 0.0f, -t.x};
    const RwV3d db = {-t.z, 0.0f, t.x};
    *a = dist_from_plyr_pos_to_arena_edge(&plyr_obj->pos, &da);
    *b = dist_from_plyr_pos_to_arena_edge(&plyr_obj->pos, &db);
    return 1;
}

f32 dist_from_plyr_pos_to_arena_edge(const RwV3d* position, const RwV3d* direction) {
    const RwV3d p = floor_of(*position);
    if (arena_data) {
        // A ray made as a segment whose far end is the direction times 1000. The result is 0 when
        // it meets no side.
        const RwV3d far = {direction->x * 1000.0f, 0.0f, direction->z * 1000.0f};
        s32 side;
        return nearest_side_crossing(p, far, p, &side);
    }
    f32 d = xz_ray_circle_intersection_dist(&p, direction, arena_radius);
    const f32 plen = length_xz(&p);
    // The sign marks a direction within about 34 degrees of straight out from the centre. With
    // radius 10 at (5, 0), looking along +x gives -5, while looking along +z gives about 8.66.
    if (plen > 0.0f && 1.2f * (xz_dot_xz(direction, &p) / plen) >= 1.0f) d = -d;
    return d;
}

f32 xz_ray_circle_intersection_dist(const RwV3d* point, const RwV3d* direction, f32 radius) {
    const f32 p2 = point->x * point->x + point->z * point->z;
    // From on or outside the circle the answer is 0, which also keeps the square root below real.
    if (p2 >= radius * radius) return 0.0f;
    const f32 k = xz_dot_xz(point, direction);
    // The forward root for a unit direction: from (3, 0) along +x with radius 5, k is 3 and the
    // result is 2.
    return -k + std::sqrt(k * k - p2 + radius * radius);
}

s32 xz_arena_velocity_intersection_test(const RwV3d* a, const RwV3d* b, const RwV3d* p,
                                        const RwV3d* q, RwV3d* out) {
    const f32 rx = b->x - a->x, rz = b->z - a->z;
    const f32 sx = q->x - p->x, sz = q->z - p->z;
    const f32 denom = rx * sz - rz * sx;
    // Parallel segments count as not crossing, even when they overlap.
    if (denom == 0.0f) return 0;
    const f32 wx = p->x - a->x, wz = p->z - a->z;
    // t is the fraction along a-b and u along p-q; both must lie in 0 to 1, ends included. Side
    // (0, 0)-(10, 0) and path (4, 1)-(4, -1) give t = 0.4, u = 0.5 and the point (4, 0).
    const f32 t = (wx * sz - wz * sx) / denom;
    const f32 u = (wx * rz - wz * rx) / denom;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) return 0;
    *out = {a->x + t * rx, 0.0f, a->z + t * rz};
    return 1;
}

// Returns how far the end point lies past the edge and writes the unit direction back inside.
// Without a crossing it returns 0 and leaves the output unwritten.
f32 getintersection(const RwV3d* from, const RwV3d* to, RwV3d* out) {
    const RwV3d f = floor_of(*from), t = floor_of(*to);
    if (arena_data) {
        s32 side;
        const f32 depth = nearest_side_crossing(f, t, t, &side);
        if (side >= 0) *out = {-arena_data[side].normal.x, 0.0f, -arena_data[side].normal.z};
        return depth;
    }
    const f32 R = arena_radius;
    const f32 tl = length_xz(&t);
    if (!(tl > R) || !(length_xz(&f) < R)) return 0.0f;
    *out = {-t.x / tl, 0.0f, -t.z / tl};
    return tl - R;
}
