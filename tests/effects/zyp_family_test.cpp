// The zyp pattern on its telling member, the portal embers, and the ground-contact effect by kind.
#include "ZypFixture.h"

#include "effects/zyp_dust.h"
#include "effects/zyp_sine.h"
#include "stage/bgnd2.h"

#include <cmath>
#include <memory>

namespace {

// Fixture for the portal's ember effect. A test either lets the lamps shed embers by themselves or
// plants particles of chosen ages, then ticks and reads the fields back.
class Embers : public ZypTest {
  protected:
    // Arena 10 is set first, and the last entry of the effect list is taken as the one just
    // started. With an empty list the result is null, so each test asserts on it before going on.
    pfx* start() {
        current_bgnd = 10;
        start_pfx_portal_embers();
        const std::vector<pfx*> all = effects();
        return all.empty() ? nullptr : all.back();
    }
    // Particles of these ages, still, at the origin, as last tick left them.
    static void plant(pfx* e, const std::vector<f32>& ages) {
        // Replaces the whole population: the count is overwritten, not added to. Size and colour
        // are not written here, so a right value after a tick shows that the tick itself updated
        // that slot.
        e->instance.live_count = s32(ages.size());
        for (s32 i = 0; i < s32(ages.size()); ++i) {
            age(e, i) = ages[size_t(i)];
            f32* v = velocity(e, i);
            v[0] = v[1] = v[2] = 0.0f;
            f32* p = field(e, PFXRF_POSITION, i);
            p[0] = p[1] = p[2] = 0.0f;
        }
    }
};

TEST_F(Embers, TheRowAndTheTables) {
    pfx* e = start();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sort_bias, -1000.0f);
    EXPECT_EQ(e->instance.capacity, 80);
    EXPECT_TRUE(qxitem_get(&e->emitter_obj)); // bound to an object of its own
    EXPECT_FLOAT_EQ(ember_sizes[0], 1.5f);
    // The sizes fall in a straight line over 61 entries, so the last is 1.5 / 61, about 0.025, and
    // not zero.
    EXPECT_FLOAT_EQ(ember_sizes[60], 1.5f * (1.0f - 60.0f / 61.0f));
    EXPECT_EQ(alpha_of(ember_alphas[0]), 255);
    EXPECT_EQ(alpha_of(ember_alphas[60]), 4); // 255 / 61, truncated
}

// The lamps' draws are replayed on a copy of the generator: each lamp in table order draws
// randu0(trunc(10 / speed)), a 1 sheds an ember at the lamp drifting along -z.
TEST_F(Embers, EachLampDrawsOneInTenAtSpeedOneAndOneInEightAt1_2) {
    struct Case {
        f32 speed;
        u32 n;
    };
    // The range is truncated: 10 / 1.2 is 8.33, which gives 8. A faster game speed therefore means
    // a likelier birth in each tick.
    for (const Case c : {Case{1.0f, 10}, Case{1.2f, 8}}) {
        SCOPED_TRACE(c.speed);
        game_speed = c.speed;
        // A fixed seed repeats the same births on every run, so the loose band on the total below
        // cannot fail by chance.
        sgenrand(5);
        pfx* e = start();
        ASSERT_NE(e, nullptr);
        s32 births = 0;
        for (s32 t = 0; t < 150; ++t) {
            // The expected draws are made first, then the generator is put back so that the tick
            // makes the same ones itself.
            const rng_state before = rng_state::save();
            std::vector<s32> lamps;
            std::vector<f32> drift;
            for (s32 l = 0; l < NUM_PORTAL_LAMPS; ++l)
                if (randu0(c.n) == 1) {
                    lamps.push_back(l);
                    // The drift is drawn straight after a winning chance and before the next
                    // lamp's chance. Drawing all the chances first would use the numbers in
                    // another order and break the replay.
                    drift.push_back(-0.01f - frand(0.05f));
                }
            const rng_state after = rng_state::save();
            before.restore();
            tick();
            // Equal states mean that the tick drew exactly as often as the replay; one draw more
            // or less anywhere in the effect fails here.
            ASSERT_TRUE(rng_state::save() == after) << "tick " << t;
            const s32 live = e->instance.live_count;
            ASSERT_GE(live, s32(lamps.size()));
            for (size_t k = 0; k < lamps.size(); ++k) {
                // New embers stand at the end of the live ones in lamp order: with 12 live and 2
                // born, they are slots 10 and 11. Their age of 0 and full size show that they are
                // not aged in the tick of their birth.
                const s32 i = live - s32(lamps.size()) + s32(k);
                const portal_lamp& lamp = portal_lamp_data[lamps[k]];
                const f32* p = field(e, PFXRF_POSITION, i);
                EXPECT_EQ(p[0], lamp.x);
                EXPECT_EQ(p[1], lamp.y);
                EXPECT_EQ(p[2], lamp.z);
                EXPECT_EQ(velocity(e, i)[2], drift[k]);
                EXPECT_EQ(age(e, i), 0.0f);
                EXPECT_EQ(size(e, i), 1.5f);
            }
            births += s32(lamps.size());
        }
        // About one birth per lamp every n ticks.
        EXPECT_NEAR(f32(births) / (150.0f * 8.0f / f32(c.n)), 1.0f, 0.3f);
        qxhdr_destroy(qxitem_get(&e->proc)); // the next case draws alone
    }
}

TEST_F(Embers, AtTheCapacityNoLampShedsButTheDrawsGoOn) {
    pfx* e = start();
    ASSERT_NE(e, nullptr);
    // Every slot is taken, and at age 5 none is near its end, so no room opens up during the tick.
    plant(e, std::vector<f32>(80, 5.0f));
    const rng_state before = rng_state::save();
    tick();
    EXPECT_EQ(e->instance.live_count, 80);
    for (s32 i = 0; i < 80; ++i)
        EXPECT_EQ(age(e, i), 6.0f);
    // The generator has moved although nothing was born: the chance is drawn before or regardless
    // of the check for room.
    EXPECT_FALSE(rng_state::save() == before);
}

TEST_F(Embers, RemovalMovesTheLastParticleInAndUpdatesItAtOnce) {
    pfx* e = start();
    ASSERT_NE(e, nullptr);
    game_speed = 0.0f; // no births, no growth: ages show who went where
    // Slot 0 is past the last age and goes, the 20 from slot 2 takes its place and slot 1 keeps
    // its 10. The walk must then visit slot 0 again; stepping on would leave the moved particle
    // without its update for this tick.
    plant(e, {61.0f, 10.0f, 20.0f});
    tick();
    ASSERT_EQ(e->instance.live_count, 2);
    EXPECT_EQ(age(e, 0), 20.0f); // the last one, in the freed slot
    EXPECT_EQ(age(e, 1), 10.0f);
    EXPECT_EQ(size(e, 0), ember_sizes[20]); // updated at once
    // Removing the last live particle ends the walk.
    plant(e, {10.0f, 61.0f});
    // Here the removed particle is itself the last, so there is nothing to move in and slot 0 must
    // stay as it was.
    tick();
    ASSERT_EQ(e->instance.live_count, 1);
    EXPECT_EQ(age(e, 0), 10.0f);
    plant(e, {61.0f});
    tick();
    EXPECT_EQ(e->instance.live_count, 0);
}

TEST_F(Embers, AgeSixtySurvivesOneMoreTickOnTheLastEntry) {
    pfx* e = start();
    ASSERT_NE(e, nullptr);
    plant(e, {60.0f});
    velocity(e, 0)[2] = -0.05f;
    tick();
    // At least one, not exactly one, because a lamp may shed an ember in the same tick. Such
    // births go in behind slot 0.
    ASSERT_GE(e->instance.live_count, 1);
    EXPECT_EQ(age(e, 0), 61.0f);
    EXPECT_EQ(size(e, 0), ember_sizes[60]);
    EXPECT_EQ(colour(e, 0), ember_alphas[60]);
    EXPECT_FLOAT_EQ(field(e, PFXRF_POSITION, 0)[2], -0.05f);
    // Gone the next tick: whatever stands at 0 now was born this tick.
    tick();
    // An ember shed in the first tick is 1 old by now and one shed in the second is 0, so a limit
    // of 2 admits both but not the planted one.
    for (s32 i = 0; i < e->instance.live_count; ++i)
        EXPECT_LT(age(e, i), 2.0f);
}

TEST_F(Embers, WhileTheGameStandsStillNoChanceIsDrawn) {
    pfx* e = start();
    ASSERT_NE(e, nullptr);
    plant(e, {3.0f});
    // The chance's range is 10 / speed, which has no usable value at zero or below, so the speed
    // has to be tested before the range is worked out.
    for (f32 speed : {0.0f, -1.0f}) {
        game_speed = speed;
        const rng_state before = rng_state::save();
        tick(5);
        EXPECT_TRUE(rng_state::save() == before);
        EXPECT_EQ(e->instance.live_count, 1);
    }
}

// ---- the walk's helpers ----

TEST_F(ZypTest, BirthsNeverPassTheFreeCapacity) {
    pfx* e = nullptr;
    ASSERT_TRUE(create_pfx(0x8000, 0x8000, idle_run, &e, &truv_pfx_table[TRUV_EMBER_PORTAL]));
    // The walk is built before the counts below are set, so it has to read the instance afresh at
    // each call and not keep a copy.
    const zyp_particles w(&e->instance);
    e->instance.live_count = 78;
    e->instance.spawn.birth_rate = 8;
    // The row holds 80 and 78 are live, so a rate of 8 is cut to the 2 free slots. A negative rate
    // counts as none.
    EXPECT_EQ(zyp_burst_births(w), 2);
    EXPECT_EQ(zyp_engine_births(w), 2);
    e->instance.spawn.birth_rate = -3;
    EXPECT_EQ(zyp_burst_births(w), 0);
    e->instance.live_count = 80;
    EXPECT_EQ(w.add(), -1);
    EXPECT_EQ(zyp_table_index(-0.5f, 60), 0);
    EXPECT_EQ(zyp_table_index(60.99f, 60), 60);
    // The limit has to be applied while the value is still a float, since converting 1e30 to an
    // integer is undefined.
    EXPECT_EQ(zyp_table_index(1e30f, 60), 60);
}

TEST(SineTable, OneTurnInTenTwentyFourStepsBuiltOnce) {
    build_sine_table();
    ASSERT_EQ(table_defined, 1);
    EXPECT_NEAR(soul_sine[0], 0.0f, 1e-6f);
    EXPECT_NEAR(soul_sine[256], 1.0f, 1e-5f);
    EXPECT_NEAR(soul_sine[512], 0.0f, 1e-5f);
    EXPECT_NEAR(soul_sine[768], -1.0f, 1e-5f);
    // A quarter turn is 256 steps, so adding 256 to an index reads the cosine from the sine table.
    // The modulo keeps the index inside the 1024 entries.
    EXPECT_NEAR(soul_sine[(128 + 256) % 1024], std::cos(2.0f * 3.14159265f * 128 / 1024), 1e-4f);
    // A value no sine can have marks the entry: it survives the second call, and goes only once
    // the flag is cleared and the table rebuilt. That also leaves the shared table correct for
    // later tests.
    soul_sine[5] = 9.0f;
    build_sine_table(); // already built: left alone
    EXPECT_EQ(soul_sine[5], 9.0f);
    table_defined = 0;
    build_sine_table();
    EXPECT_NEAR(soul_sine[5], std::sin(2.0f * 3.14159265f * 5 / 1024), 1e-5f);
}

// ---- the ground-contact effect by kind ----

class Ground : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        // The fixture owns the fighter's record and the global only points at it, so the record
        // must live as long as the effects are fired.
        record_ = std::make_unique<qxpdata_plyr>();
        record_->exit_float_1 = 4.5f;
        record_->exit_float_2 = -6.0f;
        plyr_pdata = record_.get();
        plyr_obj = boned_object(12);
        plyr_obj->pos = {3.0f, 1.0f, -2.0f};
        feet_[0] = held(TRUV_DUST_PUFF, &dust_puff_proc1_item, &dust_puff_pfx1_item);
        feet_[1] = held(TRUV_DUST_PUFF, &dust_puff_proc2_item, &dust_puff_pfx2_item);
        canvas_ = held(TRUV_DUST_PUFF_CANVAS, &dust_puff_canvas_proc1_item,
                       &dust_puff_canvas_pfx1_item);
        large_ = held(TRUV_DUST_PUFF_LARGE, &large_dust_puff_proc_item, &large_dust_puff_pfx_item);
    }
    void TearDown() override {
        // These handles are globals that outlive the test, so they are emptied before the base
        // fixture is torn down; the next test must not start with this one's effects in them.
        for (qxitem* i : {&dust_puff_canvas_proc1_item, &dust_puff_canvas_pfx1_item,
                          &large_dust_puff_proc_item, &large_dust_puff_pfx_item,
                          &dust_puff_proc1_item, &dust_puff_pfx1_item, &dust_puff_proc2_item,
                          &dust_puff_pfx2_item})
            qxitem_clear(i);
        ZypTest::TearDown();
    }
    // The effect runs an idle procedure, so only the calls under test change its birth rate and
    // timer. Its process and record are stored in the global pair through which the ground-contact
    // call finds it.
    static pfx* held(s32 row, qxitem* proc, qxitem* record) {
        pfx* e = nullptr;
        qxproc* p = create_pfx(0x8000, 0x8000, idle_run, &e, &truv_pfx_table[row]);
        zyp_handle_set({proc, record}, p, e);
        return e;
    }
    static qxobj* emitter(pfx* e) { return reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj)); }
    std::unique_ptr<qxpdata_plyr> record_;
    pfx* canvas_ = nullptr;
    pfx* large_ = nullptr;
    pfx* feet_[2] = {};
};

TEST_F(Ground, EachKindActsInItsArenasOnly) {
    ASSERT_TRUE(canvas_ && large_ && feet_[0] && feet_[1]);
    for (s32 arena : {0, 1, 4, 9})
        for (s32 kind = 0; kind <= 5; ++kind) {
            SCOPED_TRACE(testing::Message() << "arena " << arena << " kind " << kind);
            current_bgnd = arena;
            // Everything a firing writes is reset for each pair of arena and kind. Timers add up,
            // so without this kind 2 in arena 4 would read 40 instead of 20 after its firing in
            // arena 1.
            for (pfx* e : feet_) {
                e->instance.spawn.birth_rate = 0;
                zyp_emission_timer(e) = 0.0f;
            }
            for (pfx* e : {canvas_, large_}) {
                e->instance.spawn.birth_rate = 0;
                zyp_emission_timer(e) = 0.0f;
                e->sort_bias = 0.0f;
                emitter(e)->pos = {0, 0, 0};
                emitter(e)->motion_flags = 0;
            }
            truv_function(kind);

            const bool puff = kind == 0 && arena == 4;
            const bool floor_dust = kind == 1 && arena == 1;
            const bool large = kind == 2 && (arena == 1 || arena == 4);
            // Kinds 3 and 4 (fighters 20 and 0) have their own suite.
            for (pfx* e : feet_) {
                EXPECT_EQ(e->instance.spawn.birth_rate, puff ? 1 : 0);
                EXPECT_EQ(zyp_emission_timer(e), puff ? 10.0f : 0.0f);
            }
            EXPECT_EQ(canvas_->instance.spawn.birth_rate, floor_dust ? 5 : 0);
            EXPECT_EQ(zyp_emission_timer(canvas_), floor_dust ? 10.0f : 0.0f);
            EXPECT_EQ(canvas_->sort_bias, floor_dust ? -1000.0f : 0.0f);
            if (floor_dust) {
                // On the floor under the fighter, updated at once.
                EXPECT_EQ(emitter(canvas_)->pos.x, 3.0f);
                EXPECT_EQ(emitter(canvas_)->pos.y, 0.0f);
                EXPECT_EQ(emitter(canvas_)->pos.z, -2.0f);
                // No tick has run since the call, so the call itself must have brought the frame's
                // matrix up to date. The large puff below is only flagged.
                EXPECT_EQ(RwFrameGetMatrix(emitter(canvas_)->frame)->pos.z, -2.0f);
            }
            EXPECT_EQ(large_->instance.spawn.birth_rate, large ? 1 : 0);
            EXPECT_EQ(zyp_emission_timer(large_), large ? 20.0f : 0.0f);
            if (large) {
                // At the fighter, flagged for the next update.
                EXPECT_EQ(emitter(large_)->pos.y, 1.0f);
                EXPECT_TRUE(emitter(large_)->motion_flags & QXOBJ_POS_DIRTY);
            }
        }
}

TEST_F(Ground, FiringsRaiseTheEmissionTimerUpToItsCap) {
    ASSERT_TRUE(canvas_ && large_);
    // Both kinds act in arena 1. No tick runs between firings, so the timers show the steps alone:
    // 10 each up to 20 for kind 1, 20 each up to 100 for kind 2.
    current_bgnd = 1;
    std::vector<f32> floor, large;
    for (s32 k = 0; k < 3; ++k) {
        truv_function(1);
        floor.push_back(zyp_emission_timer(canvas_));
    }
    for (s32 k = 0; k < 6; ++k) {
        truv_function(2);
        large.push_back(zyp_emission_timer(large_));
    }
    EXPECT_EQ(floor, (std::vector<f32>{10, 20, 20}));
    EXPECT_EQ(large, (std::vector<f32>{20, 40, 60, 80, 100, 100}));
}

TEST_F(Ground, StaleHandlesDoNothingAndAGoneEmitterEndsItsEffect) {
    ASSERT_TRUE(canvas_ && large_);
    current_bgnd = 1;
    // Only the emitter object goes; the effect and both its handles are still live. The next
    // firing finds no emitter and ends the effect, which makes the handles stale.
    qxhdr_destroy(&emitter(canvas_)->header);
    truv_function(1);
    EXPECT_FALSE(alive(dust_puff_canvas_proc1_item));
    EXPECT_FALSE(alive(dust_puff_canvas_pfx1_item));
    truv_function(1); // stale now: nothing
    qxitem_clear(&large_dust_puff_proc_item);
    truv_function(2);
    EXPECT_EQ(large_->instance.spawn.birth_rate, 1); // the row's, untouched
    // No fighter: the kinds that need one do nothing.
    plyr_obj = nullptr;
    plyr_pdata = nullptr;
    // In arena 4 kind 0 would set this timer to 10 if there were a fighter, so the 0 below comes
    // from the missing fighter and not from the arena.
    current_bgnd = 4;
    truv_function(0);
    truv_function(4);
    EXPECT_EQ(zyp_emission_timer(feet_[0]), 0.0f);
}

} // namespace
