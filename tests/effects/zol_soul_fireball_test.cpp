// Fighter 2's soul steal and absorb, and the fire ball's trail, embers, explosion and sparks, on
// hand-placed objects run by the kernel's process walk.
#include "ZolFixture.h"

#include "effects/zol.h"
#include "effects/zol_smoke.h"
#include "effects/zol_soul_fireball.h"
#include "kernel/qx_obj.h"

#include <cmath>

namespace {

// Fixture for effects that look fighters up through p1_obj and p2_obj. Tests place their own boned
// objects there and advance the effects with tick(), without a real fight.
class SoulFireBall : public ZolTest {
  protected:
    void SetUp() override {
        ZolTest::SetUp();
        saved_p1_ = p1_obj;
        saved_p2_ = p2_obj;
    }
    // The globals go back before the base fixture tears down, so they don't keep pointing at this
    // test's objects.
    void TearDown() override {
        p1_obj = saved_p1_;
        p2_obj = saved_p2_;
        ZolTest::TearDown();
    }
    // A fighter-like object at `at` whose bones all sit there, but for the ones given an offset.
    qxobj* fighter(s32 n, RwV3d at) {
        // The object gets 40 bones, so place_bone takes indices 0 to 39.
        qxobj* o = boned_object(40);
        o->oid = n == 1 ? 0x1001 : 0x1002;
        o->pos = at;
        (n == 1 ? p1_obj : p2_obj) = o;
        return o;
    }
    static void place_bone(qxobj* o, s32 bone, RwV3d offset) {
        qxbone& b = o->bones[bone];
        b.objmat = &b.world; // marks the bone as placed
        b.pos = offset;
    }
    static f32 dist(RwV3d a, RwV3d b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
    // Counts processes by id, not particles, so a second absorb would show up as 2.
    static s32 count_of(u32 pid) {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&active_proc_list); p; p = next_qxptr(p))
            if (reinterpret_cast<qxproc*>(p->object)->pid == pid) ++n;
        return n;
    }
    static f32 prop_f(pfx* e, u32 id, s32 i) { return *field(e, id, i); }
    // The integer twin of prop_f: the field's base address, the size of one property struct as the
    // stride, then the particle's index.
    static s32 prop_i(pfx* e, u32 id, s32 i) {
        return *pfx_s32_at(pfx_get_field(&e->instance, -2, id),
                           pfx_get_struct_size(&e->instance, id), i);
    }
    // The thief (player 1) with his hands 0.6 apart, the victim (player 2) close by.
    void thief_and_victim() {
        thief_ = fighter(1, {0, 0, 0});
        place_bone(thief_, 24, {0.3f, 1.2f, 0});
        place_bone(thief_, 25, {-0.3f, 1.2f, 0});
        // Each index gives one segment its own start and end, with y falling from 1.0 to 0.8, so a
        // glow put on the wrong segment lands visibly elsewhere. The first SOUL_ABSORB_SEGMENTS
        // entries are chain 0, the rest chain 1.
        for (s32 k = 0; k < 2 * SOUL_ABSORB_SEGMENTS; ++k) {
            place_bone(thief_, soul_absorb_start_bone_id[k], {0.1f * k, 1.0f, 0.05f * k});
            place_bone(thief_, soul_absorb_end_bone_id[k], {0.1f * k + 0.2f, 0.8f, 0.05f * k});
        }
        // The hands are placed a second time because the loop overwrites them if the bone tables
        // name 24 or 25. The last placement wins, so the hands keep their 0.6 gap.
        place_bone(thief_, 24, {0.3f, 1.2f, 0});
        place_bone(thief_, 25, {-0.3f, 1.2f, 0});
        victim_ = fighter(2, {0, 0, 1.0f});
    }
    qxobj* thief_ = nullptr;
    qxobj* victim_ = nullptr;
    qxobj* saved_p1_ = nullptr;
    qxobj* saved_p2_ = nullptr;
};

// ---- soul steal and absorb ----

TEST_F(SoulFireBall, OnlyTheFirstArrivalStartsAnAbsorbAndArrivalsTurnToTheOtherHand) {
    thief_and_victim();
    // The steal is started with the victim as the active object, while the glows travel between
    // the thief's hands.
    plyr_obj = victim_;
    vordask_function(31);
    pfx* e = zol_find(SOUL_STEAL_ID);
    ASSERT_NE(e, nullptr);
    const RwV3d hand[2] = {{-0.3f, 1.2f, 0}, {0.3f, 1.2f, 0}}; // targets 0 (bone 25), 1 (bone 24)
    s32 arrivals = 0, first_arrival_tick = -1;
    for (s32 t = 0; t < 120 && zol_find(SOUL_STEAL_ID); ++t) {
        tick();
        for (s32 i = 0; i < e->instance.live_count; ++i) {
            // Alpha sits in the top byte of the packed colour. Only glows at alpha 20 can be fresh
            // arrivals, but the value alone isn't proof, so the distance test below decides.
            if (u8(colour(e, i) >> 24) != 20) continue;
            const s32 target = prop_i(e, PFXPP_INT7, i);
            const f32* v = velocity(e, i);
            const RwV3d p = pos(e, i);
            // The tick has already moved the glow by its new velocity. Taking one step back gives
            // the place where it turned, which must be close to the hand it reached.
            const RwV3d back = {p.x - v[0] * game_speed, p.y - v[1] * game_speed,
                                p.z - v[2] * game_speed};
            // Written as a negated comparison so that a NaN distance is skipped too.
            if (!(dist(back, hand[target]) < 0.15f)) continue; // turned back earlier
            ++arrivals;
            // The direction is checked only for glows that arrive in the first arrival tick; later
            // ones are just counted.
            if (first_arrival_tick < 0 || first_arrival_tick == t) {
                first_arrival_tick = t;
                // Heading for the other hand at its speed.
                const RwV3d to = hand[1 - target];
                // The velocity projected on the unit direction to the other hand. It matches the
                // stored speed when the glow heads straight there; a glow of that speed flying off
                // at an angle gives less.
                const f32 along = (v[0] * (to.x - back.x) + v[1] * (to.y - back.y) +
                                   v[2] * (to.z - back.z)) / dist(to, back);
                EXPECT_NEAR(along, prop_f(e, PFXPP_FLOAT5, i), 1e-4f);
            }
        }
        // Checked on each tick: no absorb before the first arrival and exactly one from then on,
        // however many glows arrive later.
        EXPECT_EQ(count_of(SOUL_ABSORB_ID), first_arrival_tick >= 0 ? 1 : 0) << t;
        if (first_arrival_tick >= 0 && t > first_arrival_tick + 35) break; // the absorb lives on
    }
    ASSERT_GE(first_arrival_tick, 0) << "no glow reached a hand";
    EXPECT_GT(arrivals, 1) << "later arrivals, which start no absorb";
    // The steal's own mark that its absorb has been started, still 1 after the later arrivals.
    EXPECT_EQ(user_int<1>(e), 1);
}

TEST_F(SoulFireBall, TheAbsorbPlacesThreeGlowsOnEverySegmentOfBothChains) {
    thief_and_victim();
    plyr_obj = victim_;
    vordask_function(31);
    pfx* a = nullptr;
    for (s32 t = 0; t < 200 && !a; ++t) {
        tick();
        a = zol_find(SOUL_ABSORB_ID);
    }
    ASSERT_NE(a, nullptr);
    const s32 born_before = a->instance.live_count;
    // The absorb is caught in the tick it appears, so at most one birth tick of two glows has
    // passed.
    ASSERT_LE(born_before, 2);
    // Twenty ticks cover the 15 birth ticks, and the count of 30 shows that no glow has gone yet.
    // The checks below need this, because they take the particle index as the birth order.
    tick(20);
    ASSERT_EQ(a->instance.live_count, 30) << "15 birth ticks of two";
    const f32 ts[3] = {0.0f, 0.3f, 0.6f};
    for (s32 i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // For example, particle 15 has k = 7, so it lies on chain 1, segment 7 / 3 = 2, at t =
        // ts[1] = 0.3.
        const s32 k = i / 2; // the birth tick
        const s32 chain = prop_i(a, PFXPP_INT7, i), seg = prop_i(a, PFXPP_INT8, i);
        const f32 t = prop_f(a, PFXPP_FLOAT5, i);
        EXPECT_EQ(chain, i % 2);
        EXPECT_EQ(seg, k / 3);
        EXPECT_NEAR(t, ts[k % 3], 1e-5f);
        // On its segment between the thief's bones.
        const s32 b = chain * SOUL_ABSORB_SEGMENTS + seg;
        // Bone offsets serve directly as world positions here, because the thief stands at the
        // origin.
        const RwV3d s = thief_->bones[soul_absorb_start_bone_id[b]].pos;
        const RwV3d e = thief_->bones[soul_absorb_end_bone_id[b]].pos;
        const RwV3d d = {e.x - s.x, e.y - s.y, e.z - s.z};
        const RwV3d p = pos(a, i);
        EXPECT_NEAR(p.x, s.x + t * d.x, 1e-4f);
        EXPECT_NEAR(p.y, s.y + t * d.y, 1e-4f);
        EXPECT_NEAR(p.z, s.z + t * d.z, 1e-4f);
    }
    EXPECT_EQ(user_int<0>(a), SOUL_ABSORB_SEGMENTS - 1) << "never past the last segment";
    // The glows follow the body.
    thief_->pos.x += 1.0f;
    tick();
    // Particle 0 has t = 0 and so sits exactly on the start bone of segment 0. Moving the thief by
    // 1 in x must move it by the same amount.
    const RwV3d p = pos(a, 0), s0 = thief_->bones[soul_absorb_start_bone_id[0]].pos;
    EXPECT_NEAR(p.x, s0.x + 1.0f, 1e-4f);
}

// ---- fire ball ----

TEST_F(SoulFireBall, ABallThatHitsInItsLaunchTickLeavesThreeFlamesAndExplodesAtTheVictim) {
    thief_and_victim();
    qxobj* ball = frame_object({1, 1.2f, 0});
    ball->pos = {1, 1.2f, 0};
    ball->vel = {0.1f, 0, 0};
    plyr_obj = thief_;
    start_yrvan_fire_ball_trail(ball, 0x808C0013);
    // The explosion is started before any tick has run, so the trail has no flames yet when the
    // ball hits.
    start_yrvan_fire_ball_explode(ball, 0x808C0013);
    pfx* trail = zol_find(FIRE_BALL_TRAIL_ID);
    pfx* embers = zol_find(FIRE_BALL_EMBERS_ID);
    ASSERT_NE(trail, nullptr);
    ASSERT_NE(embers, nullptr);
    std::vector<pfx*> bursts;
    // The explosion and the sparks are told apart from the rest by capacity, 10 or 20. The trail
    // is left out by pointer in case its capacity is one of these.
    for (pfx* e : effects())
        if (e->instance.capacity == 10 || e->instance.capacity == 20)
            if (e != trail) bursts.push_back(e);
    ASSERT_EQ(bursts.size(), 2u) << "the explosion and the sparks";
    // Weak references to the two frame objects, taken while the effects live. At the end they can
    // still be asked whether the objects are gone, when the effects themselves can't be read.
    std::vector<qxitem> own(2);
    for (s32 k = 0; k < 2; ++k) qxitem_set(&own[k], qxitem_get(&bursts[k]->emitter_obj));
    tick();
    struct want {
        RwV3d at;
        f32 size;
    };
    // With the ball at (1, 1.2, 0), two large flames stand 0.2 above and 0.3 below it, and a
    // smaller one trails two velocity steps behind, at 1 - 2 * 0.1 = 0.8.
    const want flames[] = {{{1, 1.4f, 0}, 0.7f}, {{1, 0.9f, 0}, 0.7f}, {{0.8f, 1.2f, 0}, 0.4f}};
    ASSERT_EQ(trail->instance.live_count, 3);
    for (s32 i = 0; i < 3; ++i) {
        EXPECT_LT(dist(pos(trail, i), flames[i].at), 1e-5f) << i;
        EXPECT_FLOAT_EQ(size(trail, i), flames[i].size) << i;
    }
    // The embers are spread by up to 0.08 about x = 0.85, which is one and a half velocity steps
    // behind the ball.
    ASSERT_EQ(embers->instance.live_count, 3);
    for (s32 i = 0; i < 3; ++i) {
        const RwV3d p = pos(embers, i);
        EXPECT_LE(std::fabs(p.x - 0.85f), 0.08f + 1e-5f);
        EXPECT_LE(std::fabs(p.y - 1.2f), 0.08f + 1e-5f);
    }
    // The explosion and the sparks stand at the victim's x and z and the ball's height.
    for (s32 k = 0; k < 2; ++k) {
        const qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&own[k]));
        ASSERT_NE(o, nullptr);
        EXPECT_FLOAT_EQ(o->pos.x, 0.0f);
        EXPECT_FLOAT_EQ(o->pos.y, 1.2f);
        EXPECT_FLOAT_EQ(o->pos.z, 1.0f);
    }
    // The order of the two effects in the list isn't relied on, so the lower and the higher count
    // are compared instead.
    const s32 live[2] = {bursts[0]->instance.live_count, bursts[1]->instance.live_count};
    EXPECT_EQ(std::min(live[0], live[1]), 1) << "one flame a tick";
    EXPECT_EQ(std::max(live[0], live[1]), 20) << "all the sparks at once";
    // The ball gone: every flame swells to 0.7 and no more are born.
    qxhdr_destroy(&ball->header);
    tick();
    ASSERT_EQ(trail->instance.live_count, 3);
    // The third flame was born at 0.4, so this shows the jump in size as well as the end of
    // births.
    for (s32 i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(size(trail, i), 0.7f);
    for (s32 t = 0; t < 150; ++t) tick();
    EXPECT_EQ(zol_find(FIRE_BALL_TRAIL_ID), nullptr);
    EXPECT_EQ(zol_find(FIRE_BALL_EMBERS_ID), nullptr);
    EXPECT_EQ(zol_find(FIRE_BALL_EXPLODE_ID), nullptr);
    for (s32 k = 0; k < 2; ++k) EXPECT_FALSE(alive(own[k])) << "its frame object goes with it";
}

TEST_F(SoulFireBall, AFlyingBallBirthsAtItselfOnceItHasFlames) {
    thief_and_victim();
    qxobj* ball = frame_object({0, 1, 0});
    ball->pos = {0, 1, 0};
    ball->vel = {0.1f, 0, 0};
    plyr_obj = thief_;
    start_yrvan_fire_ball_trail(ball, 0x808C0013);
    pfx* trail = zol_find(FIRE_BALL_TRAIL_ID);
    ASSERT_NE(trail, nullptr);
    tick();
    // The first tick makes three flames and each later one adds one, giving 19 at t = 16. At t =
    // 17 the first three go and one is born, which leaves 17; after that one goes for each one
    // born.
    for (s32 t = 1; t <= 20; ++t) {
        ball->pos.x += 0.1f;
        tick();
        // A flame goes when its AGE reaches 16, on its 17th tick: the first three go together.
        EXPECT_EQ(trail->instance.live_count, t <= 16 ? 3 + t : 17) << t;
        // The newest flame has the last index. The ball is moved before the tick, so that flame
        // must stand at the new position.
        const s32 n = trail->instance.live_count;
        EXPECT_LT(dist(pos(trail, n - 1), ball->pos), 1e-5f) << t;
    }
}

} // namespace
