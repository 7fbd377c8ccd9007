// Blood that does not trail: the glop (three streams of drops along curves from a bone, one
// splat per stream), its four heavy chunks, the clump held about the hands, the pool decal that
// grows to its size.
#include "effects/yzu.h"

#include "effects/blood.h"
#include "effects/yzu_walk.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "pfx/emitter.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"

#include <cmath>

// p_qxpfx_blood_clump_run takes a run of these by mode: entries 2 and 3 for mode 1, all four for
// mode 2, the first two otherwise. Reordering them changes which bones each mode covers.
const s32 blood_clump_bid[4] = {24, 36, 25, 37};

// ---- glops ----

namespace {

constexpr f32 kPi = 3.14159265f;

RwV3d* velocity_of(u8* field, s32 stride, s32 i) {
    return reinterpret_cast<RwV3d*>(pfx_f32_at(field, stride, i));
}

// n directions in the plane, each falling at the row's gravity: a quarter fan about the angles'
// yaw with a random reach per axis, or a ring of random start and spread.
void aim(u8* field, s32 stride, s32 n, f32 gravity, const RwV3d* angles) {
    // The y stored here is a fall rather than a speed: p_qxpfx_blood_glop multiplies it by roughly
    // the square of time, and the chunks add gravity to it each tick.
    if (n <= 0) return;
    const f32 reach = 0.05f;
    if (angles) {
        // The fan starts 135 degrees before the negated yaw and stops one step short of a quarter
        // turn: with n = 3 and yaw 0 the directions are -135, -105 and -75 degrees.
        const f32 step = (kPi / 2.0f) / static_cast<f32>(n);
        f32 a = -angles->y - kPi / 4.0f - kPi / 2.0f;
        for (s32 i = 0; i < n; ++i, a += step) {
            const f32 rx = frand(1.0f);
            const f32 rz = frand(1.0f);
            *velocity_of(field, stride, i) = {reach * std::cos(a) * rx, gravity,
                                              reach * std::sin(a) * rz};
        }
        return;
    }
    // The ring covers between 0.6 of a turn and a whole one: three streams at 0.6 lie 72 degrees
    // apart.
    f32 a = frand(2.0f * kPi);
    const f32 s = sfrand_ab(0.6f, 1.0f);
    const f32 step = 2.0f * kPi * s / static_cast<f32>(n);
    for (s32 i = 0; i < n; ++i, a += step)
        *velocity_of(field, stride, i) = {reach * std::cos(a), gravity, reach * std::sin(a)};
}

} // namespace

// Makes either form of the glop: both share the setup and differ in their routine and in how the
// directions are spread over the particles. Nothing is reported back when the gate is closed, the
// kind is another one or a table is missing.
void start_blood_pfx_glop(s32 kind, qxobj* obj, const RwV3d* point, s32 bone, const RwV3d* angles,
                          qxpdata_plyr* record) {
    if (!blood_gate_open(BLOOD_GATE_GLOPS)) return;
    if (kind != YZU_BLOOD_GLOP && kind != YZU_BLOOD_GLOP_CHUNKS) return;
    const pfx_template& row = pfx_yzu_table[kind];
    const bool streams = kind == YZU_BLOOD_GLOP;
    // Without a point the glop leaves the running fighter's bone.
    RwV3d at;
    if (point) {
        at = *point;
    } else if (qxobj* me = plyr_obj) {
        at = me->pos;
        if (me->bones && bone >= 0 && bone < me->num_bones) get_bone_world_pos(me, bone, &at);
    } else {
        return;
    }
    pfx* e = nullptr;
    qxproc* proc = pfx_create_raw_userdata(
        0, 0, row.capacity, row.render_mask, row.prop_mask, nullptr, PID_YZU_GLOP,
        streams ? p_qxpfx_blood_glop : p_qxpfx_blood_glop_chunks, &e);
    if (!proc || !e) return;
    pfx_instance* inst = &e->instance;
    u8* velocities = pfx_get_field(inst, -2, PFXPP_VELOCITY);
    if (!table_plyr_blood_glop_alpha.data || !table_plyr_blood_glop_size.data || !velocities) {
        qxhdr_destroy(&proc->header);
        return;
    }
    yzu_set_row_texture(e, row, record);
    e->user[YZU_RECORD].p = record;
    inst->iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
    inst->global_size = row.global_size;
    inst->spawn.birth_rate = row.birth_rate;
    e->sort_bias = -2000.0f;
    yzu_set_user_point(e, at);
    // The chunks' routine follows this object with its source; the streams keep to the stored
    // point.
    if (obj) pfx_user_item_set(e, YZU_OBJ, &obj->header);
    e->user[YZU_COLOURS].p = const_cast<void*>(table_plyr_blood_glop_alpha.data);
    e->user[YZU_VECTORS].p = const_cast<void*>(table_plyr_blood_glop_size.data);
    e->user[YZU_LIFE].i = row.lifetime;
    e->user[YZU_GRAVITY].f = row.accel_y;
    yzu_fill_ages(e, static_cast<f32>(row.lifetime));
    // The streams' directions repeat to fill every drop; the chunks take exactly one each.
    const s32 n = streams ? row.birth_rate : row.capacity;
    // Copying block by block makes slot i belong to stream i % n, which the walk relies on: with
    // three streams slots 1, 4 and 7 share a direction. A lifetime of 10 gives nine copies beside
    // the original, cut at the capacity.
    const s32 copies = streams ? row.lifetime - 1 : 0;
    const s32 stride = pfx_get_struct_size(inst, PFXPP_VELOCITY);
    aim(velocities, stride, n, row.accel_y, angles);
    for (s32 c = 1; c <= copies; ++c)
        for (s32 i = 0; i < n && c * n + i < inst->capacity; ++i)
            *velocity_of(velocities, stride, c * n + i) = *velocity_of(velocities, stride, i);
}

// Drops do not move. Each is born where its stream has got to at the effect's present time, so a
// row of them draws the curve. The effect ends as soon as every stream has touched down, even if
// drops are still fading.
f32 p_qxpfx_blood_glop() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const yzu_particles w(inst);
    u8* velocities = pfx_get_field(inst, -2, PFXPP_VELOCITY);
    const u32* colours = yzu_colours(e);
    const f32* sizes = static_cast<const f32*>(e->user[YZU_VECTORS].p);
    if (!w.usable() || !velocities || !colours || !sizes) return -1.0f;
    const s32 vs = pfx_get_struct_size(inst, PFXPP_VELOCITY);
    const s32 life = e->user[YZU_LIFE].i;
    const s32 streams = inst->spawn.birth_rate > 0 ? inst->spawn.birth_rate : 1;
    const f32 speed = game_speed;
    const f32 t = e->time_lived;
    const RwV3d from = yzu_user_point(e);
    const s32 births = pfx_emitter_get_birthcount(inst, speed);
    const pfx_template& splat = pfx_yzu_table[YZU_GLOP_SPLAT];
    const bgnd_chk_pnt_fn floor = yzu_floor_test();
    // A reference into the effect, so the bits last from tick to tick: one per stream, all set at
    // 7 for three streams. The mask is an s32, so the birth rate must stay below 31.
    s32& landed = e->user[YZU_GLOP_MASK].i;

    s32 born = 0, live = 0;
    for (s32 i = 0; i < inst->capacity; ++i) {
        f32& a = w.age_of(i);
        if (a < static_cast<f32>(life)) {
            // A drop stays where it was born, shrinking and fading.
            *w.at(i) = *w.at0(i);
            const s32 k = yzu_age_index(a, life - 1);
            w.set_colour(i, colours[k]);
            w.set_size(i, sizes[k]);
            a += speed;
            ++live;
            continue;
        }
        if (born >= births) {
            w.park(i);
            w.set_size(i, 0.0f);
            continue;
        }
        ++born;
        // Each newborn drop lies a little further along its stream's curve.
        const RwV3d& v = *velocity_of(velocities, vs, i);
        // The height follows t * (t + speed), a fall that gathers with time: with v.y = -0.01 and
        // speed 1, t = 1, 2, 3 gives 0.02, 0.06 and 0.12 below the start.
        RwV3d* q = w.at(i);
        *q = {from.x + v.x * t, from.y + v.y * t * (t + speed), from.z + v.z * t};
        w.set_colour(i, colours[0]);
        w.set_size(i, sizes[0]);
        if (q->y > 0.0f) {
            // Only a drop above the floor gets a new age. One that is born below keeps its spent
            // age, so its slot is free again next tick.
            a = 1.0f;
            ++live;
            if (yzu_walk_full(births, live, t, speed)) break;
            continue;
        }
        // The stream has come down: its first drop there splats, where the floor is. The test
        // asks about the landing point itself; the slot's previous position may be parked.
        const s32 bit = 1 << (i % streams);
        if (!(landed & bit)) {
            // Set before the floor is asked: a stream that comes down over a hole still counts as
            // landed, otherwise it would keep the effect alive.
            landed |= bit;
            const RwV3d down = *q;
            RwV3d rim = down;
            const s32 answer = floor(&down, &rim);
            if (answer != BGND_CHK_NO_FLOOR && answer < 3) {
                const RwV3d mark = {q->x, 0.001f, q->z};
                yzu_leave_splat(e, splat, &mark);
            }
        }
        q->y = -1.0f;
        w.set_size(i, 0.0f);
    }
    // Dormant and landed drops are born again in their slots: only the flying ones take room.
    inst->live_count = live;
    return landed == (1 << streams) - 1 ? -1.0f : 1.0f;
}

// An age of life or more means waiting, 1 means flying and 0 or less means landed for good. The
// age does not advance in flight: only the floor ends it.
f32 p_qxpfx_blood_glop_chunks() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const yzu_particles w(inst);
    u8* velocities = pfx_get_field(inst, -2, PFXPP_VELOCITY);
    if (!w.usable() || !velocities) return -1.0f;
    if (qxobj* o = yzu_obj(e)) yzu_set_user_point(e, o->pos);
    const s32 vs = pfx_get_struct_size(inst, PFXPP_VELOCITY);
    const s32 life = e->user[YZU_LIFE].i;
    const f32 speed = game_speed;
    const f32 gravity = e->user[YZU_GRAVITY].f;
    const RwV3d from = yzu_user_point(e);
    const s32 per_tick = inst->spawn.birth_rate > 0 ? inst->spawn.birth_rate : 1;
    const s32 whole = static_cast<s32>(e->time_lived);
    // With a birth rate of 4 the limit is 0 up to tick 4, 1 from tick 5 and 2 from tick 8. At most
    // one chunk is born a tick, and only while no more than limit live ones come before it in the
    // walk.
    const s32 limit = whole > per_tick ? whole / per_tick : 0;
    const pfx_template& splat = pfx_yzu_table[YZU_GLOP_SPLAT];

    bool born = false;
    s32 live = 0, dead = 0;
    for (s32 i = 0; i < inst->capacity; ++i) {
        f32& a = w.age_of(i);
        if (a >= static_cast<f32>(life)) {
            if (!born && live < limit + 1) {
                born = true;
                *w.at(i) = from;
                a = 1.0f;
                ++live;
            } else {
                w.park(i);
                // Waiting chunks are counted as dead too, but that cannot end the effect early:
                // when nothing is flying the first waiting slot is born at once.
                ++dead;
            }
            continue;
        }
        if (a <= 0.0f) {
            w.park(i);
            ++dead;
            continue;
        }
        RwV3d& v = *velocity_of(velocities, vs, i);
        v.y += gravity * speed;
        const RwV3d p = *w.at0(i);
        RwV3d* q = w.at(i);
        *q = {p.x + v.x * speed, p.y + v.y * speed, p.z + v.z * speed};
        if (q->y >= 0.0f) {
            ++live;
            continue;
        }
        // The splat itself keeps off the holes.
        const RwV3d mark = {q->x, 0.001f, q->z};
        yzu_leave_splat(e, splat, &mark);
        a = -1.0f;
        w.park(i);
        ++dead;
    }
    inst->live_count = live + dead;
    return dead >= inst->capacity ? -1.0f : 1.0f;
}

// ---- the clump in the hands ----

f32 p_qxpfx_blood_clump_run() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const s32 mode = e->user[YZU_CLUMP_MODE].i;
    const s32 first = mode == 1 ? 2 : 0;
    const s32 bones = mode == 2 ? 4 : 2;
    // A capacity of 40 gives 20 particles per bone for two bones and 10 for four; a remainder is
    // left out of live_count.
    const s32 n = inst->capacity / bones;
    qxobj* o = yzu_obj(e);
    if (!o) return -1.0f;
    u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
    const RwV3d* sphere = yzu_vectors(e);
    if (!pos || !sphere) return -1.0f;
    const s32 rs = pfx_get_struct_size(inst, PFXRF_POSITION);
    // The offsets are one per particle of the row: a larger clump wraps round them.
    const s32 offsets = pfx_yzu_table[YZU_BLOOD_HANDS_CLUMP].capacity;
    s32 placed = 0;
    for (s32 b = first; b < first + bones; ++b) {
        const s32 bone = blood_clump_bid[b % 4];
        RwV3d at = o->pos;
        if (o->bones && bone < o->num_bones) get_bone_world_pos(o, bone, &at);
        for (s32 k = 0; k < n; ++k, ++placed) {
            const RwV3d& d = sphere[k % offsets];
            *reinterpret_cast<RwV3d*>(pfx_f32_at(pos, rs, placed)) = {at.x + d.x, at.y + d.y,
                                                                      at.z + d.z};
        }
    }
    inst->live_count = placed;
    return 1.0f;
}

// ---- pools ----

void start_big_blood_pool(s32 row, const RwV3d* position, qxpdata_plyr* record, f32 start,
                          f32 target, f32 rate) {
    // A pool is the largest of the floor's blood marks: it shows where the splats do.
    if (!blood_gate_open(BLOOD_GATE_SPLATS)) return;
    qxobj* decal = start_single_z_decal(row, position, record, sfrand(kPi));
    if (!decal) return;
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_nostack(PID_BLOOD_POOL, PRIORITY_BLOOD_POOL, p_scale_blood_pool,
                                       sizeof(blood_pool_data), &data) ||
        !data) {
        destroy_qxobj(decal);
        return;
    }
    blood_pool_data* p = reinterpret_cast<blood_pool_data*>(data);
    qxitem_set(&p->decal, &decal->header);
    p->target = target;
    p->current = start;
    p->rate = rate;
    decal->scale = {start, 1.0f, start};
}

// Each tick covers a share of the distance left, so the pool slows as it nears the target: from
// 0.2 to 1 at rate 0.1 and speed 1 it goes 0.28, 0.352 and so on. A negative rate shrinks it
// instead, as d is the distance left in both directions.
f32 p_scale_blood_pool() {
    blood_pool_data* p = reinterpret_cast<blood_pool_data*>(apdata);
    qxhdr* h = p ? qxitem_get(&p->decal) : nullptr;
    if (!h || h->vtbl != &vtbl_qxobj) return -1.0f;
    qxobj* decal = reinterpret_cast<qxobj*>(h);
    const bool growing = p->rate >= 0.0f;
    const f32 d = growing ? p->target - p->current : p->current - p->target;
    // Steps that shrink with the distance would never quite arrive, so the last 0.001 is skipped
    // and the scale set to the target.
    const bool done = (growing ? p->current >= p->target : p->current <= p->target) || d < 0.001f;
    if (!done) {
        p->current += game_speed * d * p->rate;
        decal->scale.x = decal->scale.z = p->current;
        return 1.0f;
    }
    decal->scale.x = decal->scale.z = p->target;
    if (p->target < 0.005f) hide_obj(decal);
    return -1.0f;
}
