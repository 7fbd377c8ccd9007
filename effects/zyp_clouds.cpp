/*
 * Runs two cloud banks whose puffs are moved, aged and coloured by hand rather than by an update
 * program. The builders fill the colour tables and ask for a velocity field, the start functions
 * place the emitter, and the run routines then work once a tick. Each run first drifts the living
 * puffs, so they keep moving through a pause, and then either counts the pause down or releases
 * new puffs. When a burst ends, the emitter jumps sideways and the next pause is drawn.
 */
#include "effects/zyp_clouds.h"

#include "effects/zyp.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/vm_spawn.h"

u32 portal_cloud_alphas[PORTAL_CLOUD_LAST + 1] = {};
u32 dragonfly_cloud_alphas[DRAGONFLY_CLOUD_LAST + 1] = {};
// Pause 0 and burst 1 make the very first run release puffs.
portal_cloud_bursts portal_clouds = {0.0f, 1.0f};
dragonfly_cloud_bursts dragonfly_clouds = {0, 1, 1};

namespace {

// Alpha 200 fading in over `ramp` entries, held, then fading out over the last ramp + 1.
void fill_bank(u32* colours, s32 last, s32 ramp, f32 r, f32 g, f32 b) {
    const f32 n = f32(ramp + 1);
    const s32 fade = last - ramp;
    for (s32 i = 0; i <= last; ++i) {
        const f32 a = i < ramp   ? 200.0f * f32(i) / n
                      : i < fade ? 200.0f
                                 : 200.0f * (1.0f - f32(i - fade) / n);
        pfx_native_set_rgba(&colours[i], r, g, b, a);
    }
}

void start_bank(u32 id, f32 (*routine)(), s32 row, const RwV3d& at) {
    pfx* e = nullptr;
    if (!create_pfx(id, id, routine, &e, &truv_pfx_table[row]) || !e) return;
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return;
    o->pos = at;
    o->motion_flags |= QXOBJ_POS_ALWAYS;
    update_qxobj(o);
    e->sort_bias = -1000.0f;
}

// The drift: the age grows first, then the colour is read at the grown age.
void drift(const zyp_particles& w, const u32* colours, s32 last, bool sized) {
    const f32 speed = game_speed;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(last); },
        [&](s32 i) {
            w.advance(i, speed);
            f32& age = w.age_of(i);
            age += speed;
            w.set_colour(i, colours[zyp_table_index(age, last)]);
            if (sized) w.set_size(i, 1.5f);
        });
}

// The axis is a member pointer: the portal bank jumps along x, the dragonfly bank along z.
void jump(f32 RwV3d::*axis, f32 to) {
    if (!apfx_emitter_obj) return;
    apfx_emitter_obj->pos.*axis = to;
    update_qxobj(apfx_emitter_obj);
}

} // namespace

void qxpfx_spawnupdate_clouds_portal(pfx_instance* inst) {
    fill_bank(portal_cloud_alphas, PORTAL_CLOUD_LAST, 20, 150.0f, 180.0f, 200.0f);
    pfxvm_require_field(inst, PFXPP_VELOCITY);
}

void qxpfx_spawnupdate_clouds_dragonfly(pfx_instance* inst) {
    fill_bank(dragonfly_cloud_alphas, DRAGONFLY_CLOUD_LAST, 70, 255.0f, 255.0f, 255.0f);
    pfxvm_require_field(inst, PFXPP_VELOCITY);
}

void start_pfx_clouds_portal() {
    start_bank(PID_CLOUDS_PORTAL, pfx_clouds_portal_run, TRUV_CLOUDS_PORTAL, {0.0f, 1.0f, 30.0f});
}

void start_pfx_clouds_dragonfly() {
    start_bank(PID_CLOUDS_DRAGONFLY, pfx_clouds_dragonfly_run, TRUV_CLOUDS_DRAGONFLY,
               {-50.0f, 1.0f, 0.0f});
}

f32 pfx_clouds_portal_run() {
    const zyp_particles w(&apfx->instance);
    if (!w.usable() || !w.col) return 1.0f;
    drift(w, portal_cloud_alphas, PORTAL_CLOUD_LAST, true);
    portal_cloud_bursts& c = portal_clouds;
    if (c.pause_counter > 0.0f) {
        // Draws the next burst's length during the pause. A draw of 0 is repeated on the next
        // paused tick; if it is still 0 when the pause ends, the burst lasts one tick.
        if (c.burst_counter <= 0.0f) c.burst_counter = f32(randu0(3));
        c.pause_counter -= game_speed;
        return 1.0f;
    }
    const RwV3d e = apfx_emitter_obj ? apfx_emitter_obj->pos : RwV3d{0, 0, 0};
    u32 grey = 0;
    pfx_native_set_rgba(&grey, 142.0f, 135.0f, 130.0f, 0.0f);
    const s32 n = zyp_engine_births(w);
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        const f32 x = frand(2.0f) - 1.0f, y = frand(1.0f) - 0.5f;
        w.set_at(i, e.x + x, e.y + y, e.z);
        f32* v = w.velocity(i);
        v[0] = sfrand(0.001f);
        v[1] = 0.0f;
        // Toward -z at 0.3 to 0.5 a tick.
        v[2] = -0.3f - frand(0.2f);
        w.age_of(i) = 0.0f;
        w.set_size(i, 1.5f);
        // Alpha 0 matches the first table entry, so a puff is invisible until the next run's drift
        // colours it.
        w.set_colour(i, grey);
    }
    c.burst_counter -= game_speed;
    if (c.burst_counter <= 0.0f) {
        // A pause of 0 is possible: the next run then releases again at once, from the new place.
        c.pause_counter = f32(randu0(10));
        jump(&RwV3d::x, sfrand(15.0f));
    }
    return 1.0f;
}

f32 pfx_clouds_dragonfly_run() {
    const zyp_particles w(&apfx->instance);
    if (!w.usable() || !w.col) return 1.0f;
    drift(w, dragonfly_cloud_alphas, DRAGONFLY_CLOUD_LAST, false);
    dragonfly_cloud_bursts& c = dragonfly_clouds;
    // These counters are whole runs and ignore game_speed, unlike the portal's. Steps of 1 from at
    // least 10 always reach 0 exactly, which the equality tests need.
    if (c.pause_counter != 0) {
        if (c.burst_counter == 0) c.burst_counter = c.total_burst_time = 10 + randu0(10);
        c.pause_counter -= 1;
        return 1.0f;
    }
    // A burst swells in its middle half.
    const s32 t = c.total_burst_time;
    // The counter runs down from t. With t = 12 the limits are 3 and 9, so counts 8 to 4 release
    // at rate 6 and the others at 3.
    const bool middle = s32(0.25f * f32(t)) < c.burst_counter && c.burst_counter < s32(0.75f * f32(t));
    w.inst->spawn.birth_rate = middle ? 6 : 3;
    const RwV3d e = apfx_emitter_obj ? apfx_emitter_obj->pos : RwV3d{0, 0, 0};
    u32 white = 0;
    pfx_native_set_rgba(&white, 255.0f, 255.0f, 255.0f, 0.0f);
    const s32 n = zyp_engine_births(w);
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        const f32 y = sfrand(0.5f), z = sfrand(2.0f);
        w.set_at(i, e.x, e.y + y, e.z + z);
        f32* v = w.velocity(i);
        v[0] = 0.4f + frand(0.2f);
        v[1] = sfrand(0.01f);
        v[2] = sfrand(0.01f);
        w.age_of(i) = 0.0f;
        w.set_colour(i, white);
    }
    c.burst_counter -= 1;
    if (c.burst_counter == 0) {
        c.pause_counter = 10 + randu0(10);
        jump(&RwV3d::z, sfrand(12.0f));
    }
    return 1.0f;
}
