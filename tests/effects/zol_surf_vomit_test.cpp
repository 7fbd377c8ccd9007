// Fighters 18, 19 and 20's effects in fights on the built-in disc: the fly-ball cloud, the ice
// surf with its end, the charge mist cut short or not, the belly slam's two ring bursts at 60
// and 50 Hz, and the vomit's drops, its one splat at the point fixed at the start and the chunks.
#include "EffectFixture.h"

#include "effects/zol_surf.h"
#include "effects/zol_vomit.h"
#include "rig/bone_hierarchy.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Fixture for these effects in real fights. Tests start an effect in a fighter's context, then
// watch its particles pass by pass from the callback given to run().
class ZolSurfVomit : public zoltest::FighterEffects {
  protected:
    // The particles of the id born in the last pass (age 0 after their birth tick).
    static std::vector<zoltest::particle_view> newborn(u32 id) {
        std::vector<zoltest::particle_view> out;
        for (const zoltest::particle_view& p : zoltest::particles_of(id))
            if (p.age == 0.0f) out.push_back(p);
        return out;
    }
};

TEST_F(ZolSurfVomit, TheFlyBallCloudIs500BrownParticlesInFiveTicksOnADriftingObject) {
    start_effects_fight({.p1_fighter = 18, .p2_fighter = 0, .seed = 3});
    // A separate object stands in for the ball, so the test sets the exact position and velocity
    // the cloud takes over.
    qxobj* ball = lone_object({0.3f, 1.0f, 0.0f});
    ball->vel = {0.05f, 0.0f, 0.0f};
    start_keshult_flyball_explode(p1_pdata, ball);
    pfx* e = zol_find(KESHULT_FLYBALL_CLOUD_ID);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->instance.flipbook.loop, 1);
    qxobj* own = zol_emitter_obj(e);
    ASSERT_NE(own, nullptr);
    std::vector<s32> live;
    std::vector<f32> x;
    run(8, [&](s32) {
        // Sampled after each pass, so live[0] is the count after the first birth tick: 100 a tick
        // gives 500 at live[4].
        live.push_back(zoltest::live_of(KESHULT_FLYBALL_CLOUD_ID));
        x.push_back(own->pos.x);
        // ADD_FAILURE reports a wrong colour without ending the run, so the later samples are
        // still taken.
        for (const zoltest::particle_view& p : zoltest::particles_of(KESHULT_FLYBALL_CLOUD_ID))
            if (p.rgba[0] != 106 || p.rgba[1] != 81 || p.rgba[2] != 28) ADD_FAILURE() << "colour";
        return true;
    });
    EXPECT_EQ(live[0], 100);
    EXPECT_EQ(live[4], 500);
    EXPECT_EQ(live[7], 500) << "no births after the fifth tick";
    // The object drifts on along the ball's path, slowing by 0.88 a tick.
    EXPECT_NEAR(x[0], 0.3f + 0.05f * 0.88f, 1e-5f);
    // The speed is cut before the move: the first step is 0.05 * 0.88 = 0.044 and the second 0.044
    // * 0.88 = 0.03872.
    EXPECT_NEAR(x[1] - x[0], 0.05f * 0.88f * 0.88f, 1e-5f);
    // The ball goes before the cloud does; the cloud must still end by itself within 130 passes.
    qxhdr_destroy(&ball->header);
    ASSERT_TRUE(run_until([] { return !zol_find(KESHULT_FLYBALL_CLOUD_ID); }, 130));
}

TEST_F(ZolSurfVomit, TheSurfFreezesTheVictimAlternatesSetsAndLetsHimGoOnlyIfStillHeld) {
    start_effects_fight({.p1_fighter = 19, .p2_fighter = 0, .seed = 3});
    // Twice: the victim held to the end, then one who was put in another state meanwhile.
    for (const u32 meanwhile : {VOLKRASH_SURF_STATE, 0x4000u}) {
        SCOPED_TRACE(meanwhile);
        as_fighter(p1_pdata, [] { vordask_function(3); });
        pfx* surf = zol_find(VOLKRASH_SURF_ID);
        ASSERT_NE(surf, nullptr);
        ASSERT_NE(zol_find(VOLKRASH_SURF_SMOKE_ID), nullptr);
        EXPECT_TRUE(surf->instance.iflags & PFXI_FIXED_AXES) << "flat on the floor";
        EXPECT_FLOAT_EQ(surf->instance.z_nudge, -0.05f);
        EXPECT_EQ(p2_pdata->state, VOLKRASH_SURF_STATE);
        EXPECT_TRUE(p2_pdata->plyr_flags & PLYR_FLAG_FROZEN);
        EXPECT_EQ(plyr_pdata, nullptr) << "the active fighter restored";
        std::vector<s32> sets;
        bool flat = true;
        run(20, [&](s32) {
            // The word that selects the set of emission points. It must differ from the pass
            // before each time.
            sets.push_back(user_int<0>(surf));
            for (const zoltest::particle_view& p : zoltest::particles_of(VOLKRASH_SURF_ID))
                flat &= p.pos.y == 0.01f;
            return true;
        });
        EXPECT_TRUE(flat);
        for (size_t i = 1; i < sets.size(); ++i) EXPECT_NE(sets[i], sets[i - 1]) << i;
        // In the first round this writes back the state he already has; in the second it stands
        // for another move having taken him over.
        p2_pdata->state = meanwhile;
        ASSERT_TRUE(run_until([] { return !zol_find(VOLKRASH_SURF_ID); }, 200));
        // The end of the surf clears the state to 0 only if it still finds its own state there. A
        // victim at 0x4000 keeps 0x4000.
        EXPECT_EQ(p2_pdata->state, meanwhile == VOLKRASH_SURF_STATE ? 0u : meanwhile);
        // The smoke can outlast the surf. It has to be gone before the next round, or zol_find
        // could return the old one.
        run_until([] { return !zol_find(VOLKRASH_SURF_SMOKE_ID); }, 200);
        p2_pdata->state = 0;
    }
}

// The three cases are an uncut charge, one cut by a contact and one cut by a freeze. Both cuts at
// pass 10 leave 20 more ticks of births, so the last birth is at pass 30.
TEST_F(ZolSurfVomit, TheChargeMistEmits100TicksOr20MoreAfterAContactOrAFreeze) {
    start_effects_fight({.p1_fighter = 19, .p2_fighter = 0, .seed = 3});
    struct cut {
        s32 at; // the pass of the contact, 0 never
        bool frozen;
        s32 last_birth;
    };
    for (const cut& c : {cut{0, false, 100}, cut{10, false, 30}, cut{10, true, 30}}) {
        SCOPED_TRACE(c.at);
        as_fighter(p1_pdata, [] { vordask_function(2); });
        EXPECT_EQ(volkrash_charge_running, 1);
        EXPECT_NE(find_qxproc_pid(PID_SHAKE_CAMERA), nullptr);
        s32 last_birth = 0;
        // With no cut there is nothing to see stop, so the flag starts true and that case passes
        // this check untested.
        bool shake_stopped_at_cut = c.at == 0;
        run(140, [&](s32 pass) {
            if (c.at && pass == c.at) {
                if (c.frozen)
                    p1_pdata->plyr_flags |= PLYR_FLAG_FROZEN;
                else
                    p1_pdata->contact_result = 1;
            }
            // Looked at one pass after the cut: the shake stops at once, while the mist goes on
            // for its 20 ticks.
            if (c.at && pass == c.at + 1) shake_stopped_at_cut = !find_qxproc_pid(PID_SHAKE_CAMERA);
            // Overwritten in each pass that has births, so it ends as the last such pass. The 140
            // passes leave room to notice births after the expected end.
            if (!newborn(VOLKRASH_CHARGE_MIST_ID).empty()) last_birth = pass;
            return true;
        });
        EXPECT_EQ(last_birth, c.last_birth);
        EXPECT_TRUE(shake_stopped_at_cut);
        // The cut's marks are taken off again so the next case starts unfrozen and without a
        // contact. The cast is there because ~ widens the flag to int.
        p1_pdata->plyr_flags &= u8(~PLYR_FLAG_FROZEN);
        p1_pdata->contact_result = 0;
        ASSERT_TRUE(run_until([] { return !zol_find(VOLKRASH_CHARGE_MIST_ID); }, 200));
        EXPECT_EQ(volkrash_charge_running, 0);
        EXPECT_EQ(find_qxproc_pid(PID_SHAKE_CAMERA), nullptr);
    }
}

TEST_F(ZolSurfVomit, TheBellySlamsSecondRingsFollowTheirDelayAt60And50Hz) {
    for (const f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        if (speed != 1.0f) {
            // The second speed needs a new fight, while the first uses the one the framework has
            // already set up.
            TearDown();
            SetUp();
        }
        start_effects_fight({.game_speed = speed, .p1_fighter = 20, .p2_fighter = 0, .seed = 3});
        as_fighter(p1_pdata, [] { vordask_function(1); });
        // Both bursts exist from the start, the second one waiting out its delay. The checks take
        // them in list order, two[0] being the one that emits first.
        const std::vector<const pfx*> two = zoltest::effects_of(FATMAN_BELLY_SLAM_ID);
        ASSERT_EQ(two.size(), 2u);
        // Copied before the run, so births are measured from where the opponent stood when the
        // slam started.
        const RwV3d centre = obj_of(p2_pdata)->pos;
        s32 first_at = -1, second_at = -1, first_most = 0, second_most = 0;
        bool on_opponent = true;
        run(70, [&](s32 pass) {
            const s32 a = two[0]->instance.live_count, b = two[1]->instance.live_count;
            if (a && first_at < 0) first_at = pass;
            if (b && second_at < 0) second_at = pass;
            first_most = std::max(first_most, a);
            second_most = std::max(second_most, b);
            // Only particles born in this pass are tested, since older ones have already moved off
            // the ring of radius 0.2.
            for (const zoltest::particle_view& p : newborn(FATMAN_BELLY_SLAM_ID))
                on_opponent &= p.pos.y == 0.0f &&
                               std::fabs(std::hypot(p.pos.x - centre.x, p.pos.z - centre.z) - 0.2f) < 0.05f;
            return true;
        });
        EXPECT_EQ(first_at, 1);
        // 50 ticks later at 60 Hz; 42 at 50 Hz, where the delay falls by 1.2 a tick.
        EXPECT_EQ(second_at - first_at, speed == 1.0f ? 50 : 42);
        EXPECT_EQ(first_most, 60);
        EXPECT_GE(second_most, 250);
        EXPECT_TRUE(on_opponent) << "round the opponent, on the floor";
    }
}

TEST_F(ZolSurfVomit, TheVomitMakesOneSplatAtThePointFixedAtItsStart) {
    start_effects_fight({.p1_fighter = 20, .p2_fighter = 0, .seed = 3});
    as_fighter(p1_pdata, [] { vordask_function(0); });
    pfx* barf = zol_find(FATMAN_BARF_ID);
    ASSERT_NE(barf, nullptr);
    // Copied before he turns, so the splat is later compared with the aim fixed at the start.
    const RwV3d point = user_point(barf);
    EXPECT_FLOAT_EQ(point.y, 0.01f);
    // He turns away at once: the splat stays where it was aimed.
    qxobj* me = obj_of(p1_pdata);
    // Half a turn, about pi radians: a splat aimed only when it is made would land behind him.
    const RwV3d angles = {0.0f, me->ang.y + 3.14159f, 0.0f};
    move_player(me, &me->pos, &angles);
    s32 drops = 0, slow = 0, splats_most = 0;
    run(120, [&](s32) {
        for (const zoltest::particle_view& p : newborn(FATMAN_BARF_ID)) {
            ++drops;
            // Adds 1 for each drop born at the small size. The exact comparison works because the
            // drop is read in its birth pass.
            slow += p.size == 0.05f;
        }
        // Tracks the most splats alive at once, so a second one made while the first still lives
        // is caught even if it ends before the run does.
        splats_most = std::max(splats_most, s32(zoltest::effects_of(FATMAN_BARF_SPLAT_ID).size()));
        return true;
    });
    EXPECT_EQ(drops, 270) << "10 a tick for 27 ticks";
    EXPECT_GT(slow, 10) << "about one in ten is a slow small drop";
    EXPECT_LT(slow, 50);
    // The drops must share a single splat, however many of them fall.
    ASSERT_EQ(splats_most, 1);
    const std::vector<const pfx*> splat = zoltest::effects_of(FATMAN_BARF_SPLAT_ID);
    ASSERT_EQ(splat.size(), 1u);
    const qxobj* at = zol_emitter_obj(splat[0]);
    ASSERT_NE(at, nullptr);
    EXPECT_FLOAT_EQ(at->pos.x, point.x);
    EXPECT_FLOAT_EQ(at->pos.z, point.z);
    EXPECT_NE(zol_find(FATMAN_BARF_STEAM_ID), nullptr);
    EXPECT_NE(zol_find(FATMAN_BARF_CHUNKS_ID), nullptr);
    for (const zoltest::particle_view& p : zoltest::particles_of(FATMAN_BARF_SPLAT_ID))
        EXPECT_LE(std::hypot(p.pos.x - point.x, p.pos.z - point.z), 0.7001f);
}

TEST_F(ZolSurfVomit, ChunksBounceOnTheFloorButFallOnOutsideTheArena) {
    start_effects_fight({.p1_fighter = 20, .p2_fighter = 0, .seed = 3});
    qxobj* me = obj_of(p1_pdata);
    const f32 inside[3] = {0.0f, 0.01f, 0.0f};
    // Two units past the arena's edge, at the same height as the inside point, so only the missing
    // floor can make a difference.
    const f32 outside[3] = {arena_radius + 2.0f, 0.01f, 0.0f};
    for (const f32* at : {inside, outside}) {
        SCOPED_TRACE(at[0]);
        start_pfx_fatman_barf_splat_proc(at, me);
        // Starts at floor level, so only positions below 0 lower it.
        f32 lowest = 0.0f;
        run(60, [&](s32) {
            for (const zoltest::particle_view& p : zoltest::particles_of(FATMAN_BARF_CHUNKS_ID))
                lowest = std::min(lowest, p.pos.y);
            return true;
        });
        // Compares pointers, not coordinates, to tell which of the two points this round used.
        if (at == inside)
            EXPECT_GT(lowest, -0.2f) << "thrown back up from the floor";
        else
            EXPECT_LT(lowest, -1.0f) << "no floor out there";
        // Zeroing this user word ends the three effects early. Otherwise chunks left from the
        // inside round would be counted in the outside one. The list gives const pointers, hence
        // the cast.
        for (u32 id : {FATMAN_BARF_SPLAT_ID, FATMAN_BARF_STEAM_ID, FATMAN_BARF_CHUNKS_ID})
            for (const pfx* e : zoltest::effects_of(id)) const_cast<pfx*>(e)->user[PFX_USER_FLOAT].f = 0.0f;
        // Two passes let the effects see the zeroed word and go before the next round starts.
        run(2);
    }
}

} // namespace
