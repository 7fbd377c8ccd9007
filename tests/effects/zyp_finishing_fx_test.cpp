// The finishing moves' effects on stand-in bodies: fighter 16's tongue (its pull-back, collapse
// and reach), acid drops leaving one splat each, steam for no time; the energy beam's aim and
// its copies' cycle, the soul ring's birth ticks; fighter 10's sparks (landing, bouncing,
// resting and ending once stopped), the arc's burst draws and its end.
#include "ZypFixture.h"

#include "effects/zyp_acid.h"
#include "effects/zyp_beam.h"
#include "effects/zyp_okthar.h"
#include "kernel/qx_math.h"

#include <cmath>

namespace {

class FinishingFx : public ZypTest {
  protected:
    // A body whose head bone (16) the test places.
    qxobj* body(RwV3d head) {
        qxobj* o = boned_object(17);
        o->bones[16].world.pos = head;
        o->pos = {head.x, 0, head.z};
        return o;
    }
    qxobj* thing(RwV3d at) {
        qxobj* o = frame_object(at);
        o->pos = at;
        return o;
    }
    static pfx* only(u32 pid) {
        for (pfx* e : effects()) {
            const qxhdr* p = qxitem_get(&e->proc);
            if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) return e;
        }
        return nullptr;
    }
    static const f32* at(pfx* e, s32 i) { return field(e, PFXRF_POSITION, i); }
};

// The tongue's length moves toward the target by 0.25 a tick; its particles lie 0.0375 apart from
// the tip (first) to the base (last, and every particle past the length).
TEST_F(FinishingFx, TongueReachesPullsBackAndCollapses) {
    struct Case {
        const char* what;
        f32 distance;
        f32 start_length;
        s32 ticks;
        f32 length;
        s32 laid; // particles on the line
    };
    const Case cases[] = {
        {"pulls back", 1.0f, 2.0f, 2, 1.5f, 40},
        {"collapses at distance 0", 0.0f, 2.0f, 9, 0.0f, 0},
        {"reaches 300 particles at most", 20.0f, 0.0f, 81, 20.0f, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qxobj* f = body({0, 1, 0});
        qxobj* t = thing({c.distance, 0.95f, 0}); // its aim 0.1 up, level with the base
        start_pfx_tongue_zogmar(f, t);
        pfx* e = only(0x8031);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->sort_bias, -1000.0f);
        e->user[ACID_WORD_TIME].f = c.start_length;
        tick(c.ticks);
        EXPECT_EQ(e->instance.live_count, 300); // all born on the first tick
        EXPECT_NEAR(e->user[ACID_WORD_TIME].f, c.length, 1e-4f);
        const f32 tip = c.laid ? TONGUE_SPACING * f32(c.laid - 1) : 0.0f;
        EXPECT_NEAR(at(e, 0)[0], tip, 1e-4f);
        EXPECT_LE(at(e, 0)[0], 300 * TONGUE_SPACING);
        for (s32 i = std::max(c.laid - 1, 0); i < 300; ++i) {
            ASSERT_NEAR(at(e, i)[0], 0.0f, 1e-5f) << i;
            ASSERT_NEAR(at(e, i)[1], 1.05f, 1e-5f) << i;
        }
        qxhdr_destroy(&t->header);
        tick();
        EXPECT_FALSE(listed(e)); // its target gone, the tongue ends
    }
}

// Each drop below the floor leaves one splat at height 0.01 where it was; the drop moved into
// its slot is updated at once and leaves its splat a tick later.
TEST_F(FinishingFx, EachLandedDropLeavesOneSplat) {
    qxobj* f = body({0, 1.6f, 0});
    start_pfx_acid_barf(f, 0);
    pfx* barf = only(0x8030);
    pfx* splats = only(0x8033);
    ASSERT_NE(barf, nullptr);
    ASSERT_NE(splats, nullptr);
    EXPECT_EQ(qxitem_get(&acid_splat_pfx), &splats->header);
    EXPECT_EQ(splats->sort_bias, -800.0f);
    EXPECT_TRUE(splats->instance.iflags & PFXI_FIXED_AXES);
    EXPECT_EQ(splats->instance.z_nudge, -0.05f);
    const RwV3d drops[] = {{1, -0.01f, 2}, {0, 0.5f, 0}, {3, -0.02f, 4}};
    barf->instance.live_count = 3;
    for (s32 i = 0; i < 3; ++i) {
        f32* p = field(barf, PFXRF_POSITION, i);
        p[0] = drops[i].x, p[1] = drops[i].y, p[2] = drops[i].z;
        f32* v = velocity(barf, i);
        v[0] = v[1] = v[2] = 0.0f;
        age(barf, i) = 0.0f;
    }
    tick();
    ASSERT_EQ(splats->instance.live_count, 1);
    EXPECT_EQ(barf->instance.live_count, 2);
    tick();
    ASSERT_EQ(splats->instance.live_count, 2);
    EXPECT_EQ(barf->instance.live_count, 1);
    const RwV3d want[] = {{1, 0.01f, 2}, {3, 0.01f, 4}};
    for (s32 i = 0; i < 2; ++i) {
        EXPECT_EQ(at(splats, i)[0], want[i].x);
        EXPECT_EQ(at(splats, i)[1], 0.01f);
        EXPECT_EQ(at(splats, i)[2], want[i].z);
    }
    EXPECT_EQ(alpha_of(colour(splats, 1)), 255);
    // The splats fade over 40 ticks and go (the third drop's too); their effect stays.
    tick(80);
    EXPECT_EQ(splats->instance.live_count, 0);
    EXPECT_TRUE(listed(splats));
}

TEST_F(FinishingFx, SteamRunsForItsTicksAndEnds) {
    struct Case {
        s32 ticks;
        s32 born;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}}) {
        SCOPED_TRACE(c.ticks);
        qxobj* f = body({0, 1.6f, 0});
        qxobj* o = thing({1, 0, 0});
        pfx* e = start_pfx_acid_steam(f, o, c.ticks);
        ASSERT_NE(e, nullptr);
        s32 peak = 0, ended = -1;
        for (s32 t = 1; t <= 80 && ended < 0; ++t) {
            tick();
            if (!listed(e)) ended = t;
            else peak = std::max(peak, e->instance.live_count);
        }
        EXPECT_EQ(peak, c.born);
        EXPECT_EQ(ended, c.ticks ? c.ticks + 62 : 1);
    }
}

// The beam's process by hand (no model on this disc-less stage): with target bone -1 it aims
// on its own floor plane; with a bone it pitches toward it. Its copies restart every 60 ticks,
// each 6 ticks after the one before.
TEST_F(FinishingFx, EnergyBeamAimAndItsCopiesCycle) {
    start_pfx_energy_beam(body({0, 1, 0}), 16, thing({0, 0, 3}), 0, 0x8224, 0x8224, 0x808c0002,
                          nullptr, 1.0f);
    EXPECT_EQ(find_qxproc_pid(0x8224), nullptr); // no model, no beam

    struct Case {
        s32 target_bone;
        f32 pitch;
    };
    qxobj* source = body({0, 1, 0});
    qxobj* target = boned_object(1);
    target->pos = {0, 5, 3};
    target->bones[0].world.pos = {0, 5, 3};
    // Bones without an object matrix stand at their object's position: the source's is the
    // origin, the target's (0, 5, 3).
    RwV3d up = {0, 5, 3}, ang{};
    normalize_v3(&up);
    v3_to_xy_ang(&ang, &up);
    for (const Case c : {Case{-1, 0.0f}, Case{0, ang.x}}) {
        SCOPED_TRACE(c.target_bone);
        qxobj* beam = thing({0, 0, 0});
        beam->oid = 0x8224;
        insert_fgnd_qxobj(beam);
        qxhdr* data = nullptr;
        create_qxproc_generic_nostack(0x8224, 27, p_energy_beam, sizeof(energy_beam_pdata), &data);
        auto* d = reinterpret_cast<energy_beam_pdata*>(data);
        ASSERT_NE(d, nullptr);
        qxitem_set(&d->beam, &beam->header);
        qxitem_set(&d->source, &source->header);
        qxitem_set(&d->target, &target->header);
        d->offset = {0, 0, 0};
        d->source_bone = 16;
        d->target_bone = c.target_bone;
        d->scale = 2.0f;
        for (s32 i = 0; i < BEAM_COPIES; ++i) beam_distance[i] = 0.3f * f32(i);
        tick();
        EXPECT_EQ(beam->pos.y, source->pos.y); // at the source bone
        EXPECT_NEAR(beam->ang.x, c.pitch, 1e-5f);
        std::vector<s32> restarts[BEAM_COPIES];
        for (s32 t = 2; t <= 200; ++t) {
            tick();
            for (s32 i = 0; i < BEAM_COPIES; ++i)
                if (beam_distance[i] == 0.0f) {
                    restarts[i].push_back(t);
                    EXPECT_EQ(beam_scale[i].x, 1.0f); // half the beam's scale
                }
        }
        for (s32 i = 0; i < BEAM_COPIES; ++i) {
            ASSERT_GE(restarts[i].size(), 3u) << i;
            for (size_t k = 1; k < restarts[i].size(); ++k)
                EXPECT_NEAR(restarts[i][k] - restarts[i][k - 1], 60, 1) << i;
            if (i > 0) {
                EXPECT_NEAR(restarts[i - 1][0] - restarts[i][0], 6, 1) << i;
            }
        }
        destroy_yrvan_kazdel_energy_beam();
        EXPECT_EQ(find_qxproc_pid(0x8224), nullptr);
        EXPECT_FALSE(alive(objects_.back()));
    }
}

TEST_F(FinishingFx, SoulRingGivesBirthsOnTenTicksAtSpeedOneAndNineAt1_2) {
    struct Case {
        f32 speed;
        s32 birth_ticks;
    };
    for (const Case c : {Case{1.0f, 10}, Case{1.2f, 9}}) {
        SCOPED_TRACE(c.speed);
        game_speed = c.speed;
        const RwV3d p = {1, 0, 2};
        pfx* e = start_pfx_soul_ring(body({0, 1, 0}), &p);
        ASSERT_NE(e, nullptr);
        s32 birth_ticks = 0, ended = -1;
        for (s32 t = 1; t <= 120 && ended < 0; ++t) {
            tick();
            if (!listed(e)) ended = t;
            else if (e->instance.spawn.birth_rate != 0) ++birth_ticks;
        }
        EXPECT_EQ(birth_ticks, c.birth_ticks);
        EXPECT_GT(ended, 50); // some 60 ticks after the last soul that found room
    }
}

// A spark below 0.1 falling bounces back at 0.3 of its speed; one landing with speed 0 does not.
TEST_F(FinishingFx, SparksBounceRestAndFade) {
    qxobj* victim = thing({0, 0, 0});
    start_pfx_spark_okthar_qz(thing({2, 0, 0}), victim);
    pfx* e = reinterpret_cast<pfx*>(qxitem_get(&okthar_spark_pfx));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->user[OKTHAR_SPARK_BOUNCES].i, 3);
    e->instance.spawn.birth_rate = 0;
    struct Case {
        f32 vy;
        s32 bounces;
        f32 vy_after;
    };
    for (const Case c : {Case{0.0f, 0, -0.002f}, Case{-0.01f, 1, 0.003f - 0.002f}}) {
        SCOPED_TRACE(c.vy);
        e->instance.live_count = 1;
        f32* p = field(e, PFXRF_POSITION, 0);
        p[0] = 0, p[1] = 0.05f, p[2] = 0;
        f32* v = velocity(e, 0);
        v[0] = v[2] = 0, v[1] = c.vy;
        *field(e, PFXPP_FLOAT5, 0) = 0.0f;
        *reinterpret_cast<s32*>(field(e, PFXPP_INT7, 0)) = 0;
        tick();
        EXPECT_EQ(*reinterpret_cast<s32*>(field(e, PFXPP_INT7, 0)), c.bounces);
        EXPECT_NEAR(velocity(e, 0)[1], c.vy_after, 1e-7f);
    }
    // The third bounce: it rests where it is and fades over 90 ticks.
    *reinterpret_cast<s32*>(field(e, PFXPP_INT7, 0)) = 2;
    field(e, PFXRF_POSITION, 0)[1] = 0.05f;
    velocity(e, 0)[1] = -0.01f;
    tick();
    const f32 rest_y = at(e, 0)[1];
    EXPECT_EQ(velocity(e, 0)[1], 0.0f);
    tick(50);
    EXPECT_EQ(at(e, 0)[1], rest_y);
    EXPECT_LT(alpha_of(colour(e, 0)), 140);
    tick(45);
    EXPECT_EQ(e->instance.live_count, 0);
}

// Stopped part-way, each effect winds down by itself: the sparks and the smoke with their last
// particle (the sparks too at speed 1.0, where each tick gives one), the arc at the first burst
// draw after its particles expired. Stoppers without an effect do nothing.
TEST_F(FinishingFx, StoppedEffectsWindDownAndEnd) {
    stop_pfx_spark_okthar_qz();
    stop_pfx_electric_arc();
    stop_pfx_smoke_okthar_qz();
    qxobj* victim = body({0, 1, 0});
    qxobj* attacker = thing({2, 0, 0});
    start_pfx_spark_okthar_qz(attacker, victim);
    start_pfx_electric_arc(attacker, victim, 9);
    start_pfx_smoke_okthar_qz(victim);
    for (const qxitem* h : {&okthar_spark_pfx, &okthar_electric_arc_pfx, &okthar_smoke_pfx})
        ASSERT_TRUE(qxitem_get(h));
    tick(40);
    stop_pfx_electric_arc();
    tick(20);
    stop_pfx_spark_okthar_qz();
    stop_pfx_smoke_okthar_qz();
    s32 ended[3] = {-1, -1, -1};
    const qxitem* handles[3] = {&okthar_spark_pfx, &okthar_electric_arc_pfx, &okthar_smoke_pfx};
    for (s32 t = 1; t <= 1500; ++t) {
        tick();
        for (s32 k = 0; k < 3; ++k)
            if (ended[k] < 0 && !qxitem_get(handles[k])) ended[k] = t;
    }
    EXPECT_GT(ended[0], 90); // the last spark rested and faded first
    EXPECT_GT(ended[2], 0);
    EXPECT_LE(ended[2], 62);
    EXPECT_GT(ended[1], 0);
    stop_pfx_spark_okthar_qz(); // handles empty again: nothing
}

// The arc draws randu0(trunc(5 / game_speed)) each tick and bursts on a 1; frozen time draws
// nothing.
TEST_F(FinishingFx, ArcBurstDrawsFollowTheGameSpeed) {
    struct Case {
        f32 speed;
        u32 n;
    };
    for (const Case c : {Case{1.0f, 5}, Case{1.2f, 4}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.speed);
        game_speed = c.speed;
        start_pfx_electric_arc(thing({2, 0, 0}), body({0, 1, 0}), 9);
        pfx* e = reinterpret_cast<pfx*>(qxitem_get(&okthar_electric_arc_pfx));
        ASSERT_NE(e, nullptr);
        s32 bursts = 0;
        for (s32 t = 0; t < 100; ++t) {
            const rng_state before = rng_state::save();
            const bool burst = c.n && randu0(c.n) == 1;
            for (s32 d = 0; burst && d < 6; ++d) frand(1.0f);
            const rng_state after = rng_state::save();
            before.restore();
            tick();
            ASSERT_TRUE(rng_state::save() == after) << t;
            ASSERT_EQ(e->instance.live_count, burst ? 1 : 0) << t;
            bursts += burst;
            e->instance.live_count = 0;
        }
        if (c.n) {
            EXPECT_GT(bursts, 5);
        }
        qxhdr_destroy(qxitem_get(&e->proc));
        tick();
    }
}

} // namespace
