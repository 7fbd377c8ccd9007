// The ice spire: a blow of any direction breaks it, its top pops up and shatters on the floor;
// the shards' bounces, rest and fade; the two forms of the fast inverse square root.
#include "BreakablesFixture.h"

#include "effects/zyp_ice.h"
#include "kernel/gxMath.h"

#include <bit>
#include <cmath>

namespace {

class IceSpire : public BreakablesTest {
  protected:
    void SetUp() override {
        BreakablesTest::SetUp();
        current_bgnd = 6;
    }
    void build_spire(f32 top_y) {
        build({{0x15, {3.42f, 0, -6.4f}, false}, {0x15 + 20, {3.42f, top_y, -6.4f}, true}});
    }
    static pfx* effect_of(u32 pid) {
        for (pfx* e : effects())
            if (reinterpret_cast<qxproc*>(qxitem_get(&e->proc))->pid == pid) return e;
        return nullptr;
    }
    // A shard burst from row 21 at the point, run by the ice routine.
    static pfx* shards(RwV3d at, RwV3d push, s32 bounces, s32 fades) {
        pfx* e = nullptr;
        if (!create_pfx(0x8026, 0x8026, pfx_ice_break_run, &e, &truv_pfx_table[TRUV_ICE_BREAK]))
            return nullptr;
        reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj))->pos = at;
        zyp_set_push(e, push);
        zyp_bounces(e) = bounces;
        zyp_fade_limit(e) = ICE_FRAGMENT_LAST;
        zyp_fades(e) = fades;
        zyp_size_base(e) = 0.1f;
        zyp_set_colours(e, ice_fragment_alphas);
        return e;
    }
    static s32 bounces(pfx* e, s32 i) { return *reinterpret_cast<s32*>(field(e, PFXPP_INT7, i)); }
    static f32 fade(pfx* e, s32 i) { return *field(e, PFXPP_FLOAT5, i); }
};

TEST_F(IceSpire, AZeroBlowStillBreaksItAndTheTopPopsStraightUp) {
    build_spire(1.95f);
    record_sounds(true);
    break_ice_palace_spire(0x15, vp({0, 0, 0}));
    tick();
    EXPECT_FALSE(drawn(0x15));
    EXPECT_TRUE(drawn(0x15 + 20));
    pfx* dust = effect_of(0x8027);
    pfx* burst = effect_of(0x8026);
    ASSERT_TRUE(dust && burst);
    EXPECT_EQ(zyp_push(burst).x, 0.0f);
    EXPECT_EQ(zyp_push(dust).z, 0.0f);
    EXPECT_EQ(zyp_bounces(burst), 4);
    EXPECT_EQ(zyp_box_height(dust), 1.5f);
    qxsobj* top = piece(0x15 + 20);
    f32 highest = top->pos.y;
    while (find_qxproc_pid(PID_BREAKABLE_FLIGHT)) {
        tick();
        highest = std::max(highest, top->pos.y);
        EXPECT_EQ(top->pos.x, 3.42f);
        EXPECT_EQ(top->pos.z, -6.4f);
        EXPECT_EQ(top->ang.x, 0.0f);
        EXPECT_EQ(top->ang.z, 0.0f);
    }
    EXPECT_GT(highest, 1.95f + 0.2f);
    EXPECT_LE(top->pos.y, 0.1f);
    EXPECT_FALSE(drawn(0x15 + 20));
    EXPECT_EQ(requested(), (std::vector<u32>{1349, 1350}));
    record_sounds(false);
    // The spire broke once: another hit on it does nothing.
    break_ice_palace_spire(0x15, vp({1, 0, 0}));
    EXPECT_EQ(find_qxproc_pid(PID_BREAKABLE_BREAK), nullptr);
}

TEST_F(IceSpire, ATopAtOrBelowTheFloorLineBreaksOnTheFirstPass) {
    for (const f32 y : {0.1f, 0.05f, -0.2f}) {
        SCOPED_TRACE(y);
        build_spire(y);
        break_ice_palace_spire(0x15, vp({1, 0, 0}));
        tick();
        ASSERT_NE(find_qxproc_pid(PID_BREAKABLE_FLIGHT), nullptr);
        tick();
        EXPECT_EQ(find_qxproc_pid(PID_BREAKABLE_FLIGHT), nullptr);
        EXPECT_FALSE(drawn(0x15 + 20));
        EXPECT_EQ(piece(0x15 + 20)->pos.y, y); // never flew
        destroy_all_qxprocs();
        init_qxproc();
        start_obj_proc();
    }
}

TEST_F(IceSpire, ShardsMovingUpOrRestingAtTheFloorDoNotBounce) {
    // Born around y 0, below half their size for most. Rising at 0.05 to 0.2 a tick, none
    // bounces; with no bounces allowed, every shard rests from its first update on (velocity y
    // 0), and one that bounced then does not bounce again.
    struct Case {
        const char* what;
        f32 push_y;
        s32 bounces;
    };
    for (const Case c : {Case{"rising", 0.1f, 4}, Case{"resting", 0.0f, 0}}) {
        SCOPED_TRACE(c.what);
        pfx* e = shards({0, -0.5f, 0}, {0, c.push_y, 0}, c.bounces, 0);
        ASSERT_NE(e, nullptr);
        zyp_box_height(e) = 0.5f;
        tick(2);
        const s32 n = e->instance.live_count;
        ASSERT_EQ(n, 50);
        std::vector<s32> after_first(static_cast<size_t>(n));
        for (s32 i = 0; i < n; ++i) after_first[size_t(i)] = bounces(e, i);
        tick(5);
        for (s32 i = 0; i < n; ++i) {
            EXPECT_EQ(bounces(e, i), c.bounces ? 0 : after_first[size_t(i)]) << i;
            if (c.bounces == 0) {
                EXPECT_EQ(velocity(e, i)[1], 0.0f) << i;
            }
        }
        destroy_all_qxprocs();
        init_qxproc();
        start_obj_proc();
    }
}

TEST_F(IceSpire, RestedShardsFadeAndNoColourIndexPassesTheTable) {
    s32 lasted[2] = {};
    for (const f32 speed : {1.0f, 7.0f}) {
        SCOPED_TRACE(speed);
        game_speed = speed;
        pfx* e = shards({0, 0.5f, 0}, {0, 0, 0}, 0, 1);
        ASSERT_NE(e, nullptr);
        qxitem proc = e->proc;
        s32 ticks = 0;
        while (alive(proc) && ticks < 400) {
            tick();
            ++ticks;
            for (s32 i = 0; i < e->instance.live_count; ++i) {
                ASSERT_LE(fade(e, i), 180.0f);
                EXPECT_GE(alpha_of(colour(e, i)), alpha_of(ice_fragment_alphas[180])) << i;
            }
        }
        lasted[speed == 1.0f ? 0 : 1] = ticks;
    }
    // Gone at fade 179 (F - 1): 179 ticks of fading at speed 1, 26 at speed 7.
    EXPECT_EQ(lasted[0] - lasted[1], 179 - 26);
}

TEST_F(IceSpire, TheTwoInverseSquareRootsAgreeOnlyOnSomeInputs) {
    struct Case {
        f32 x;
        bool same; // the kernel's folded form gives the same bits
    };
    const Case cases[] = {{1e-6f, true}, {0.25f, true}, {0.5f, true}, {1.0f, true}, {2.0f, true},
                          {3.0f, false}, {4.0f, true},  {10.0f, false}, {123.456f, false},
                          {1e6f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const f32 a = ice_fast_isqrt(c.x), b = fisqrt(c.x);
        EXPECT_NEAR(a * std::sqrt(c.x), 1.0f, 1e-5f);
        EXPECT_NEAR(b * std::sqrt(c.x), 1.0f, 1e-5f);
        EXPECT_EQ(std::bit_cast<u32>(a) == std::bit_cast<u32>(b), c.same);
    }
    EXPECT_EQ(ice_fast_isqrt(0.0f), 0.0f);
    EXPECT_EQ(ice_fast_isqrt(-1.0f), 0.0f);
    // The spire keeps the two-step form, also where the folded one differs (length 3).
    build_spire(1.95f);
    break_ice_palace_spire(0x15, vp({1, 1, 1}));
    breakable_pdata* d = data_of(PID_BREAKABLE_BREAK);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->push.x, ice_fast_isqrt(3.0f));
}

} // namespace
