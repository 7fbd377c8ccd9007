// Gore bursts from a body's bone: the blood burst's upward births and its end, the flesh pieces'
// early removal, burnt meat behind its gate, and spat chunks through the bone's matrix.
#include "ZypFixture.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/zyp_gore.h"
#include "effects/zyp_shards.h"
#include "effects/yzu.h"

#include <cmath>

namespace {

class Gore : public ZypTest {
  protected:
    void TearDown() override {
        blood_type_level = saved_level_;
        ZypTest::TearDown();
    }
    // A body whose bone 3 stands at the point, turned a quarter about y (its x axis is world -z).
    qxobj* body(RwV3d at) {
        qxobj* o = boned_object(17);
        RwMatrix& m = o->bones[3].world;
        m.right = {0, 0, -1};
        m.up = {0, 1, 0};
        m.at = {1, 0, 0};
        m.pos = at;
        o->bones[3].pos = at; // the object stands at the origin, unturned
        o->bones[3].objmat = &m;
        return o;
    }
    static s32 ticks_to_end(pfx* e, s32 limit) {
        qxitem proc = e->proc;
        for (s32 t = 1; t <= limit; ++t) {
            tick();
            if (!qxitem_get(&proc)) return t;
        }
        return -1;
    }
    s32 saved_level_ = blood_type_level;
};

TEST_F(Gore, BloodBurstsUpwardOrLevelFromTheBoneAndEnds) {
    qxobj* o = body({1, 2, 3});
    const RwV3d spread = {0.2f, 0.1f, 0.3f}, speed = {0.05f, 0.04f, 0.06f};
    pfx* e = start_blood_explosion(o, nullptr, 3, &spread, &speed);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->instance.flipbook.loop, 0); // the last cell holds
    EXPECT_EQ(e->sort_bias, -1000.0f);
    tick();
    ASSERT_EQ(e->instance.live_count, 50);
    bool left = false, right = false;
    for (s32 i = 0; i < 50; ++i) {
        const f32* v = velocity(e, i);
        EXPECT_GE(v[1], 0.0f) << i;
        EXPECT_LE(v[1], speed.y) << i;
        EXPECT_LE(std::fabs(v[0]), speed.x);
        left = left || v[0] < 0.0f;
        right = right || v[0] > 0.0f;
        const f32* p = field(e, PFXRF_POSITION, i);
        EXPECT_LE(std::fabs(p[1] - 2.0f), spread.y) << i;
        EXPECT_LE(std::fabs(p[2] - 3.0f), spread.z) << i;
    }
    EXPECT_TRUE(left && right); // x spreads both ways
    // Particles live 60 ticks; the effect ends once the last has gone.
    EXPECT_EQ(ticks_to_end(e, 200), 61);
}

TEST_F(Gore, FlattenedPiecesGoOneTickBeforeTheStatueShards) {
    // The same resting, fading burst run by both routines: fade limit 5.
    s32 ends[2] = {};
    f32 (*routines[2])() = {pfx_flattened_explosion_run, pfx_statue_break_run};
    for (s32 k = 0; k < 2; ++k) {
        const RwV3d v = {0, 0, 0};
        pfx* e = start_qxpfx_shards(&truv_pfx_table[TRUV_BURNED_MEAT], routines[k], nullptr, -1,
                                    vp({0, 1, 0}), &v, 0, 5, 0.1f, 1.0f, ANY_SECTION_SLOT, 1);
        ASSERT_NE(e, nullptr);
        zyp_set_colours(e, burned_meat_alphas);
        ends[k] = ticks_to_end(e, 50);
    }
    EXPECT_EQ(ends[0] + 1, ends[1]);
}

TEST_F(Gore, BurntMeatOnlyAtItsGoreLevel) {
    qxobj* o = body({0, 1, 0});
    const RwV3d v = {0, 0.05f, 0};
    for (const s32 level : {blood_type_list[BLOOD_GATE_GORE] - 1, blood_type_list[BLOOD_GATE_GORE]}) {
        SCOPED_TRACE(level);
        blood_type_level = level;
        const size_t before = effects().size();
        pfx* e = start_pfx_burned_meat(o, o, 3, &v, pfx_flattened_explosion_run, 0, 0.1f, 2.0f);
        if (level < blood_type_list[BLOOD_GATE_GORE]) {
            EXPECT_EQ(e, nullptr);
            EXPECT_EQ(effects().size(), before);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(zyp_colours(e), burned_meat_alphas);
        EXPECT_EQ(zyp_bounces(e), 3);
        EXPECT_EQ(zyp_fade_limit(e), 300);
        tick();
        EXPECT_EQ(e->instance.live_count, 100);
    }
}

TEST_F(Gore, SpatChunksPassThroughTheBonesMatrixAtMostAHundred) {
    struct Case {
        const char* what;
        s32 count;
        RwV3d spit;
        s32 born;
    };
    const Case cases[] = {{"150 asked", 150, {0, 0, 0.2f}, 100},
                          {"no spitting vector", 30, {0, 0, 0}, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qxobj* o = body({1, 2, 3});
        const RwV3d offset = {0.5f, 0, 0}; // along the bone's x: world -z
        pfx* e = start_pfx_emit_chunks(o, 3, &offset, &c.spit, 19, c.count, 2, 1, 0, 0.05f, 3.0f);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->instance.spawn.birth_rate, c.born);
        EXPECT_EQ(zyp_colours(e), spit_chunk_alphas);
        tick();
        ASSERT_EQ(e->instance.live_count, c.born);
        const bool still = c.spit.z == 0.0f;
        s32 forward = 0;
        for (s32 i = 0; i < c.born; ++i) {
            const f32* p = field(e, PFXRF_POSITION, i);
            EXPECT_NEAR(p[0], 1.0f, 0.011f) << i;
            EXPECT_NEAR(p[2], 3.0f - 0.5f, 0.011f) << i;
            const f32* v = velocity(e, i);
            if (still) {
                EXPECT_EQ(v[0], 0.0f);
                EXPECT_EQ(v[1], 0.0f);
                EXPECT_EQ(v[2], 0.0f);
            }
            forward += v[0] > 0.0f; // the bone's z is world x
        }
        if (!still) {
            EXPECT_GT(forward, c.born * 3 / 4);
        }
    }
}

} // namespace
