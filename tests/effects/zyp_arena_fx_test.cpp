// The arenas' ambient effects run by the kernel's process walk: the crowd's five figures and their
// pauses, the lava's bubbling pace, the ship's splash burst and its mirror, the debris' end, the
// lava shrine's rocks, impacts and jets, and the statue vomit's stream and pool with their flags.
#include "ZypFixture.h"

#include "effects/zyp_arena.h"
#include "effects/zyp_lava.h"
#include "effects/zyp_vomit.h"
#include "pfx/fx.h"
#include "stage/bgnd2_acid.h"
#include "stage/cam.h"

#include <cmath>

namespace {

// Tests share one pattern: start an effect by its own start function or a bare create_pfx, find it
// by process id or record, overwrite its user words or particles, then tick and read back counts,
// positions and flags. Particles are planted between ticks, so the next run treats them as its
// previous frame. The camera handle, sound recorder and statue flags are globals, so TearDown
// resets them before the base class takes the rest down.
class ArenaFx : public ZypTest {
  protected:
    void TearDown() override {
        record_sounds(false);
        qxitem_clear(&camera_item);
        b_buddah_barfing = 0;
        b_buddah_splatting = 0;
        for (buddah_row& r : buddah_positions) r.live = 0;
        ZypTest::TearDown();
    }
    // The order is that of effects(), which is what lets tests take element 0 as a particular
    // instance. An effect whose process handle no longer resolves is skipped.
    static std::vector<pfx*> of(u32 pid) {
        std::vector<pfx*> out;
        for (pfx* e : effects()) {
            const qxhdr* p = qxitem_get(&e->proc);
            if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) out.push_back(e);
        }
        return out;
    }
    static RwV3d at(pfx* e, s32 i, s32 frame = -2) {
        const f32* p = field(e, PFXRF_POSITION, i, frame);
        return {p[0], p[1], p[2]};
    }
    // Particles as the next run finds them: written into the current frame, which becomes the
    // previous one when the effect runs.
    static void plant(pfx* e, const std::vector<RwV3d>& where, RwV3d v = {0, 0, 0}, f32 s = 1.0f) {
        // The planted list replaces the whole population, whatever was live before. Colour is not
        // written, so a test that depends on it must set it afterwards.
        e->instance.live_count = s32(where.size());
        for (s32 i = 0; i < s32(where.size()); ++i) {
            f32* p = field(e, PFXRF_POSITION, i);
            p[0] = where[size_t(i)].x, p[1] = where[size_t(i)].y, p[2] = where[size_t(i)].z;
            // Not every effect's layout has velocity or size, so each is looked up first and left
            // out when absent.
            if (pfx_get_field(&e->instance, -2, PFXPP_VELOCITY)) {
                f32* pv = velocity(e, i);
                pv[0] = v.x, pv[1] = v.y, pv[2] = v.z;
            }
            age(e, i) = 0.0f;
            if (pfx_get_field(&e->instance, -2, PFXRF_SIZE)) *field(e, PFXRF_SIZE, i) = s;
        }
    }
    // Gives null once the emitter object has been destroyed, because the handle is resolved on
    // each call.
    static qxobj* emitter(pfx* e) { return reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj)); }
};

// ---- set-ups ----

TEST_F(ArenaFx, TheCrowdIsFiveFiguresThreeAndTwoAtTheirPlaces) {
    start_pfx_peasants();
    tick(3);
    const std::vector<pfx*> crowds = of(0x803B);
    ASSERT_EQ(crowds.size(), 2u);
    // The position table is shared: crowd 0 uses entries 0 to 2 and crowd 1 entries 3 and 4, hence
    // the index 3 * c + i below. With a birth rate of zero the counts cannot grow, and the exact
    // comparison after three ticks shows that the figures stand still.
    const s32 counts[2] = {3, 2};
    for (s32 c = 0; c < 2; ++c) {
        pfx* e = crowds[size_t(c)];
        ASSERT_EQ(e->instance.live_count, counts[c]);
        EXPECT_EQ(e->instance.spawn.birth_rate, 0);
        EXPECT_TRUE(e->instance.iflags & PFXI_FIXED_AXES);
        EXPECT_EQ(e->instance.fixed_axes[1][1], 1.6f);
        for (s32 i = 0; i < counts[c]; ++i) {
            const RwV3d want = peasant_pos_table[3 * c + i];
            const RwV3d got = at(e, i);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.z, want.z);
        }
    }
}

TEST_F(ArenaFx, AFigureAdvancesOnlyOnTicksItsPauseCountdownIsZero) {
    start_pfx_peasants();
    tick();
    pfx* e = of(0x803B).at(0);
    // At speed 10 the chance of a new pause is one in trunc(10 / 10): never drawn true.
    game_speed = 10.0f;
    struct Case {
        s32 pause;
        std::vector<f32> steps; // the age growth of each tick
    };
    // An advance adds the game speed, 10, to the age. A pause of 2 gives two still ticks, an
    // advance on the third, and then the same again, so both pause fields are set to the same
    // number to make the countdown and its next round agree. A pause of 0 advances on every tick.
    const Case cases[] = {{0, {10, 10, 10, 10}}, {2, {0, 0, 10, 0, 0, 10}}, {1, {0, 10, 0, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT7), e->instance.prop_stride, 0) = c.pause;
        *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT8), e->instance.prop_stride, 0) = c.pause;
        for (f32 step : c.steps) {
            const f32 before = age(e, 0);
            tick();
            EXPECT_EQ(age(e, 0) - before, step);
        }
    }
}

TEST_F(ArenaFx, TheLavaBubblesAreNinetyTo269TicksApart) {
    record_sounds(true);
    start_lava_bubble_sounds();
    std::vector<s32> when;
    for (s32 t = 0; t < 4000; ++t) {
        // A bubble is noticed by the request list growing during the tick, so its tick number can
        // be stored.
        const size_t n = requested().size();
        tick();
        if (requested().size() > n) when.push_back(t);
    }
    // This must come before the range checks: with no gaps measured, shortest would stay 1000 and
    // longest 0, and both bounds would pass. Gaps spread evenly over 90 to 269 average about 180,
    // or some 22 sounds in 4000 ticks.
    ASSERT_GT(when.size(), 15u);
    for (u32 s : requested()) EXPECT_TRUE(s >= 1352 && s <= 1354) << s;
    s32 shortest = 1000, longest = 0;
    for (size_t k = 1; k < when.size(); ++k) {
        shortest = std::min(shortest, when[k] - when[k - 1]);
        longest = std::max(longest, when[k] - when[k - 1]);
    }
    EXPECT_GE(shortest, 90);
    EXPECT_LE(longest, 269);
}

TEST_F(ArenaFx, AFortyTickSplashFillsTheRowsCapacityAndItsMirrorIsFlippedInZ) {
    start_pfx_splash_ship();
    pfx* e = zyp_record(ship_splash_pfx);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(emitter(e)->pos.x, 55.0f);
    tick();
    EXPECT_EQ(e->instance.live_count, 0); // nothing while the countdown is out
    // The countdown in the user word is what turns births on. Writing it is all a burst needs, and
    // the effect itself runs it down to zero or below.
    e->user[SHIP_SPLASH_TIME_WORD].f = 40.0f;
    tick(40);
    EXPECT_EQ(e->instance.live_count, 200);
    EXPECT_LE(e->user[SHIP_SPLASH_TIME_WORD].f, 0.0f);
    // A second burst adds only as the first's particles age out.
    e->user[SHIP_SPLASH_TIME_WORD].f = 40.0f;
    tick(20);
    EXPECT_EQ(e->instance.live_count, 200);
    s32 clones = 0;
    // The mirror is a clone in the render list, with no particles of its own to count. Its object
    // needs both the scale flag and a z scale of -1, and exactly one clone may exist.
    for (qxptr* n = first_qxptr(&pfx_clone_render_list); n; n = next_qxptr(n)) {
        auto* c = reinterpret_cast<pfx_clone*>(n->object);
        auto* o = reinterpret_cast<qxobj*>(qxitem_get(&c->render_obj));
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->motion_flags & QXOBJ_SCALE);
        EXPECT_EQ(o->scale.z, -1.0f);
        EXPECT_EQ(o->scale.x, 1.0f);
        EXPECT_EQ(c->sort_bias, -10.0f);
        ++clones;
    }
    EXPECT_EQ(clones, 1);
}

TEST_F(ArenaFx, DebrisGoesOnceItsPreviousZIsMinus200OrLess) {
    start_pfx_debris();
    pfx* e = of(0x802C).at(0);
    tick();
    // Births are switched off so that the counts below come from the planted pieces alone.
    e->instance.spawn.birth_rate = 0;
    tick();
    // The last piece moves into the first's slot and is moved at once.
    plant(e, {{1, 0, -200.0f}, {2, 0, -199.9f}, {3, 0, -250.0f}, {4, 0, -10.0f}}, {0, 0, -0.5f});
    // Piece 1 at exactly -200 goes, and piece 4 takes slot 0 and moves from -10 to -10.5. Piece 2
    // at -199.9 passes the test and only then moves to -200.4. Piece 3 at -250 goes as the last
    // one, leaving two.
    tick();
    ASSERT_EQ(e->instance.live_count, 2);
    EXPECT_EQ(at(e, 0).x, 4.0f);
    EXPECT_FLOAT_EQ(at(e, 0).z, -10.5f);
    EXPECT_EQ(at(e, 1).x, 2.0f);
    EXPECT_FLOAT_EQ(at(e, 1).z, -200.4f);
    // Piece 2 now starts the run at -200.4, so it goes and piece 4 remains.
    tick();
    EXPECT_EQ(e->instance.live_count, 1);
}

// ---- the lava shrine ----

TEST_F(ArenaFx, ARockExactlyAtTheLavaLevelFallsOneMoreTickAndAMovedRockSplashesATickLater) {
    start_pfx_falling_rock_lavashrine();
    const std::vector<pfx*> rocks = of(0x801F);
    ASSERT_EQ(rocks.size(), 2u);
    pfx* far = rocks[0];
    ASSERT_EQ(far->user[ROCK_LAVA_LEVEL_WORD].f, -0.75f);
    pfx* drops = zyp_record(lava_splash_pfx);
    pfx* burst = zyp_record(fire_burst_pfx);
    ASSERT_TRUE(drops && burst);
    game_speed = 0.0f; // nothing moves and no rock is born: the test's rocks alone
    tick();
    game_speed = 1.0f;
    far->instance.spawn.birth_rate = 0;
    // The level is -0.75 and the test is strictly below it, on the height before the move. Rock 0
    // sits exactly on it and so falls to -0.83, while rocks 1 and 2 are already under.
    plant(far, {{0, -0.75f, 0}, {1, -2.0f, 0}, {2, -5.0f, 0}}, {0, -0.08f, 0}, 2.0f);
    tick();
    // Rock 1 splashed; rock 2, moved into its slot, was moved and is still below the lava. A rock
    // born meanwhile comes after them, high above.
    EXPECT_GE(far->instance.live_count, 2);
    EXPECT_FLOAT_EQ(at(far, 0).y, -0.83f);
    EXPECT_FLOAT_EQ(at(far, 1).y, -5.08f);
    EXPECT_EQ(burst->instance.live_count, 1);
    // One splash throws six drops and a single burst.
    EXPECT_EQ(drops->instance.live_count, 6);
    EXPECT_FLOAT_EQ(*field(burst, PFXRF_SIZE, 0), 6.0f); // three times the rock's size
    tick();
    // Rock 0 splashes; rock 2 moves into its slot and falls once more untested.
    EXPECT_EQ(burst->instance.live_count, 2);
    // The fall speeds up by 0.01 a tick after each move: rock 2 goes from -5.0 by 0.08 to -5.08,
    // then by 0.09 to -5.17.
    EXPECT_FLOAT_EQ(at(far, 0).y, -5.17f);
    tick();
    EXPECT_EQ(burst->instance.live_count, 3);
    // All three planted rocks have splashed by now, so anything left was born during the test and
    // is still high up.
    for (s32 i = 0; i < far->instance.live_count; ++i) EXPECT_GT(at(far, i).y, 30.0f);
}

// Both ends of the band are excluded: -80 and 35 are silent, -79.9 and 34.9 are heard. The splash
// is called directly, so no rock has to fall to the chosen z.
TEST_F(ArenaFx, ImpactsOutsideTheBandAreSilent) {
    start_pfx_falling_rock_lavashrine();
    record_sounds(true);
    struct Case {
        f32 z;
        bool heard;
    };
    for (const Case c : {Case{-80.0f, false}, Case{-79.9f, true}, Case{34.9f, true},
                         Case{35.0f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.z);
        requested().clear();
        spawn_lava_splash({0, -1, c.z}, 2.0f);
        ASSERT_EQ(requested().size(), c.heard ? 1u : 0u);
        if (c.heard) {
            EXPECT_TRUE(requested()[0] == 1355 || requested()[0] == 1356);
        }
    }
}

// One effect is created by hand because the start function makes two, and the second would take
// draws from the same generator. At speed 1.2, 40 / 1.2 is 33.3, truncated to 33.
TEST_F(ArenaFx, TheRockDrawIsOneInTruncFortyOverSpeedAndNoneAtSpeedZero) {
    pfx* e = nullptr;
    create_pfx(0x801F, 0x801F, pfx_falling_rock_run, &e, &truv_pfx_table[TRUV_FALLING_ROCK_LAVASHRINE]);
    ASSERT_NE(e, nullptr);
    emitter(e)->pos = {0, 40, -75};
    e->user[ROCK_LAVA_LEVEL_WORD].f = -1e30f; // none splashes
    e->user[ROCK_SIDE_WORD].f = -1.0f;
    record_sounds(true);
    game_speed = 1.2f;
    s32 births = 0;
    for (s32 t = 0; t < 300; ++t) {
        // The test makes the draw itself, then puts the generator back so that the tick draws the
        // same number. This holds only while the rock's draw is the first one in the tick; a new
        // random call ahead of it would break the prediction.
        const rng_state s = rng_state::save();
        const bool want = randu0(33) == 1;
        s.restore();
        const s32 before = e->instance.live_count;
        tick();
        ASSERT_EQ(e->instance.live_count - before, want ? 1 : 0) << t;
        births += want;
    }
    EXPECT_GT(births, 3);
    // An unchanged generator state shows that no draw is made at all at speed zero, where 40 /
    // speed would have no usable value.
    game_speed = 0.0f;
    const rng_state s = rng_state::save();
    tick(5);
    EXPECT_TRUE(rng_state::save() == s);
}

// State 1 is burning and state 0 waiting, both timed by the same word. With 1 left, a single tick
// ends the burn, puts the emitter on a vent from the table and loads the wait of 30. The new vent
// may be the same as the old one; only membership of the table is checked.
TEST_F(ArenaFx, AJetWhoseBurnRunsOutMovesWaitsThirtyTicksAndFlaresThirtyToFifty) {
    start_pfx_fire_jet_lavashrine();
    std::vector<pfx*> jets = of(0x8020);
    ASSERT_EQ(jets.size(), 3u);
    pfx* e = jets[0];
    ASSERT_EQ(e->user[JET_STATE_WORD].i, 1);
    e->user[JET_TIMER_WORD].f = 1.0f;
    tick();
    EXPECT_EQ(e->user[JET_STATE_WORD].i, 0);
    EXPECT_EQ(e->user[JET_TIMER_WORD].f, 30.0f);
    bool on_a_vent = false;
    for (const RwV3d& v : fire_jet_positions)
        on_a_vent |= emitter(e)->pos.x == v.x && emitter(e)->pos.z == v.z;
    EXPECT_TRUE(on_a_vent);
    s32 waited = 0;
    // The cap of 100 keeps a jet that never flares from hanging the test.
    while (e->user[JET_STATE_WORD].i == 0 && waited < 100) {
        tick();
        ++waited;
    }
    EXPECT_EQ(waited, 30);
    EXPECT_GE(e->user[JET_TIMER_WORD].f, 30.0f);
    EXPECT_LE(e->user[JET_TIMER_WORD].f, 50.0f);
}

TEST_F(ArenaFx, AJetRoarsOnlyWithinSevenUnitsOfTheCamera) {
    for (f32 d : {6.9f, 7.1f}) {
        SCOPED_TRACE(d);
        start_pfx_fire_jet_lavashrine();
        pfx* e = of(0x8020).at(0);
        qxobj* cam = frame_object();
        // The camera is set off along x alone, so d is the whole distance to this jet. A count of
        // exactly one also means that the other two jets stay silent.
        cam->pos = {emitter(e)->pos.x + d, emitter(e)->pos.y, emitter(e)->pos.z};
        qxitem_set(&camera_item, &cam->header);
        record_sounds(true);
        tick();
        const s32 roars = s32(std::count(requested().begin(), requested().end(), 1351u));
        EXPECT_EQ(roars, d < 7.0f ? 1 : 0);
        // The jets of this case must be gone before the next, or element 0 could be an old one.
        destroy_qxprocs_pid(0x8020);
        tick();
    }
}

// ---- the statue vomit ----

class Vomit : public ArenaFx {
  protected:
    // Puts a stream in its starting state: row marked live, 180 on the clock, no pool started yet,
    // and both flags raised. The barfing flag lasts as long as the stream, while the splatting
    // flag is held until the pool is over as well.
    pfx* stream(s32 row = 0) {
        pfx* e = nullptr;
        create_pfx(0x2043, 0x2032, pfx_buddah_barf_proc, &e, &pfx_table[6]);
        if (!e) return nullptr;
        emitter(e)->pos = buddah_positions[row].emitter;
        emitter(e)->motion_flags |= QXOBJ_POS_DIRTY;
        buddah_positions[row].live = 1;
        e->user[BARF_ROW_WORD].i = row;
        e->user[BARF_CLOCK_WORD].f = 180.0f;
        e->user[BARF_POOL_WORD].f = 0.0f;
        b_buddah_barfing = 1;
        b_buddah_splatting = 1;
        return e;
    }
    static u8 alpha(pfx* e, s32 i) { return alpha_of(colour(e, i)); }
};

// The clock loses one a run, so 180 ends the stream on run 180. Births stop after 125 runs, with
// 55 left, which is why other tests set the clock to 50 to get a stream that still moves its drops
// but adds none.
TEST_F(Vomit, AStreamPoursFor125TicksEndsOnIts180thRunAndStartsOnePool) {
    pfx* e = stream();
    ASSERT_NE(e, nullptr);
    const RwV3d mouth = buddah_positions[0].emitter;
    s32 runs = 0, pouring = 0;
    while (listed(e) && runs < 400) {
        tick();
        ++runs;
        bool fresh = false;
        // The stream's last tick removes it, so listed is asked again before its instance is read.
        // A drop within 0.09 of the mouth counts as born in this run, since older ones have
        // travelled further.
        for (s32 i = 0; listed(e) && i < e->instance.live_count; ++i) {
            const RwV3d p = at(e, i);
            fresh |= std::hypot(p.x - mouth.x, p.y - mouth.y, p.z - mouth.z) < 0.09f;
        }
        pouring += fresh;
        if (runs == 179) {
            EXPECT_TRUE(listed(e));
        }
    }
    EXPECT_EQ(runs, 180);
    EXPECT_EQ(pouring, 125);
    EXPECT_EQ(b_buddah_barfing, 0);
    EXPECT_EQ(buddah_positions[0].live, 0);
    EXPECT_EQ(of(0x2033).size(), 1u);
    EXPECT_EQ(b_buddah_splatting, 1);
}

TEST_F(Vomit, ADropBelowTheFloorGoesAndItsReplacementMovesInTheSamePassAndOnlyTheFirstStartsAPool) {
    pfx* e = stream();
    tick();
    e->user[BARF_CLOCK_WORD].f = 50.0f; // pouring over
    plant(e, {{-6, 1.0f, -14}, {-6, -0.1f, -14}, {-6, 1.5f, -14}}, {0, 0, 0}, 0.2f);
    // Drop 1 is below the floor and goes; drop 2 takes its slot and is moved in the same pass.
    // From rest it falls 0.002, from 1.5 to 1.498, and its size grows by 1.06 to 0.212.
    tick();
    ASSERT_EQ(e->instance.live_count, 2);
    EXPECT_FLOAT_EQ(at(e, 1).y, 1.498f);
    EXPECT_FLOAT_EQ(*field(e, PFXRF_SIZE, 1), 0.2f * 1.06f);
    EXPECT_EQ(e->user[BARF_POOL_WORD].f, 1.0f);
    const std::vector<pfx*> pools = of(0x2033);
    ASSERT_EQ(pools.size(), 1u);
    // Mouth + 6u on the floor, u the unit vector from the mouth to the target.
    const RwV3d c = emitter(pools[0])->pos;
    EXPECT_NEAR(c.x, -4.13f, 0.01f);
    EXPECT_EQ(c.y, 0.01f);
    EXPECT_NEAR(c.z, -9.47f, 0.01f);
    // The pool word is already 1, so this second landing removes the drop without starting another
    // pool.
    plant(e, {{-6, -0.5f, -14}});
    tick();
    EXPECT_EQ(e->instance.live_count, 0);
    EXPECT_EQ(of(0x2033).size(), 1u);
}

// Each fading splat loses one alpha a tick. A splat at 3 would reach 2 and ends the whole pool,
// even with the other still at 254, while one at 4 reaches 3 and the pool goes on.
TEST_F(Vomit, APoolEndsAsSoonAsOneFadingSplatWouldFallToAlphaTwo) {
    struct Case {
        u8 low;
        bool ends;
    };
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(int(c.low));
        b_buddah_barfing = 0;
        b_buddah_splatting = 1;
        pfx* pool = nullptr;
        create_pfx(0x2044, 0x2033, pfx_buddah_barf_splat_proc, &pool, &pfx_table[7]);
        ASSERT_NE(pool, nullptr);
        pool->user[BARF_POOL_WORD].f = 1.0f;
        pool->user[BARF_CLOCK_WORD].f = 0.0f;
        plant(pool, {{0, 0.01f, 0}, {1, 0.01f, 0}}, {}, 0.5f);
        u32 full = 0, low = 0;
        pfx_native_set_rgba(&full, 255, 255, 255, 255);
        pfx_native_set_rgba(&low, 255, 255, 255, c.low);
        // The field accessor returns a float pointer but the colour is packed bytes, so the bits
        // are copied, not converted.
        std::memcpy(field(pool, PFXRF_COLOR, 0), &full, 4);
        std::memcpy(field(pool, PFXRF_COLOR, 1), &low, 4);
        tick();
        EXPECT_EQ(listed(pool), !c.ends);
        EXPECT_EQ(b_buddah_splatting, c.ends ? 0 : 1);
        if (!c.ends) {
            EXPECT_EQ(alpha(pool, 0), 254);
            EXPECT_EQ(alpha(pool, 1), c.low - 1);
            EXPECT_EQ(pool->instance.live_count, 2); // no births once the stream has stopped
        }
        destroy_qxprocs_pid(0x2033);
        tick();
    }
}

// A splat grows by half its size each tick while it is under 0.675 / 1.5 = 0.45. From 0.07, four
// steps give 0.354, which still grows, and the fifth gives 0.532, which stops; a sixth would pass
// 0.675.
TEST_F(Vomit, SplatsGrowByHalfATickUpToTheirSizeAndAreBornOnlyWhileTheStreamRuns) {
    pfx* pool = nullptr;
    create_pfx(0x2044, 0x2033, pfx_buddah_barf_splat_proc, &pool, &pfx_table[7]);
    ASSERT_NE(pool, nullptr);
    emitter(pool)->pos = {-4.13f, 0.01f, -9.47f};
    pool->user[BARF_CLOCK_WORD].f = 180.0f;
    b_buddah_barfing = 1;
    b_buddah_splatting = 1;
    tick(12);
    ASSERT_GT(pool->instance.live_count, 5);
    for (s32 i = 0; i < pool->instance.live_count; ++i) {
        EXPECT_LE(size(pool, i), 0.675f);
        const RwV3d p = at(pool, i);
        EXPECT_LE(std::hypot(p.x + 4.13f, p.z + 9.47f), 1.0001f);
        EXPECT_EQ(alpha(pool, i), 255);
        EXPECT_EQ(*field(pool, PFXRF_ROTATION, i), buddah_positions[0].angle);
    }
    // The first splat stopped growing at 0.07 x 1.5^5, its first size at or above 0.675 / 1.5.
    EXPECT_NEAR(size(pool, 0), 0.07f * std::pow(1.5f, 5.0f), 1e-5f);
    // Only the flag changes here. The count staying equal means that nothing is born and that no
    // splat has yet gone.
    b_buddah_barfing = 0;
    const s32 n = pool->instance.live_count;
    tick(5);
    EXPECT_EQ(pool->instance.live_count, n);
}

// The splatting flag is normally cleared by the pool when it ends. If the pool cannot be created
// nobody else would clear it, so the stream has to. The pool word still becomes 1, and barfing
// stays set because the stream itself is running.
TEST_F(Vomit, AStreamThatCannotMakeItsPoolFreesTheHazard) {
    pfx* e = stream();
    ASSERT_NE(e, nullptr);
    tick();
    // Every effect the heaps can still hold.
    for (s32 k = 0; k < 5000; ++k) {
        pfx* f = nullptr;
        // Small idle effects are created until one fails, so the pool's own creation must fail
        // too.
        if (!create_pfx(0x2001, 0x2001, idle_run, &f, &pfx_table[7]) || !f) break;
    }
    e->user[BARF_CLOCK_WORD].f = 50.0f;
    plant(e, {{-6, -0.5f, -14}});
    tick();
    EXPECT_EQ(e->user[BARF_POOL_WORD].f, 1.0f);
    EXPECT_EQ(of(0x2033).size(), 0u);
    EXPECT_EQ(b_buddah_splatting, 0);
    EXPECT_EQ(b_buddah_barfing, 1);
}

// With its emitter gone the stream has no mouth to pour from and ends early. No pool exists at
// this point, so it must release both flags and its own row, here row 2, to show that the row
// comes from the user word.
TEST_F(Vomit, AStreamWhoseFrameObjectHasGoneEndsAndFreesTheHazard) {
    pfx* e = stream(2);
    tick();
    destroy_qxobj(emitter(e));
    tick(2);
    EXPECT_EQ(b_buddah_barfing, 0);
    EXPECT_EQ(b_buddah_splatting, 0);
    EXPECT_EQ(buddah_positions[2].live, 0);
}

} // namespace
