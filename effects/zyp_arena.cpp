/*
 * Starts and runs ambient arena effects, each through a start function that builds an effect or
 * process and a run function handed to it as its code. Where an effect needs age tables or extra
 * particle fields, its spawnupdate function prepares them before the walks use them. A run's
 * return value steers its future: 1 carries on, a larger number is a longer wait, and -1 ends it.
 * The crowd ends when nobody is alive, while the splash and debris stay even without particles.
 * The splash births only while a time word in its effect is above zero, a word reached through a
 * shared handle.
 */
#include "effects/zyp_arena.h"

#include "assets/section.h"
#include "effects/zyp.h"
#include "effects/zyp_sine.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/emitter.h"
#include "pfx/texture_anim.h"
#include "sound/snd_req.h"

#include <algorithm>
#include <cstring>

// Rows 0 to 2 belong to the first crowd group and rows 3 and 4 to the second; the base in
// pfx_peasant_run and the birth counts in start_pfx_peasants rely on this split.
const RwV3d peasant_pos_table[PEASANT_COUNT] = {
    {-0.3f, 2.15f, 17.6f}, {3.45f, 2.81f, 18.0f}, {6.28f, 2.75f, 18.0f},
    {-2.1f, 2.8f, 18.5f},  {1.4f, 3.71f, 19.0f},
};

f32 ship_splash_sizes[SHIP_SPLASH_LIFE + 1] = {};
u32 ship_splash_alphas[SHIP_SPLASH_LIFE + 1] = {};
qxitem ship_splash_pfx = {};

const s32 lava_bubble_sound_table[3] = {1352, 1353, 1354};

f32 rotation_speed[FLYING_WOOD_PLANKS] = {};
RwV3d velocities[FLYING_WOOD_PLANKS] = {};

namespace {

constexpr u32 kPeasantsId = 0x803B;
constexpr s32 kArenaSlot = 14;
constexpr u32 kSplashShipId = 0x803A;
constexpr u32 kLavaBubblesPid = 0x8108;
constexpr s32 kLavaBubblesPriority = 27;
constexpr u32 kDebrisId = 0x802C;
constexpr u32 kPlankArt = 0x1030003;
constexpr u32 kPlankOid = 0x8223;
constexpr u32 kFlyingWoodPid = 0x8106;
constexpr s32 kFlyingWoodPriority = 27;
constexpr f32 kPi = 3.14159265f;

struct qxpdata_flying_wood {
    qxhdr header;
    qxitem planks; // the pebble
};

qxobj* emitter_of(pfx* e) {
    qxhdr* o = qxitem_get(&e->emitter_obj);
    return o && o->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(o) : nullptr;
}

// The crowd keeps no velocity: its walk reads only positions, ages and the two pause counters.
struct crowd_fields {
    u8 *pos, *pos0, *age, *pause, *countdown;
    // rs is the stride of both position fields and ps that of the age and the two counters, so a
    // field must be stepped with the stride of its own structure.
    s32 rs, ps;
    explicit crowd_fields(pfx_instance* i)
        : pos(pfx_get_field(i, -2, PFXRF_POSITION)), pos0(pfx_get_field(i, -1, PFXRF_POSITION)),
          age(pfx_get_field(i, -2, PFXPP_AGE)), pause(pfx_get_field(i, -2, PFXPP_INT7)),
          countdown(pfx_get_field(i, -2, PFXPP_INT8)), rs(pfx_get_struct_size(i, PFXRF_POSITION)),
          ps(pfx_get_struct_size(i, PFXPP_AGE)) {}
    bool usable() const { return pos && pos0 && age && pause && countdown; }
};

pfx* start_crowd(u32 art, f32 bias, s32 group, s32 births) {
    pfx* e = nullptr;
    if (!create_pfx(kPeasantsId, kPeasantsId, pfx_peasant_run, &e,
                    &truv_pfx_table[TRUV_PEASANTS]) ||
        !e)
        return nullptr;
    const pfx_template& t = truv_pfx_table[TRUV_PEASANTS];
    e->sort_bias = bias;
    e->user[PEASANT_GROUP_WORD].i = group;
    set_pfx_texture(&e->instance, kArenaSlot, art);
    pfx_texture_animate(&e->instance, t.fb_sheet, t.fb_cell_w, t.fb_cell_h, t.fb_frames,
                        t.fb_ticks);
    e->instance.flipbook.loop = t.fb_loop;
    e->instance.spawn.birth_rate = births;
    return e;
}

} // namespace

// ---- the crowd ----

void qxpfx_spawnupdate_peasants(pfx_instance* inst) {
    inst->iflags |= PFXI_FIXED_AXES;
    const f32 axes[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.6f, 0.0f}};
    std::copy(&axes[0][0], &axes[0][0] + 6, &inst->fixed_axes[0][0]);
    // The run keeps its pause and countdown in these two fields. crowd_fields::usable() demands
    // both, and the run gives up with -1 if either is null.
    pfxvm_require_field(inst, PFXPP_INT7);
    pfxvm_require_field(inst, PFXPP_INT8);
}

void start_pfx_peasants() {
    // The second group is tried only after the first one was created. Three births fill rows 0 to
    // 2 and two fill rows 3 and 4.
    if (start_crowd(0xfe000c, 500.0f, 0, 3)) start_crowd(0xfe000d, 1000.0f, 1, 2);
}

f32 pfx_peasant_run() {
    pfx_instance* inst = &apfx->instance;
    const crowd_fields f(inst);
    if (!f.usable()) return -1.0f;
    const s32 base = apfx->user[PEASANT_GROUP_WORD].i != 0 ? 3 : 0;
    for (s32 i = 0; i < inst->live_count; ++i) {
        // Nobody moves, so the position is carried over unchanged from the field that is read to
        // the one that is written.
        std::memcpy(pfx_f32_at(f.pos, f.rs, i), pfx_f32_at(f.pos0, f.rs, i), 12);
        s32& pause = *pfx_s32_at(f.pause, f.ps, i);
        s32& countdown = *pfx_s32_at(f.countdown, f.ps, i);
        // The age advances only when the countdown is at zero, and the countdown is then reloaded
        // from the pause. With a pause of 2 the next two runs just count down, so the age moves on
        // one run in three; with 0 it moves on every run. The countdown counts runs and ignores
        // game_speed.
        if (countdown == 0) {
            *pfx_f32_at(f.age, f.ps, i) += game_speed;
            if (zyp_chance(10.0f)) pause = randu0(3);
            countdown = pause;
        } else {
            --countdown;
        }
    }
    if (inst->spawn.birth_rate != 0) {
        // Besides the free capacity, the rows left from base limit the births: for the second
        // group 5 - 3 = 2, so base + j never passes row 4.
        const s32 room = std::min(inst->capacity - inst->live_count, PEASANT_COUNT - base);
        const s32 n = std::clamp(pfx_emitter_get_birthcount(inst, game_speed), 0, room);
        for (s32 j = 0; j < n; ++j) {
            const s32 i = inst->live_count++;
            const RwV3d& at = peasant_pos_table[base + j];
            f32* p = pfx_f32_at(f.pos, f.rs, i);
            p[0] = at.x, p[1] = at.y, p[2] = at.z;
            *pfx_f32_at(f.age, f.ps, i) = static_cast<f32>(randu0(20));
            *pfx_s32_at(f.pause, f.ps, i) = 0;
            *pfx_s32_at(f.countdown, f.ps, i) = 0;
        }
        // The whole group is born in one go. Clearing the rate stops later runs from placing new
        // people on rows that are already taken.
        inst->spawn.birth_rate = 0;
    }
    return inst->live_count > 0 ? 1.0f : -1.0f;
}

// ---- the ship's splash ----

void qxpfx_spawnupdate_splash_ship(pfx_instance*) {
    // One entry for each whole tick of age, 0 to 180. Size grows from 3 towards 7 while alpha
    // falls from 255; dividing by 181 instead of 180 leaves the last entry at an alpha of about
    // 1.4, not quite invisible.
    for (s32 a = 0; a <= SHIP_SPLASH_LIFE; ++a) {
        const f32 t = static_cast<f32>(a) / 181.0f;
        ship_splash_sizes[a] = 3.0f + 4.0f * t;
        pfx_native_set_rgba(&ship_splash_alphas[a], 222.0f, 195.0f, 162.0f, 255.0f * (1.0f - t));
    }
}

void start_pfx_splash_ship() {
    pfx* e = nullptr;
    // Emptied first, so that a failed creation leaves no handle to an earlier splash.
    qxitem_clear(&ship_splash_pfx);
    if (!create_pfx(kSplashShipId, kSplashShipId, pfx_splash_ship_run, &e,
                    &truv_pfx_table[TRUV_SPLASH_SHIP]) ||
        !e)
        return;
    qxitem_set(&ship_splash_pfx, &e->header);
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return;
    o->pos = {55.0f, 2.0f, -16.0f};
    o->motion_flags |= QXOBJ_POS_DIRTY;
    update_qxobj(o);
    e->sort_bias = -10.0f;
    // No time left means no births: the effect starts idle and stays alive until this word is
    // raised.
    e->user[SHIP_SPLASH_TIME_WORD].f = 0.0f;
    // The same splashes on the ship's other side.
    pfx_clone* c = pfx_create_clone(e);
    if (!c) return;
    if (qxobj* m = pfx_clone_bind_render_to_new_obj(c, kSplashShipId)) {
        m->motion_flags |= QXOBJ_SCALE;
        // The clone draws the same particles through its own object, and the negative z scale
        // mirrors them, so nothing is simulated twice.
        m->scale = {1.0f, 1.0f, -1.0f};
        update_qxobj(m);
    }
    c->sort_bias = -10.0f;
}

f32 pfx_splash_ship_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return 1.0f;
    const f32 speed = game_speed;
    const zyp_age_tables tables = {ship_splash_sizes, ship_splash_alphas, SHIP_SPLASH_LIFE, false};
    zyp_hand_walk(
        w, ZYP_MOVED_RETESTED, [&](s32 i) { return w.age_of(i) > f32(SHIP_SPLASH_LIFE); },
        [&](s32 i) {
            f32* v = w.velocity(i);
            // Launched upwards at 0.2 to 0.3, a splash rises for about 33 to 50 ticks before it
            // falls. Its x speed of 0.02 to 0.06 turns round after 4 to 12 ticks.
            v[1] -= 0.006f * speed;
            v[0] -= 0.005f * speed;
            w.advance(i, speed);
            zyp_age_step(w, i, tables, speed);
        });
    f32& left = e->user[SHIP_SPLASH_TIME_WORD].f;
    const qxobj* o = emitter_of(e);
    // Particles already in the air are walked above regardless of the time left, so a splash that
    // stops being fed still fades out.
    if (left > 0.0f && o) {
        left -= speed;
        u32 sand = 0;
        pfx_native_set_rgba(&sand, 222.0f, 195.0f, 162.0f, 255.0f);
        const s32 n = zyp_engine_births(w);
        for (s32 b = 0; b < n; ++b) {
            const s32 i = w.add();
            w.set_at(i, o->pos.x - frand(30.0f), o->pos.y + sfrand(1.0f), o->pos.z + sfrand(2.0f));
            f32* v = w.velocity(i);
            v[0] = 0.02f + frand(0.04f);
            v[1] = 0.2f + frand(0.1f);
            v[2] = -frand(0.06f);
            // The same size and colour as entry 0 of the tables, so the first aged step does not
            // jump.
            w.set_size(i, 3.0f);
            w.set_colour(i, sand);
            w.age_of(i) = 0.0f;
        }
    }
    return 1.0f;
}

// ---- the lava's bubbling ----

void start_lava_bubble_sounds() {
    qxhdr* data = nullptr;
    create_qxproc_generic_tinystack(kLavaBubblesPid, kLavaBubblesPriority, p_play_lava_bubbles,
                                    sizeof(qxhdr), &data);
}

f32 p_play_lava_bubbles() {
    pan_snd_req(lava_bubble_sound_table[randu0(3)], sfrand(2.0f));
    // The return value is the wait until the next bubble, 90 to 269 ticks, drawn anew after each
    // sound.
    return 90.0f + static_cast<f32>(randu0(180));
}

// ---- the portal's debris ----

void qxpfx_spawnupdate_debris_portal(pfx_instance*) {}

void start_pfx_debris() {
    pfx* e = nullptr;
    if (!create_pfx(kDebrisId, kDebrisId, pfx_debris_run, &e, &truv_pfx_table[TRUV_DEBRIS_PORTAL]) ||
        !e)
        return;
    e->sort_bias = -1000.0f;
    // pfx_debris_run places each new piece with soul_sine, so the table has to be filled before
    // the first births.
    build_sine_table();
}

f32 pfx_debris_run() {
    const zyp_particles w(&apfx->instance);
    if (!w.usable()) return 1.0f;
    const f32 speed = game_speed;
    // Debris dies by place and not by age. Born between z 100 and -150 and moving at 0.5 to 1 per
    // tick, a piece needs from about 50 to 600 ticks to reach -200.
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.at0(i)[2] <= -200.0f; },
        [&](s32 i) {
            w.advance(i, speed);
            w.age_of(i) += speed;
        });
    const s32 n = zyp_engine_births(w);
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        const f32 r = 25.0f + frand(100.0f);
        const s32 k = randu0(SOUL_SINE_STEPS);
        // One table serves both axes: x reads it 256 entries ahead of y, and the modulo brings the
        // shifted index back into the table. The radius of 25 to 125 scales both values.
        w.set_at(i, r * soul_sine[(k + 256) % SOUL_SINE_STEPS], r * soul_sine[k],
                 100.0f - frand(250.0f));
        f32* v = w.velocity(i);
        v[0] = 0.0f;
        v[1] = 0.0f;
        v[2] = -0.5f - frand(0.5f);
        w.age_of(i) = static_cast<f32>(randu0(16));
    }
    return 1.0f;
}

// ---- the portal's planks ----

void start_flying_wood() {
    qxobj* wood = load_model(kPlankArt, kPlankOid);
    if (!wood) return;
    wood->pos = {0.0f, 0.0f, 60.0f};
    wood->motion_flags |= QXOBJ_POS_DIRTY;
    insert_fgnd_qxobj(wood);
    obj_create_sobjs(wood);
    qxsobj* s = obj_first_sobj(wood);
    if (!s) return;
    s->render_flags |= QXSOBJ_NEVER_CULLED;
    pebble* p = create_pebble_userdata(s, FLYING_WOOD_PLANKS, 0);
    if (!p) return;
    for (s32 i = 0; i < p->count; ++i) {
        RwMatrix* m = &p->matrices[i];
        const RwV3d axis = {sfrand(kPi / 2.0f), frand(2.0f * kPi), frand(kPi / 2.0f)};
        // Replacing discards whatever the matrix held, and the translation is added after the
        // rotation so that the offset is not turned with the plank.
        RwMatrixRotate(m, &axis, sfrand(90.0f), rwCOMBINEREPLACE);
        const RwV3d t = {sfrand(25.0f), 2.5f + frand(25.0f), -frand(130.0f)};
        RwMatrixTranslate(m, &t, rwCOMBINEPOSTCONCAT);
    }
    qxhdr* data = nullptr;
    create_qxproc_generic_nostack(kFlyingWoodPid, kFlyingWoodPriority, p_flying_wood,
                                  sizeof(qxpdata_flying_wood), &data);
    if (auto* d = reinterpret_cast<qxpdata_flying_wood*>(data)) qxitem_set(&d->planks, &p->header);
}

f32 p_flying_wood() {
    auto* d = reinterpret_cast<qxpdata_flying_wood*>(apdata);
    qxhdr* h = d ? qxitem_get(&d->planks) : nullptr;
    if (!h || h->vtbl != &vtbl_pebble) return -1.0f;
    auto* p = reinterpret_cast<pebble*>(h);
    // Zero marks the table as unfilled. The test is sound because every filled speed is at least
    // 1.
    if (rotation_speed[0] == 0.0f)
        for (s32 i = 0; i < FLYING_WOOD_PLANKS; ++i) {
            rotation_speed[i] = 1.0f + frand(15.0f);
            velocities[i] = {0.0f, 0.0f, -0.5f - frand(1.0f)};
        }
    const RwV3d tumble = {1.0f, 0.0f, 1.0f};
    const s32 n = std::min(p->count, FLYING_WOOD_PLANKS);
    for (s32 i = 0; i < n; ++i) {
        RwMatrix* m = &p->matrices[i];
        // A plank past the far end jumps back to 60 with its x and y kept. At 0.5 to 1.5 per tick
        // the 310 units take roughly 207 to 620 ticks.
        if (m->pos.z < -250.0f) m->pos.z = 60.0f;
        // Applied before the plank's existing matrix, so it spins by 1 to 16 degrees per tick
        // about its own origin. Applied afterwards, the rotation would swing its position around
        // too.
        RwMatrixRotate(m, &tumble, game_speed * rotation_speed[i], rwCOMBINEPRECONCAT);
        const RwV3d t = {velocities[i].x * game_speed, velocities[i].y * game_speed,
                         velocities[i].z * game_speed};
        RwMatrixTranslate(m, &t, rwCOMBINEPOSTCONCAT);
    }
    return 1.0f;
}
