// Shard bursts and dust clouds: bounces, rest and fading, the fade limits of the three kinds, the
// shared dust colour, and the ends of every table.
#include "ZypFixture.h"

#include "effects/zyp_shards.h"

#include <cmath>

namespace {

class Shards : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        current_bgnd = 9;
    }
    // The skull shards are made by the flipping skull; their row gives the texture.
    static pfx* skull_shards(const RwV3d& at, s32 bounces) {
        pfx* e = nullptr;
        if (!create_pfx(0x8023, 0x8023, pfx_skull_break_run, &e,
                        &truv_pfx_table[TRUV_SKULL_BREAK]))
            return nullptr;
        reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj))->pos = at;
        zyp_bounces(e) = bounces;
        zyp_box_height(e) = 0.3f;
        zyp_size_base(e) = 1.5f;
        return e;
    }
    static s32 bounces(pfx* e, s32 i) { return *reinterpret_cast<s32*>(field(e, PFXPP_INT7, i)); }
    static f32& fade(pfx* e, s32 i) { return *field(e, PFXPP_FLOAT5, i); }
    // Ticks until the effect's process has ended (at most limit).
    static s32 ticks_to_end(pfx* e, s32 limit) {
        qxitem proc = e->proc;
        for (s32 t = 1; t <= limit; ++t) {
            tick();
            if (!qxitem_get(&proc)) return t;
        }
        return -1;
    }
};

TEST_F(Shards, StartSettingsInTheTombAndElsewhere) {
    struct Case {
        s32 arena;
        s32 statue_births, base_births;
        f32 statue_spread, base_height, base_size;
    };
    for (const Case c : {Case{9, 75, 20, 1.5f, 0.3f, 1.5f}, Case{24, 100, 30, 3.0f, 0.2f, 2.5f}}) {
        SCOPED_TRACE(c.arena);
        current_bgnd = c.arena;
        const RwV3d at = {1, 2, 3}, push = {0.1f, 0.2f, 0.3f};
        pfx* s = start_pfx_statue_shards(&at, &push, 2);
        pfx* b = start_pfx_statue_base_shards(&at, &push, 3);
        ASSERT_TRUE(s && b);
        EXPECT_EQ(s->instance.spawn.birth_rate, c.statue_births);
        EXPECT_EQ(zyp_size_spread(s), c.statue_spread);
        EXPECT_EQ(zyp_box_height(s), 2.0f);
        EXPECT_EQ(zyp_size_base(s), 0.1f);
        EXPECT_EQ(zyp_fade_limit(s), 180);
        EXPECT_EQ(zyp_fades(s), 1);
        EXPECT_EQ(zyp_colours(s), statue_fragment_alphas);
        EXPECT_EQ(zyp_bounces(s), 2);
        EXPECT_EQ(zyp_push(s).z, 0.3f);
        EXPECT_EQ(s->sort_bias, -1000.0f);
        EXPECT_EQ(s->instance.flipbook.loop, 1);
        EXPECT_EQ(b->instance.spawn.birth_rate, c.base_births);
        EXPECT_EQ(zyp_box_height(b), c.base_height);
        EXPECT_EQ(zyp_size_base(b), c.base_size);
        EXPECT_EQ(zyp_fade_limit(b), 0); // the base shards use fixed limits
        EXPECT_EQ(zyp_bounces(b), 3);
        const qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&s->emitter_obj));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(RwFrameGetMatrix(o->frame)->pos.y, 2.0f); // updated at once
        EXPECT_TRUE(o->motion_flags & QXOBJ_POS_ALWAYS);
        // The table's colour follows the arena: tomb stone or dark stone.
        const u8 want = c.arena == 9 ? 142 : 56;
        EXPECT_EQ(u8(statue_fragment_alphas[0]), want);
        EXPECT_EQ(alpha_of(statue_fragment_alphas[180]), 1);
    }
}

TEST_F(Shards, AllBirthsOnTheFirstTickInsideTheBox) {
    const RwV3d at = {1, 2, 3}, push = {0, 0, 0};
    pfx* e = start_pfx_statue_shards(&at, &push, 2);
    ASSERT_NE(e, nullptr);
    tick();
    ASSERT_EQ(e->instance.live_count, 75);
    EXPECT_EQ(e->instance.spawn.birth_rate, 0);
    for (s32 i = 0; i < 75; ++i) {
        const f32* p = field(e, PFXRF_POSITION, i);
        EXPECT_GE(p[0], 0.7f);
        EXPECT_LE(p[0], 1.3f);
        EXPECT_GE(p[1], 1.0f);
        EXPECT_LE(p[1], 3.0f);
        EXPECT_GE(p[2], 2.8f);
        EXPECT_LE(p[2], 3.2f);
        EXPECT_EQ(age(e, i), std::floor(age(e, i)));
        EXPECT_LT(age(e, i), 20.0f);
        EXPECT_GE(size(e, i), 0.1f);
        EXPECT_LE(size(e, i), 0.1f * 2.5f);
        EXPECT_EQ(colour(e, i), 0xFF82878Eu); // (142, 135, 130, 255)
    }
    tick();
    EXPECT_EQ(e->instance.live_count, 75); // one burst only
}

TEST_F(Shards, AFallingShardBornBelowHalfItsSizeBouncesOnItsFirstTick) {
    const RwV3d at = {0, 0, 0}, push = {0, -0.2f, 0};
    pfx* e = start_pfx_statue_shards(&at, &push, 3);
    ASSERT_NE(e, nullptr);
    tick();
    const s32 n = e->instance.live_count;
    std::vector<f32> y(static_cast<size_t>(n)), vy(y), half(y);
    for (s32 i = 0; i < n; ++i) {
        y[size_t(i)] = field(e, PFXRF_POSITION, i)[1];
        vy[size_t(i)] = velocity(e, i)[1];
        half[size_t(i)] = 0.5f * size(e, i);
    }
    tick();
    s32 bounced = 0;
    const f32 d = 1.0f; // speed 1: damping only touches x and z
    for (s32 i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        ASSERT_LT(vy[size_t(i)], 0.0f);
        const bool below = y[size_t(i)] < half[size_t(i)];
        EXPECT_EQ(bounces(e, i), below ? 1 : 0);
        const f32 v = below ? vy[size_t(i)] * -0.3f : vy[size_t(i)];
        // Moved with the velocity before this tick's gravity, then gravity.
        EXPECT_FLOAT_EQ(field(e, PFXRF_POSITION, i)[1], y[size_t(i)] + v * d);
        EXPECT_FLOAT_EQ(velocity(e, i)[1], v - 0.003f);
        EXPECT_EQ(age(e, i), std::floor(age(e, i))); // still bouncing: the flip-book turns
        bounced += below;
    }
    EXPECT_GT(bounced, 10);
    EXPECT_LT(bounced, n);
}

TEST_F(Shards, WithNoBouncesEveryShardRestsAtOnceOnItsFirstCellAndFades) {
    const RwV3d at = {0, 5, 0}, push = {0.1f, 0.1f, 0.1f};
    pfx* e = start_pfx_statue_shards(&at, &push, 0);
    ASSERT_NE(e, nullptr);
    tick();
    const s32 n = e->instance.live_count;
    std::vector<f32> ages, xs;
    for (s32 i = 0; i < n; ++i) {
        ages.push_back(age(e, i));
        xs.push_back(field(e, PFXRF_POSITION, i)[0]);
    }
    tick(3);
    for (s32 i = 0; i < n; ++i) {
        EXPECT_EQ(age(e, i), ages[size_t(i)]);
        EXPECT_EQ(field(e, PFXRF_POSITION, i)[0], xs[size_t(i)]);
        EXPECT_EQ(fade(e, i), 3.0f);
        EXPECT_EQ(colour(e, i), statue_fragment_alphas[2]); // looked up before the fade grows
    }
}

TEST_F(Shards, FadeLimitsOfTheThreeKinds) {
    struct Case {
        const char* kind;
        f32 speed;
        s32 first_gone; // the tick the first shard goes
    };
    // Births on tick 1; resting from tick 2 on, the fade age grows by the speed each tick and
    // a shard goes on the tick after its fade age reaches the limit (180, or 179). The statue's
    // walk tests the shard moved into a freed slot, so all go on that tick and the effect ends;
    // the others update it untested, so their last shards go on later ticks.
    for (const Case c : {Case{"statue", 1.0f, 182}, Case{"base", 1.0f, 181},
                         Case{"skull", 1.0f, 181}, Case{"statue", 2.0f, 92},
                         Case{"base", 2.0f, 92}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.speed);
        game_speed = c.speed;
        const RwV3d at = {0, 1, 0}, push = {0, 0, 0};
        const std::string k = c.kind;
        pfx* e = k == "statue" ? start_pfx_statue_shards(&at, &push, 0)
                 : k == "base" ? start_pfx_statue_base_shards(&at, &push, 0)
                               : skull_shards(at, 0);
        ASSERT_NE(e, nullptr);
        const qxitem proc = e->proc;
        tick();
        const s32 born = e->instance.live_count;
        ASSERT_GT(born, 1);
        s32 t = 1;
        while (t < 400 && e->instance.live_count == born) {
            tick();
            ++t;
        }
        EXPECT_EQ(t, c.first_gone);
        if (k == "statue") {
            EXPECT_FALSE(qxitem_get(&proc));
        } else {
            EXPECT_GT(e->instance.live_count, 0);
            EXPECT_GT(ticks_to_end(e, 20), 0);
        }
    }
}

TEST_F(Shards, TheFadeAgeIsCappedSoNoColourIndexPassesTheTable) {
    const RwV3d at = {0, 1, 0}, push = {0, 0, 0};
    pfx* e = start_pfx_statue_base_shards(&at, &push, 0);
    ASSERT_NE(e, nullptr);
    tick();
    ASSERT_GT(e->instance.live_count, 0);
    game_speed = 2.5f;
    fade(e, 0) = 178.5f;
    tick();
    EXPECT_EQ(fade(e, 0), 180.0f);
    EXPECT_EQ(colour(e, 0), statue_base_fragment_alphas[178]);
    // A starter's own table of word 3 + 1 entries with fading switched off: index 0 always.
    const u32 two[2] = {0x11223344u, 0x55667788u};
    pfx* s = start_pfx_statue_shards(&at, &push, 0);
    ASSERT_NE(s, nullptr);
    zyp_fade_limit(s) = 1;
    zyp_fades(s) = 0;
    zyp_set_colours(s, two);
    tick(4);
    EXPECT_EQ(fade(s, 0), 0.0f);
    EXPECT_EQ(colour(s, 0), two[0]);
}

TEST_F(Shards, ATableUsedUpIsReloadedBeforeAShardIsBorn) {
    const RwV3d at = {0, 1, 0}, push = {0, 0, 0};
    pfx* e = start_pfx_statue_shards(&at, &push, 0);
    ASSERT_NE(e, nullptr);
    reseed_rnd_tbl = 1;
    const rng_state before = rng_state::save();
    reload_rnd_tbl();
    const f32 first_x = -0.3f + frand(0.6f);
    before.restore();
    tick();
    EXPECT_FLOAT_EQ(field(e, PFXRF_POSITION, 0)[0], first_x);
}

// ---- dust ----

TEST_F(Shards, ASecondCloudRecoloursTheFirst) {
    const RwV3d at = {0, 1, 0}, push = {0, 0, 0};
    const u8 red[4] = {200, 40, 30, 255}, blue[4] = {30, 60, 220, 128};
    pfx* first = start_pfx_statue_dust(&at, &push, 40, red, 2.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->instance.spawn.birth_rate, 40);
    tick();
    EXPECT_EQ(colour(first, 0), 0xFF82878Eu); // its first frame: tomb stone
    tick();
    EXPECT_EQ(u8(colour(first, 0)), 200);
    pfx* second = start_pfx_statue_dust(&at, &push, 10, blue, 1.0f);
    ASSERT_NE(second, nullptr);
    tick();
    const u32 c = colour(first, 0);
    EXPECT_EQ(u8(c), 30);
    EXPECT_EQ(u8(c >> 8), 60);
    EXPECT_EQ(u8(c >> 16), 220);
    EXPECT_EQ(alpha_of(statue_dust_alphas[0]), 128);
}

TEST_F(Shards, NoDustIndexPassesItsLastEntryAndTheCloudEnds) {
    const RwV3d at = {0, 1, 0}, push = {0, 0, 0};
    const u8 grey[4] = {142, 135, 130, 255};
    pfx* e = start_pfx_statue_dust(&at, &push, 3, grey, 0.5f);
    ASSERT_NE(e, nullptr);
    tick();
    ASSERT_EQ(e->instance.live_count, 3);
    age(e, 0) = 120.0f;
    age(e, 1) = 119.5f;
    age(e, 2) = 120.5f;
    tick();
    ASSERT_EQ(e->instance.live_count, 2); // the one past 120 went
    for (s32 i = 0; i < 2; ++i) {
        EXPECT_EQ(size(e, i), statue_dust_sizes[120]);
        EXPECT_EQ(colour(e, i), statue_dust_alphas[120]);
    }
    EXPECT_EQ(ticks_to_end(e, 5), 2); // both gone on the next tick, the process the tick after
}

TEST_F(Shards, ABurstWhoseEmitterIsGoneEndsAtOnce) {
    pfx* e = nullptr;
    ASSERT_TRUE(create_pfx(0x8023, 0x8023, pfx_statue_break_run, &e,
                           &truv_pfx_table[TRUV_STATUE_BREAK]));
    qxhdr_destroy(qxitem_get(&e->emitter_obj));
    tick();
    EXPECT_TRUE(effects().empty());
}

} // namespace
