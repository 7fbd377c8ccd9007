// Fighter 11's ground ice: a shower of ice rays from her wrist while she winds up, then a line of
// 23 spikes (copies of one model through a pebble) growing one a tick along the floor toward the
// opponent, tested as a long thin cylinder; when the projectile ends the spikes melt one after
// another into smoke. The rays and the smoke are two effects every ground ice shares.
#include "assets/section.h"
#include "fight/collision.h"
#include "finishing/projectile3d.h"
#include "finishing/weapon.h"
#include "finishing/weapon_particles.h"
#include "finishing/weapon_steps.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwMatrix.h"
#include "rig/bone_hierarchy.h"

#include <cmath>

using namespace tra;

static_assert(sizeof(freezehill_words) <= sizeof(tra_projectile_pdata::family));

namespace {

constexpr f32 kWindupTicks = 8.0f;
constexpr f32 kRayTicks = 24.0f; // the rays fall until then
constexpr f32 kAhead = 1.35f;
constexpr f32 kSpikeTurn = 1.1780972f;
constexpr f32 kMeltDelay = 1.5f; // ticks per spike index
constexpr f32 kMeltRate = 0.04f;
constexpr s32 kWristBone = 25;
constexpr RwV3d kWristOffset = {-0.1f, -0.04f, 0.15f}; // freezehill_ray_wristr_off
constexpr u32 kRayArt = 0x80CF0011;
constexpr u32 kSmokeArt = 0x1007C;
constexpr s32 kRayCapacity = 100;
constexpr s32 kSmokeCapacity = 200;
constexpr s32 kRaysPerBurst = 10;

// A copy's extra data.
struct spike_melt {
    f32 melt_delay;
    f32 melt_scale;
};

// A ray's and a smoke puff's user bytes.
struct ray_particle {
    RwV3d vel;
};
struct smoke_particle {
    RwV3d vel;
    f32 age;
};

pebble* pebble_of(qxobj* o) {
    qxsobj* s = o ? obj_first_sobj(o) : nullptr;
    qxhdr* h = s ? qxitem_get(&s->user_data) : nullptr;
    return h && h->vtbl == &vtbl_pebble ? reinterpret_cast<pebble*>(h) : nullptr;
}

spike_melt* melt_of(pebble* p, s32 i) {
    return reinterpret_cast<spike_melt*>(p->extra_bytes +
                                         static_cast<std::ptrdiff_t>(i) * sizeof(spike_melt));
}

// The unit ground-plane vector from the object toward the record's target.
RwV3d toward_target(const qxobj* from) {
    RwV3d u = {tra_projectile->target_pos.x - from->pos.x, 0.0f,
               tra_projectile->target_pos.z - from->pos.z};
    normalize_v3(&u);
    return u;
}

void ray_burst(qxobj* thrower) {
    freezehill_words* w = freezehill_of(tra_projectile);
    if (w->windup_time - w->last_ray_time <= 1.0f) return;
    w->last_ray_time = w->windup_time;
    RwV3d at;
    get_bone_offset_world_pos(thrower, kWristBone, &kWristOffset, &at);
    const RwV3d u = toward_target(thrower);
    RwV3d d = {u.x, -1.8f, u.z};
    normalize_v3(&d);
    freezehill_ray_spawn_particle(&at, &d);
}

// One tick more of the wind-up and its rays, while the thrower's object lives.
void wind_up() {
    if (qxobj* thrower = owner_object()) {
        freezehill_of(tra_projectile)->windup_time += game_speed;
        ray_burst(thrower);
    }
}

f32 wrap_turn(f32 a) {
    const f32 turn = 2.0f * kGxPi;
    a = std::fmod(a, turn);
    return a < 0.0f ? a + turn : a;
}

// The line laid out: its axis, the pebble of spikes turned to face along it, the object on the
// floor ahead of the thrower and its per-tick step. False when the thrower is gone.
bool lay_line() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* o = tra_projectile_obj;
    qxobj* thrower = owner_object();
    if (!thrower) return false;
    freezehill_words* w = freezehill_of(t);
    w->angles = thrower->ang;
    w->spike_count = 1;
    w->spike_step = 0.0f;
    obj_create_sobjs(o);
    qxsobj* s = obj_first_sobj(o);
    pebble* p = s ? create_pebble_userdata(s, FREEZEHILL_SPIKES, sizeof(spike_melt)) : nullptr;
    const RwV3d u = toward_target(thrower);
    place({thrower->pos.x + kAhead * u.x, 0.0f, thrower->pos.z + kAhead * u.z});
    if (p) {
        RwMatrix turn;
        const RwV3d up = {0.0f, 1.0f, 0.0f};
        RwMatrixRotate(&turn, &up, wrap_turn(kGxPi + thrower->ang.y + kSpikeTurn) * 180.0f / kGxPi,
                       rwCOMBINEREPLACE);
        for (s32 i = 0; i < p->count; ++i) {
            p->matrices[i] = turn;
            *melt_of(p, i) = {kMeltDelay * static_cast<f32>(i), 1.0f};
        }
    }
    o->vel = {u.x * t->speed, 0.0f, u.z * t->speed};
    o->motion_flags = static_cast<u8>((o->motion_flags & ~QXOBJ_VELOCITY) | QXOBJ_POS_ALWAYS);
    t->state = TRA_FLYING;
    o->light_mask = 4;
    update_qxobj(o);
    enter_foreground();
    return true;
}

f32 start_line() {
    if (!lay_line()) return then(tra_projectile->die_fn, 0.0f);
    return then(p_fly_freezehill_lp, 0.0f);
}

// Copy i's axes scaled to k (their rotation kept).
void rescale(RwMatrix* m, f32 k) {
    for (RwV3d* a : {&m->right, &m->up, &m->at}) {
        normalize_v3(a);
        *a = scaled(*a, k);
    }
    m->flags &= ~QX_MATRIX_IDENTITY;
}

// The shared effect the reference holds, made when it is not valid and the thrower's object
// lives; fresh tells a new one.
pfx* shared_effect(qxitem* item, u32 user_bytes, s32 capacity, u32 render_mask, u32 pid,
                   f32 (*run)(), s32 slot, u32 art, bool* fresh) {
    *fresh = false;
    if (pfx* e = pfx_of(item)) return e;
    if (!owner_object()) return nullptr;
    pfx* e = make_raw_effect(user_bytes, capacity, render_mask, pid, run, slot, art);
    if (!e) return nullptr;
    qxitem_set(item, &e->header);
    *fresh = true;
    return e;
}

} // namespace

freezehill_words* freezehill_of(tra_projectile_pdata* t) {
    return reinterpret_cast<freezehill_words*>(t->family);
}

void plyr_start_freezehill() {
    tra_projectile_pdata* t = spawn_family(TRA_FREEZEHILL, p_start_freezehill, p_launch_freezehill,
                                           p_hit_freezehill, p_die_freezehill);
    if (!t) return;
    t->collide_fn = freezehill_collision_check;
    freezehill_words* w = freezehill_of(t);
    w->windup_time = 0.0f;
    w->last_ray_time = -1000.0f;
}

f32 p_start_freezehill() {
    wind_up();
    if (freezehill_of(tra_projectile)->windup_time < kWindupTicks) return 1.0f;
    return start_line();
}

// A launch during the wind-up lays the line out first, so that it grows from ahead of the
// thrower rather than from wherever the object was spawned.
f32 p_launch_freezehill() {
    return start_line();
}

f32 p_fly_freezehill_lp() {
    tra_projectile_pdata* t = tra_projectile;
    // Interrupted, the line stops growing and melts; it no longer hurts.
    if (!thrower_plays_own_anim(FREEZEHILL_OWN_ANIM)) {
        t->state = TRA_DYING;
        return then(t->die_fn, 0.0f);
    }
    freezehill_words* w = freezehill_of(t);
    if (w->windup_time < kRayTicks) wind_up();
    if (pebble* p = pebble_of(tra_projectile_obj)) {
        w->spike_step += game_speed;
        if (w->spike_step > 1.0f) {
            w->spike_step -= 1.0f;
            if (w->spike_count < FREEZEHILL_SPIKES && w->spike_count < p->count) {
                const f32 k = static_cast<f32>(w->spike_count);
                p->matrices[w->spike_count].pos = scaled(tra_projectile_obj->vel, k);
                p->matrices[w->spike_count].flags &= ~QX_MATRIX_IDENTITY;
                ++w->spike_count;
            }
        }
    }
    return 1.0f;
}

s32 freezehill_collision_check() {
    tra_projectile_pdata* t = tra_projectile;
    if (!owner_object() || !t->victim.obj) return PROJ_SHORT;
    const freezehill_words* w = freezehill_of(t);
    const RwV3d axis = {w->angles.x, w->angles.y, 0.0f};
    const s32 n = t->victim.obj == p1_obj ? 0 : 1;
    return collide_cylinder_vs_plyr(n, &tra_projectile_obj->pos, &axis, t->hit_radius_sq,
                                    static_cast<f32>(w->spike_count) * t->speed)
               ? PROJ_TOUCHES
               : PROJ_SHORT;
}

f32 p_hit_freezehill() {
    point_sound(213);
    if (freezehill_of(tra_projectile)->spike_count < FREEZEHILL_SPIKES)
        return then(p_fly_freezehill_lp, 0.0f);
    return then(p_die_freezehill, 0.0f);
}

// The spikes melt one after another, each giving off smoke; the process ends with the last.
f32 p_die_freezehill() {
    qxobj* o = tra_projectile_obj;
    pebble* p = pebble_of(o);
    if (!p) return die_now();
    bool alive = false;
    for (s32 i = 0; i < p->count; ++i) {
        spike_melt* m = melt_of(p, i);
        RwMatrix* mat = &p->matrices[i];
        if (m->melt_delay > 0.0f) {
            m->melt_delay -= game_speed;
            alive = true;
            continue;
        }
        m->melt_scale -= kMeltRate;
        if (m->melt_scale <= 0.0f) {
            m->melt_scale = 0.0f;
            mat->right = mat->up = mat->at = {0.0f, 0.0f, 0.0f};
            mat->flags &= ~QX_MATRIX_IDENTITY;
            continue;
        }
        const RwV3d at = {mat->pos.x + o->pos.x, mat->pos.y + o->pos.y, mat->pos.z + o->pos.z};
        freezehill_smoke_spawn_particle(&at);
        rescale(mat, m->melt_scale);
        alive = true;
    }
    if (alive) return 1.0f;
    return die_now();
}

// ---- the rays ----

void freezehill_ray_spawn_particle(const RwV3d* at, const RwV3d* dir) {
    bool fresh = false;
    pfx* e = shared_effect(&freezehill_ray_pfx_item, sizeof(ray_particle), kRayCapacity,
                           PFXRM_POSITION | PFXRM_SIZE | PFXRM_ROTATION, PID_FREEZEHILL_RAY, p_pfx_fhr,
                           get_shared_art_section_for_plyr_pdata(tra_projectile->owner_pdata),
                           kRayArt, &fresh);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    if (fresh) pfx_native_set_rgba(&inst->rgba, 192.0f, 222.0f, 255.0f, 255.0f);
    for (s32 k = 0; k < kRaysPerBurst; ++k) {
        const s32 i = add_particle(inst, at);
        if (i < 0) break;
        const frame_fields f(inst, -2);
        *f.at(f.size, i) = 0.2f;
        const f32 speed = 0.12f + frand(0.12f);
        user_of<ray_particle>(inst, i)->vel = {dir->x * speed + sfrand(0.02f), dir->y * speed,
                                               dir->z * speed + sfrand(0.02f)};
    }
}

f32 p_pfx_fhr() {
    pfx_instance* inst = &apfx->instance;
    if (inst->live_count <= 0) return -1.0f;
    for (s32 i = 0; i < inst->live_count;) {
        carry(inst, i, user_of<ray_particle>(inst, i)->vel);
        const frame_fields now(inst, -2), was(inst, -1);
        if (now.at(now.pos, i)[1] < -0.1f) {
            remove_particle(inst, i);
            continue;
        }
        *now.at(now.size, i) = *was.at(was.size, i) + 0.04f * game_speed;
        ++i;
    }
    return 1.0f;
}

// ---- the smoke ----

void freezehill_smoke_spawn_particle(const RwV3d* at) {
    bool fresh = false;
    pfx* e = shared_effect(&freezehill_smoke_pfx_item, sizeof(smoke_particle), kSmokeCapacity,
                           PFXRM_POSITION | PFXRM_ROTATION | PFXRM_CELL, PID_FREEZEHILL_SMOKE,
                           p_pfx_fhs, ANY_SECTION_SLOT, kSmokeArt, &fresh);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    if (fresh) {
        use_quarter_cells(inst);
        inst->iflags |= PFXI_GLOBAL_SIZE;
        inst->global_size = 0.38f;
        pfx_native_set_rgba(&inst->rgba, 178.0f, 214.0f, 255.0f, 255.0f);
    }
    const s32 i = add_particle(inst, at);
    if (i < 0) return;
    *user_of<smoke_particle>(inst, i) = {{sfrand(0.02f), 0.05f + frand(0.03f), sfrand(0.02f)}, 0.0f};
}

f32 p_pfx_fhs() {
    pfx_instance* inst = &apfx->instance;
    if (inst->live_count <= 0) return -1.0f;
    for (s32 i = 0; i < inst->live_count;) {
        smoke_particle* s = user_of<smoke_particle>(inst, i);
        const s32 before = static_cast<s32>(s->age);
        s->age += game_speed;
        const s32 whole = static_cast<s32>(s->age);
        if (whole > 15) {
            remove_particle(inst, i);
            continue;
        }
        carry(inst, i, s->vel);
        step_cell(inst, i, before, whole);
        ++i;
    }
    return 1.0f;
}
