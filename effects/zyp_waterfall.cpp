#include "effects/zyp_waterfall.h"

#include "effects/zyp.h"
#include "effects/zyp_sine.h"
#include "effects/zyp_walk.h"
#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/emitter.h"
#include "pfx/vm_kill.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"

#include <algorithm>
#include <cmath>
#include <cstring>

u32 mist_alphas[MIST_ALPHAS] = {};
const pfx_reg_table mist_alpha_table = {PFX_TYPE_COLOR, MIST_ALPHAS, mist_alphas};
f32 splash_sizes[SPLASH_LAST + 1] = {};
u32 splash_alphas[SPLASH_LAST + 1] = {};

namespace {

constexpr u8 kPlaced = QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
constexpr f32 kGravity = 0.003f;

u32 rgba(f32 r, f32 g, f32 b, f32 a) {
    u32 c = 0;
    pfx_native_set_rgba(&c, r, g, b, a);
    return c;
}

// The effect of the row, or 0; one created without its emitter object is ended.
pfx* start_fall(u32 id, f32 (*routine)(), s32 row, qxobj** emitter) {
    pfx* e = nullptr;
    if (!create_pfx(id, id, routine, &e, &truv_pfx_table[row]) || !e) return nullptr;
    if (!emitter) return e;
    *emitter = zyp_emitter_or_end(e);
    return *emitter ? e : nullptr;
}

void place(qxobj* o, const RwV3d& at, f32 yaw, u8 flags) {
    o->pos = at;
    o->ang.y = yaw;
    o->motion_flags |= flags;
    update_qxobj(o);
}

// Both sea-beast effects: drawn in the sub-object's frame at an offset, and again by a clone at
// the mirrored offset (the clone draws the same particles, so the two move in step).
void draw_twice(pfx* e, qxsobj* falls, const RwV3d& offset) {
    pfx_bind_render_to_sobj(e, falls, 0);
    e->sort_bias = -1000.0f;
    e->flags |= PFX_RENDER_OFFSET;
    e->render_offset = offset;
    e->instance.spawn.warmup_steps = SEABEAST_WARMUP;
    if (pfx_clone* c = pfx_create_clone(e)) {
        pfx_clone_bind_render_to_sobj(c, falls, 0);
        c->sort_bias = -1000.0f;
        c->offset = {offset.x, offset.y, -offset.z};
    }
}

// The drops keep no age: position and velocity are all the walk needs.
bool movable(const zyp_particles& w) {
    return w.pos && w.pos0 && w.vel;
}

RwV3d falls_at() {
    return apfx_render_sobj ? apfx_render_sobj->pos : RwV3d{0, 0, 0};
}

void set_velocity(const zyp_particles& w, s32 i, f32 x, f32 y, f32 z) {
    f32* v = w.velocity(i);
    v[0] = x, v[1] = y, v[2] = z;
}

} // namespace

// ---- builders ----

void qxpfx_spawnupdate_waterfall_ice(pfx_instance* inst) {
    pfxvm_require_field(inst, PFXPP_INT7);
    pfx_spawn_block* s = &inst->spawn;
    pfxvm_spawn_box(s, PFXRF_POSITION, -1.0f, -0.5f, -1.5f, 2.0f, 1.0f, 5.0f);
    // Negative sizes: the box reaches back from its corner.
    pfxvm_spawn_box(s, PFXPP_VELOCITY, -0.12f, 0.0f, -0.01f, -0.01f, -0.01f, 0.02f);
    pfxvm_spawn_value(s, PFXPP_INT7, 0.0f);
    pfxvm_update_add(&inst->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_add(&inst->program, PFXPP_VELOCITY, PFXEF_ACCEL);
}

void qxpfx_spawnupdate_mist_ice(pfx_instance* inst) {
    for (s32 i = 0; i < MIST_ALPHAS; ++i)
        mist_alphas[i] = rgba(255, 255, 255, 128.0f * (1.0f - f32(i) / f32(MIST_ALPHAS)));
    pfx_register_table(inst, 0, &mist_alpha_table);
    pfx_spawn_block* s = &inst->spawn;
    pfxvm_spawn_box(s, PFXRF_POSITION, -1.5f, -0.5f, -2.5f, 3.0f, 1.0f, 5.0f);
    pfxvm_spawn_box(s, PFXPP_VELOCITY, -0.01f, 0.01f, -0.01f, 0.02f, 0.04f, 0.02f);
    pfxvm_spawn_link_to_table(s, PFXRF_COLOR, 0, PFXPP_AGE);
    pfxvm_update_add(&inst->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_link_to_table(&inst->program, PFXRF_COLOR, 0, PFXPP_AGE);
}

void qxpfx_spawnupdate_waterfall_seabeast(pfx_instance* inst) {
    inst->name = "waterfall";
    pfxvm_require_field(inst, PFXPP_VELOCITY);
}

void qxpfx_spawnupdate_splash_seabeast(pfx_instance* inst) {
    inst->name = "splash_sb";
    for (s32 i = 0; i <= SPLASH_LAST; ++i) {
        const f32 u = f32(i) / f32(SPLASH_LAST + 1);
        splash_sizes[i] = 1.3f + 2.0f * u;
        splash_alphas[i] = rgba(255, 255, 255, 255.0f - 205.0f * u);
    }
    pfxvm_require_field(inst, PFXPP_VELOCITY);
}

void qxpfx_spawnupdate_waterfall_fortress(pfx_instance* inst) {
    inst->name = "waterfall";
    pfxvm_require_field(inst, PFXPP_VELOCITY);
}

// ---- set-ups ----

void start_pfx_ice_waterfall() {
    qxobj* o = nullptr;
    pfx* e = start_fall(PID_ICE_WATERFALL, pfx_ice_waterfall_run, TRUV_WATERFALL_ICE, &o);
    if (!e) return;
    place(o, {66.0f, 28.5f, -4.5f}, -0.4f, kPlaced);
    e->sort_bias = -10.0f;
    e = nullptr;
    if (!create_pfx(PID_ICE_WATERFALL, PID_ICE_MIST, pfx_ice_mist_run, &e,
                    &truv_pfx_table[TRUV_MIST_ICE]) ||
        !e)
        return;
    if (!(o = zyp_emitter_or_end(e))) return;
    place(o, {32.0f, 0.0f, -18.0f}, 0.0f, QXOBJ_POS_DIRTY);
    e->sort_bias = -10.0f;
}

void start_pfx_seabeast_waterfalls(qxsobj* falls) {
    build_sine_table();
    if (!falls) return;
    pfx* water = start_fall(PID_SEABEAST_WATERFALL, pfx_seabeast_waterfall_run,
                            TRUV_WATERFALL_SEABEAST, nullptr);
    pfx* splash = start_fall(PID_SEABEAST_SPLASH, pfx_seabeast_waterfall_splash_run,
                             TRUV_SPLASH_SEABEAST, nullptr);
    if (water) draw_twice(water, falls, {32.7f, 9.1f, -14.5f});
    if (splash) draw_twice(splash, falls, {20.0f, -0.5f, -14.5f});
}

void start_pfx_waterfall_mist() {
    qxobj* o = nullptr;
    pfx* e = start_fall(PID_FORTRESS_WATERFALL, pfx_waterfall_run, TRUV_WATERFALL_FORTRESS, &o);
    if (!e) return;
    place(o, {-84.5f, 21.0f, 4.0f}, 0.0f, QXOBJ_POS_DIRTY);
    e->sort_bias = 1000.0f;
    pfx_clone* c = pfx_create_clone(e);
    if (!c) return;
    // The clone's offset takes the emitter back to the origin; its object mirrors it in z.
    c->offset = {84.5f, -21.0f, -4.0f};
    c->sort_bias = 1000.0f;
    if (qxobj* mirror = pfx_clone_bind_render_to_new_obj(c, OID_FORTRESS_MIRROR)) {
        mirror->motion_flags |= QXOBJ_SCALE | QXOBJ_POS_DIRTY;
        mirror->scale = {1.0f, 1.0f, -1.0f};
        mirror->pos = {-84.5f, 21.0f, -44.0f};
    }
}

// ---- per-tick routines ----

namespace {

// The ledge's bounce of a drop now below it: once, damped, pushed back from the fall.
void bounce_off_ledge(const zyp_particles& w, s32 i, f32 dz) {
    s32& splashed = w.bounces_of(i);
    if (!(w.at(i)[1] < ICE_LEDGE_Y) || splashed != 0) return;
    splashed = 1;
    f32* v = w.velocity(i);
    v[1] *= -0.275f;
    v[0] *= 0.75f;
    v[2] -= dz;
}

// The program qxpfx_spawnupdate_waterfall_ice and the row give the fall: position by velocity,
// velocity by the acceleration, then the floor's kill plane, with no age and never at rest.
bool ice_fall_program(const zyp_particles& w) {
    const pfx_instance* inst = w.inst;
    const pfx_program_block& b = inst->program;
    const pfx_update_insn* u = b.update_insns;
    return w.pos && w.pos0 && w.vel && w.bounce_i && !inst->at_rest &&
           !(inst->prop_mask & PFXPM_AGE) && b.update_count == 2 && u[0].op == PFX_UPDATE_ADD &&
           u[0].field == PFXRF_POSITION && u[0].w[0].u == PFXPP_VELOCITY &&
           u[1].op == PFX_UPDATE_ADD && u[1].field == PFXPP_VELOCITY &&
           u[1].w[0].u == PFXEF_ACCEL && b.kill_count == 1 &&
           b.kill_insns[0].op == PFX_KILL_PLANE_Y;
}

// One step of that program and the bounce for the live drops, kept in registers between the
// loads and the stores; the first drop below the floor, or n. Scaled multiplies by the speed as
// the engine's add does when the game speed is not 1.
template <bool Scaled>
s32 step_ice_fall(const zyp_particles& w, s32 n, f32 speed, const f32 (&a)[3], f32 floor_y) {
    const u8* const pos0 = w.pos0;
    u8* const pos = w.pos;
    u8* const vel = w.vel;
    u8* const bounced = w.bounce_i;
    const std::ptrdiff_t rs = w.rs, ps = w.ps;
    const f32 dz = 0.01f * speed;
    auto add = [speed](f32 x, f32 d) { return Scaled ? x + d * speed : x + d; };
    s32 first_dead = n;
    for (s32 i = 0; i < n; ++i) {
        const f32* from = reinterpret_cast<const f32*>(pos0 + i * rs);
        f32* to = reinterpret_cast<f32*>(pos + i * rs);
        f32* v = reinterpret_cast<f32*>(vel + i * ps);
        s32* splashed = reinterpret_cast<s32*>(bounced + i * ps);
        const f32 vx = v[0], vy = v[1], vz = v[2];
        const f32 x = add(from[0], vx), y = add(from[1], vy), z = add(from[2], vz);
        to[0] = x, to[1] = y, to[2] = z;
        // A factor of 1 and a step of 0 leave a velocity as it was: the bounce needs no branch.
        const s32 was = *splashed;
        const bool bounce = (y < ICE_LEDGE_Y) & (was == 0);
        *splashed = was | s32(bounce);
        v[0] = add(vx, a[0]) * (bounce ? 0.75f : 1.0f);
        v[1] = add(vy, a[1]) * (bounce ? -0.275f : 1.0f);
        v[2] = add(vz, a[2]) - (bounce ? dz : 0.0f);
        if (y < floor_y && first_dead == n) first_dead = i;
    }
    return first_dead;
}

// That program and the bounce in one walk over the drops, with the engine's arithmetic; the
// kill plane's test starts at the first drop below it.
void run_ice_fall(const zyp_particles& w) {
    pfx_instance* inst = w.inst;
    const f32 speed = game_speed;
    const f32 a[3] = {inst->accel[0], inst->accel[1], inst->accel[2]};
    const f32 floor_y = inst->program.kill_insns[0].value.f;
    const s32 n = inst->live_count;
    const s32 first_dead = speed != 1.0f ? step_ice_fall<true>(w, n, speed, a, floor_y)
                                         : step_ice_fall<false>(w, n, speed, a, floor_y);
    if (first_dead < n) kill_on_intersect_plane_y(inst, floor_y, first_dead);
}

} // namespace

namespace {

// walked: in one pass when the program is the builder's; else through the engine's program, the
// bounce loop and the kill program in turn.
f32 ice_waterfall_tick(bool walked) {
    pfx* e = apfx;
    zyp_warm_passes(&e->instance, [&](const zyp_particles& w, s32) {
        if (walked && ice_fall_program(w)) {
            run_ice_fall(w);
        } else {
            pfx_generic_update(e);
            if (w.pos && w.vel && w.bounce_i) {
                const f32 dz = 0.01f * game_speed;
                for (s32 i = 0; i < w.inst->live_count; ++i)
                    bounce_off_ledge(w, i, dz);
            }
            pfx_generic_kill(e);
        }
        pfx_emitter_run_frame(w.inst);
    });
    return 1.0f;
}

} // namespace

f32 pfx_ice_waterfall_run() {
    return ice_waterfall_tick(true);
}

f32 pfx_ice_waterfall_generic_run() {
    return ice_waterfall_tick(false);
}

namespace {

// The program qxpfx_spawnupdate_mist_ice and the row give the mist: position by velocity, the
// colour from the table by the age, then the age's kill; never at rest.
bool ice_mist_program(const pfx_instance* inst) {
    const pfx_program_block& b = inst->program;
    const pfx_update_insn* u = b.update_insns;
    if (b.update_count != 2 || u[0].op != PFX_UPDATE_ADD || u[0].field != PFXRF_POSITION ||
        u[0].w[0].u != PFXPP_VELOCITY || u[1].op != PFX_UPDATE_TABLE || u[1].field != PFXRF_COLOR ||
        u[1].w[1].u != PFXPP_AGE)
        return false;
    const pfx_reg_table* t = u[1].w[0].table;
    return t && t->type == PFX_TYPE_COLOR && t->count > 0 && t->data && b.kill_count == 1 &&
           b.kill_insns[0].op == PFX_KILL_GREATER && b.kill_insns[0].field == PFXPP_AGE &&
           (inst->prop_mask & PFXPM_AGE) && !inst->at_rest && inst->spawn.warmup_steps == 0;
}

// One step of that program for the live puffs; the first one past its age, or n.
template <bool Scaled>
s32 step_ice_mist(const zyp_particles& w, s32 n, f32 speed, const pfx_reg_table& t, f32 last_age) {
    const u8* const pos0 = w.pos0;
    u8* const pos = w.pos;
    u8* const col = w.col;
    const u8* const vel = w.vel;
    u8* const age = w.age;
    const std::ptrdiff_t rs = w.rs, ps = w.ps;
    const u32* const colours = static_cast<const u32*>(t.data);
    const s32 last = static_cast<s32>(t.count) - 1;
    s32 first_dead = n;
    for (s32 i = 0; i < n; ++i) {
        const f32* from = reinterpret_cast<const f32*>(pos0 + i * rs);
        f32* to = reinterpret_cast<f32*>(pos + i * rs);
        const f32* v = reinterpret_cast<const f32*>(vel + i * ps);
        f32* a = reinterpret_cast<f32*>(age + i * ps);
        for (int c = 0; c < 3; ++c)
            to[c] = Scaled ? from[c] + v[c] * speed : from[c] + v[c];
        const f32 was = *a;
        const s32 k = std::clamp(f32_to_s32(was), 0, last);
        std::memcpy(col + i * rs, &colours[k], 4);
        const f32 now = was + speed;
        *a = now;
        if (now > last_age && first_dead == n) first_dead = i;
    }
    return first_dead;
}

} // namespace

// The mist's tick: the engine's generic step, in one walk over the puffs when its program is the
// builder's.
f32 pfx_ice_mist_run() {
    pfx_instance* inst = &apfx->instance;
    const zyp_particles w(inst);
    if (!w.usable() || !w.col || !ice_mist_program(inst)) return pfx_generic_run();
    const f32 speed = game_speed;
    const f32 last_age = inst->program.kill_insns[0].value.f;
    const pfx_reg_table& t = *inst->program.update_insns[1].w[0].table;
    const s32 n = inst->live_count;
    const s32 first_dead = speed != 1.0f ? step_ice_mist<true>(w, n, speed, t, last_age)
                                         : step_ice_mist<false>(w, n, speed, t, last_age);
    if (first_dead < n) kill_on_field_greater_than(inst, w.age, w.ps, last_age, first_dead);
    pfx_emitter_run_frame(inst);
    return 1.0f;
}

f32 pfx_seabeast_waterfall_run() {
    const RwV3d o = falls_at();
    zyp_warm_passes(&apfx->instance, [&](const zyp_particles& w, s32) {
        if (!movable(w)) return;
        const f32 speed = game_speed;
        const f32 g = kGravity * speed;
        zyp_hand_walk(
            w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.at0(i)[1] < -10.0f; },
            [&](s32 i) {
                w.advance(i, speed);
                w.velocity(i)[1] -= g;
            });
        const s32 n = zyp_engine_births(w);
        for (s32 b = 0; b < n; ++b) {
            const s32 i = w.add();
            const f32 x = sfrand(0.05f), y = sfrand(0.05f), z = sfrand(0.05f);
            w.set_at(i, o.x + x, o.y + y, o.z + z);
            const f32 vx = -0.13f - frand(0.03f), vy = frand(0.01f), vz = sfrand(0.02f);
            set_velocity(w, i, vx, vy, vz);
        }
    });
    return 1.0f;
}

f32 pfx_seabeast_waterfall_splash_run() {
    const RwV3d o = falls_at();
    u32 grey = rgba(200, 200, 200, 255);
    zyp_warm_passes(&apfx->instance, [&](const zyp_particles& w, s32) {
        if (!w.tabled()) return;
        const f32 speed = game_speed;
        const f32 g = kGravity * speed;
        const zyp_age_tables t = {splash_sizes, splash_alphas, SPLASH_LAST, false};
        zyp_hand_walk(
            w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(SPLASH_LAST); },
            [&](s32 i) {
                w.advance(i, speed);
                w.velocity(i)[1] -= g;
                zyp_age_step(w, i, t, speed);
            });
        const s32 n = zyp_engine_births(w);
        for (s32 b = 0; b < n; ++b) {
            const s32 i = w.add();
            const f32 v = 0.08f + frand(0.02f);
            const s32 a = s32(randu0(SOUL_SINE_STEPS));
            const f32 vy = 0.03f + frand(0.04f);
            set_velocity(w, i, v * soul_sine[(a + 256) % SOUL_SINE_STEPS], vy, v * soul_sine[a]);
            const f32 x = -0.5f + frand(1.5f), y = -1.0f + frand(0.5f), z = sfrand(0.5f);
            w.set_at(i, o.x + x, o.y + y, o.z + z);
            w.set_size(i, 1.3f);
            w.set_colour(i, grey);
            w.age_of(i) = 0.0f;
        }
    });
    return 1.0f;
}

f32 pfx_waterfall_run() {
    const zyp_particles w(&apfx->instance);
    if (!movable(w)) return 1.0f;
    const f32 speed = game_speed;
    const f32 k = std::pow(0.998f, speed);
    const f32 g = kGravity * speed;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.at0(i)[1] < -30.0f; },
        [&](s32 i) {
            f32* v = w.velocity(i);
            v[0] *= k;
            v[2] *= k;
            v[1] -= g;
            w.advance(i, speed);
        });
    const RwV3d e = apfx_emitter_obj ? apfx_emitter_obj->pos : RwV3d{0, 0, 0};
    const s32 n = zyp_engine_births(w);
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        const f32 x = 1.0f + frand(1.0f), y = sfrand(0.5f), z = sfrand(0.5f);
        w.set_at(i, e.x + x, e.y + y, e.z + z);
        const f32 vx = frand(0.05f), vy = -frand(0.01f), vz = -0.08f - frand(0.04f);
        set_velocity(w, i, vx, vy, vz);
    }
    return 1.0f;
}
