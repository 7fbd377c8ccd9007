// The projectiles that do not fly straight from the hand: fighter 20's vomit, a puddle that
// lands ahead of him and lies there as a hazard, and fighter 18's fly ball, aimed where the
// opponent stood and bursting into a swarm.
#include "effects/zol_surf.h"
#include "fight/collision.h"
#include "finishing/projectile3d.h"
#include "finishing/weapon.h"
#include "finishing/weapon_steps.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "rig/bone_hierarchy.h"

#include <cstring>

using namespace tra;

namespace {

constexpr RwV3d kCylinderUp = {-1.5707964f, 0.0f, 0.0f}; // the axis straight up
constexpr f32 kVomitHeight = 0.3f;

s32 vomit_veto(qxobj* victim) {
    return drone_ai_notify_vomit_collision(victim) ? 1 : 0;
}

// Placed at the head, the landing point worked out (stored over target_pos) and the velocity
// that reaches it in the travel ticks; false when the thrower is gone.
bool aim_vomit() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* thrower = owner_object();
    if (!thrower) return false;
    RwV3d at;
    get_bone_offset_world_pos(thrower, t->bone, t->bone_offset, &at);
    place(at);
    RwV3d u = {t->target_pos.x - at.x, 0.0f, t->target_pos.z - at.z};
    normalize_v3(&u);
    t->target_pos = {thrower->pos.x + t->speed * u.x, 0.0f, thrower->pos.z + t->speed * u.z};
    const f32 k = 1.0f / VOMIT_TRAVEL_TICKS;
    tra_projectile_obj->vel = {(t->target_pos.x - at.x) * k, (t->target_pos.y - at.y) * k,
                               (t->target_pos.z - at.z) * k};
    t->state = TRA_FLYING;
    return true;
}

} // namespace

// ---- fighter 20's vomit ----

void plyr_start_vomit() {
    const qxpdata_plyr* him = plyr_pdata ? plyr_pdata->his_pdata : nullptr;
    tra_prehit_fn veto = him && him->computer_controlled ? vomit_veto : nullptr;
    if (tra_projectile_pdata* t =
            spawn_family(TRA_VOMIT, p_start_vomit, p_launch_vomit, p_hit_vomit, p_die_vomit, veto))
        t->collide_fn = vomit_collision_check;
}

f32 p_start_vomit() {
    if (!aim_vomit()) return then(tra_projectile->die_fn, 0.0f);
    return then(p_fly_vomit_lp, 0.0f);
}

// A launch before the start routine has run aims the vomit first, so that it still lands ahead.
f32 p_launch_vomit() {
    if (!aim_vomit()) return then(tra_projectile->die_fn, 0.0f);
    return then(p_fly_vomit_lp, 0.0f);
}

f32 p_fly_vomit_lp() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* o = tra_projectile_obj;
    if (t->age < VOMIT_TRAVEL_TICKS) {
        o->pos = {o->pos.x + o->vel.x * game_speed, o->pos.y + o->vel.y * game_speed,
                  o->pos.z + o->vel.z * game_speed};
    } else {
        t->reaction = tra_projectile_families[TRA_VOMIT].reaction_alt;
        o->pos = t->target_pos;
    }
    update_obj_pos(o);
    return 1.0f;
}

s32 vomit_collision_check() {
    tra_projectile_pdata* t = tra_projectile;
    if (!owner_object() || !t->victim.obj) return PROJ_SHORT;
    const s32 n = t->victim.obj == p1_obj ? 0 : 1;
    return collide_cylinder_vs_plyr(n, &tra_projectile_obj->pos, &kCylinderUp, t->hit_radius_sq,
                                    kVomitHeight)
               ? PROJ_TOUCHES
               : PROJ_SHORT;
}

f32 p_hit_vomit() {
    return then(p_die_vomit, 0.0f);
}
f32 p_die_vomit() {
    return die_now();
}

// ---- fighter 18's fly ball ----

void plyr_start_flyball() {
    spawn_family(TRA_FLYBALL, p_start_flyball, p_launch_flyball, p_hit_flyball, p_die_flyball);
}

f32 p_start_flyball() {
    const particle_look look = {2,   0,   0x80CA000E, 0,    0,    0,    0,    0.0f,
                                255, 255, 255,        255,  1.0f, 0.0f, 1.0f, -1000.0f};
    pfx* e = owner_object() ? make_particle(PID_FLYBALL_PFX, look, p_pfx_flyball) : nullptr;
    return begin_at_hand(e, p_start_flyball_lp);
}
f32 p_start_flyball_lp() {
    return hold_at_bone(0.75f, p_launch_flyball);
}
// Straight at where the opponent stood, its ground part unrenormalised: thrown from above its
// target it crosses the floor slower than its speed.
f32 p_launch_flyball() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* o = tra_projectile_obj;
    RwV3d d = {t->target_pos.x - o->pos.x, t->target_pos.y - o->pos.y, t->target_pos.z - o->pos.z};
    normalize_v3(&d);
    o->vel = {d.x * t->speed, 0.0f, d.z * t->speed};
    o->motion_flags |= QXOBJ_VELOCITY;
    t->state = TRA_FLYING;
    return then(p_fly_flyball_lp, 0.0f);
}
f32 p_fly_flyball_lp() {
    return 1.0f;
}
f32 p_hit_flyball() {
    tra_projectile->life = 65.0f;
    start_keshult_flyball_explode(tra_projectile->owner_pdata, tra_projectile_obj);
    return then(p_hit_flyball_lp, 1.0f);
}
// The swarm slows, swells toward 3.0 and fades until the life runs out.
f32 p_hit_flyball_lp() {
    qxobj* o = tra_projectile_obj;
    o->vel = {o->vel.x * 0.88f, o->vel.y * 0.88f, o->vel.z * 0.88f};
    if (pfx* e = reinterpret_cast<pfx*>(qxitem_get(&tra_projectile->pfx))) {
        pfx_instance* inst = &e->instance;
        inst->global_size += (3.0f - inst->global_size) * 0.12f;
        f32 r, g, b, a;
        pfx_native_get_rgba(inst->rgba, &r, &g, &b, &a);
        pfx_native_set_rgba(&inst->rgba, r, g, b, a * 0.9f);
    }
    return 1.0f;
}
f32 p_die_flyball() {
    return die_now();
}
f32 p_pfx_flyball() {
    pfx_instance* inst = &apfx->instance;
    u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
    const u8* pos0 = pfx_get_field(inst, -1, PFXRF_POSITION);
    if (pos && pos0) std::memcpy(pos, pos0, 12);
    return 1.0f;
}
