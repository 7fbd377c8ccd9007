/*
 * Throws the fighters' projectiles, running each as a process that owns one object. A family's
 * start function takes its row of the table and spawns the process, whose routines hand over to
 * one another: start, hold at the bone, launch, fly, hit, die. Before a routine runs,
 * pre_wake_tra_projectile points tra_projectile and tra_projectile_obj at its record and object,
 * ends a spent life and tests a flying projectile for a hit; post_sleep_tra_projectile then
 * charges the time and clears both pointers. The routines use those globals unchecked, so they
 * must run only inside such a dispatch. The thrower's record lists its projectiles, so that they
 * can be launched or killed from outside.
 */
#include "finishing/weapon.h"

#include "finishing/weapon_steps.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/zol_telekinesis.h"
#include "effects/zol_blood_ball.h"
#include "effects/zol_bolts.h"
#include "effects/zol_kick_acid.h"
#include "effects/zol_soul_fireball.h"
#include "effects/zol_smoke.h"
#include "fight/moves.h"
#include "fight/collision.h"
#include "fight/move_primitives.h"
#include "finishing/projectile3d.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/qx_particle.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RwFrame.h"
#include "render/ani_texture.h"
#include "rig/qx_anim.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr_create.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cmath>
#include <cstring>

// There is one such pair for the whole program, not one per fighter, so setting either item
// replaces what it referred to before.
qxitem freezehill_ray_pfx_item = {};
qxitem freezehill_smoke_pfx_item = {};

// Set by pre_wake_tra_projectile and null again after post_sleep_tra_projectile. Code that runs
// outside a projectile's dispatch must go through the thrower's projectiles list instead.
tra_projectile_pdata* tra_projectile = nullptr;
qxobj* tra_projectile_obj = nullptr;

// The spawn arguments of every family. A bone written a/b in the families' own terms is
// (bone, bone_flipped) by flip; "0, then x" radii and reactions are the spawn value and the
// family's later one.
const tra_projectile_family tra_projectile_families[TRA_FAMILIES] = {
    // start, oid, oid2, bone rule, bone, flipped, offset?, offset, offset2,
    // reaction, alt, class, spare low, damage, radius, later, life, speed, model
    {"start_torch_fire_ball",
     0xA043,
     0,
     TRA_BONE_BY_FLIP,
     24,
     25,
     true,
     {},
     {},
     192,
     0,
     0,
     1,
     0.1f,
     0.2f,
     0.2f,
     120.0f,
     0.2f,
     0},
    {"start_yrvan_fire_ball",
     0xA034,
     0,
     TRA_BONE_MIDWAY,
     24,
     25,
     true,
     {},
     {},
     192,
     0,
     0,
     1,
     0.1f,
     0.2f,
     0.2f,
     120.0f,
     0.2f,
     0},
    {"start_okthar_zap",
     0xA029,
     0,
     TRA_BONE_BY_FLIP,
     24,
     25,
     true,
     {},
     {},
     192,
     0,
     0,
     1,
     0.13f,
     0.12f,
     0.12f,
     120.0f,
     0.2f,
     0},
    {"start_seluvra_fan_throw",
     0xA027,
     0,
     TRA_BONE_BY_FLIP,
     24,
     25,
     true,
     {},
     {},
     178,
     0,
     0,
     1,
     0.09f,
     0.0f,
     0.2f,
     200.0f,
     0.23f,
     0},
    {"start_irbeth_kiss_collision",
     0xA024,
     0,
     TRA_BONE_BY_FLIP,
     24,
     25,
     true,
     {},
     {},
     170,
     0,
     0,
     1,
     0.0f,
     0.12f,
     0.12f,
     50.0f,
     0.2f,
     0},
    {"start_zehnupavro_hat_throw",
     0xA023,
     0,
     TRA_BONE_BY_FLIP,
     36,
     37,
     true,
     {},
     {},
     192,
     0,
     0,
     1,
     0.12f,
     0.0f,
     0.3f,
     200.0f,
     0.2f,
     0},
    {"start_duskelvehra_skull",
     0xA020,
     0,
     TRA_BONE_MIDWAY,
     26,
     27,
     true,
     {},
     {},
     171,
     0,
     0,
     1,
     0.13f,
     0.1f,
     0.1f,
     100.0f,
     0.14f,
     0},
    {"start_weskagholan_zap",
     0xA01F,
     0,
     TRA_BONE_BY_FLIP,
     26,
     27,
     true,
     {},
     {},
     192,
     0,
     0,
     1,
     0.11f,
     0.3f,
     0.3f,
     200.0f,
     0.15f,
     0},
    {"start_ulvent_zap",
     0xA01A,
     0,
     TRA_BONE_BY_FLIP,
     27,
     26,
     true,
     {0.0f, 0.08f, 0.0f},
     {},
     192,
     0,
     0,
     1,
     0.13f,
     0.3f,
     0.3f,
     120.0f,
     0.2f,
     0},
    {"start_zogmar_acid_spit",
     0xA016,
     0,
     TRA_BONE_BY_FLIP,
     16,
     16,
     true,
     {0.0f, 0.08f, 0.0f},
     {},
     192,
     0,
     0,
     1,
     0.14f,
     0.12f,
     0.12f,
     200.0f,
     0.13f,
     0},
    {"start_vamp_f_blood_ball",
     0xA00C,
     0,
     TRA_BONE_BY_FLIP,
     16,
     16,
     true,
     {},
     {},
     192,
     0,
     0,
     1,
     0.15f,
     0.12f,
     0.12f,
     120.0f,
     0.13f,
     0},
    {"plyr_start_freezehill",
     0x500E,
     0,
     TRA_BONE_BY_FLIP,
     0,
     0,
     false,
     {},
     {},
     120,
     0,
     1,
     0,
     0.0f,
     0.08f,
     0.08f,
     31.0f,
     0.27f,
     0x80CF0005},
    {"plyr_start_vomit",
     0x500C,
     0,
     TRA_BONE_BY_FLIP,
     16,
     16,
     true,
     {0.0f, 0.0f, 0.1f},
     {},
     0,
     152,
     2,
     0,
     0.0f,
     0.5f,
     0.5f,
     210.0f,
     1.85f,
     0},
    {"plyr_start_flyball",
     0x500B,
     0,
     TRA_BONE_BY_FLIP,
     25,
     25,
     true,
     {-0.4f, 0.0f, 0.0f},
     {},
     154,
     0,
     0,
     1,
     0.15f,
     0.12f,
     0.12f,
     120.0f,
     0.16f,
     0},
    {"plyr_start_ellipse_fireballs",
     0x500A,
     0x5009,
     TRA_BONE_PAIR,
     25,
     24,
     true,
     {-0.2f, -0.2f, 0.0f},
     {0.2f, -0.2f, 0.0f},
     196,
     197,
     0,
     1,
     0.1f,
     0.4f,
     2.0f,
     120.0f,
     0.2f,
     0},
};

namespace tra {

// Squared, like the hit radius it is passed beside: 225 stands for a distance of 15.
constexpr f32 kFarSq = 225.0f;
constexpr f32 kObstacleRadius = 0.3f;
constexpr f32 kHitLife = 65.0f; // so that the life test cannot cut a hit short
constexpr RwV3d kNoOffset = {0.0f, 0.0f, 0.0f};

// The cast holds because items are set from an object's leading header. An empty item gives null,
// so callers test the result, or pass it on, each time instead of keeping the pointer across a
// sleep.
qxobj* obj_of(const qxitem* item) {
    return reinterpret_cast<qxobj*>(qxitem_get(item));
}

qxproc* proc_of(const qxitem* item) {
    return reinterpret_cast<qxproc*>(qxitem_get(item));
}

pfx* pfx_of(const qxitem* item) {
    return reinterpret_cast<pfx*>(qxitem_get(item));
}

// Null for a null process and for one without data, so the list walks below can test the record
// alone.
tra_projectile_pdata* data_of(qxproc* p) {
    qxhdr* d = p ? pdata_of_proc(p) : nullptr;
    return d ? reinterpret_cast<tra_projectile_pdata*>(d) : nullptr;
}

// Crouching, moving low and blocking low all count, which is what lets a spare_low projectile go
// over a victim who ducks in any of these ways.
bool low_state(u32 s) {
    return s == ST_CROUCHED || s == ST_LOW_MOVE || s == ST_DUCK_BLOCK;
}

// Null once the thrower's object is gone, while owner_pdata may still be set; the two must be
// tested separately.
qxobj* owner_object() {
    return obj_of(&tra_projectile->owner_obj);
}

// Both the item and the global are cleared after the destruction, so nothing later in this
// dispatch can reach the dead object. The second call in a row does nothing.
void destroy_projectile_object() {
    if (qxobj* o = obj_of(&tra_projectile->obj)) qxhdr_destroy(&o->header);
    qxitem_clear(&tra_projectile->obj);
    tra_projectile_obj = nullptr;
}

// Needs no victim: the sphere is built afresh around the projectile's present position on each
// test, so props react along the whole path.
void knock_obstacles(qxobj* proj) {
    col_shape s;
    build_col_shape_sphere(&s, &proj->pos, kObstacleRadius);
    test_collision_vs_obstacles(proj, &s);
}

// The hit, step by step; false when it is not taken this tick.
bool take_hit(tra_projectile_pdata* t, qxpdata_plyr* owner) {
    // The victim was fixed at spawn. A projectile keeps testing against him even if the thrower's
    // his_pdata changes meanwhile.
    qxpdata_plyr* victim = t->victim.pdata;
    // Refusing leaves the state at flying, so the next tick tests again. A victim who ducks under
    // and stands up while the projectile is still within the radius is therefore hit after all.
    if (t->spare_low == 1 && victim && low_state(victim->state)) return false;
    owner->projectile_in_flight = 0;
    // A family's own check may refuse the hit by returning 1. The in-flight mark was cleared just
    // above, but test_flight sets it again on the next tick unless the thrower is in
    // ST_SPECIAL_MOVE.
    if (t->prehit_fn && t->prehit_fn(t->victim.obj) == 1) return false;
    // Set only once nothing can refuse any more. From here pre_wake_tra_projectile stops testing,
    // so one projectile gives one reaction, and plyr_kill_tra_projectile leaves it to finish its
    // burst.
    t->state = TRA_DYING;
    const s32 side = victim ? victim->player_number : 0;
    trial_state_collision_check(1, side);
    // Reactions 196 and 197 belong to the two-ball family, so the trial is told which of the pair
    // landed: 3 for the first, 2 for the second.
    if (t->reaction == 197) trial_register_attack(owner->player_number, 3, 2);
    if (t->reaction == 196) trial_register_attack(owner->player_number, 3, 3);
    trial_clear_provision(nullptr);
    reaction_from_missile(t->victim, t->reaction, t->block_class, t->damage);
    // Read after reaction_from_missile. Only a thrower still in the throw's secondary state is
    // moved on; one who has since started something else keeps his state.
    if (owner->contact_result == 2 && owner->secondary_state == SEC_PROJECTILE_THROW) {
        // Holds for 10 counts of exec_tick_ctr from now: a hit at 500 gives 510.
        g_min_time_in_block_for_drone = exec_tick_ctr + 10;
        owner->state = ST_SPECIAL_MOVE;
    }
    return true;
}

// Runs from pre_wake_tra_projectile, before the projectile's routine of this tick. On a taken hit
// it jumps to the hit routine, which replaces the fly routine for this wake.
void test_flight(tra_projectile_pdata* t) {
    qxobj* proj = tra_projectile_obj;
    qxobj* start = owner_object();
    qxpdata_plyr* owner = t->owner_pdata;
    if (!start || !owner) return;
    if (owner->state != ST_SPECIAL_MOVE) {
        // The thrower's record carries the ground position, x then z, only while his own state is
        // not ST_SPECIAL_MOVE.
        owner->projectile_pos[0] = proj->pos.x;
        owner->projectile_pos[1] = proj->pos.z;
        owner->projectile_in_flight = 1;
    }
    // Without a collision function or a victim object the result stays short, so the projectile
    // flies on until its life runs out.
    s32 r = PROJ_SHORT;
    if (t->collide_fn) {
        r = t->collide_fn();
    } else if (t->victim.obj) {
        // Compares the projectile with the line of flight from the thrower's present position, not
        // from where it was launched, to the victim's present position.
        r = simple_3d_projectile_collision(&start->pos, &t->victim.obj->pos, &proj->pos, 0,
                                           t->hit_radius_sq, kFarSq, 0.0f);
    }
    // Comes before the result is acted on, because a taken hit jumps away and the obstacles would
    // miss this last position.
    knock_obstacles(proj);
    if (r == PROJ_TOUCHES) {
        if (take_hit(t, owner)) jump_sleep(t->hit_fn, 0.0f);
    } else if (r == PROJ_PASSED) {
        // A miss is settled here: the in-flight mark goes, the thrower leaves his throw state, and
        // the trial is told 0 where a hit reports 1. The projectile itself lives on as TRA_PAST
        // until its life ends.
        owner->projectile_in_flight = 0;
        if (owner->secondary_state == SEC_PROJECTILE_THROW) owner->state = ST_SPECIAL_MOVE;
        trial_state_collision_check(0, t->victim.pdata ? t->victim.pdata->player_number : 0);
        owner->secondary_state = 0;
        t->state = TRA_PAST;
    }
}

// ---- the families' shared steps ----

s32 family_bone(const tra_projectile_family& f) {
    // The flip is asked of the running fighter, so this must be called from his side at spawn. A
    // midway family gets plain bone here and reads both bones from its row when it holds the ball.
    return f.bone_rule == TRA_BONE_BY_FLIP && am_i_flipped() ? f.bone_flipped : f.bone;
}

// Passes on only what the spawn takes: the row's second object id, second offset, alternative
// reaction and later radius are not used here.
tra_projectile_pdata* spawn_family(s32 row, qxproc_code start, qxproc_code launch, qxproc_code hit,
                                   qxproc_code die, tra_prehit_fn prehit) {
    const tra_projectile_family& f = tra_projectile_families[row];
    const s32 bone = family_bone(f);
    // Done before the spawn, since it empties the thrower's list. Called afterwards it would send
    // the new projectile to its die routine as well.
    plyr_kill_tra_projectile();
    return spawn_tra_projectile(f.oid, f.model_art, start, launch, hit, die, plyr_obj, bone,
                                f.has_offset ? &f.offset : nullptr, f.reaction, f.block_class,
                                f.spare_low, prehit, f.damage, f.hit_radius_sq, f.life, f.speed);
}

void enter_foreground() {
    // The object goes into the foreground list once. spawn_tra_projectile sets the mark and the
    // first insertion clears it, so a repeated call is harmless.
    if (!tra_projectile->fgnd_pending) return;
    insert_fgnd_qxobj(tra_projectile_obj);
    tra_projectile->fgnd_pending = 0;
}

void place(const RwV3d& at) {
    tra_projectile_obj->pos = at;
    // The matrix is written along with the object's position so that both agree at once. Effects
    // started later in the same dispatch then find the projectile at the hand.
    RwMatrix* m = RwFrameGetMatrix(tra_projectile_obj->frame);
    if (m) m->pos = at;
    update_qxobj(tra_projectile_obj);
}

void set_global_size(f32 size) {
    // The kiss keeps no particle, and making one can fail, so an empty item is normal here.
    if (pfx* e = pfx_of(&tra_projectile->pfx)) e->instance.global_size = size;
}

// On to the next routine, after ticks (0: at once, in this dispatch).
f32 then(qxproc_code next, f32 ticks) {
    jump_sleep(next, ticks);
    return 1.0f;
}

// The first routine's end: the particle kept (or none), the object in the foreground, on at
// once to the hand.
f32 begin_at_hand(pfx* particle, qxproc_code at_hand) {
    // Kept even when null: the flight and the hit depend on the object, not on the particle, so a
    // projectile without one still works.
    qxitem_set(&tra_projectile->pfx, particle ? &particle->header : nullptr);
    enter_foreground();
    return then(at_hand, 0.0f);
}

// A hit whose burst comes a tick later: the life held up so that the test cannot cut it short.
f32 hold_hit(qxproc_code next) {
    // With 0.5 of life left at the hit, the one-tick sleep would bring it to -0.5 at game_speed 1,
    // and the next wake would go to the die routine without the burst. From 65 it only falls to
    // 64.
    tra_projectile->life = kHitLife;
    return then(next, 1.0f);
}

// One tick at the hand (the bone plus its offset), then the launch; the die routine at once
// when the thrower's object is gone.
f32 hold_at_bone(f32 global_size, qxproc_code launch) {
    qxobj* owner = owner_object();
    // The lines below use owner unchecked, so they rely on jump_sleep leaving this routine.
    if (!owner) jump_sleep(tra_projectile->die_fn, 0.0f);
    const RwV3d* offset = tra_projectile->bone_offset ? tra_projectile->bone_offset : &kNoOffset;
    RwV3d at;
    get_bone_offset_world_pos(owner, tra_projectile->bone, offset, &at);
    place(at);
    // The particle was made with a global size of 0.01, so it shows at its proper size only now,
    // when its object has been put at the hand.
    set_global_size(global_size);
    // The state is still TRA_AT_BONE during this tick, so plyr_launch_tra_projectile can bring the
    // launch forward but never launches twice.
    return then(launch, 1.0f);
}

// Along the thrower's facing in the ground plane (zero stays zero), at the record's speed.
void set_flight(f32 vy, bool by_velocity) {
    // The height of the facing is dropped before normalizing, so looking up or down does not slow
    // the flight. A facing of (0.6, 0.5, 0.8) at speed 0.2 gives the velocity (0.12, vy, 0.16).
    RwV3d facing = {0.0f, 0.0f, 0.0f};
    if (qxobj* owner = owner_object())
        if (const RwMatrix* m = RwFrameGetMatrix(owner->frame)) facing = {m->at.x, 0.0f, m->at.z};
    normalize_v3(&facing);
    const f32 s = tra_projectile->speed;
    tra_projectile_obj->vel = {facing.x * s, vy, facing.z * s};
    // With the flag the object moves by its velocity on its own, and the fly routine need only
    // sleep. A family that steps the position itself passes false, or it would move twice.
    if (by_velocity) tra_projectile_obj->motion_flags |= QXOBJ_VELOCITY;
    // This is what switches the hit test on. pre_wake_tra_projectile ignores a projectile at the
    // bone, so the first test comes with the next wake.
    tra_projectile->state = TRA_FLYING;
}

void point_sound(s32 n) {
    pan_snd_req(n, get_pan_value(&tra_projectile_obj->pos));
}

// The negative sleep ends the process. Its object is gone already, so another wake could only stop
// in pre_wake_tra_projectile.
f32 die_now() {
    destroy_projectile_object();
    return -1.0f;
}

// The effects the fire balls start see the thrower as the active fighter.
struct as_thrower {
    // The saved value is restored by the destructor. Users keep this in an inner block that closes
    // before then(), so that the restoring does not depend on how jump_sleep leaves the routine.
    qxobj* saved = plyr_obj;
    as_thrower() { plyr_obj = owner_object(); }
    ~as_thrower() { plyr_obj = saved; }
};

// ---- the particle a family draws at its projectile ----

// Words the run routine reads.
constexpr s32 kGrowWord = PFX_USER_FLOAT;
// The second float word, right after the growth: make_particle fills both and run_particle reads
// them on each run.
constexpr s32 kMaxWord = PFX_USER_FLOAT + 1;

// Null when the effect cannot be made, which begin_at_hand accepts. The texture comes from the
// thrower's shared art, so the thrower's record must be set.
pfx* make_particle(u32 oid, const particle_look& l, f32 (*run)()) {
    qxobj* proj = tra_projectile_obj;
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, 1, l.render_mask, l.prop_mask, nullptr, oid, run, &e) || !e)
        return nullptr;
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, get_shared_art_section_for_plyr_pdata(tra_projectile->owner_pdata),
                    l.art);
    // A look with a sheet of 0 keeps one still texture.
    if (l.sheet) pfx_texture_animate(inst, l.sheet, l.cell_w, l.cell_h, l.cells, l.ticks_per_cell);
    inst->iflags |= PFXI_GLOBAL_SIZE | PFXI_INSTANCE_COLOR;
    inst->global_size = 0.01f;
    pfx_native_set_rgba(&inst->rgba, l.r, l.g, l.b, l.a);
    inst->live_count = 1;
    // All three frames are seeded alike, because the run routine copies from the previous frame
    // and must not find unset values whichever frame comes first. The position is zero because the
    // effect is bound to the projectile object.
    for (s32 f = 0; f < 3; ++f) {
        if (u8* p = pfx_get_field(inst, f, PFXRF_POSITION)) std::memset(p, 0, 12);
        if (u8* c = pfx_get_field(inst, f, PFXRF_COLOR)) {
            c[0] = l.r;
            c[1] = l.g;
            c[2] = l.b;
            c[3] = l.a;
        }
        if (u8* s = pfx_get_field(inst, f, PFXRF_SIZE)) std::memcpy(s, &l.size, 4);
        if (u8* r = pfx_get_field(inst, f, PFXRF_ROTATION)) std::memset(r, 0, 4);
    }
    if (u8* age = pfx_get_field(inst, -2, PFXPP_AGE)) std::memset(age, 0, 4);
    e->user[kGrowWord].f = l.grow;
    e->user[kMaxWord].f = l.max_size;
    e->sort_bias = l.sort_bias;
    pfx_bind_render_to_obj(e, proj, 0);
    // The projectile's object owns the particle, so destroying the object in die_now needs no
    // separate step for the effect.
    qx_insert(&e->header, &proj->owned_list);
    return e;
}

// The one particle carried from the previous frame to the current one.
f32 run_particle() {
    // Field index -2 is written and -1 is read: the current and the previous frame. Each pair is
    // tested because a look's masks decide which fields exist.
    pfx_instance* inst = &apfx->instance;
    u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
    u8* pos0 = pfx_get_field(inst, -1, PFXRF_POSITION);
    if (pos && pos0) std::memcpy(pos, pos0, 12);
    u8* col = pfx_get_field(inst, -2, PFXRF_COLOR);
    u8* col0 = pfx_get_field(inst, -1, PFXRF_COLOR);
    if (col && col0) std::memcpy(col, col0, 4);
    f32* size = reinterpret_cast<f32*>(pfx_get_field(inst, -2, PFXRF_SIZE));
    const f32* size0 = reinterpret_cast<const f32*>(pfx_get_field(inst, -1, PFXRF_SIZE));
    if (size && size0) {
        f32 s = *size0;
        const f32 grow = apfx->user[kGrowWord].f, top = apfx->user[kMaxWord].f;
        // Growth follows game_speed and is capped. From 0.1 by 0.02 to a top of 0.4 takes about 15
        // ticks at game_speed 1. A growth of 0, or a size already at the top or above it, leaves
        // the size as it is.
        if (grow > 0.0f && s < top) s = std::fmin(s + grow * game_speed, top);
        *size = s;
    }
    f32* rot = reinterpret_cast<f32*>(pfx_get_field(inst, -2, PFXRF_ROTATION));
    const f32* rot0 = reinterpret_cast<const f32*>(pfx_get_field(inst, -1, PFXRF_ROTATION));
    if (rot && rot0) *rot = *rot0 + 0.2f;
    return 1.0f;
}

// ---- fire balls ----

u32 torch_ball_art(const qxpdata_plyr* thrower) {
    // Fighter 22 uses his own art; any other thrower, and a null record, gets the second id.
    // torch_fire_art must make the same choice, so that the ball and its trail match.
    return thrower && thrower->fighter_id == 22 ? 0x80EA000E : 0x80ED000E;
}
u32 torch_fire_art(const qxpdata_plyr* thrower) {
    return thrower && thrower->fighter_id == 22 ? 0x80EA000D : 0x80ED000D;
}

pfx* create_fire_ball_pfx(u32 oid, u32 art, f32 (*run)()) {
    // With no thrower the ball goes without a particle, and the hold routine that follows sends it
    // to its die routine.
    if (!owner_object()) return nullptr;
    const particle_look look = {0x32, 0,   art, 0,   0,    0,    0,    0.0f,
                                255,  255, 255, 255, 0.8f, 0.0f, 0.8f, -2000.0f};
    return make_particle(oid, look, run);
}

pfx* create_torch_fire_ball_pfx() {
    return create_fire_ball_pfx(0xA043, torch_ball_art(tra_projectile->owner_pdata),
                                p_pfx_torch_fire_ball);
}

// ---- the bolt of fighter 10 ----

qxpdata_okthar_zap* zap_companion() {
    // Null once the companion has ended by itself, for instance after its age limit. The hit and
    // die routines must therefore cope without it.
    qxproc* p = proc_of(&tra_projectile->companion);
    return p ? reinterpret_cast<qxpdata_okthar_zap*>(pdata_of_proc(p)) : nullptr;
}

qxpdata_okthar_zap* running_zap() {
    // Checks the process id before the cast, so the running record is read as a bolt only in the
    // bolt's own process.
    return aproc && aproc->pid == PID_OKTHAR_ZAP && apdata
               ? reinterpret_cast<qxpdata_okthar_zap*>(apdata)
               : nullptr;
}

// Sets the axes as given, without normalizing them, so their length scales the model: axes of
// length 1.4 draw it 1.4 times as large.
void write_axes(qxobj* model, const RwV3d& right, const RwV3d& up, const RwV3d& at) {
    RwMatrix* m = RwFrameGetMatrix(model->frame);
    if (!m) return;
    m->right = right;
    m->up = up;
    m->at = at;
    m->pos = model->pos;
    // A matrix still marked as identity may be treated as one whatever its axes say, so the mark
    // must go when they are written by hand.
    m->flags &= ~QX_MATRIX_IDENTITY;
    RwFrameUpdateObjects(model->frame);
}

RwV3d scaled(const RwV3d& v, f32 k) {
    return {v.x * k, v.y * k, v.z * k};
}

// The block test works on the running fighter, so the victim is put in his place for the call.
// Both globals must be put back before returning, since the caller goes on as the projectile.
bool victim_blocks() {
    qxpdata_plyr* victim = tra_projectile->victim.pdata;
    qxpdata_plyr* saved_pdata = plyr_pdata;
    qxobj* saved_obj = plyr_obj;
    plyr_pdata = victim;
    plyr_obj = tra_projectile->victim.obj;
    // A computer-controlled victim also counts as blocking when his previous state carries the
    // blocking bit.
    const bool blocks = am_i_blocking() || (victim && victim->computer_controlled &&
                                            (victim->previous_state & STATE_BLOCKING));
    plyr_pdata = saved_pdata;
    plyr_obj = saved_obj;
    return blocks;
}

// Fighter 8 never counts as taking the hit, blocking or not. For the rest the block test decides.
bool victim_takes_hit() {
    const qxpdata_plyr* victim = tra_projectile->victim.pdata;
    return !(victim && victim->fighter_id == 8) && !victim_blocks();
}

// Compares the animation his body process is playing now with slot k of his own set. An index out
// of range or an empty slot gives false, so an idle null animation never matches an unfilled slot.
bool thrower_plays_own_anim(u32 k) {
    const qxpdata_plyr* r = tra_projectile->owner_pdata;
    qxproc* p = r ? proc_of(&r->body_anim) : nullptr;
    const qxhdr* d = p ? pdata_of_proc(p) : nullptr;
    if (!d || k >= PLYR_OWN_ANIMS || !r->own_anims[k]) return false;
    return reinterpret_cast<const qxpdata_anim*>(d)->cur.anim == r->own_anims[k];
}

} // namespace tra

using namespace tra;

// ---- the process ----

tra_projectile_pdata* spawn_tra_projectile(u32 oid, u32 model_art, qxproc_code start_fn,
                                           qxproc_code launch_fn, qxproc_code hit_fn,
                                           qxproc_code die_fn, qxobj* owner_obj, s32 bone,
                                           const RwV3d* bone_offset, s32 reaction, s32 block_class,
                                           s32 spare_low, tra_prehit_fn prehit_fn, f32 damage,
                                           f32 hit_radius_sq, f32 life, f32 speed) {
    // The thrower is the running fighter's record, whatever owner_obj is; the object is only where
    // the projectile starts and what it takes its facing from.
    qxpdata_plyr* owner = plyr_pdata;
    if (!owner) return nullptr;
    qxobj* o =
        model_art
            ? load_model_from_slot(model_art, oid,
                                   get_section_slot_for_player_art(model_art, owner->player_number))
            : get_qxobj_frame(oid, nullptr);
    if (!o) return nullptr;
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_TRA_PROJECTILE, PRIORITY_TRA_PROJECTILE, start_fn,
                                              sizeof(tra_projectile_pdata), &data);
    if (!p || !data) {
        // The object belongs to no process yet, so each failure path from here on has to destroy
        // it itself.
        if (o->header.instance) qxhdr_destroy(&o->header);
        return nullptr;
    }
    p->prewake = pre_wake_tra_projectile;
    p->postsleep = post_sleep_tra_projectile;
    // The whole record starts cleared, the family words and the companion too: a kill can send
    // the projectile to its die routine before its start routine has set them.
    zero_pdata_payload(sizeof(tra_projectile_pdata), data);
    auto* t = reinterpret_cast<tra_projectile_pdata*>(data);
    t->owner_pdata = owner;
    t->owner_anim_pdata = plyr_anim_pdata;
    // Taken together at spawn, so that process, record and object always describe the same
    // opponent.
    t->victim = {owner->his_proc, owner->his_pdata, owner->his_obj};
    t->launch_fn = launch_fn;
    t->hit_fn = hit_fn;
    t->die_fn = die_fn;
    qxitem_set(&t->owner_obj, owner_obj ? &owner_obj->header : nullptr);
    t->bone = bone;
    // Only the pointer is kept, so the offset must outlive the projectile. The family table's
    // offsets do; a caller's local variable would not.
    t->bone_offset = bone_offset;
    t->reaction = reaction;
    t->damage = damage;
    t->block_class = block_class;
    t->hit_radius_sq = hit_radius_sq;
    t->spare_low = spare_low;
    t->prehit_fn = prehit_fn;
    t->life = life;
    t->speed = speed;
    t->state = TRA_AT_BONE;
    t->fgnd_pending = 1;
    // Where the victim stood at the throw, not where he is later. Without a victim object it stays
    // zero from the clearing above.
    if (owner->his_obj) t->target_pos = owner->his_obj->pos;
    // The thrower's list only refers to the process and does not own it, so emptying that list
    // leaves the projectiles running.
    qxptr* listed = get_qxptr_not_owns_qxhdr(&p->header);
    if (listed) insert_qxptr(listed, &owner->projectiles);
    // The tests are ordered so that the object joins the process only after the process is listed.
    // From then on the process owns it.
    if (!listed || !qx_insert(&o->header, &p->owned_list)) {
        qxhdr_destroy(&p->header);
        if (o->header.instance) qxhdr_destroy(&o->header);
        return nullptr;
    }
    qxitem_set(&t->obj, &o->header);
    return t;
}

// Order matters: the globals are set first, then the life is tested, then the flight. A process
// without its record or object ends here, which is why the routines need no null test of their
// own.
void pre_wake_tra_projectile(qxproc* p) {
    if (!p || p->pid != PID_TRA_PROJECTILE) qxproc_die();
    tra_projectile = reinterpret_cast<tra_projectile_pdata*>(apdata);
    if (!tra_projectile) qxproc_die();
    tra_projectile_obj = obj_of(&tra_projectile->obj);
    if (!tra_projectile_obj) qxproc_die();
    tra_projectile_pdata* t = tra_projectile;
    // The test is below zero, not at zero. A life of 120 charged 1 per sleep stands at 0 after 120
    // sleeps and ends the projectile after the 121st.
    if (t->life < 0.0f) {
        t->state = TRA_DYING;
        if (t->owner_pdata) t->owner_pdata->projectile_in_flight = 0;
        jump_sleep(t->die_fn, 0.0f);
    }
    if (t->state != TRA_FLYING && t->state != TRA_PAST) return;
    // A projectile with reaction 0 touches no victim here: it is left alone while flying and only
    // knocks obstacles once it is past.
    if (t->reaction != 0) {
        test_flight(t);
    } else if (t->state == TRA_PAST) {
        knock_obstacles(tra_projectile_obj);
    }
}

void post_sleep_tra_projectile(qxproc* p) {
    if (tra_projectile && p) {
        const f32 s = p->timer;
        // Life and age count game time: at game_speed 0.5 a one-tick sleep costs 0.5. A sleep of 0
        // costs nothing, so handing over within a dispatch is free.
        tra_projectile->life -= s * game_speed;
        tra_projectile->age += s * game_speed;
    }
    // Cleared after each dispatch, so a stale record cannot pass for the running one.
    tra_projectile = nullptr;
    tra_projectile_obj = nullptr;
}

void plyr_launch_tra_projectile() {
    if (!plyr_pdata) return;
    for (qxptr* n = first_qxptr(&plyr_pdata->projectiles); n; n = next_qxptr(n)) {
        qxproc* p = reinterpret_cast<qxproc*>(n->object);
        tra_projectile_pdata* t = data_of(p);
        // Only projectiles still at the bone are sent on. The state is not changed here; the
        // launch routine does that in set_flight, which makes a later call pass over them.
        if (t && t->state == TRA_AT_BONE) xfer_proc(p, t->launch_fn);
    }
}

void plyr_kill_tra_projectile() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    // Cleared even when the list is empty, so the thrower is free to throw again.
    r->projectile_in_flight = 0;
    for (qxptr* n = first_qxptr(&r->projectiles); n; n = next_qxptr(n)) {
        qxproc* p = reinterpret_cast<qxproc*>(n->object);
        tra_projectile_pdata* t = data_of(p);
        // A dying one may be between its hit and its burst; sending it to the die routine now
        // would drop the burst.
        if (!t || t->state == TRA_DYING) continue;
        xfer_proc(p, t->die_fn);
        // Marked at once, because the die routine runs only at the process's own wake and a flying
        // projectile would otherwise be tested once more before it.
        t->state = TRA_DYING;
    }
    // The processes still end by themselves through their die routines; the thrower merely forgets
    // them.
    discard_list(&r->projectiles);
}

// ---- fire ball of fighter 22 ----

void start_torch_fire_ball() {
    spawn_family(TRA_TORCH_FIRE_BALL, p_start_torch_fire_ball, p_launch_torch_fire_ball,
                 p_hit_torch_fire_ball, p_die_torch_fire_ball);
}
f32 p_start_torch_fire_ball() {
    return begin_at_hand(create_torch_fire_ball_pfx(), p_start_torch_fire_ball_lp);
}
f32 p_start_torch_fire_ball_lp() {
    return hold_at_bone(1.0f, p_launch_torch_fire_ball);
}
f32 p_launch_torch_fire_ball() {
    set_flight(0.0f, true);
    {
        as_thrower thrower;
        // Started after set_flight, so the trail finds the ball's velocity already set.
        start_yrvan_fire_ball_trail(tra_projectile_obj,
                                    torch_fire_art(tra_projectile->owner_pdata));
    }
    point_sound(309);
    return then(p_fly_torch_fire_ball_lp, 0.0f);
}
// Nothing to do per tick: the velocity flag moves the ball and pre_wake_tra_projectile tests it.
// The other plain fly routines work the same way.
f32 p_fly_torch_fire_ball_lp() {
    return 1.0f;
}
f32 p_hit_torch_fire_ball() {
    {
        as_thrower thrower;
        start_yrvan_fire_ball_explode(tra_projectile_obj,
                                      torch_fire_art(tra_projectile->owner_pdata));
    }
    // The life need not be held up here. The burst has already started, and a life that runs out
    // during this tick leads to the same die routine.
    return then(p_die_torch_fire_ball, 1.0f);
}
f32 p_die_torch_fire_ball() {
    return die_now();
}
f32 p_pfx_torch_fire_ball() {
    return run_particle();
}

// ---- fire ball of fighter 2 ----

void start_yrvan_fire_ball() {
    spawn_family(TRA_YRVAN_FIRE_BALL, p_start_yrvan_fire_ball, p_launch_yrvan_fire_ball,
                 p_hit_yrvan_fire_ball, p_die_yrvan_fire_ball);
}
f32 p_start_yrvan_fire_ball() {
    return begin_at_hand(create_fire_ball_pfx(0xA034, 0x808C0014, p_pfx_yrvan_fire_ball),
                         p_start_yrvan_fire_ball_lp);
}
// Holds the ball between both hands, which hold_at_bone cannot do with its single bone, and raises
// it by 0.05. Hands at heights 1.0 and 1.2 put it at 1.15.
f32 p_start_yrvan_fire_ball_lp() {
    qxobj* owner = owner_object();
    if (!owner) jump_sleep(tra_projectile->die_fn, 0.0f);
    const tra_projectile_family& f = tra_projectile_families[TRA_YRVAN_FIRE_BALL];
    RwV3d a, b;
    get_bone_world_pos(owner, f.bone, &a);
    get_bone_world_pos(owner, f.bone_flipped, &b);
    place({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + 0.05f, (a.z + b.z) * 0.5f});
    set_global_size(1.0f);
    return then(p_launch_yrvan_fire_ball, 1.0f);
}
f32 p_launch_yrvan_fire_ball() {
    set_flight(0.0f, true);
    {
        as_thrower thrower;
        start_yrvan_fire_ball_trail(tra_projectile_obj, 0x808C0013);
    }
    point_sound(309);
    return then(p_fly_yrvan_fire_ball_lp, 0.0f);
}
f32 p_fly_yrvan_fire_ball_lp() {
    return 1.0f;
}
f32 p_hit_yrvan_fire_ball() {
    {
        as_thrower thrower;
        start_yrvan_fire_ball_explode(tra_projectile_obj, 0x808C0013);
    }
    return then(p_hit_yrvan_fire_ball_lp, 1.0f);
}
// Keeps the object one tick longer than the torch ball does: the burst, this tick, then the die
// routine.
f32 p_hit_yrvan_fire_ball_lp() {
    return then(p_die_yrvan_fire_ball, 1.0f);
}
f32 p_die_yrvan_fire_ball() {
    return die_now();
}
f32 p_pfx_yrvan_fire_ball() {
    return run_particle();
}

// ---- bolt of fighter 10 ----

void start_okthar_zap() {
    spawn_family(TRA_OKTHAR_ZAP, p_start_okthar_zap, p_launch_okthar_zap, p_hit_okthar_zap,
                 p_die_okthar_zap);
}
// Makes a second process that draws the bolt, while this one goes on as the unseen projectile it
// follows. The companion is made first, since its record must hold the model and the projectile's
// object.
f32 p_start_okthar_zap() {
    tra_projectile_pdata* t = tra_projectile;
    qxobj* owner = owner_object();
    qxhdr* data = nullptr;
    qxproc* companion = create_qxproc_generic_nostack(PID_OKTHAR_ZAP, 39, pfx_okthar_zap,
                                                      sizeof(qxpdata_okthar_zap), &data);
    // The thrower's object is tested here too, because the bone and the axes below need it. A
    // companion already made must not be left running without a model.
    if (!companion || !data || !owner) {
        if (companion) qxhdr_destroy(&companion->header);
        jump_sleep(t->die_fn, 0.0f);
    }
    qxitem_set(&t->companion, &companion->header);
    qxobj* model = load_model_for_plyr(0x80B10007, PID_OKTHAR_ZAP, t->owner_pdata->player_number);
    if (!model) {
        // Without its model the bolt has nothing to show: the companion goes, and the
        // projectile with it.
        qxhdr_destroy(&companion->header);
        qxitem_clear(&t->companion);
        jump_sleep(t->die_fn, 0.0f);
    }
    // The companion writes the position and the scaled axes each tick, so the model has to take
    // them afresh each time.
    model->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS | QXOBJ_SCALE;
    const s32 slot = get_shared_art_section_for_plyr_pdata(t->owner_pdata);
    if (RpAtomic* part = obj_find_atomic_by_id(model, 1))
        if (ani_texture_control* c =
                attach_wiff_to_atomic_material(slot, 0x80B10000, part, "electricball"))
            set_ani_texture_framerate(c, 0.8f);
    obj_clear_backface_cull(model);
    get_bone_world_pos(owner, t->bone, &model->pos);
    // The bolt is lined up level with the throw, pointing from the victim's place at spawn back to
    // the thrower. A thrower at the origin and a target at (0, 0, 3) give b = (0, 0, -1), and the
    // crosses below give a = (0, 1, 0).
    RwV3d b = {owner->pos.x - t->target_pos.x, 0.0f, owner->pos.z - t->target_pos.z};
    normalize_v3(&b);
    const RwV3d up = {0.0f, 1.0f, 0.0f};
    RwV3d c, a;
    v3_cross_v3(&c, &up, &b);
    normalize_v3(&c);
    v3_cross_v3(&a, &b, &c);
    normalize_v3(&a);
    auto* z = reinterpret_cast<qxpdata_okthar_zap*>(data);
    qxitem_set(&z->model, &model->header);
    // The companion follows this object and ends when it is gone, so a projectile that dies by any
    // path takes the bolt with it.
    qxitem_set(&z->proj_obj, &tra_projectile_obj->header);
    z->hit = 0;
    z->kill = 0;
    // Stored scaled because the companion only copies them: the axes are fixed at the throw and
    // are not turned in flight.
    z->right = scaled(b, 1.4f);
    z->up = scaled(a, 1.4f);
    z->at = scaled(c, 1.4f);
    z->age = 0.0f;
    insert_fgnd_qxobj(model);
    enter_foreground();
    update_qxobj(model);
    write_axes(model, b, a, c);
    start_okthar_zap_tail(model);
    return then(p_start_okthar_zap_lp, 0.0f);
}
f32 p_start_okthar_zap_lp() {
    return hold_at_bone(1.0f, p_launch_okthar_zap);
}
f32 p_launch_okthar_zap() {
    set_flight(0.0f, true);
    return then(p_fly_okthar_zap_lp, 0.0f);
}
f32 p_fly_okthar_zap_lp() {
    return 1.0f;
}
f32 p_hit_okthar_zap() {
    return then(p_hit_okthar_zap_lp, 1.0f);
}
f32 p_hit_okthar_zap_lp() {
    tra_projectile_pdata* t = tra_projectile;
    qxpdata_okthar_zap* z = zap_companion();
    // Only marked, not destroyed: the companion removes the model at its own next run, so the
    // model is still there for the burst started below.
    if (z) z->hit = 1;
    if (!victim_blocks()) start_okthar_body_explode(t->victim.obj, 30.0f);
    start_okthar_zap_explode(z ? obj_of(&z->model) : nullptr, owner_object());
    return then(p_die_okthar_zap, 1.0f);
}
f32 p_die_okthar_zap() {
    // Set before the object goes, so the companion ends at its next run, whether this was a hit, a
    // kill or a spent life.
    if (qxpdata_okthar_zap* z = zap_companion()) z->kill = 1;
    return die_now();
}

// Each tick carries the model to the projectile. The model is destroyed on the hit, the kill, the
// loss of the projectile and the age limit, because this process alone looks after it.
f32 pfx_okthar_zap() {
    qxpdata_okthar_zap* z = running_zap();
    if (!z) return -1.0f;
    qxobj* model = obj_of(&z->model);
    if (!model) return -1.0f;
    qxobj* proj = obj_of(&z->proj_obj);
    if (z->hit || z->kill || !proj) {
        qxhdr_destroy(&model->header);
        return -1.0f;
    }
    model->pos = proj->pos;
    write_axes(model, z->right, z->up, z->at);
    z->age += game_speed;
    // A limit of its own, above the family's life of 120, so in the normal course the projectile
    // ends first.
    if (z->age >= 200.0f) {
        qxhdr_destroy(&model->header);
        return -1.0f;
    }
    return 1.0f;
}

// ---- kiss of fighter 9 ----

void irbeth_kiss_collision() {
    start_irbeth_kiss();
    // Against fighter 5 the kiss is only shown: no projectile is spawned, so there is neither hit
    // nor reaction.
    if (plyr_pdata && plyr_pdata->his_pdata && plyr_pdata->his_pdata->fighter_id == 5) return;
    start_irbeth_kiss_collision();
}
void start_irbeth_kiss_collision() {
    spawn_family(TRA_IRBETH_KISS, p_start_irbeth_kiss, p_launch_irbeth_kiss, p_hit_irbeth_kiss,
                 p_die_irbeth_kiss);
}
f32 p_start_irbeth_kiss() {
    // Passes no particle, since the visible kiss is started separately by irbeth_kiss_collision;
    // this projectile only carries the collision.
    return begin_at_hand(nullptr, p_start_irbeth_kiss_lp);
}
f32 p_start_irbeth_kiss_lp() {
    return hold_at_bone(1.0f, p_launch_irbeth_kiss);
}
f32 p_launch_irbeth_kiss() {
    // False because the fly routine moves the object itself with a slowing step.
    set_flight(0.0f, false);
    return then(p_fly_irbeth_kiss_lp, 0.0f);
}
f32 p_fly_irbeth_kiss_lp() {
    qxobj* o = tra_projectile_obj;
    // Raising to game_speed makes the slowing follow game time: two ticks at 0.5 multiply to the
    // same 0.925 as one at full speed. Launched at 0.2, the kiss first moves 0.185 and at full
    // speed covers less than 2.47 in all.
    const f32 glide = std::pow(0.925f, game_speed);
    o->vel = {o->vel.x * glide, o->vel.y * glide, o->vel.z * glide};
    o->pos = {o->pos.x + o->vel.x, o->pos.y + o->vel.y, o->pos.z + o->vel.z};
    update_qxobj(o);
    return 1.0f;
}
f32 p_hit_irbeth_kiss() {
    return then(p_die_irbeth_kiss, 1.0f);
}
f32 p_die_irbeth_kiss() {
    // Needed for a kiss that missed or was killed, as those never go through take_hit, which
    // clears the provision itself.
    trial_clear_provision(nullptr);
    return die_now();
}

// ---- bolt of fighter 4 ----

void start_weskagholan_zap() {
    spawn_family(TRA_WESKAGHOLAN_ZAP, p_start_weskagholan_zap, p_launch_weskagholan_zap,
                 p_hit_weskagholan_zap, p_die_weskagholan_zap);
}
f32 p_start_weskagholan_zap() {
    const particle_look look = {0x272, 0x2, 0x80960005, 128, 64,   64,    4,    5.0f,
                                255,   255, 255,        255, 1.0f, 0.05f, 0.9f, -2000.0f};
    return begin_at_hand(make_particle(0xA01F, look, p_pfx_weskagholan_zap),
                         p_start_weskagholan_zap_lp);
}
f32 p_start_weskagholan_zap_lp() {
    return hold_at_bone(10.3f, p_launch_weskagholan_zap);
}
f32 p_launch_weskagholan_zap() {
    set_flight(0.0f, true);
    start_weskagholan_zap_trail(tra_projectile_obj);
    point_sound(320);
    return then(p_fly_weskagholan_zap_lp, 0.0f);
}
f32 p_fly_weskagholan_zap_lp() {
    return 1.0f;
}
f32 p_hit_weskagholan_zap() {
    // Covers the tick until the die routine, so that the object and its process outlast the start
    // of the burst.
    tra_projectile->life = kHitLife;
    start_weskagholan_zap_explode(tra_projectile_obj, tra_projectile->victim.obj);
    return then(p_die_weskagholan_zap, 1.0f);
}
f32 p_die_weskagholan_zap() {
    return die_now();
}
f32 p_pfx_weskagholan_zap() {
    return run_particle();
}

// ---- bolt of fighter 14 ----

void start_ulvent_zap() {
    spawn_family(TRA_ULVENT_ZAP, p_start_ulvent_zap, p_launch_ulvent_zap, p_hit_ulvent_zap,
                 p_die_ulvent_zap);
}
f32 p_start_ulvent_zap() {
    const particle_look look = {0x32, 0,   0x80C00014, 0,   0,    0,     0,    0.0f,
                                255,  255, 255,        255, 0.5f, 0.05f, 0.9f, -1999.0f};
    return begin_at_hand(make_particle(0xA01A, look, p_pfx_ulvent_zap), p_start_ulvent_zap_lp);
}
f32 p_start_ulvent_zap_lp() {
    return hold_at_bone(10.3f, p_launch_ulvent_zap);
}
f32 p_launch_ulvent_zap() {
    // Thrown in an arc: it starts upward at 0.09 and gravity takes 0.007 from that each tick, so
    // at game_speed 1 it climbs for about 13 ticks and rises by about 0.6.
    set_flight(0.09f, true);
    tra_projectile_obj->gravity = -0.007f;
    tra_projectile_obj->motion_flags |= QXOBJ_GRAVITY;
    start_ulvent_zap_trail(tra_projectile_obj, owner_object());
    return then(p_fly_ulvent_zap_lp, 0.0f);
}
f32 p_fly_ulvent_zap_lp() {
    const RwV3d& p = tra_projectile_obj->pos;
    // The distance is measured from the arena's centre at the origin. Outside the radius there is
    // no landing, so the bolt keeps falling until its life ends.
    if (p.y < 0.27f && std::sqrt(p.x * p.x + p.z * p.z) < arena_radius) {
        // Landed in the arena: it bursts where it fell, without touching anyone.
        tra_projectile->state = TRA_DYING;
        // Goes straight to the burst, past take_hit and the routine that waits a tick, so there is
        // no reaction and no need to hold the life up.
        jump_sleep(p_hit_ulvent_zap_lp, 0.0f);
    }
    return 1.0f;
}
f32 p_hit_ulvent_zap() {
    return hold_hit(p_hit_ulvent_zap_lp);
}
f32 p_hit_ulvent_zap_lp() {
    start_ulvent_zap_explode(tra_projectile_obj, owner_object());
    return then(p_die_ulvent_zap, 1.0f);
}
f32 p_die_ulvent_zap() {
    return die_now();
}
f32 p_pfx_ulvent_zap() {
    return run_particle();
}

// ---- acid spit of fighter 16 ----

void start_zogmar_acid_spit() {
    spawn_family(TRA_ZOGMAR_ACID_SPIT, p_start_zogmar_acid_spit, p_launch_zogmar_acid_spit,
                 p_hit_zogmar_acid_spit, p_die_zogmar_acid_spit);
}
f32 p_start_zogmar_acid_spit() {
    const particle_look look = {0x32, 0,   0x80E30017, 0,   0,    0,     0,    0.0f,
                                255,  255, 255,        255, 0.1f, 0.02f, 0.4f, -1999.0f};
    return begin_at_hand(make_particle(0xA016, look, p_pfx_zogmar_acid_spit),
                         p_start_zogmar_acid_spit_lp);
}
f32 p_start_zogmar_acid_spit_lp() {
    return hold_at_bone(10.3f, p_launch_zogmar_acid_spit);
}
f32 p_launch_zogmar_acid_spit() {
    set_flight(0.0f, true);
    // Fetched once for the three effects below. It can be null if the thrower's object is gone by
    // the launch.
    qxobj* thrower = owner_object();
    start_spit(thrower, 0x80E30013, 0x80E30016, tra_projectile->owner_pdata);
    start_zogmar_acid_spit_trail(tra_projectile_obj, thrower, tra_projectile->owner_pdata);
    start_zogmar_acid_spit_steam(tra_projectile_obj, thrower);
    return then(p_fly_zogmar_acid_spit_lp, 0.0f);
}
f32 p_fly_zogmar_acid_spit_lp() {
    return 1.0f;
}
f32 p_hit_zogmar_acid_spit() {
    // The burst waits a tick, so its routine runs after the reaction given in take_hit.
    return hold_hit(p_hit_zogmar_acid_spit_lp);
}
f32 p_hit_zogmar_acid_spit_lp() {
    qxobj* thrower = owner_object();
    start_zogmar_acid_spit_explode(tra_projectile_obj, thrower, tra_projectile->victim.obj,
                                   tra_projectile->owner_pdata);
    start_zogmar_acid_explode_steam(tra_projectile_obj, thrower, tra_projectile->victim.obj);
    return then(p_die_zogmar_acid_spit, 1.0f);
}
f32 p_die_zogmar_acid_spit() {
    return die_now();
}
f32 p_pfx_zogmar_acid_spit() {
    return run_particle();
}

// ---- blood ball of fighter 17 ----

void start_vamp_f_blood_ball() {
    spawn_family(TRA_VAMP_F_BLOOD_BALL, p_start_blood_ball, p_launch_blood_ball, p_hit_blood_ball,
                 p_die_blood_ball);
}
f32 p_start_blood_ball() {
    const particle_look look = {0x32, 0,   0x80D90005, 0,   0,    0,     0,    0.0f,
                                100,  100, 100,        255, 0.1f, 0.02f, 0.4f, -2000.0f};
    return begin_at_hand(make_particle(0xA00C, look, p_pfx_blood_ball), p_start_blood_ball_lp);
}
f32 p_start_blood_ball_lp() {
    return hold_at_bone(10.3f, p_launch_blood_ball);
}
f32 p_launch_blood_ball() {
    set_flight(0.0f, true);
    qxpdata_plyr* thrower = tra_projectile->owner_pdata;
    // The spit's two textures follow the thrower's blood type, so they are looked up at each
    // launch instead of standing in the family's row.
    start_spit(owner_object(), get_art_id_by_blood_type(thrower, 4),
               get_art_id_by_blood_type(thrower, 8), thrower);
    start_vamp_f_blood_ball_trail(tra_projectile_obj, thrower);
    point_sound(336);
    return then(p_fly_blood_ball_lp, 0.0f);
}
f32 p_fly_blood_ball_lp() {
    return 1.0f;
}
f32 p_hit_blood_ball() {
    return hold_hit(p_hit_blood_ball_lp);
}
f32 p_hit_blood_ball_lp() {
    start_vamp_f_blood_ball_explode(tra_projectile_obj, tra_projectile->victim.obj,
                                    tra_projectile->owner_pdata);
    qxpdata_plyr* victim = tra_projectile->victim.pdata;
    // The victim bleeds as his own source, with his record passed twice. This is apart from the
    // damage, which take_hit has already dealt through the reaction.
    if (victim) plyr_bleed_large_ext(victim, 9, victim);
    return then(p_die_blood_ball, 1.0f);
}
f32 p_die_blood_ball() {
    return die_now();
}
f32 p_pfx_blood_ball() {
    return run_particle();
}
