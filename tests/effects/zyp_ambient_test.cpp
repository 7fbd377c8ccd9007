// The arenas' ambient effects: the waterfalls (the ice drop's single bounce, the sea-beast's
// warm-up and twin, the fortress's gravity order and mirror), the torch smoke and its draught,
// the cloud bursts, and the dust puffs, the drum's dust and shake and the wind-blown dust.
#include "ZypFixture.h"

#include "effects/zyp_clouds.h"
#include "effects/zyp_dust.h"
#include "effects/zyp_torch.h"
#include "effects/zyp_waterfall.h"
#include "kernel/qx_sobj.h"
#include "platform/os/CRand.h"
#include "stage/bgnd2.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

class Ambient : public ZypTest {
  protected:
    void TearDown() override {
        for (qxsobj* s : sobjs_)
            if (s->header.instance) qxhdr_destroy(&s->header);
        for (RwFrame* f : frames_) RwFrameDestroy(f);
        for (qxitem* i : {&dust_puff_proc1_item, &dust_puff_pfx1_item, &dust_puff_proc2_item,
                          &dust_puff_pfx2_item, &drum_dust_proc_item, &drum_dust_pfx_item,
                          &dust_puff_canvas_proc1_item, &dust_puff_canvas_pfx1_item,
                          &large_dust_puff_proc_item, &large_dust_puff_pfx_item})
            qxitem_clear(i);
        lt_wall_hider_table[0].hidden = 0;
        drum_wall_hider_table[5].hidden = 0;
        ZypTest::TearDown();
    }
    // A sub-object on a frame of its own at the point.
    qxsobj* sobj_at(const RwV3d& at) {
        RwFrame* f = RwFrameCreate();
        RwFrameGetMatrix(f)->pos = at;
        RwFrameUpdateObjects(f);
        frames_.push_back(f);
        qxsobj* s = get_qxsobj(f);
        if (s) {
            s->pos = at;
            sobjs_.push_back(s);
        }
        return s;
    }
    static pfx* by_pid(u32 pid, s32 nth = 0) {
        for (pfx* e : effects()) {
            const qxproc* p = reinterpret_cast<const qxproc*>(qxitem_get(&e->proc));
            if (p && p->pid == pid && nth-- == 0) return e;
        }
        return nullptr;
    }
    // One particle in both frames: its previous position and its velocity.
    static void plant(pfx* e, s32 i, const RwV3d& at, const RwV3d& v, f32 age = 0.0f) {
        e->instance.live_count = std::max(e->instance.live_count, i + 1);
        for (s32 frame : {-1, -2}) {
            f32* p = field(e, PFXRF_POSITION, i, frame);
            p[0] = at.x, p[1] = at.y, p[2] = at.z;
        }
        f32* pv = velocity(e, i);
        pv[0] = v.x, pv[1] = v.y, pv[2] = v.z;
        if (pfx_get_field(&e->instance, -2, PFXPP_AGE)) age_of(e, i) = age;
        if (u8* w = pfx_get_field(&e->instance, -2, PFXPP_INT7))
            *pfx_s32_at(w, pfx_get_struct_size(&e->instance, PFXPP_INT7), i) = 0;
    }
    static f32& age_of(pfx* e, s32 i) { return age(e, i); }
    static s32& int7(pfx* e, s32 i) {
        return *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT7),
                           pfx_get_struct_size(&e->instance, PFXPP_INT7), i);
    }
    static const f32* at(pfx* e, s32 i) { return field(e, PFXRF_POSITION, i); }
    std::vector<RwFrame*> frames_;
    std::vector<qxsobj*> sobjs_;
};

// ---- waterfalls ----

// Below y 11 a drop bounces off the ledge once; however long it stays below, it bounces no
// more; the plane y = 0 ends it.
TEST_F(Ambient, AnIceDropBouncesOffTheLedgeOnlyOnce) {
    start_pfx_ice_waterfall();
    pfx* e = by_pid(PID_ICE_WATERFALL);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(by_pid(PID_ICE_MIST), nullptr);
    EXPECT_EQ(e->sort_bias, -10.0f);
    e->instance.spawn.birth_rate = 0;
    tick();
    struct Case {
        f32 y, vy;
        s32 splashed;
        bool bounces;
    };
    const Case cases[] = {
        {11.05f, -0.1f, 0, true},   // crosses the ledge this tick
        {12.0f, -0.1f, 0, false},   // still above it
        {10.0f, -0.01f, 1, false},  // bounced already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        e->instance.live_count = 0;
        plant(e, 0, {60.0f, c.y, -5.0f}, {-0.12f, c.vy, 0.0f});
        int7(e, 0) = c.splashed;
        tick();
        const f32 vy = c.vy - 0.003f;
        EXPECT_FLOAT_EQ(velocity(e, 0)[1], c.bounces ? vy * -0.275f : vy);
        EXPECT_FLOAT_EQ(velocity(e, 0)[0], c.bounces ? -0.12f * 0.75f : -0.12f);
        EXPECT_FLOAT_EQ(velocity(e, 0)[2], c.bounces ? -0.01f : 0.0f);
        EXPECT_EQ(int7(e, 0), c.bounces || c.splashed ? 1 : 0);
    }
    // The bounced drop stays below 11 for many ticks: only gravity acts on it.
    e->instance.live_count = 0;
    plant(e, 0, {60.0f, 11.05f, -5.0f}, {-0.12f, -0.1f, 0.0f});
    tick();
    const f32 vx = velocity(e, 0)[0];
    bool rose = false, fell_back = false;
    for (s32 t = 0; t < 60 && e->instance.live_count; ++t) {
        tick();
        ASSERT_EQ(velocity(e, 0)[0], vx) << t;
        rose = rose || at(e, 0)[1] >= ICE_LEDGE_Y;
        fell_back = fell_back || (rose && at(e, 0)[1] < ICE_LEDGE_Y - 0.5f);
    }
    EXPECT_TRUE(rose && fell_back);
    tick(400);
    EXPECT_EQ(e->instance.live_count, 0); // through the plane y = 0
}

// The ice mist's colour fades with age through its registered table.
TEST_F(Ambient, TheIceMistFadesThroughItsTable) {
    start_pfx_ice_waterfall();
    pfx* mist = by_pid(PID_ICE_MIST);
    ASSERT_NE(mist, nullptr);
    EXPECT_EQ(mist->instance.tables[0], &mist_alpha_table);
    EXPECT_EQ(alpha_of(mist_alphas[0]), 128);
    EXPECT_EQ(alpha_of(mist_alphas[150]), u8(128.0f * (1.0f - 150.0f / 301.0f)));
    tick(100);
    ASSERT_GT(mist->instance.live_count, 50);
    for (s32 i = 0; i < mist->instance.live_count; ++i)
        // Read by the age before this tick's growth.
        ASSERT_EQ(colour(mist, i), mist_alphas[std::max(s32(age(mist, i)) - 1, 0)]) << i;
}

// The fall and the mist walk their particles in one pass each; tick for tick, at game speeds
// 1, 0.5 and 1.37, their live records are bit for bit those of the engine's programs (the
// fall's with its bounce loop after the update).
TEST_F(Ambient, TheIceFallAndItsMistStepAsTheEngineDoes) {
    auto run = [&](bool engine) {
        crt_srand(7);
        sgenrand(7);
        start_pfx_ice_waterfall();
        pfx* fall = by_pid(PID_ICE_WATERFALL);
        pfx* mist = by_pid(PID_ICE_MIST);
        std::vector<size_t> ticks;
        if (!fall || !mist) return ticks;
        if (engine) {
            reinterpret_cast<qxproc*>(qxitem_get(&fall->proc))->code =
                pfx_ice_waterfall_generic_run;
            reinterpret_cast<qxproc*>(qxitem_get(&mist->proc))->code = pfx_generic_run;
        }
        for (s32 t = 0; t < 900; ++t) {
            game_speed = t < 500 ? 1.0f : t < 700 ? 0.5f : 1.37f;
            tick();
            std::string records;
            for (const pfx* e : {fall, mist}) {
                const pfx_instance& in = e->instance;
                const s32 n = in.live_count;
                records.append(reinterpret_cast<const char*>(&n), sizeof n);
                records.append(reinterpret_cast<const char*>(in.frames[in.cur_frame].position),
                               size_t(n) * size_t(in.frames[0].stride));
                records.append(reinterpret_cast<const char*>(in.prop_memory),
                               size_t(n) * size_t(in.prop_stride));
            }
            ticks.push_back(std::hash<std::string>{}(records));
        }
        game_speed = 1.0f;
        // Both lost particles on the way: through the floor, and by age.
        EXPECT_LT(fall->instance.live_count, 900 * fall->instance.spawn.birth_rate);
        EXPECT_LT(mist->instance.live_count, 900 * mist->instance.spawn.birth_rate);
        for (pfx* e : effects())
            qxhdr_destroy(qxitem_get(&e->proc));
        tick();
        return ticks;
    };
    const std::vector<size_t> walked = run(false), engine = run(true);
    ASSERT_EQ(walked.size(), 900u);
    ASSERT_EQ(engine.size(), 900u);
    for (size_t t = 0; t < walked.size(); ++t)
        ASSERT_EQ(walked[t], engine[t]) << "tick " << t;
}

// 30 warm-up steps: the first tick runs 31 passes, so 31 births of 4 drops, each pass in a new
// render frame; the newest drops start at the sub-object. Both are drawn twice, in step.
TEST_F(Ambient, TheSeaBeastFallsWarmUpAndAreDrawnTwice) {
    qxsobj* falls = sobj_at({5.0f, 2.0f, -3.0f});
    ASSERT_NE(falls, nullptr);
    start_pfx_seabeast_waterfalls(falls);
    pfx* water = by_pid(PID_SEABEAST_WATERFALL);
    pfx* splash = by_pid(PID_SEABEAST_SPLASH);
    ASSERT_TRUE(water && splash);
    EXPECT_EQ(water->instance.spawn.warmup_steps, 30);
    EXPECT_EQ(splash->instance.spawn.warmup_steps, 30);
    EXPECT_STREQ(water->instance.name, "waterfall");
    EXPECT_STREQ(splash->instance.name, "splash_sb");
    const s32 frames[2] = {water->instance.cur_frame, splash->instance.cur_frame};
    tick();
    for (pfx* e : {water, splash}) {
        EXPECT_EQ(e->bound_matrix, RwFrameGetLTM(falls->frame));
        EXPECT_TRUE(e->flags & PFX_RENDER_OFFSET);
        EXPECT_EQ(e->sort_bias, -1000.0f);
        const s32 frame = frames[e == water ? 0 : 1];
        EXPECT_EQ(e->instance.spawn.warmup_steps, 0);
        EXPECT_EQ(e->instance.live_count, 31 * 4);
        // 31 new frames: the dispatcher's and 30 more.
        EXPECT_EQ(e->instance.cur_frame, (frame + 31) % 3);
        for (s32 i = 31 * 4 - 4; i < 31 * 4; ++i)
            if (e == water) {
                EXPECT_NEAR(at(e, i)[0], 5.0f, 0.05f);
                EXPECT_NEAR(at(e, i)[1], 2.0f, 0.05f);
                EXPECT_NEAR(at(e, i)[2], -3.0f, 0.05f);
            }
    }
    tick();
    EXPECT_EQ(water->instance.live_count, 32 * 4);
    EXPECT_EQ(splash->instance.live_count, 32 * 4);
    // The oldest drop has moved 31 steps away from the sub-object along -x.
    EXPECT_LT(at(water, 0)[0], 5.05f - 31 * 0.13f);
    // The clones draw the same records at the mirrored offset.
    std::vector<const pfx_clone*> clones;
    for (qxptr* n = first_qxptr(&pfx_clone_render_list); n; n = next_qxptr(n))
        clones.push_back(reinterpret_cast<const pfx_clone*>(n->object));
    ASSERT_EQ(clones.size(), 2u);
    for (const pfx_clone* c : clones) {
        const pfx* source = reinterpret_cast<const pfx*>(qxitem_get(&c->source));
        ASSERT_TRUE(source == water || source == splash);
        EXPECT_EQ(c->matrix, source->bound_matrix);
        EXPECT_EQ(c->offset.x, source->render_offset.x);
        EXPECT_EQ(c->offset.y, source->render_offset.y);
        EXPECT_EQ(c->offset.z, -source->render_offset.z);
        EXPECT_EQ(c->sort_bias, -1000.0f);
    }
    EXPECT_EQ(water->render_offset.x, 32.7f);
    EXPECT_EQ(splash->render_offset.z, -14.5f);
}

// The fortress drop falls by its new velocity, the sea-beast drop by its old one: 0.003 x speed
// squared further each tick. The splash's tables hold at entry 50.
TEST_F(Ambient, GravityOrderOfTheFortressAndTheSeaBeast) {
    qxsobj* falls = sobj_at({0, 0, 0});
    start_pfx_waterfall_mist();
    start_pfx_seabeast_waterfalls(falls);
    pfx* fortress = by_pid(PID_FORTRESS_WATERFALL);
    pfx* sea = by_pid(PID_SEABEAST_WATERFALL);
    pfx* splash = by_pid(PID_SEABEAST_SPLASH);
    ASSERT_TRUE(fortress && sea && splash);
    EXPECT_STREQ(fortress->instance.name, "waterfall");
    for (pfx* e : {fortress, sea, splash}) {
        e->instance.spawn.warmup_steps = 0;
        e->instance.spawn.birth_rate = 0;
    }
    tick();
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        game_speed = speed;
        for (pfx* e : {fortress, sea}) {
            e->instance.live_count = 0;
            plant(e, 0, {0.0f, 5.0f, 0.0f}, {0.0f, -0.05f, 0.0f});
        }
        tick();
        EXPECT_FLOAT_EQ(at(sea, 0)[1], 5.0f - 0.05f * speed);
        EXPECT_FLOAT_EQ(at(fortress, 0)[1], 5.0f - (0.05f + 0.003f * speed) * speed);
        EXPECT_NEAR(at(sea, 0)[1] - at(fortress, 0)[1], 0.003f * speed * speed, 1e-6f);
    }
    game_speed = 1.0f;
    splash->instance.live_count = 0;
    plant(splash, 0, {0, 0, 0}, {0, 0, 0}, 49.5f); // its last tick: moved-in particles may pass
    plant(splash, 1, {0, 0, 0}, {0, 0, 0}, 51.0f); // past 50: removed, the last one moved in
    tick();
    ASSERT_EQ(splash->instance.live_count, 1);
    EXPECT_EQ(size(splash, 0), splash_sizes[49]);
    EXPECT_FLOAT_EQ(splash_sizes[SPLASH_LAST], 1.3f + 2.0f * 50.0f / 51.0f);
    EXPECT_EQ(alpha_of(splash_alphas[0]), 255);
}

TEST_F(Ambient, TheFortressMirrorCancelsTheEmitterAndFlipsZ) {
    start_pfx_waterfall_mist();
    pfx* e = by_pid(PID_FORTRESS_WATERFALL);
    ASSERT_NE(e, nullptr);
    const qxobj* emitter = reinterpret_cast<const qxobj*>(qxitem_get(&e->emitter_obj));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->pos.x, -84.5f);
    EXPECT_EQ(e->sort_bias, 1000.0f);
    qxptr* n = first_qxptr(&pfx_clone_render_list);
    ASSERT_NE(n, nullptr);
    const pfx_clone* c = reinterpret_cast<const pfx_clone*>(n->object);
    const qxobj* mirror = reinterpret_cast<const qxobj*>(qxitem_get(&c->render_obj));
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->oid, OID_FORTRESS_MIRROR);
    EXPECT_EQ(c->offset.x + emitter->pos.x, 0.0f);
    EXPECT_EQ(c->offset.y + emitter->pos.y, 0.0f);
    EXPECT_EQ(c->offset.z + emitter->pos.z, 0.0f);
    EXPECT_TRUE(mirror->motion_flags & QXOBJ_SCALE);
    EXPECT_EQ(mirror->scale.z, -1.0f);
    EXPECT_EQ(mirror->pos.z, -44.0f);
    EXPECT_EQ(c->sort_bias, 1000.0f);
}

// ---- torches ----

TEST_F(Ambient, AHiddenTorchWallStopsNewSmokeWhileTheOldRises) {
    start_pfx_torch_smoke();
    std::vector<pfx*> smokes;
    for (s32 i = 0; i < TORCHES; ++i) smokes.push_back(by_pid(PID_TORCH_SMOKE, i));
    ASSERT_EQ(smokes.size(), size_t(TORCHES));
    for (s32 i = 0; i < TORCHES; ++i) {
        ASSERT_NE(smokes[size_t(i)], nullptr);
        EXPECT_EQ(smokes[size_t(i)]->user[TORCH_SMOKE_TORCH].i, i);
        const qxobj* o = reinterpret_cast<const qxobj*>(qxitem_get(&smokes[size_t(i)]->emitter_obj));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->pos.z, torch_info_table[i].z);
    }
    lost_tomb_wind_velocity = {0, 0, 0};
    lt_wall_hider_table[0].hidden = 1;
    pfx* e = smokes[0];
    tick();
    plant(e, 0, {0, 2, 0}, {0, 0.01f, 0}, 10.0f);
    for (s32 t = 0; t < 60; ++t) tick();
    EXPECT_EQ(e->instance.live_count, 1);
    EXPECT_NEAR(at(e, 0)[1], 2.0f + 0.6f, 1e-4f);
    EXPECT_EQ(colour(e, 0), torch_smoke_alphas[69]);
    lt_wall_hider_table[0].hidden = 0;
    tick(60);
    EXPECT_GT(e->instance.live_count, 1);
}

// Each smoke is sized by its torch: torches 2 and 6 twice as thick as the others.
TEST_F(Ambient, TorchesTwoAndSixSmokeTwiceAsThick) {
    start_pfx_torch_smoke();
    lt_wall_hider_table[0].hidden = 1;
    tick();
    for (s32 i = 0; i < TORCHES; ++i) {
        pfx* e = by_pid(PID_TORCH_SMOKE, i);
        ASSERT_NE(e, nullptr);
        e->instance.live_count = 0;
        plant(e, 0, {0, 0, 0}, {0, 0, 0}, 30.0f);
    }
    tick();
    for (s32 i = 0; i < TORCHES; ++i)
        EXPECT_FLOAT_EQ(size(by_pid(PID_TORCH_SMOKE, i), 0),
                        (i == 2 || i == 6 ? 0.5f : 0.25f) * torch_smoke_sizes[30])
            << i;
}

// Outside the band the draught is pulled back toward it; inside it, or exactly at its edge, it
// wanders either way. Between changes the counter counts up.
TEST_F(Ambient, TheDraughtKeepsToItsBand) {
    struct Case {
        f32 x;
        s32 kind; // -1 pulled down, 1 pulled up, 0 either way
    };
    for (const Case c : {Case{0.002f, 0}, Case{-0.002f, 0}, Case{0.0021f, -1}, Case{-0.0021f, 1},
                         Case{0.0f, 0}}) {
        SCOPED_TRACE(c.x);
        lost_tomb_wind_velocity = {c.x, 0, 0};
        wind_counter = 5;
        wind_change_time = 5;
        const rng_state before = rng_state::save();
        const f32 want = c.kind < 0   ? c.x - frand(0.002f)
                         : c.kind > 0 ? c.x + frand(0.002f)
                                      : c.x + sfrand(0.002f);
        const s32 next = randu0(300);
        before.restore();
        torch_wind_step();
        EXPECT_EQ(lost_tomb_wind_velocity.x, want);
        EXPECT_EQ(wind_counter, 0);
        EXPECT_EQ(wind_change_time, next);
    }
    wind_counter = 0;
    wind_change_time = 3;
    const f32 x = lost_tomb_wind_velocity.x;
    torch_wind_step();
    EXPECT_EQ(wind_counter, 1);
    EXPECT_EQ(lost_tomb_wind_velocity.x, x);
    lost_tomb_wind_velocity = {0, 0, 0};
}

// ---- clouds ----

// A portal burst of length 0 emits on one tick: the burst test comes before the counter falls.
TEST_F(Ambient, APortalBurstOfLengthZeroEmitsOnOneTick) {
    start_pfx_clouds_portal();
    pfx* e = by_pid(PID_CLOUDS_PORTAL);
    ASSERT_NE(e, nullptr);
    const qxobj* o = reinterpret_cast<const qxobj*>(qxitem_get(&e->emitter_obj));
    ASSERT_NE(o, nullptr);
    s32 checked = 0;
    for (u32 seed = 1; seed < 40 && checked < 3; ++seed) {
        sgenrand(seed);
        e->instance.live_count = 0;
        portal_clouds = {0.0f, 0.0f};
        tick();
        ASSERT_EQ(e->instance.live_count, 3);
        EXPECT_LE(portal_clouds.burst_counter, 0.0f);
        EXPECT_LE(std::fabs(o->pos.x), 15.0f);
        if (portal_clouds.pause_counter < 1.0f) continue; // a pause of 0 bursts again
        ++checked;
        tick();
        EXPECT_EQ(e->instance.live_count, 3);
    }
    EXPECT_EQ(checked, 3);
    portal_clouds = {0.0f, 1.0f};
}

// The first dragonfly burst lasts one tick; a burst swells to 6 a tick in its middle half.
TEST_F(Ambient, DragonflyBursts) {
    dragonfly_clouds = {0, 1, 1};
    start_pfx_clouds_dragonfly();
    pfx* e = by_pid(PID_CLOUDS_DRAGONFLY);
    ASSERT_NE(e, nullptr);
    tick();
    EXPECT_EQ(e->instance.live_count, 3);
    EXPECT_GE(dragonfly_clouds.pause_counter, 10);
    tick();
    EXPECT_EQ(e->instance.live_count, 3);
    EXPECT_GE(dragonfly_clouds.total_burst_time, 10);
    EXPECT_EQ(dragonfly_clouds.burst_counter, dragonfly_clouds.total_burst_time);
    struct Case {
        s32 burst, total, births;
    };
    for (const Case c : {Case{8, 16, 6}, Case{5, 16, 6}, Case{4, 16, 3}, Case{12, 16, 3},
                         Case{11, 16, 6}}) {
        SCOPED_TRACE(c.burst);
        e->instance.live_count = 0;
        dragonfly_clouds = {0, c.burst, c.total};
        tick();
        EXPECT_EQ(e->instance.live_count, c.births);
    }
    dragonfly_clouds = {0, 1, 1};
}

// The colour is read after the age grows, held at the table's last entry.
TEST_F(Ambient, CloudsFadeByTheirGrownAge) {
    start_pfx_clouds_portal();
    pfx* e = by_pid(PID_CLOUDS_PORTAL);
    ASSERT_NE(e, nullptr);
    portal_clouds = {100.0f, 1.0f};
    tick();
    e->instance.live_count = 0;
    plant(e, 0, {0, 1, 30}, {0, 0, -0.4f}, 179.5f);
    plant(e, 1, {0, 1, 30}, {0, 0, -0.4f}, 10.0f);
    tick();
    EXPECT_EQ(colour(e, 0), portal_cloud_alphas[PORTAL_CLOUD_LAST]);
    EXPECT_EQ(colour(e, 1), portal_cloud_alphas[11]);
    EXPECT_EQ(size(e, 1), 1.5f);
    EXPECT_EQ(alpha_of(portal_cloud_alphas[20]), 200);
    EXPECT_EQ(alpha_of(portal_cloud_alphas[170]), u8(200.0f * (1.0f - 10.0f / 21.0f)));
    portal_clouds = {0.0f, 1.0f};
}

// ---- dust ----

TEST_F(Ambient, FootstepsResetTheTimerAndTheDrumAddsUpToItsCap) {
    current_bgnd = 4;
    start_pfx_dust_puff_proc();
    start_pfx_drum_dust_proc();
    pfx* foot = zyp_record(dust_puff_pfx1_item);
    pfx* drum = zyp_record(drum_dust_pfx_item);
    ASSERT_TRUE(foot && drum && zyp_record(dust_puff_pfx2_item));
    qxobj* fighter = boned_object(12);
    start_pfx_dust_puff(fighter);
    tick(4);
    EXPECT_EQ(zyp_emission_timer(foot), 6.0f);
    start_pfx_dust_puff(fighter);
    EXPECT_EQ(zyp_emission_timer(foot), 10.0f); // reset, not added
    EXPECT_EQ(foot->sort_bias, -1000.0f);

    std::vector<f32> timers;
    for (s32 k = 0; k < 6; ++k) {
        start_pfx_drum_dust_puff();
        timers.push_back(zyp_emission_timer(drum));
    }
    EXPECT_EQ(timers, (std::vector<f32>{20, 40, 60, 80, 100, 100}));
    const qxobj* o = reinterpret_cast<const qxobj*>(qxitem_get(&drum->emitter_obj));
    EXPECT_EQ(o->pos.x, -14.0f);
    EXPECT_EQ(o->pos.y, 1.95f);
    drum_wall_hider_table[5].hidden = 1;
    zyp_emission_timer(drum) = 0.0f;
    start_pfx_drum_dust_puff();
    EXPECT_EQ(zyp_emission_timer(drum), 0.0f);
}

// Every warm-up pass ages the dust by the first tick's whole step (1 at speeds 1.0 and 1.2), capped
// at 100, so the floor starts with old dust and new; later ticks carry the fraction over.
TEST_F(Ambient, TheWindBlownDustIsAgedThroughItsWarmUp) {
    current_bgnd = 4;
    start_pfx_dust_drum_arena();
    pfx* e = by_pid(PID_DUST_DRUM_ARENA);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->instance.spawn.warmup_steps, DUST_WIND_WARMUP);
    tick();
    EXPECT_EQ(e->instance.spawn.warmup_steps, 0);
    std::set<s32> ages;
    for (s32 i = 0; i < e->instance.live_count; ++i) ages.insert(int7(e, i));
    ASSERT_GT(ages.size(), 2u);
    EXPECT_EQ(*ages.rbegin(), DUST_AGE_LAST);
    EXPECT_LT(*ages.begin(), DUST_AGE_LAST);
    // The colour is read before the pass ages the dust: one step behind, except at the cap.
    for (s32 i = 0; i < e->instance.live_count; ++i) {
        const s32 a = int7(e, i);
        const u32 c = colour(e, i);
        ASSERT_TRUE(c == dust_alphas[std::max(a - 1, 0)] ||
                    (a == DUST_AGE_LAST && c == dust_alphas[DUST_AGE_LAST]))
            << i;
    }
    struct Case {
        f32 speed;
        s32 after_warmup, after_next;
        f32 carried;
    };
    for (const Case c : {Case{1.0f, 51, 52, 0.0f}, Case{1.2f, 51, 52, 0.4f},
                         Case{2.5f, 100, 100, 0.0f}}) {
        SCOPED_TRACE(c.speed);
        game_speed = c.speed;
        e->instance.spawn.birth_rate = 0;
        e->instance.live_count = 0;
        e->user[PFX_USER_FLOAT].f = 0.0f;
        plant(e, 0, {0, 0, 0}, {0, 0, 0});
        e->instance.spawn.warmup_steps = 50;
        tick();
        EXPECT_EQ(int7(e, 0), c.after_warmup);
        tick();
        EXPECT_EQ(int7(e, 0), c.after_next);
        EXPECT_NEAR(e->user[PFX_USER_FLOAT].f, c.carried, 1e-5f);
    }
}

// Ten ticks of hops, then the drum stands exactly where it stood, also when a second shake
// starts while the first runs.
TEST_F(Ambient, TheDrumEndsEveryShakeWhereItStood) {
    for (f32 speed : {1.0f, 1.2f}) {
        for (bool overlap : {false, true}) {
            SCOPED_TRACE(testing::Message() << speed << (overlap ? " overlapping" : ""));
            game_speed = speed;
            const RwV3d rest = {-14.0f, 1.3f, 0.2f};
            qxsobj* s = sobj_at(rest);
            ASSERT_NE(s, nullptr);
            shake_drum(s);
            tick();
            EXPECT_FLOAT_EQ(s->pos.y, 1.3f + 0.09f);
            tick();
            EXPECT_FLOAT_EQ(s->pos.y, 1.3f);
            tick();
            if (overlap) shake_drum(s);
            tick(20);
            EXPECT_EQ(s->pos.x, rest.x);
            EXPECT_EQ(s->pos.y, rest.y);
            EXPECT_EQ(s->pos.z, rest.z);
        }
    }
    shake_drum(nullptr); // an empty word ends the shake
    tick();
}

// Kinds 0 to 2 fire the arenas' own dust: footsteps and the large dust in arena 4, the floor
// dust and the large dust in arena 1. Arena 4's puffs drift with the wind, arena 1's do not.
TEST_F(Ambient, GroundContactFiresTheArenasDust) {
    qxpdata_plyr record{};
    plyr_pdata = &record;
    plyr_obj = boned_object(12);
    for (s32 arena : {4, 1}) {
        SCOPED_TRACE(arena);
        current_bgnd = arena;
        if (arena == 4) {
            start_pfx_drum_dust_proc();
            start_pfx_dust_puff_proc();
            start_pfx_large_dust_puff_proc();
        } else {
            start_pfx_dust_puff_canvas_proc();
            start_pfx_large_dust_puff_proc();
        }
        std::vector<pfx*> fired;
        for (s32 kind = 0; kind <= 2; ++kind) truv_function(kind);
        if (arena == 4)
            fired = {zyp_record(dust_puff_pfx1_item), zyp_record(dust_puff_pfx2_item)};
        else
            fired = {zyp_record(dust_puff_canvas_pfx1_item)};
        fired.push_back(zyp_record(large_dust_puff_pfx_item));
        tick(3);
        for (pfx* e : fired) {
            ASSERT_NE(e, nullptr);
            EXPECT_GT(e->instance.live_count, 0) << e->instance.name;
        }
        pfx* large = zyp_record(large_dust_puff_pfx_item);
        const RwV3d wind = dust_wind_drift();
        EXPECT_EQ(large->instance.const_vec[0], arena == 4 ? wind.x : 0.0f);
        tick(200);
        for (pfx* e : fired) EXPECT_EQ(e->instance.live_count, 0) << e->instance.name;
        for (pfx* e : effects()) qxhdr_destroy(qxitem_get(&e->proc));
        tick();
    }
}

} // namespace
