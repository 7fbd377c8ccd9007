// Fighter 3's thrown hat and fighter 12's skull: the hat's trail and burst, both bloods against
// the gore levels, the skull's flames, smoke and double explosion, on hand-placed objects run by
// the kernel's process walk.
#include "ZolFixture.h"

#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "effects/zol_hat_skull.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwFrame.h"

#include <cmath>

namespace {

// Drives each effect by hand: a test places an object, starts an effect on it, steps the kernel
// tick by tick and reads particles straight out of the effect's instance. Births, floor contact
// and blood are checked by exact counts where the rule is fixed and by ranges where chance
// decides. The tests write to globals for the gore level, the arena row and the two player
// objects, so the fixture saves these after the base set-up and puts them back before the base
// teardown.
class HatSkull : public ZolTest {
  protected:
    void SetUp() override {
        ZolTest::SetUp();
        current_bgnd = -1; // no arena floor test: every point is on the floor
        bleed_splat_pfx_list = nullptr;
        saved_gore_ = blood_type_level;
        saved_bgnd_row_ = bgnd_table_global;
        saved_p1_ = p1_obj;
        saved_p2_ = p2_obj;
        record_ = qxpdata_plyr{};
        record_.fighter_id = 19;
    }
    void TearDown() override {
        blood_type_level = saved_gore_;
        // The burst test points this at an arena on its own stack, so it has to be restored before
        // anything later reads it.
        bgnd_table_global = saved_bgnd_row_;
        p1_obj = saved_p1_;
        p2_obj = saved_p2_;
        ZolTest::TearDown();
        bleed_splat_pfx_list = nullptr;
    }
    // The position is given to the frame and to the object's own field, so an effect finds the
    // same point through either.
    qxobj* object(RwV3d at, u32 oid = 0x2001) {
        qxobj* o = frame_object(at);
        o->pos = at;
        o->oid = oid;
        return o;
    }
    qxpdata_plyr record_;
    s32 saved_gore_ = 4;
    const bgnd_data* saved_bgnd_row_ = nullptr;
    qxobj* saved_p1_ = nullptr;
    qxobj* saved_p2_ = nullptr;
};

// ---- the hat ----

TEST_F(HatSkull, ACaughtHatsTrailStopsForGoodAndTheRethrowStartsANewOne) {
    qxobj* hat = object({1, 1.5f, 0}, FLYING_HAT_OID);
    start_zehnupavro_hat_trail(hat);
    pfx* old = zol_find(HAT_TRAIL_ID);
    ASSERT_NE(old, nullptr);
    tick();
    ASSERT_EQ(old->instance.live_count, 20);
    for (s32 i = 0; i < 20; ++i) { // on the brim's ring, in its plane
        const RwV3d p = pos(old, i);
        EXPECT_NEAR(std::hypot(p.x - 1.0f, p.z), 0.3f, 1e-4f);
        EXPECT_FLOAT_EQ(p.y, 1.5f);
    }
    tick();
    EXPECT_EQ(old->instance.live_count, 40);
    // The object lives on here; only its id changes, and that alone must end the births.
    hat->oid = 0x1F10; // caught: back on its holder with its own id
    tick();
    EXPECT_EQ(old->instance.live_count, 40) << "no births once the id changed";
    hat->oid = FLYING_HAT_OID; // thrown again
    start_zehnupavro_hat_trail(hat);
    tick(2);
    // The old trail sees the same object with the flying id again and still adds nothing, so its
    // stop is remembered and not decided afresh each tick.
    EXPECT_EQ(old->instance.live_count, 40) << "the old trail stays stopped";
    s32 fresh = 0;
    // Both trails share one process id, so the new one is picked out by its capacity and by not
    // being the old pointer. Its two ticks of 20 births give 40.
    for (pfx* e : effects())
        if (e != old && e->instance.capacity == 240) fresh = e->instance.live_count;
    EXPECT_EQ(fresh, 40);
    qxhdr_destroy(&hat->header);
    EXPECT_TRUE(run_until_gone(HAT_TRAIL_ID, 40)) << "both fade out";
}

TEST_F(HatSkull, ABurstPuffRestsOnTheFloorInsideTheArenaAndFallsOnOutside) {
    bgnd_data arena{};
    arena.radius = 5.0f;
    bgnd_table_global = &arena;
    qxobj* hat = object({0, 1, 0}, FLYING_HAT_OID);
    start_zehnupavro_hat_trail_explode(hat);
    pfx* e = zol_find(HAT_BURST_ID);
    ASSERT_NE(e, nullptr);
    tick();
    ASSERT_EQ(e->instance.live_count, 50);
    struct row {
        RwV3d at;
        f32 y_after;
    };
    // Each puff falls by 0.01 in one tick. At x = 1 it goes from 0.04 to 0.03, under the floor
    // height, and is set to 0.05 with its fall stopped; x = 4.9 is still within the radius of 5.
    // At x = 6 it is outside and keeps 0.03 and its speed. From 0.2 it only reaches 0.19 and falls
    // on.
    const row rows[] = {{{1, 0.04f, 0}, 0.05f}, {{4.9f, 0.05f, 0}, 0.05f}, {{6, 0.04f, 0}, 0.03f},
                        {{1, 0.2f, 0}, 0.19f}};
    for (s32 i = 0; i < 4; ++i) {
        f32* p = field(e, PFXRF_POSITION, i);
        p[0] = rows[i].at.x, p[1] = rows[i].at.y, p[2] = rows[i].at.z;
        f32* v = velocity(e, i);
        v[0] = 0, v[1] = -0.01f, v[2] = 0;
    }
    tick();
    for (s32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pos(e, i).y, rows[i].y_after, 1e-6f);
        EXPECT_EQ(velocity(e, i)[1], rows[i].y_after == 0.05f ? 0.0f : -0.01f);
    }
    // Three ticks of 50, then none; the hat gone stops them too.
    tick();
    EXPECT_EQ(e->instance.live_count, 150);
    qxhdr_destroy(&hat->header);
    EXPECT_TRUE(run_until_gone(HAT_BURST_ID, 100));
}

// The skull's blood and its gore-2 test in its hit routine: SkullBite (tests/finishing).
TEST_F(HatSkull, TheHatBloodAgainstTheGoreLevels) {
    struct row {
        s32 gore;
        bool blood;
    };
    const row rows[] = {{0, false}, {1, true}, {2, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.gore);
        blood_type_level = r.gore;
        qxobj* struck = object({0, 1, 0});
        start_zehnupavro_hat_explode(struck, &record_);
        pfx* e = zol_find(HAT_BURST_ID);
        ASSERT_EQ(e != nullptr, r.blood);
        if (!e) continue;
        tick();
        ASSERT_EQ(e->instance.live_count, 50);
        for (s32 i = 0; i < 50; ++i) // 0.1 ahead of the head, within 0.05 across
            EXPECT_NEAR(pos(e, i).x, 0.1f, 1e-5f);
        EXPECT_TRUE(run_until_gone(HAT_BURST_ID, 200));
    }
}

TEST_F(HatSkull, SeededSplatCountsAndNoneWhereTheBloodSystemRefuses) {
    struct row {
        bool hat;
        s32 gore;
        u32 seed;
        s32 least, most; // splats laid
    };
    // Read from the table and not written as a number, so the refusing rows stay one level below
    // the gate if the table changes.
    const s32 gate = blood_type_list[BLOOD_GATE_SPLATS];
    // About one drop in twenty: of the skull's 700 and the hat's 150.
    const row rows[] = {{false, 3, 7, 10, 70}, {false, 3, 21, 10, 70}, {true, 3, 7, 1, 25},
                        {false, gate - 1, 7, 0, 0},  {true, gate - 1, 7, 0, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.seed);
        SCOPED_TRACE(r.gore);
        SCOPED_TRACE(r.hat ? "hat" : "skull");
        blood_type_level = r.gore;
        sgenrand(r.seed);
        // Splats of earlier rows may still lie on the floor, so only the difference is counted,
        // and only after the effect has gone and no drop is left to land.
        const s32 before = floor_splats();
        qxobj* struck = object({0, 1.6f, 0});
        if (r.hat)
            start_zehnupavro_hat_explode(struck, &record_);
        else
            start_duskelvehra_skull_blood(struck, &record_);
        EXPECT_TRUE(run_until_gone(r.hat ? HAT_BURST_ID : SKULL_BLOOD_ID, 400));
        const s32 laid = floor_splats() - before;
        EXPECT_GE(laid, r.least);
        EXPECT_LE(laid, r.most);
    }
}

// ---- the skull ----

TEST_F(HatSkull, TheSkullsFlamesAndSmokeTrailItFromBehind) {
    qxobj* skull = object({0, 1, 0});
    qxobj* owner = object({0, 0, 0}, 0x1001);
    start_duskelvehra_skull_flames(skull, owner);
    start_duskelvehra_skull_smoke(skull, owner);
    pfx* flames = zol_find(SKULL_FLAMES_ID);
    pfx* smoke = zol_find(SKULL_SMOKE_ID);
    ASSERT_NE(flames, nullptr);
    ASSERT_NE(smoke, nullptr);
    tick();
    ASSERT_EQ(flames->instance.live_count, 10);
    ASSERT_EQ(smoke->instance.live_count, 1);
    for (s32 i = 0; i < 10; ++i) { // behind it: -0.1 to -0.2 along its own z
        const RwV3d p = pos(flames, i);
        EXPECT_LE(p.z, -0.1f + 1e-5f);
        EXPECT_GE(p.z, -0.2f - 1e-5f);
        EXPECT_LE(std::fabs(p.x), 0.15f + 1e-5f);
    }
    // The owner is left alive, so it is the skull's end that stops the births.
    qxhdr_destroy(&skull->header);
    tick();
    EXPECT_EQ(flames->instance.live_count, 10) << "no births once the skull is gone";
    EXPECT_TRUE(run_until_gone(SKULL_FLAMES_ID, 40));
    EXPECT_TRUE(run_until_gone(SKULL_SMOKE_ID, 200));
}

TEST_F(HatSkull, TheSkullBurstsTwiceWithAFiveTickPauseAtEitherSpeed) {
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        game_speed = speed;
        qxobj* skull = object({0, 1, 0});
        qxobj* struck = object({0, 0, 0}, 0x1002);
        p1_obj = object({2, 0, 0}, 0x1001);
        p2_obj = struck;
        start_duskelvehra_skull_explode(skull, struck);
        pfx* e = zol_find(SKULL_EXPLODE_ID);
        ASSERT_NE(e, nullptr);
        std::vector<s32> birth_ticks;
        s32 last = 0;
        for (s32 t = 0; t < 20; ++t) {
            tick();
            // A higher count marks a birth tick. This works only while no particle dies, since a
            // death would hide a birth; the total of 120 below, six ticks of 20, shows that none
            // did.
            if (e->instance.live_count > last) birth_ticks.push_back(t);
            EXPECT_LE(e->instance.live_count - last, 20);
            last = e->instance.live_count;
        }
        // Births in ticks 0 to 2, nothing in 3 to 7, then births in 8 to 10. The list is the same
        // at speed 1.2, so the pause must come out at five whole ticks there too.
        EXPECT_EQ(birth_ticks, (std::vector<s32>{0, 1, 2, 8, 9, 10}));
        EXPECT_EQ(last, 120);
        EXPECT_TRUE(run_until_gone(SKULL_EXPLODE_ID, 200));
        game_speed = 1.0f;
    }
}

} // namespace
