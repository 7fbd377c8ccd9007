// The boss's eye glow, floor cracks, ground-pound debris and breath, and the limb and head
// flames, on hand-placed fighters run by the kernel's process walk.
#include "ZolFixture.h"

#include "effects/zol_boss.h"
#include "effects/zol_flames.h"
#include "fight/move_primitives.h"
#include "rig/bones.h"
#include "stage/bgnd.h"

#include <cmath>
#include <memory>

namespace {

// These tests need no running fight. A test places a fighter's bones by hand, names him in
// plyr_obj, starts an effect and then steps it with tick(), reading the particles straight from
// the effect's columns. Expected values are worked out tick by tick, so the order of starting,
// ticking and reading matters. The effects also keep state in globals and in per-effect user
// values, which the tests read and sometimes overwrite, and the fixture puts the globals back
// between tests.
class ZolBoss : public ZolTest {
  protected:
    void SetUp() override {
        ZolTest::SetUp();
        // Saved because the debris test points this global at an arena of its own.
        saved_table_ = bgnd_table_global;
        uzgrath_eye_step = 1;
    }
    void TearDown() override {
        bgnd_table_global = saved_table_;
        // The step grows while the eyes fade to black, so a value left behind would change the
        // next test's colours.
        uzgrath_eye_step = 1;
        ZolTest::TearDown();
    }
    // Fighter 1 as the boss, his foot (bone 36) at the point, with his eye glow and cracks.
    qxobj* boss(RwV3d foot = {0.3f, 0.05f, 0.2f}) {
        qxobj* b = fighter(1);
        b->bones[36].pos = foot;
        b->bones[16].pos = {0.0f, 1.8f, 0.0f};
        // The start functions take no fighter; they work on plyr_obj, which has to be set first.
        plyr_obj = b;
        start_uzgrath_eye_glow();
        start_uzgrath_ground_pound_crack();
        return b;
    }
    // The newest two glows' colours.
    static void newest_glows(pfx* e, u8 out[2][4]) {
        // New glows are added at the end, so the last two slots belong to the tick just run. At
        // least two must be live.
        const s32 n = e->instance.live_count;
        for (s32 j = 0; j < 2; ++j)
            std::memcpy(out[j], rgba(e, n - 2 + j), 4);
    }
    // The same column holds a crack's fade flag and, in the debris effect, a rock's bounce count.
    static s32& fading(pfx* e, s32 i) { return *reinterpret_cast<s32*>(field(e, PFXPP_INT7, i)); }
    const bgnd_data* saved_table_ = nullptr;
};

TEST_F(ZolBoss, GlowsSitAheadOfTheHeadOnItsAxesAndEndWhenHeHides) {
    qxobj* b = boss();
    qxbone& head = b->bones[16];
    // The head now looks along -x with its right side along +z. The glows therefore lie 0.22 ahead
    // at x = -0.22 and 0.057 to either side in z, where an offset in world axes would put them
    // elsewhere.
    head.world.right = {0, 0, 1}; // a turned head
    head.world.at = {-1, 0, 0};
    pfx* e = zol_find(UZGRATH_EYE_GLOW_ID);
    ASSERT_NE(e, nullptr);
    tick();
    ASSERT_EQ(e->instance.live_count, 2);
    for (s32 j = 0; j < 2; ++j) {
        const RwV3d p = pos(e, j);
        EXPECT_NEAR(p.x, -0.22f, 1e-5f);
        EXPECT_NEAR(p.y, 1.8f, 1e-5f);
        EXPECT_NEAR(p.z, j == 0 ? -0.057f : 0.057f, 1e-5f);
        EXPECT_EQ(rgba(e, j)[1], 255);
        EXPECT_FLOAT_EQ(*field(e, PFXRF_SIZE, j), 0.12f);
    }
    // Hiding the boss ends his cracks as well as his eyes.
    b->state_flags |= QXOBJ_HIDDEN;
    tick(2);
    EXPECT_EQ(zol_find(UZGRATH_EYE_GLOW_ID), nullptr);
    EXPECT_EQ(zol_find(UZGRATH_CRACK_ID), nullptr);
}

TEST_F(ZolBoss, RedEyesReturnToWhiteByTwoAGlow) {
    boss();
    pfx* e = zol_find(UZGRATH_EYE_GLOW_ID);
    ASSERT_NE(e, nullptr);
    change_uzgrath_eye_color({255, 0, 0, 255}, 0, 3.0f);
    tick(3);
    u8 c[2][4];
    newest_glows(e, c);
    EXPECT_EQ(c[1][0], 255);
    EXPECT_EQ(c[1][1], 0); // red for the three ticks
    for (s32 n = 1; n <= 64; ++n) {
        tick();
        newest_glows(e, c);
        // Each glow adds 2 and there are two a tick, so tick n gives 4n - 2 and 4n: 2 and 4 on the
        // first, 254 and 256 on the 64th, where the byte is held at 255.
        const s32 want[2] = {std::min(4 * n - 2, 255), std::min(4 * n, 255)};
        for (s32 j = 0; j < 2; ++j) {
            ASSERT_EQ(c[j][1], want[j]) << "tick " << n << " glow " << j;
            ASSERT_EQ(c[j][2], want[j]) << "tick " << n << " glow " << j;
            ASSERT_EQ(c[j][0], 255);
            ASSERT_EQ(c[j][3], 255);
        }
    }
    EXPECT_EQ(user_int<1>(e), 256); // 254 + 2, written as 255 and set to 255 at the next glow
    tick();
    EXPECT_EQ(user_int<1>(e), 255);
    newest_glows(e, c);
    EXPECT_EQ(c[0][1], 255);
}

TEST_F(ZolBoss, FadeToBlackDarkensByOneAGlowNeverWrapsAndRestartsAfter) {
    boss();
    pfx* e = zol_find(UZGRATH_EYE_GLOW_ID);
    ASSERT_NE(e, nullptr);
    // The second argument chooses the fade to black, and the last is its length in ticks.
    change_uzgrath_eye_color({0, 0, 0, 0}, 1, 140.0f);
    tick();
    ASSERT_EQ(e->instance.live_count, 2);
    EXPECT_EQ(rgba(e, 0)[0], 254);
    EXPECT_EQ(rgba(e, 1)[3], 253);
    // The first tick's two glows have taken 1 and 2 from 255, so the search for a rise starts from
    // 253.
    s32 last = 253;
    for (s32 t = 0; t < 138; ++t) {
        tick();
        u8 c[2][4];
        newest_glows(e, c);
        // The 139 ticks make 278 glows, more than the 255 steps down to black. A byte that wrapped
        // would jump back to a bright value and break this order.
        ASSERT_LE(c[0][0], last) << "tick " << t;
        ASSERT_LE(c[1][0], c[0][0]);
        last = c[1][0];
    }
    EXPECT_EQ(last, 0);
    EXPECT_GT(uzgrath_eye_step, 256);
    tick(2); // the time is out
    EXPECT_EQ(uzgrath_eye_step, 1);
}

// The call must change nothing when there is no glow to colour; otherwise a boss appearing later
// would start with a fade already under way.
TEST_F(ZolBoss, EyeColourWithoutAGlowDoesNothing) {
    change_uzgrath_eye_color({255, 0, 0, 255}, 1, 50.0f);
    EXPECT_EQ(zol_find(UZGRATH_EYE_GLOW_ID), nullptr);
    EXPECT_EQ(uzgrath_eye_step, 1);
    qxobj* b = fighter(1);
    plyr_obj = b;
    start_uzgrath_eye_glow();
    pfx* e = zol_find(UZGRATH_EYE_GLOW_ID);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(user_float<0>(e), 0.0f); // the earlier call left nothing behind
    EXPECT_EQ(user_int<1>(e), 255);
}

TEST_F(ZolBoss, TheFourthCrackAsksSlot0ToFadeOnTheNextTickAndAFullFloorTakesNoMore) {
    qxobj* b = boss({6.0f, 0.1f, -1.0f});
    EXPECT_TRUE(b->motion_flags & QXOBJ_POS_DIRTY);
    pfx* e = zol_find(UZGRATH_CRACK_ID);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->instance.iflags & PFXI_FIXED_AXES);
    EXPECT_EQ(e->instance.z_nudge, -0.05f);
    for (s32 k = 1; k <= 4; ++k) {
        // Each pound only sets a trigger in the effect; the tick after it makes the crack and
        // clears the trigger.
        vordask_function(22);
        tick();
        ASSERT_EQ(e->instance.live_count, k);
        EXPECT_EQ(user_int<0>(e), 0);
        // The request to fade is raised in the tick that makes the fourth crack, and none of the
        // first three raises it.
        EXPECT_EQ(user_int<2>(e), k == 4 ? 1 : 0) << "crack " << k;
    }
    const RwV3d p = pos(e, 3);
    EXPECT_FLOAT_EQ(p.x, 6.0f);
    // The crack takes x and z from the foot but lies at a height of its own, 0.01, not at the
    // foot's 0.1.
    EXPECT_FLOAT_EQ(p.y, 0.01f);
    EXPECT_FLOAT_EQ(p.z, -1.0f);
    EXPECT_EQ(rgba(e, 3)[0], 89); // away from the arena's centre
    EXPECT_EQ(rgba(e, 3)[2], 63);
    EXPECT_FLOAT_EQ(*field(e, PFXRF_SIZE, 3), 2.5f);
    // The request is still waiting here; slot 0 gets its flag on the next tick.
    EXPECT_EQ(fading(e, 0), 0);
    tick();
    EXPECT_EQ(fading(e, 0), 1);
    // The next slot to fade moves on to 1 and the request is cleared, so one request fades one
    // crack.
    EXPECT_EQ(user_int<1>(e), 1);
    EXPECT_EQ(user_int<2>(e), 0);
    // In this tick the crack is only marked; it starts to lose alpha on the one after.
    EXPECT_EQ(rgba(e, 0)[3], 255);
    game_speed = 1.2f; // 50 Hz: trunc(6.0)
    tick();
    // The fade is 5 a tick at normal speed, so 5 x 1.2 = 6 here and 255 becomes 249.
    EXPECT_EQ(rgba(e, 0)[3], 249);
    game_speed = 1.0f;

    vordask_function(22);
    tick();
    ASSERT_EQ(e->instance.live_count, 5);
    EXPECT_EQ(user_int<2>(e), 1); // the fifth asks slot 1 too
    tick();
    EXPECT_EQ(fading(e, 1), 1);
    // Five cracks fill the floor. A trigger left standing would make a crack later, as soon as a
    // slot came free, long after the pound.
    vordask_function(22);
    EXPECT_EQ(user_int<0>(e), 1);
    tick();
    EXPECT_EQ(e->instance.live_count, 5) << "no room: no sixth crack";
    EXPECT_EQ(user_int<0>(e), 0) << "but the trigger is spent";
    EXPECT_EQ(user_int<2>(e), 0);
}

TEST_F(ZolBoss, ACrackMovedIntoAFreedSlotIsCarriedOnUntestedAndNearTheCentreIsBlack) {
    boss({1.0f, 0.1f, 1.0f});
    pfx* e = zol_find(UZGRATH_CRACK_ID);
    ASSERT_NE(e, nullptr);
    for (s32 k = 0; k < 3; ++k) {
        // Sets the trigger directly, which does the part of a pound that the crack effect sees.
        user_int<0>(e) = 1;
        tick();
    }
    ASSERT_EQ(e->instance.live_count, 3);
    EXPECT_EQ(rgba(e, 0)[0], 0);
    EXPECT_EQ(rgba(e, 0)[1], 0);
    rgba(e, 0)[3] = 19; // fades to 14: gone
    fading(e, 0) = 1;
    // The last crack is given its own fade, so that it can be seen whether it was handled in the
    // tick in which it changed slots.
    rgba(e, 2)[3] = 100;
    fading(e, 2) = 1;
    tick();
    ASSERT_EQ(e->instance.live_count, 2);
    EXPECT_EQ(rgba(e, 0)[3], 100) << "the last crack moved in without its own fade";
    EXPECT_EQ(rgba(e, 1)[3], 255);
    tick();
    // Its fade flag moved along with it, so from the next tick it loses 5 again: 100 becomes 95.
    EXPECT_EQ(rgba(e, 0)[3], 95);
}

TEST_F(ZolBoss, DebrisBouncesTwiceInsideTheArenaThenRestsAndFallsOnOutside) {
    static bgnd_data arena{};
    arena.radius = 10.0f;
    bgnd_table_global = &arena;
    struct row {
        f32 x;
        bool inside;
    };
    // With a radius of 10, x = 2 lies on the floor and x = 12 beyond its edge.
    for (const row r : {row{2.0f, true}, row{12.0f, false}}) {
        SCOPED_TRACE(r.x);
        plyr_obj = fighter(1);
        start_uzgrath_ground_pound();
        pfx* e = zol_find(UZGRATH_DEBRIS_ID);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->instance.flipbook.loop, 1);
        tick();
        // user_float<0> keeps the effect going: 1000 outlasts the 300 ticks below, and the 0
        // written at the end of the row lets it finish.
        user_float<0>(e) = 1000.0f, user_float<1>(e) = 1000.0f, user_float<2>(e) = 0.0f;
        e->instance.live_count = 1;
        f32* at = field(e, PFXRF_POSITION, 0);
        at[0] = r.x, at[1] = 0.5f, at[2] = 0.0f;
        f32* v = velocity(e, 0);
        // At 0.02 a tick the rock covers at most 6 in 300 ticks, so from x = 2 it gets no farther
        // than 8 and stays inside the arena throughout.
        v[0] = 0.02f, v[1] = 0.0f, v[2] = 0.0f;
        s32 bounces_seen = 0;
        for (s32 t = 0; t < 300; ++t) {
            tick();
            // The highest count is kept, so a counter that was set back later would still show its
            // peak.
            bounces_seen = std::max(bounces_seen, *reinterpret_cast<s32*>(field(e, PFXPP_INT7, 0)));
        }
        const f32 y = field(e, PFXRF_POSITION, 0)[1];
        if (r.inside) {
            EXPECT_EQ(bounces_seen, 2);
            EXPECT_FLOAT_EQ(y, 0.03f);
            EXPECT_EQ(velocity(e, 0)[0], 0.0f);
            EXPECT_EQ(velocity(e, 0)[1], 0.0f);
            const f32 a = age(e, 0);
            tick(5);
            EXPECT_EQ(age(e, 0), a) << "a rock at rest keeps its cell";
        } else {
            EXPECT_EQ(bounces_seen, 0);
            // Outside the arena there is no floor to stop at, so the rock falls far below it.
            EXPECT_LT(y, -10.0f);
        }
        // The effect has to be gone before the next row, because zol_find looks it up by id and
        // could return the old one.
        e->instance.live_count = 0;
        user_float<0>(e) = 0.0f;
        tick(2);
    }
}

TEST_F(ZolBoss, BreathStandsFiveTowardTheOpponentIsDrawnInAndTakesItsObjectAlong) {
    qxobj* b = fighter(1);
    b->bones[16].pos = {0.0f, 1.8f, 0.0f};
    // The vector (3, 4, 4) has length sqrt(41), about 6.40, so five units along it give x = 2.34
    // and z = 3.12, with the height then dropped. A unit vector taken on the floor alone would
    // give 3 and 4.
    fighter(2)->pos = {3.0f, 4.0f, 4.0f}; // the unit vector is over all three axes
    plyr_obj = b;
    start_uzgrath_breath();
    pfx* e = zol_find(UZGRATH_BREATH_ID);
    ASSERT_NE(e, nullptr);
    // A copy of the link, since the effect and its own link are gone by the time the object is
    // checked at the end.
    qxitem own = e->emitter_obj;
    qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&own));
    ASSERT_NE(o, nullptr);
    const f32 k = 5.0f / std::sqrt(41.0f);
    EXPECT_NEAR(o->pos.x, 3.0f * k, 1e-5f);
    EXPECT_NEAR(o->pos.y, 0.0f, 1e-6f);
    EXPECT_NEAR(o->pos.z, 4.0f * k, 1e-5f);
    s32 most = 0;
    for (s32 t = 0; t < 120 && zol_find(UZGRATH_BREATH_ID); ++t) {
        tick();
        // The tick may have ended the effect, and then e must not be read any more.
        if (!zol_find(UZGRATH_BREATH_ID)) break;
        most = std::max(most, e->instance.live_count);
        for (s32 i = 0; i < e->instance.live_count; ++i) {
            const f32* p = field(e, PFXRF_POSITION, i, -1);
            // Measured from the head at height 1.8: puffs drawn in this close must already have
            // been removed.
            ASSERT_GT(std::hypot(p[0], p[1] - 1.8f, p[2]), 0.5f) << "a puff at the head is breathed in";
        }
    }
    EXPECT_GT(most, 100);
    EXPECT_EQ(zol_find(UZGRATH_BREATH_ID), nullptr) << "empty once the emission is over";
    // The object was made for the breath alone, so the link must find nothing once the effect has
    // ended.
    EXPECT_EQ(qxitem_get(&own), nullptr);
}

// ---- flames ----

class ZolFlames : public ZolTest {
  protected:
    // Bone b of the fighter at (b, 1, 0): a segment's bones tell which set it came from.
    qxobj* burning(void (*start)()) {
        qxobj* f = fighter(1);
        for (s32 b = 0; b < 40; ++b)
            f->bones[b].pos = {f32(b), 1.0f, 0.0f};
        plyr_obj = f;
        start();
        return f;
    }
    static s32 newborn(pfx* e) {
        s32 n = 0;
        // The age is exactly 0 only in the tick of birth, so this must be called straight after a
        // tick.
        for (s32 i = 0; i < e->instance.live_count; ++i)
            n += age(e, i) == 0.0f;
        return n;
    }
};

TEST_F(ZolFlames, LimbSetsAlternateTickByTick) {
    burning(start_torch_flaming_limbs);
    pfx* e = zol_find(TORCH_LIMB_FLAMES_ID);
    ASSERT_NE(e, nullptr);
    for (s32 t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        // Read before the tick, because the tick uses this set and then switches to the other.
        const s32 set = user_int<0>(e);
        EXPECT_EQ(set, t % 2);
        tick();
        // A tick adds ten tongues at the end, one for each segment, so the segment number is the
        // offset from here.
        const s32 first = e->instance.live_count - 10;
        // Segment 5 runs 17 -> 21 in set 0 and 21 -> 25 in set 1.
        const f32 x = pos(e, first + 5).x;
        if (set == 0) {
            // Bone b stands at x = b, so x shows between which bones the tongue was born; 0.12
            // allows for the scatter around the segment.
            EXPECT_GE(x, 17.0f - 0.12f);
            EXPECT_LE(x, 21.0f + 0.12f);
        } else {
            EXPECT_GE(x, 21.0f - 0.12f);
            EXPECT_LE(x, 25.0f + 0.12f);
        }
    }
}

TEST_F(ZolFlames, ATongueFadesInRisesThenGrowsAndFadesOut) {
    burning(start_torch_flaming_limbs);
    pfx* e = zol_find(TORCH_LIMB_FLAMES_ID);
    ASSERT_NE(e, nullptr);
    tick();
    ASSERT_EQ(rgba(e, 0)[3], 95);
    f32* h = field(e, PFXPP_FLOAT5, 0);
    *h = 0.13f; // just under the height where it starts to move and grow
    // From 0.13 at 0.008 a tick, the first tick below still only fades the tongue in, and the
    // second makes it grow.
    velocity(e, 0)[1] = 0.008f;
    const f32 birth = size(e, 0);
    const f32 x0 = pos(e, 0).x;
    tick();
    EXPECT_EQ(rgba(e, 0)[3], 100);
    EXPECT_FLOAT_EQ(size(e, 0), birth);
    EXPECT_EQ(pos(e, 0).x, x0);
    tick();
    // Growth is 0.01 a tick and stops at 0.2, hence the smaller of the two.
    EXPECT_FLOAT_EQ(size(e, 0), std::min(birth + 0.01f, 0.2f));
    // 95 + 5n reaches 250 on the 31st tick; the next turns it round, then it loses 15 a tick.
    tick(29);
    EXPECT_EQ(rgba(e, 0)[3], 250);
    tick();
    EXPECT_EQ(rgba(e, 0)[3], 250);
    tick();
    EXPECT_EQ(rgba(e, 0)[3], 235);
    // More than 20 ticks of growth have gone by, enough to reach the limit from any birth size,
    // and fading out does not shrink the tongue.
    EXPECT_FLOAT_EQ(size(e, 0), 0.2f);
}

TEST_F(ZolFlames, NoTonguesWhileHiddenFrozenOrHeadHiddenThenAtOnceAgain) {
    struct row {
        const char* what;
        void (*start)();
        u32 id;
        s32 births;
        bool head_only; // only the head flames stop for it
    };
    enum { HIDDEN, FROZEN, HEAD };
    // A record for the second player with its fields zeroed, so he counts as not frozen until the
    // row says so.
    auto rec = std::make_unique<qxpdata_plyr>();
    for (const row r : {row{"limbs", start_torch_flaming_limbs, TORCH_LIMB_FLAMES_ID, 10, false},
                        row{"head", start_vezhrak_head_flames, VEZHRAK_HEAD_FLAMES_ID, 5, true}}) {
        for (s32 how : {HIDDEN, FROZEN, HEAD}) {
            SCOPED_TRACE(std::string(r.what) + " " + std::to_string(how));
            // Each combination gets a new fighter and new flames, since the end of the loop body
            // destroys them.
            qxobj* f = burning(r.start);
            pfx* e = zol_find(r.id);
            ASSERT_NE(e, nullptr);
            tick(3);
            ASSERT_EQ(newborn(e), r.births);
            const f32 y0 = pos(e, 0).y;
            if (how == HIDDEN) f->state_flags |= QXOBJ_HIDDEN;
            if (how == FROZEN) {
                p2_pdata = rec.get();
                rec->state = ST_FROZEN; // either fighter frozen stops it
            }
            if (how == HEAD) f->bones[13].vis_flags |= BONE_HIDDEN_IN_EFFECT;
            tick(2);
            // Hidden or frozen stops both effects. A hidden head stops the head flames only, and
            // the limbs go on with ten births a tick.
            const bool stops = how != HEAD || r.head_only;
            EXPECT_EQ(newborn(e), stops ? 0 : r.births);
            EXPECT_GT(pos(e, 0).y, y0) << "the old tongues go on rising";
            // All three causes are undone whichever one was set; the cast is needed because ~
            // widens the flags to int.
            f->state_flags &= u8(~QXOBJ_HIDDEN);
            rec->state = 0;
            f->bones[13].vis_flags = 0;
            // A single tick must be enough, as the flames come back without a delay or a burst to
            // catch up.
            tick();
            EXPECT_EQ(newborn(e), r.births);
            qxhdr_destroy(&f->header);
            tick(2);
            EXPECT_EQ(zol_find(r.id), nullptr) << "the flames end with their fighter";
            // The record belongs to this test, so the global must not go on pointing at it, and
            // the next row starts without a second player.
            p2_pdata = nullptr;
        }
    }
}

} // namespace
