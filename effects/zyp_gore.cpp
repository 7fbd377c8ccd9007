/*
 * Runs one-shot bursts of blood and flesh. The builders fill the fade tables and request the
 * particle fields; the starters create an effect and leave its settings in user words; the tick
 * routines read those words, give birth to the whole burst once and then move it until no particle
 * is left. Blood has its own walk, driven by age tables, while the flattened and spat pieces share
 * one walk and differ in how a piece is launched. The push words change meaning with the routine
 * that reads them.
 */
#include "effects/zyp_gore.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/yzu.h"
#include "effects/zyp.h"
#include "effects/zyp_shards.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/texture_anim.h"
#include "rig/bone_hierarchy.h"

#include <algorithm>
#include <cmath>

// All four tables are zero until their builders below have run. The extra entry makes the LAST age
// itself a valid index.
f32 blood_splash_sizes[BLOOD_SPLASH_LAST + 1] = {};
u32 blood_splash_alphas[BLOOD_SPLASH_LAST + 1] = {};
u32 burned_meat_alphas[BURNED_MEAT_LAST + 1] = {};
u32 spit_chunk_alphas[SPIT_CHUNK_LAST + 1] = {};

namespace {

constexpr u32 kBloodPid = 0x8038;
constexpr u32 kChunksPid = 0x8032;
// The spat chunks' spitting vector: user words 6, 9 and 10.
constexpr s32 kSpitX = 6, kSpitY = 9, kSpitZ = 10;
// The blood burst's velocity spread: user words 6 to 8.
constexpr s32 kBloodSpread = 6;

u32 packed(f32 r, f32 g, f32 b, f32 a) {
    u32 c = 0;
    pfx_native_set_rgba(&c, r, g, b, a);
    return c;
}

// Dividing by last + 1 keeps the final entry above zero: with last = 300, alpha runs from 255 down
// to 255 / 301, about 0.85.
void fill_fade(u32* table, s32 last, f32 grey) {
    for (s32 a = 0; a <= last; ++a)
        table[a] = packed(grey, grey, grey, 255.0f * (1.0f - static_cast<f32>(a) / f32(last + 1)));
}

// These hold the bounce count and the fade age; piece_run ends the effect at once when the shard
// fields are missing.
void require_shard_fields(pfx_instance* inst) {
    pfxvm_require_field(inst, PFXPP_INT7);
    pfxvm_require_field(inst, PFXPP_FLOAT5);
}

// One piece's state after its position and velocity: a random first flip-book cell, its size,
// the burst colour, no bounce and no fade yet.
void piece_born(const zyp_particles& w, pfx* e, s32 i) {
    w.age_of(i) = static_cast<f32>(randu0(20));
    // The spread only enlarges: base 0.2 with spread 0.5 gives sizes from 0.2 to 0.3.
    w.set_size(i, zyp_size_base(e) * (1.0f + frand(zyp_size_spread(e))));
    w.set_colour(i, packed(200, 200, 200, 255));
    w.bounces_of(i) = 0;
    w.fade_of(i) = 0.0f;
}

// The pieces' walk (removal at word 3 - 1), then the births on the first tick.
template <class Birth>
f32 piece_run(zyp_moved moved, Birth birth) {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!zyp_shard_fields(w)) return -1.0f;
    zyp_shard_walk(w, e, zyp_word_rules(e, moved, 1.0f));
    if (e->instance.spawn.birth_rate != 0) {
        const s32 n = zyp_burst_births(w);
        e->instance.spawn.birth_rate = 0;
        for (s32 b = 0; b < n; ++b)
            birth(w, e, w.add());
    }
    // Tested after the births, because on the first tick the walk has nothing to move and an
    // earlier test would end the effect before it began.
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}

} // namespace

// ---- builders ----

void qxpfx_spawnupdate_blood_explosion(pfx_instance*) {
    for (s32 a = 0; a <= BLOOD_SPLASH_LAST; ++a) {
        // Over ages 0 to 60 the size grows from 0.25 to about 0.74, while alpha falls from 255 to
        // about 4.
        const f32 u = static_cast<f32>(a) / 61.0f;
        blood_splash_sizes[a] = 0.25f * (1.0f + 2.0f * u);
        blood_splash_alphas[a] = packed(255, 255, 255, 255.0f * (1.0f - u));
    }
}

void qxpfx_spawnupdate_burned_meat(pfx_instance* inst) {
    fill_fade(burned_meat_alphas, BURNED_MEAT_LAST, 255);
    require_shard_fields(inst);
}

void qxpfx_spawnupdate_spit_chunks(pfx_instance* inst) {
    fill_fade(spit_chunk_alphas, SPIT_CHUNK_LAST, 200);
    require_shard_fields(inst);
}

// ---- starters ----

pfx* start_blood_explosion(qxobj* obj, qxpdata_plyr* record, s32 bone, const RwV3d* position_spread,
                           const RwV3d* velocity_spread) {
    pfx* e = nullptr;
    if (!create_pfx(kBloodPid, kBloodPid, pfx_blood_explosion_run, &e,
                    &truv_pfx_table[TRUV_BLOOD_EXPLOSION]) ||
        !e)
        return nullptr;
    e->sort_bias = -1000.0f;
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return nullptr;
    // The bone is read once, here, so the burst stays where the bone was even if the fighter moves
    // on.
    if (obj) get_bone_world_pos(obj, bone, &o->pos);
    // For this effect the push words hold the position spread; a null spread makes all births
    // start at the emitter's own position.
    zyp_set_push(e, position_spread ? *position_spread : RwV3d{0, 0, 0});
    const RwV3d v = velocity_spread ? *velocity_spread : RwV3d{0, 0, 0};
    e->user[kBloodSpread].f = v.x;
    e->user[kBloodSpread + 1].f = v.y;
    e->user[kBloodSpread + 2].f = v.z;
    set_pfx_texture(&e->instance, zyp_shared_slot(obj),
                    get_art_id_by_blood_type(record, BLOOD_KIND_EXPLOSION));
    // Six cells at 5 ticks each play for 30 ticks, so the last one covers the second half of the
    // particle's 60-tick life.
    pfx_texture_animate(&e->instance, 128, 42, 64, 6, 5.0f);
    e->instance.flipbook.loop = 0; // the last cell holds
    return e;
}

pfx* start_pfx_burned_meat(qxobj* fighter, qxobj* obj, s32 bone, const RwV3d* velocity, f32 (*routine)(),
                           s32 fade_switch, f32 size_base, f32 size_variance) {
    if (blood_type_level < blood_type_list[BLOOD_GATE_GORE]) return nullptr;
    // The bone comes from obj but the texture from fighter's shared art, so the two may be
    // different objects.
    pfx* e = start_qxpfx_shards(&truv_pfx_table[TRUV_BURNED_MEAT], routine, obj, bone, nullptr,
                                velocity, 3, BURNED_MEAT_LAST, size_base, size_variance,
                                zyp_shared_slot(fighter), fade_switch);
    // The table has 301 entries to match the fade limit of BURNED_MEAT_LAST passed above; change
    // them together.
    if (e) zyp_set_colours(e, burned_meat_alphas);
    return e;
}

pfx* start_pfx_emit_chunks(qxobj* obj, s32 bone, const RwV3d* offset, const RwV3d* spit, s32 texture_row,
                           s32 count, s32 bounces, s32 texture_from_slot, s32 fade_switch, f32 size_base,
                           f32 size_variance) {
    pfx* e = nullptr;
    if (!create_pfx(kChunksPid, kChunksPid, pfx_spit_chunks_run, &e, &truv_pfx_table[TRUV_SPIT_CHUNKS]) ||
        !e)
        return nullptr;
    e->sort_bias = -1000.0f;
    // Without an object no bone is bound here, and if the emitter matrix is null the offset and
    // spitting vector count as world values.
    if (obj) pfx_bind_emitter_to_obj_bone(e, obj, bone);
    zyp_set_push(e, offset ? *offset : RwV3d{0, 0, 0});
    zyp_bounces(e) = bounces;
    zyp_size_base(e) = size_base;
    zyp_fade_limit(e) = SPIT_CHUNK_LAST;
    zyp_set_colours(e, spit_chunk_alphas);
    const RwV3d d = spit ? *spit : RwV3d{0, 0, 0};
    e->user[kSpitX].f = d.x;
    e->user[kSpitY].f = d.y;
    e->user[kSpitZ].f = d.z;
    zyp_fades(e) = fade_switch;
    e->instance.spawn.birth_rate = std::min(count, SPIT_CHUNKS_MAX);
    zyp_size_spread(e) = size_variance;
    // A row outside the table skips the texture set-up and leaves the instance's texture settings
    // as they are.
    if (texture_row >= 0 && texture_row < PFX_YZU_TABLE_ROWS) {
        const pfx_template& t = pfx_yzu_table[texture_row];
        set_pfx_texture(&e->instance, texture_from_slot ? ANY_SECTION_SLOT : zyp_shared_slot(obj),
                        t.texture_art);
        pfx_texture_animate(&e->instance, t.fb_sheet, t.fb_cell_w, t.fb_cell_h, t.fb_frames, t.fb_ticks);
        e->instance.flipbook.loop = t.fb_loop;
    }
    return e;
}

// ---- per-tick routines ----

f32 pfx_blood_explosion_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return -1.0f;
    const f32 speed = game_speed;
    const f32 g = 0.002f * speed;
    const zyp_age_tables tables = {blood_splash_sizes, blood_splash_alphas, BLOOD_SPLASH_LAST, false};
    zyp_hand_walk(
        w, ZYP_MOVED_RETESTED, [&](s32 i) { return w.age_of(i) >= f32(BLOOD_SPLASH_LAST); },
        [&](s32 i) {
            // The move uses the velocity from before this tick's gravity. An upward speed of 0.05
            // is used up after 25 ticks at game speed 1.
            w.advance(i, speed);
            w.velocity(i)[1] -= g;
            zyp_age_step(w, i, tables, speed);
        });
    if (e->instance.spawn.birth_rate != 0) {
        const s32 n = zyp_burst_births(w);
        e->instance.spawn.birth_rate = 0;
        // The birth request is already cleared, so without an emitter the burst is dropped and the
        // effect ends this tick.
        if (apfx_emitter_obj) {
            const RwV3d o = apfx_emitter_obj->pos;
            const RwV3d p = zyp_push(e);
            const RwV3d s = {e->user[kBloodSpread].f, e->user[kBloodSpread + 1].f,
                             e->user[kBloodSpread + 2].f};
            const u32 first = packed(200, 200, 200, 255);
            for (s32 b = 0; b < n; ++b) {
                if (reseed_rnd_tbl) reload_rnd_tbl();
                const s32 i = w.add();
                // Drawn into locals first because C++ does not fix the order in which function
                // arguments are evaluated.
                const f32 x = o.x + sfrand(p.x);
                const f32 y = o.y + sfrand(p.y);
                const f32 z = o.z + sfrand(p.z);
                w.set_at(i, x, y, z);
                f32* v = w.velocity(i);
                v[0] = sfrand(s.x);
                v[1] = frand(s.y); // upward or level only
                v[2] = sfrand(s.z);
                w.age_of(i) = 0.0f;
                // Equal to entry 0 of the size table, so the size does not jump when the walk
                // takes over.
                w.set_size(i, 0.25f);
                w.set_colour(i, first);
            }
        }
    }
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}

f32 pfx_flattened_explosion_run() {
    return piece_run(ZYP_MOVED_RETESTED, [](const zyp_particles& w, pfx* e, s32 i) {
        if (reseed_rnd_tbl) reload_rnd_tbl();
        const RwV3d o = apfx_emitter_obj ? apfx_emitter_obj->pos : RwV3d{0, 0, 0};
        // Here the push is the launch velocity. With push.y = 0.05 a piece starts with a y speed
        // between 0.04 and 0.07.
        const RwV3d push = zyp_push(e);
        const f32 x = o.x + sfrand(0.2f);
        const f32 y = o.y + sfrand(0.05f);
        const f32 z = o.z + sfrand(0.2f);
        w.set_at(i, x, y, z);
        f32* v = w.velocity(i);
        v[0] = push.x + sfrand(0.1f);
        v[1] = push.y - 0.01f + frand(0.03f);
        v[2] = push.z + sfrand(0.1f);
        piece_born(w, e, i);
    });
}

f32 pfx_spit_chunks_run() {
    return piece_run(ZYP_MOVED_UPDATED, [](const zyp_particles& w, pfx* e, s32 i) {
        const RwMatrix* m = e->instance.spawn.emitter_matrix;
        const RwV3d q = zyp_push(e);
        RwV3d d = {e->user[kSpitX].f, e->user[kSpitY].f, e->user[kSpitZ].f};
        // The length s limits the random speed and u gives the direction; a zero vector skips the
        // division and leaves u zero.
        const f32 s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const RwV3d u = s > 0.0f ? RwV3d{d.x / s, d.y / s, d.z / s} : RwV3d{0, 0, 0};
        RwV3d local;
        local.x = q.x + sfrand(0.01f);
        local.y = q.y + sfrand(0.01f);
        local.z = q.z + sfrand(0.01f);
        RwV3d at = local;
        if (m) v3_x_mat_add_v3(&at, &local, m, &m->pos);
        w.set_at(i, at.x, at.y, at.z);
        RwV3d vel;
        // Each axis gets its own scatter and its own speed factor, so the chunks fan out. For a
        // vector (0, 0.2, 0), y speed falls between 0 and 0.3 and x within 0.1 either way.
        // Separate statements keep the draws in a fixed order.
        vel.x = u.x + sfrand(0.5f);
        vel.x *= frand(s);
        vel.y = u.y + sfrand(0.5f);
        vel.y *= frand(s);
        vel.z = u.z + sfrand(0.5f);
        vel.z *= frand(s);
        RwV3d world = vel;
        // Only the bone's axes apply to a velocity; adding the matrix position, as for the birth
        // point, would throw the chunks off by the bone's world coordinates.
        if (m) v3_x_mat(&world, &vel, m);
        f32* v = w.velocity(i);
        v[0] = world.x, v[1] = world.y, v[2] = world.z;
        piece_born(w, e, i);
    });
}
