/*
 * Runs a lava arena's smoke, its falling rocks with their impacts, and its fire jets. Smoke and
 * rocks are born in their own run routines, but the two impact effects make no particles
 * themselves: a rock that sinks below its stream's lava level writes particles into them through
 * the fire_burst_pfx and lava_splash_pfx handles. The jets instead use the generic update and
 * emitter calls with registered tables, and a timer in the user words turns them on and off. The
 * run routines return 1 on every path, so none ends its own effect.
 */
#include "effects/zyp_lava.h"

#include "effects/zyp.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/emitter.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <algorithm>
#include <cstring>

// A jet takes one of these vents at random when it is created and again each time it shuts off;
// nothing keeps two jets from sharing one.
const RwV3d fire_jet_positions[FIRE_JET_VENTS] = {
    {-10.08f, 0, -3.17f}, {-7.09f, 0, -9.61f}, {-0.3f, 0, -13.46f}, {6.25f, 0, -9.91f},
    {10.52f, 0, -1.6f},   {8.97f, 0, 9.45f},   {0.17f, 0, 9.84f},   {-8.88f, 0, 4.62f},
    {-5.41f, 0, -3.95f},  {4.39f, 0, -4.55f},  {4.95f, 0, 4.88f},   {-1.01f, 0, 2.04f},
};
const s32 rubble_sound_table[3] = {1357, 1358, 1359};
const s32 lava_splash_sound_table[2] = {1355, 1356};
qxitem fire_burst_pfx = {};
qxitem lava_splash_pfx = {};

u32 lava_smoke_alphas[LAVA_SMOKE_LIFE + 1] = {};
f32 fire_jet_sizes[FIRE_JET_STEPS] = {};
u32 fire_jet_alphas[FIRE_JET_STEPS] = {};
const pfx_reg_table fire_jet_alpha_table = {PFX_TYPE_COLOR, FIRE_JET_STEPS, fire_jet_alphas};
const pfx_reg_table fire_jet_size_table = {PFX_TYPE_FLOAT, FIRE_JET_STEPS, fire_jet_sizes};

namespace {

constexpr u32 kSmokeId = 0x801E;
constexpr u32 kRockId = 0x801F;
constexpr u32 kImpactId = 0x8022;
constexpr u32 kJetId = 0x8020;

// Cycle for the whole run of the program.
s32 rubble_turn = 0;
s32 splash_turn = 0;

qxobj* emitter_of(pfx* e) {
    // The vtable test proves that the header is an object before the cast; an item that no longer
    // resolves gives null.
    qxhdr* o = qxitem_get(&e->emitter_obj);
    return o && o->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(o) : nullptr;
}

// The effect of the row with its emitter at a point, or 0; an effect made without an emitter is
// ended.
pfx* start_at(u32 id, f32 (*routine)(), s32 row, const RwV3d& at, f32 bias) {
    pfx* e = nullptr;
    if (!create_pfx(id, id, routine, &e, &truv_pfx_table[row]) || !e) return nullptr;
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return nullptr;
    o->pos = at;
    o->motion_flags |= QXOBJ_POS_DIRTY;
    e->sort_bias = bias;
    return e;
}

bool inside_sound_band(f32 z) {
    return z > -80.0f && z < 35.0f;
}

void play_at(const s32* table, s32 n, s32& turn, const RwV3d& at) {
    // The turn moves on after the sound is picked, so the rubble plays 1357, 1358, 1359 and then
    // 1357 again. n has to match the table's length, since it alone bounds the index.
    const s32 s = table[turn];
    turn = (turn + 1) % n;
    pan_snd_req(s, get_pan_value(&at));
}

// A particle given to another effect: written into both of its frames, so its walk finds it
// whether it has already run this tick or not.
s32 add_to(pfx* e, const RwV3d& at, const RwV3d& v, f32 size) {
    const zyp_particles w(&e->instance);
    if (!w.usable() || !w.size || w.free() <= 0) return -1;
    const s32 i = w.add();
    w.set_at(i, at.x, at.y, at.z);
    std::memcpy(pfx_f32_at(w.pos0, w.rs, i), w.at(i), 12);
    f32* pv = w.velocity(i);
    pv[0] = v.x, pv[1] = v.y, pv[2] = v.z;
    w.age_of(i) = 0.0f;
    w.set_size(i, size);
    // fall copies size0 into size, so without this line the particle's first walk would take
    // whatever size the slot held before.
    if (w.size0) *pfx_f32_at(w.size0, w.rs, i) = size;
    return i;
}

s32 room(const pfx* e) {
    // Adding particles does not spend the birth rate, so it caps one splash and not the total:
    // with a rate of 8, a capacity of 50 and 45 live particles, 5 can be added.
    return std::min(e->instance.spawn.birth_rate, e->instance.capacity - e->instance.live_count);
}

// The flip-book walk of the bursts, drops and rocks: move by the previous velocity, age, keep
// the size; gravity pulls by g a tick (0 for none).
void fall(const zyp_particles& w, s32 i, f32 speed, f32 g) {
    w.advance(i, speed);
    w.velocity(i)[1] -= g;
    w.age_of(i) += speed;
    w.set_size(i, w.size0_of(i));
}

f32 run_aged(f32 life, f32 g) {
    const zyp_particles w(&apfx->instance);
    if (!w.usable() || !w.size) return 1.0f;
    const f32 speed = game_speed;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > life; },
        [&](s32 i) { fall(w, i, speed, g * speed); });
    return 1.0f;
}

} // namespace

// ---- builders ----

void qxpfx_spawnupdate_smoke_lavashrine(pfx_instance*) {
    for (s32 i = 0; i <= LAVA_SMOKE_LIFE; ++i) {
        const f32 fi = static_cast<f32>(i);
        // The colour reaches black at 181 and max holds it there for later entries, while the
        // alpha fades over 361: at entry 181 it is still about 100, which leaves dark smoke after
        // the glow.
        const f32 k = 1.0f - fi / 181.0f;
        pfx_native_set_rgba(&lava_smoke_alphas[i], std::max(0.0f, 255.0f * k),
                            std::max(0.0f, 110.0f * k), std::max(0.0f, 22.0f * k),
                            200.0f * (1.0f - fi / 361.0f));
    }
}

void qxpfx_spawnupdate_fire_jet_lavashrine(pfx_instance* inst) {
    for (s32 i = 0; i < FIRE_JET_STEPS; ++i) {
        const f32 t = static_cast<f32>(i) / static_cast<f32>(FIRE_JET_STEPS);
        fire_jet_sizes[i] = 0.4f * t;
        pfx_native_set_rgba(&fire_jet_alphas[i], 255.0f, 110.0f, 22.0f, 128.0f * (1.0f - t));
    }
    pfx_register_table(inst, 0, &fire_jet_alpha_table);
    pfx_register_table(inst, 1, &fire_jet_size_table);
    pfx_spawn_block* s = &inst->spawn;
    pfxvm_spawn_box(s, PFXRF_POSITION, -0.001f, 0.0f, -0.001f, 0.002f, 0.0f, 0.002f);
    pfxvm_spawn_box(s, PFXPP_VELOCITY, -0.001f, 0.01f, -0.001f, 0.002f, 0.05f, 0.002f);
    // Size and colour are linked at spawn as well as at update, so a newborn particle already has
    // the values for its age.
    pfxvm_spawn_link_to_table(s, PFXRF_COLOR, 0, PFXPP_AGE);
    pfxvm_spawn_link_to_table(s, PFXRF_SIZE, 1, PFXPP_AGE);
    pfxvm_update_add(&inst->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_link_to_table(&inst->program, PFXRF_COLOR, 0, PFXPP_AGE);
    pfxvm_update_link_to_table(&inst->program, PFXRF_SIZE, 1, PFXPP_AGE);
}

void qxpfx_spawnupdate_falling_rock_lavashrine(pfx_instance*) {}
void qxpfx_spawnupdate_fire_burst_lavashrine(pfx_instance*) {}
void qxpfx_spawnupdate_lava_splash_lavashrine(pfx_instance*) {}

// ---- the smoke ----

void start_pfx_smoke_lavashrine() {
    start_at(kSmokeId, pfx_lava_smoke_run, TRUV_SMOKE_LAVASHRINE, {0.0f, -1.0f, 22.0f}, -1000.0f);
}

f32 pfx_lava_smoke_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.usable() || !w.col) return 1.0f;
    const f32 speed = game_speed;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(LAVA_SMOKE_LIFE); },
        [&](s32 i) {
            w.advance(i, speed);
            // The colour is read before the age grows, so a newborn's first walk reads entry 0,
            // which is the same colour as the glow given at birth.
            w.set_colour(i, lava_smoke_alphas[zyp_table_index(w.age_of(i), LAVA_SMOKE_LIFE)]);
            w.age_of(i) += speed;
        });
    const qxobj* o = emitter_of(e);
    if (!o) return 1.0f;
    u32 glow = 0;
    pfx_native_set_rgba(&glow, 255.0f, 110.0f, 22.0f, 200.0f);
    const s32 n = zyp_engine_births(w);
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        w.set_at(i, o->pos.x + frand(4.0f) - 2.0f, o->pos.y + frand(0.5f),
                 o->pos.z + frand(4.0f) - 2.0f);
        f32* v = w.velocity(i);
        v[0] = -0.01f + frand(0.02f);
        v[1] = 0.01f + frand(0.04f);
        v[2] = -0.01f + frand(0.02f);
        w.age_of(i) = 0.0f;
        w.set_colour(i, glow);
    }
    return 1.0f;
}

// ---- the falling rocks and their impacts ----

void start_pfx_falling_rock_lavashrine() {
    struct stream {
        RwV3d at;
        f32 level, side;
    };
    const stream streams[2] = {{{0.0f, 40.0f, -75.0f}, -0.75f, -1.0f},
                               {{0.0f, 35.0f, 36.4f}, -3.0f, 1.0f}};
    for (const stream& s : streams) {
        pfx* e = start_at(kRockId, pfx_falling_rock_run, TRUV_FALLING_ROCK_LAVASHRINE, s.at, 1000.0f);
        // A failure here ends the whole set-up, so the impacts are created only after both streams
        // exist.
        if (!e) return;
        e->user[ROCK_LAVA_LEVEL_WORD].f = s.level;
        e->user[ROCK_SIDE_WORD].f = s.side;
    }
    struct impact {
        f32 (*routine)();
        s32 row;
        qxitem* handle;
    };
    const impact impacts[2] = {{pfx_fire_burst_run, TRUV_FIRE_BURST_LAVASHRINE, &fire_burst_pfx},
                               {pfx_lava_splash_run, TRUV_LAVA_SPLASH_LAVASHRINE, &lava_splash_pfx}};
    for (const impact& k : impacts) {
        // Cleared first so that a failed creation leaves this handle empty, which
        // spawn_lava_splash tests for, and not on an older effect.
        qxitem_clear(k.handle);
        pfx* e = nullptr;
        if (!create_pfx(kImpactId, kImpactId, k.routine, &e, &truv_pfx_table[k.row]) || !e) return;
        e->sort_bias = 800.0f;
        qxitem_set(k.handle, &e->header);
    }
}

void spawn_lava_splash(const RwV3d& p, f32 s) {
    if (inside_sound_band(p.z))
        play_at(lava_splash_sound_table, 2, splash_turn, p);
    if (pfx* burst = zyp_record(fire_burst_pfx); burst && room(burst) > 0)
        add_to(burst, {p.x, p.y + 2.0f, p.z}, {0.0f, 0.1f, 0.0f}, 3.0f * s);
    if (pfx* drops = zyp_record(lava_splash_pfx)) {
        const s32 n = room(drops);
        // The index fans the drops out along x: drop 0 gets a speed between -0.3 and -0.2, drop 3
        // one between 0 and 0.1. The z speed is not negative, so they all lean one way.
        for (s32 j = 0; j < n; ++j)
            add_to(drops, {p.x, p.y + 1.0f, p.z},
                   {0.1f * static_cast<f32>(j) - 0.3f + frand(0.1f), 0.2f + frand(0.2f), frand(0.3f)},
                   s);
    }
}

f32 pfx_falling_rock_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.usable() || !w.size) return 1.0f;
    const f32 speed = game_speed;
    const f32 level = e->user[ROCK_LAVA_LEVEL_WORD].f;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED,
        [&](s32 i) {
            // This removal test also makes the splash, so it has an effect each time it returns
            // true. It uses the last frame's position, and the rock's size sets the size of the
            // splash.
            const f32* p = w.at0(i);
            if (!(p[1] < level)) return false;
            spawn_lava_splash({p[0], p[1], p[2]}, w.size0_of(i));
            return true;
        },
        [&](s32 i) { fall(w, i, speed, 0.01f * speed); });
    const qxobj* o = emitter_of(e);
    if (!o || !zyp_chance(40.0f) || w.free() <= 0) return 1.0f;
    const bool far = e->user[ROCK_SIDE_WORD].f < 0.0f;
    const s32 i = w.add();
    // For the far stream, with its emitter at z = -75, rocks appear between z = -155 and -30 and x
    // = -15 and 45. Only those with z above -80 are heard.
    const RwV3d at = {o->pos.x - 15.0f + frand(60.0f), o->pos.y,
                      far ? o->pos.z - 80.0f + frand(125.0f) : o->pos.z + sfrand(5.0f)};
    w.set_at(i, at.x, at.y, at.z);
    f32* v = w.velocity(i);
    v[0] = 0.0f;
    v[1] = -0.08f;
    v[2] = 0.0f;
    w.age_of(i) = static_cast<f32>(randu0(120));
    // Sizes run from 2.5 to 3.75, or from 1.9 to 3.15 for the stream at positive z. At the impact
    // the flame is three times this size.
    w.set_size(i, 2.5f * (1.0f + frand(0.5f)) - (o->pos.z > 0.0f ? 0.6f : 0.0f));
    if (inside_sound_band(at.z)) play_at(rubble_sound_table, 3, rubble_turn, at);
    return 1.0f;
}

f32 pfx_fire_burst_run() {
    return run_aged(50.0f, 0.0f);
}

f32 pfx_lava_splash_run() {
    // At game speed 1 a drop thrown up at 0.2 stops rising after about 13 ticks and falls for the
    // rest of its 40.
    return run_aged(40.0f, 0.015f);
}

// ---- the fire jets ----

void start_pfx_fire_jet_lavashrine() {
    struct jet {
        s32 state, sound;
        f32 timer;
    };
    // The first jet starts lit for 30; the others start unlit with a spent timer, so their first
    // pass lights them. Only a sound word of 0 lets a burst play, so 30 and 15 keep those two
    // first bursts silent.
    const jet jets[3] = {{1, 0, 30.0f}, {0, 30, 0.0f}, {0, 15, 0.0f}};
    for (const jet& j : jets) {
        pfx* e = nullptr;
        if (!create_pfx(kJetId, kJetId, pfx_fire_jet_run, &e,
                        &truv_pfx_table[TRUV_FIRE_JET_LAVASHRINE]) ||
            !e)
            return;
        qxobj* o = zyp_emitter_or_end(e);
        if (!o) return;
        o->motion_flags |= QXOBJ_POS_ALWAYS;
        o->pos = fire_jet_positions[randu0(FIRE_JET_VENTS)];
        e->sort_bias = -1000.0f;
        e->user[JET_STATE_WORD].i = j.state;
        e->user[JET_SOUND_WORD].i = j.sound;
        e->user[JET_TIMER_WORD].f = j.timer;
    }
}

f32 pfx_fire_jet_run() {
    pfx* e = apfx;
    // The warm-up is spent in the first tick: with 5 warm-up steps that tick makes 6 passes and
    // later ones make 1. Each pass also lowers the timer.
    const s32 passes = e->instance.spawn.warmup_steps + 1;
    e->instance.spawn.warmup_steps = 0;
    s32& state = e->user[JET_STATE_WORD].i;
    s32& sound = e->user[JET_SOUND_WORD].i;
    f32& timer = e->user[JET_TIMER_WORD].f;
    for (s32 k = 0; k < passes; ++k) {
        pfx_generic_update(e);
        pfx_generic_kill(e);
        timer -= game_speed;
        qxobj* o = emitter_of(e);
        if (state == 1) {
            if (sound == 0 && o) {
                // Set before the distance test, so a burst that starts out of earshot stays silent
                // even if the camera comes near.
                sound = 1;
                const qxhdr* cam = qxitem_get(&camera_item);
                if (cam && cam->vtbl == &vtbl_qxobj) {
                    const RwV3d& c = reinterpret_cast<const qxobj*>(cam)->pos;
                    const f32 dx = c.x - o->pos.x, dy = c.y - o->pos.y, dz = c.z - o->pos.z;
                    // Compares squares to spare a root: 49 stands for a distance of 7.
                    if (dx * dx + dy * dy + dz * dz < 49.0f)
                        pan_snd_req(FIRE_JET_SOUND, get_pan_value(&o->pos));
                }
            }
            pfx_emitter_run_frame(&e->instance);
            if (timer <= 0.0f) {
                // The jet rests for 30 and then burns for 30 to 50. Its vent changes as it shuts
                // off, so the next burst rises elsewhere, while particles already in the air go on
                // being updated.
                timer = 30.0f;
                sound = 0;
                state = 0;
                if (o) o->pos = fire_jet_positions[randu0(FIRE_JET_VENTS)];
            }
        } else if (timer <= 0.0f) {
            state = 1;
            timer = 30.0f + frand(20.0f);
        }
    }
    return 1.0f;
}
