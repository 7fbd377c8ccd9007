/*
 * Starts one draught process and eight smoke effects, then moves, ages and feeds each smoke tick
 * by tick. The draught process alone changes the shared wind, and every smoke adds it to its
 * particles' own velocities, so they all lean together. Size and colour come from two tables
 * indexed by age, which the builder must have filled before the first walk reads them. Each effect
 * finds its torch through the number stored in a user word at start.
 */
#include "effects/zyp_torch.h"

#include "effects/zyp.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "stage/bgnd2.h"

#include <algorithm>

const torch_info torch_info_table[TORCHES] = {
    {-5.427f, 1.731f, -14.036f, 0.25f}, {-8.027f, 1.731f, -19.535f, 0.25f},
    {-5.383f, 6.846f, -26.259f, 0.5f},  {-2.337f, 2.941f, -21.293f, 0.25f},
    {5.5f, 1.731f, -14.036f, 0.25f},    {8.05f, 1.731f, -19.535f, 0.25f},
    {5.65f, 6.846f, -26.259f, 0.5f},    {2.25f, 2.941f, -21.293f, 0.25f},
};

RwV3d lost_tomb_wind_velocity = {0.0f, 0.0f, 0.0f};
// Counter and limit both start at 0, so the very first step already changes the draught.
s32 wind_counter = 0;
s32 wind_change_time = 0;

f32 torch_smoke_sizes[TORCH_SMOKE_LAST + 1] = {};
u32 torch_smoke_alphas[TORCH_SMOKE_LAST + 1] = {};

namespace {
constexpr f32 kBand = 0.002f;
} // namespace

// Fills both tables by age. Red and green fall to a floor of 75, equal to blue, so from entry 48
// on the smoke is plain grey; the floor also catches k going negative after 67. Dividing by 201
// keeps the last alpha just above 0, and the size there is about 4.98 times the torch's.
void qxpfx_spawnupdate_torch_smoke(pfx_instance*) {
    for (s32 i = 0; i <= TORCH_SMOKE_LAST; ++i) {
        const f32 fi = f32(i);
        torch_smoke_sizes[i] = 1.0f + 4.0f * fi / 201.0f;
        const f32 k = 1.0f - fi / 67.0f;
        pfx_native_set_rgba(&torch_smoke_alphas[i], std::max(75.0f, 255.0f * k),
                            std::max(75.0f, 220.0f * k), 75.0f, 128.0f * (1.0f - fi / 201.0f));
    }
}

// A failed creation stops the loop, but the torches already started keep burning.
void start_pfx_torch_smoke() {
    create_qxproc_generic_tinystack(PID_TORCH_WIND, PRIORITY_TORCH_WIND, p_torch_wind, 8, nullptr);
    for (s32 i = 0; i < TORCHES; ++i) {
        pfx* e = nullptr;
        if (!create_pfx(PID_TORCH_SMOKE, PID_TORCH_SMOKE, pfx_torch_smoke_run, &e,
                        &truv_pfx_table[TRUV_TORCH_SMOKE]) ||
            !e)
            return;
        qxobj* o = zyp_emitter_or_end(e);
        if (!o) return;
        const torch_info& t = torch_info_table[i];
        o->pos = {t.x, t.y, t.z};
        o->motion_flags |= QXOBJ_POS_DIRTY;
        update_qxobj(o);
        e->user[TORCH_SMOKE_TORCH].i = i;
        e->sort_bias = 500.0f;
    }
}

// Waits out the limit, then nudges x once: either way inside the band, back toward zero outside
// it. At x = 0.0025 the nudge is subtracted. With a limit of 2, two calls count and the third
// changes the wind.
void torch_wind_step() {
    if (wind_counter < wind_change_time) {
        ++wind_counter;
        return;
    }
    f32& x = lost_tomb_wind_velocity.x;
    if (x > kBand)
        x -= frand(kBand);
    else if (x < -kBand)
        x += frand(kBand);
    else
        x += sfrand(kBand);
    wind_counter = 0;
    wind_change_time = randu0(300);
}

f32 p_torch_wind() {
    for (;;) {
        torch_wind_step();
        qxproc_sleep(1.0f);
    }
}

f32 pfx_torch_smoke_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return 1.0f;
    const torch_info& t = torch_info_table[std::clamp(e->user[TORCH_SMOKE_TORCH].i, 0, TORCHES - 1)];
    const f32 speed = game_speed;
    const RwV3d wind = lost_tomb_wind_velocity;
    // A particle moved into a freed slot skips its own age test this tick, so an age past 200 can
    // reach keep; zyp_table_index holds it at the last entry.
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(TORCH_SMOKE_LAST); },
        [&](s32 i) {
            const f32* p = w.at0(i);
            const f32* v = w.velocity(i);
            w.set_at(i, p[0] + (v[0] + wind.x) * speed, p[1] + (v[1] + wind.y) * speed,
                     p[2] + (v[2] + wind.z) * speed);
            f32& age = w.age_of(i);
            const s32 k = zyp_table_index(age, TORCH_SMOKE_LAST);
            w.set_colour(i, torch_smoke_alphas[k]);
            w.set_size(i, t.size * torch_smoke_sizes[k]);
            age += speed;
        });
    // Only births stop here; smoke already in the air was moved above. Otherwise about one tick in
    // five gives birth.
    if (is_torch_hidden() || randu0(5) != 0) return 1.0f;
    const RwV3d at = apfx_emitter_obj ? apfx_emitter_obj->pos : RwV3d{t.x, t.y, t.z};
    u32 flame = 0;
    // The same colour as table entry 0, so a newborn does not jump in colour at its first walk.
    pfx_native_set_rgba(&flame, 255.0f, 220.0f, 75.0f, 128.0f);
    const s32 n = zyp_engine_births(w);
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        const f32 x = frand(0.02f) - 0.01f, y = frand(0.02f), z = frand(0.02f) - 0.01f;
        w.set_at(i, at.x + x, at.y + y, at.z + z);
        f32* v = w.velocity(i);
        v[0] = frand(0.0002f) - 0.0001f;
        v[1] = 0.01f + frand(0.01f);
        v[2] = frand(0.0002f) - 0.0001f;
        w.age_of(i) = 0.0f;
        w.set_colour(i, flame);
        w.set_size(i, t.size);
    }
    return 1.0f;
}
