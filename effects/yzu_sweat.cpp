// Sweat and blood thrown off the fighter whose code runs: the bit-mask entry points of the hit
// feedback and the finishing moves, the bursts that fly apart from a bone in straight lines, and
// the gore shards of skin and meat.
#include "effects/yzu.h"

#include "effects/blood.h"
#include "effects/yzu_walk.h"
#include "frontend/trial_least.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/bones.h"
#include "rig/plyr.h"

namespace {

// Turns bit masks into effects on a bone of the fighter in plyr_obj and plyr_pdata, and starts
// gore shards on an object the caller names. A burst passes through three routines: the first
// sleeps for kBurstDelay, the second zeroes the effect's clock and installs the third, which moves
// the particles tick by tick until all are dead. Blood bursts and shards need their blood gate
// open; sweat bursts skip that test.
constexpr f32 kBurstDelay = 4.0f;

void trail(s32 kind, s32 bone) {
    start_sweatblood_pfx_trail_ext(kind, plyr_obj, bone, plyr_pdata, -1.0f, 0.2f, 0.3f);
}

} // namespace

void start_sweat_particles(u32 mask, s32 bone) {
    if (mask & SWEAT_TRAIL_BIT) trail(YZU_SWEAT_TRAIL, bone);
    if (mask & SWEAT_EXPLODE_BIT) start_sweatblood_pfx_explode(YZU_SWEAT_EXPLODE, bone, plyr_pdata);
    if (mask & SWEAT_EXPLODE2_BIT)
        start_sweatblood_pfx_explode(YZU_SWEAT_EXPLODE2, bone, plyr_pdata);
}

// The trial counter goes up once per call, before any bit is tested, so a mask of 0 or a closed
// burst gate still counts. One mask may start several effects.
void start_blood_particles(u32 mask, s32 bone) {
    increment_trial_state_value(TRIAL_EVENT_BLOOD, 1);
    if (mask & BLOOD_TRAIL_BIT) trail(YZU_BLOOD_TRAIL, bone);
    if (mask & BLOOD_EXPLODE_BIT) start_sweatblood_pfx_explode(YZU_BLOOD_EXPLODE, bone, plyr_pdata);
    if (mask & BLOOD_EXPLODE2_BIT)
        start_sweatblood_pfx_explode(YZU_BLOOD_EXPLODE2, bone, plyr_pdata);
    if (mask & BLOOD_DRIPPING_BIT) trail(YZU_BLOOD_DRIPPING, bone);
    if (mask & BLOOD_GLOP_BIT)
        start_blood_pfx_glop(YZU_BLOOD_GLOP, nullptr, nullptr, bone, nullptr, plyr_pdata);
}

// ---- bursts ----

void start_sweatblood_pfx_explode(s32 kind, s32 bone, qxpdata_plyr* record, f32 kept) {
    if ((kind == YZU_BLOOD_EXPLODE || kind == YZU_BLOOD_EXPLODE2) &&
        !blood_gate_open(BLOOD_GATE_BURSTS))
        return;
    pfx* e = yzu_start_on_bone(kind, plyr_obj, bone, record, PID_YZU_EXPLODE,
                               p_qxpfx_sweatblood_pfx_explode_pre);
    if (e) e->user[6].f = kept; // unread: the burst has no gravity
}

f32 p_qxpfx_sweatblood_pfx_explode_pre() {
    jump_sleep(p_qxpfx_sweatblood_pfx_explode_reset, kBurstDelay);
    return -1.0f; // not reached
}

// The emission clock starts when the burst does, not when it was asked for.
f32 p_qxpfx_sweatblood_pfx_explode_reset() {
    apfx->time_lived = 0.0f;
    // Without this swap the process would come back here and zero the clock again. The direct call
    // below makes the first emission happen in this same tick.
    if (aproc) aproc->code = p_qxpfx_sweatblood_pfx_explode;
    return p_qxpfx_sweatblood_pfx_explode();
}

f32 p_qxpfx_sweatblood_pfx_explode() {
    const yzu_bone_walk b(apfx);
    if (!b.usable()) return -1.0f;
    pfx* e = b.e;
    pfx_instance* inst = &e->instance;
    const yzu_particles& w = b.w;
    const s32 life = b.life;
    const f32 speed = b.speed;

    yzu_counts n;
    for (s32 i = 0; i < inst->capacity; ++i) {
        const yzu_rest r =
            yzu_rest_step(w, i, life, b.over, b.births, e->time_lived, speed, &n, [&](s32 k) {
                *w.at(k) = b.point;
                w.set_colour(k, b.colours[0]);
            });
        if (r == YZU_STOP) break;
        if (r == YZU_NEXT) continue;
        f32& a = w.age_of(i);
        const RwV3d p = *w.at0(i);
        // Velocities are taken by particle slot, so the table needs at least capacity entries: 150
        // for YZU_BLOOD_EXPLODE.
        const RwV3d& v = b.velocities[i];
        *w.at(i) = {p.x + v.x * speed, p.y + v.y * speed, p.z + v.z * speed};
        w.set_colour(i, b.colours[yzu_age_index(a, life - 1)]);
        // Age and movement share one factor: at speed 0.5 a particle moves half its velocity and
        // ages by 0.5, so a slowed burst lasts longer but spreads just as far.
        a += speed;
        ++n.live;
    }
    // Dead particles are counted too, because this loop leaves each one in its slot and live ones
    // may follow them.
    inst->live_count = n.live + n.dead;
    return n.dead >= inst->capacity ? -1.0f : 1.0f;
}

// ---- gore shards ----

namespace {

constexpr s32 kShardA = 5;
constexpr s32 kShardB = 200;
constexpr s32 kShardSlot = 18;

pfx* gore_shards(s32 row, qxobj* source, s32 bone, const RwV3d* direction, f32 (*routine)(), s32 d,
                 f32 size, f32 c) {
    if (!blood_gate_open(BLOOD_GATE_GORE)) return nullptr;
    pfx* e = start_qxpfx_shards(yzu_row(row), routine, source, bone, nullptr, direction, kShardA,
                                kShardB, size, c, kShardSlot, d);
    if (!e) return nullptr;
    // This must come before the pointer is taken, as it allocates the ramp if there is none yet.
    // The ramp stays owned by the table, so destroy_qxpfx_meat_gore_data may run only after the
    // shards have ended.
    qxpfx_init_gore_shard_data();
    e->user[YZU_COLOURS].p = const_cast<void*>(table_gore_shard_alpha.data);
    return e;
}

} // namespace

pfx* start_gore_skinnmeat_shards(qxobj* source, s32 bone, const RwV3d* direction, f32 (*routine)(),
                                 s32 d, f32 size, f32 c) {
    return gore_shards(YZU_GORE_SKIN, source, bone, direction, routine, d, size, c);
}

pfx* start_gore_meatchunks_shards(qxobj* source, s32 bone, const RwV3d* direction, f32 (*routine)(),
                                  s32 d, f32 size, f32 c) {
    return gore_shards(YZU_GORE_MEAT, source, bone, direction, routine, d, size, c);
}
