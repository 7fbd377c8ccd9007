// Fighter 20's stomp dust and fighter 0's fire burst, created by their set-ups and fired
// through their handles, on a boned fighter object with the generator seeded.
#include "ZypFixture.h"

#include "effects/zyp_ground.h"
#include "effects/zyp_sine.h"
#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"

#include <cmath>
#include <memory>

namespace {

// Sets up two pairs of long-lived effects, a fast and a slow dust and a fire burst with its
// explosion, then fires them and reads the particles tick by tick. A set-up call creates a pair
// and stores it in global handles; a later firing finds the pair through those handles, moves its
// emitters to the point and arms more births, so set-up has to come first. The belly slam ring is
// the exception: it is made by its own call and returned. SetUp supplies the running fighter's
// record and object and the arena, which the effects read as globals, and TearDown empties the
// handles.
class GroundContact : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        build_sine_table();
        record_sounds(true);
        // The fixture owns the record and plyr_pdata only borrows it, so tests change fighter_id
        // or the exit floats through record_ and the effects' code sees the change.
        record_ = std::make_unique<qxpdata_plyr>();
        record_->fighter_id = 20;
        plyr_pdata = record_.get();
        plyr_obj = boned_object(12);
        // The heights 0.9 here and 0.1 on the feet are deliberately not 0, so the tests that
        // expect an emitter at y 0 show that the height was replaced and not copied.
        plyr_obj->pos = {1.0f, 0.9f, 2.0f};
        // Bones 10 and 11 differ in both x and z, which lets the mirrored test tell which foot was
        // used from the emitter's position alone.
        plyr_obj->bones[10].world.pos = {0.5f, 0.1f, 2.25f};
        plyr_obj->bones[11].world.pos = {1.5f, 0.1f, 1.75f};
        current_bgnd = 4;
    }
    void TearDown() override {
        record_sounds(false);
        // The handles are globals that outlive the fixture; left filled, they would carry one
        // test's effects into the next.
        for (qxitem* i : {&fast_stomp_proc_item, &fast_stomp_pfx_item, &slow_stomp_proc_item,
                          &slow_stomp_pfx_item, &fire_burst_proc_item, &fire_burst_pfx_item,
                          &explosion_proc_item, &explosion_pfx_item})
            qxitem_clear(i);
        ZypTest::TearDown();
    }
    // Gives null once the handle no longer resolves, so callers assert the result before reading
    // through it.
    static pfx* held(const qxitem& record) { return reinterpret_cast<pfx*>(qxitem_get(&record)); }
    static qxobj* emitter(pfx* e) { return reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj)); }
    // Ticks, each with whether the effect's live count grew in it.
    static std::vector<bool> births_per_tick(pfx* e, s32 n) {
        // A tick counts as a birth tick only if the live count rose over it. Births matched or
        // outnumbered by deaths in the same tick would read as false, so the result is exact only
        // while births lead.
        std::vector<bool> out;
        for (s32 t = 0; t < n; ++t) {
            const s32 before = e->instance.live_count;
            tick();
            out.push_back(e->instance.live_count > before);
        }
        return out;
    }
    static s32 count(const std::vector<bool>& v) {
        return s32(std::count(v.begin(), v.end(), true));
    }
    std::unique_ptr<qxpdata_plyr> record_;
};

TEST_F(GroundContact, TheSetUpFillsBothHandlesAndTheTablesTakeTheArenasDust) {
    struct Case {
        s32 arena;
        u8 r, g, b, a;
    };
    for (const Case c :
         {Case{1, 200, 200, 200, 128}, Case{4, 128, 128, 128, 128}, Case{8, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.arena);
        // The arena must be chosen before the set-up, because the set-up is what fills the shared
        // dust tables from it.
        current_bgnd = c.arena;
        start_pfx_stomp_dust_proc();
        pfx* fast = held(fast_stomp_pfx_item);
        pfx* slow = held(slow_stomp_pfx_item);
        ASSERT_TRUE(fast && slow && fast != slow);
        EXPECT_TRUE(alive(fast_stomp_proc_item) && alive(slow_stomp_proc_item));
        EXPECT_EQ(fast->instance.capacity, 200);
        EXPECT_FLOAT_EQ(stomp_dust_sizes[0], 0.25f);
        // Size grows in a straight line with age, by 5/41 of the starting size a tick: at age 40
        // the factor is 1 + 200/41, about 5.88, giving about 1.47.
        EXPECT_FLOAT_EQ(stomp_dust_sizes[40], 0.25f * (1.0f + 200.0f / 41.0f));
        u32 first = 0;
        pfx_native_set_rgba(&first, c.r, c.g, c.b, c.a);
        EXPECT_EQ(stomp_dust_alphas[0], first);
        // Alpha falls in a straight line and is cut to a whole number. With a starting alpha of
        // 128, age 20 gives 128 * (1 - 20/41) = 65.56, stored as 65.
        for (s32 a = 0; a <= STOMP_DUST_LIFE; ++a)
            EXPECT_EQ(alpha_of(stomp_dust_alphas[a]), u8(f32(c.a) * (1.0f - f32(a) / 41.0f))) << a;
        // An arena whose dust has alpha 0 raises invisible dust, from birth to the end.
        start_pfx_stomp_dust(plyr_obj);
        // Thirty ticks run well past the ten birth ticks of one stomp, so particles of many ages
        // are checked, not just new ones.
        tick(30);
        ASSERT_GT(fast->instance.live_count, 0);
        if (c.a == 0) {
            for (s32 i = 0; i < fast->instance.live_count; ++i)
                EXPECT_EQ(alpha_of(colour(fast, i)), 0);
        }
        // Ending the processes here lets the next arena start with no pair left over from this
        // one.
        for (pfx* e : {fast, slow})
            qxhdr_destroy(qxitem_get(&e->proc));
    }
}

// A fighter made again within a screen (a new round) sets his effects up again: one pair each.
TEST_F(GroundContact, ASetUpMadeAgainEndsThePairItsHandlesHeld) {
    // Three rounds would leave six effects of each kind if a set-up did not end the pair its
    // handles held.
    for (s32 k = 0; k < 3; ++k) {
        start_pfx_stomp_dust_proc();
        start_pfx_vezhrak_fire_burst_proc();
    }
    tick();
    s32 stomp = 0, fire = 0;
    for (pfx* e : effects()) {
        // Both effects of a pair run under the same process id, so one surviving pair counts as 2.
        const u32 pid = reinterpret_cast<qxproc*>(qxitem_get(&e->proc))->pid;
        stomp += pid == PID_STOMP_DUST;
        fire += pid == PID_VEZHRAK_FIRE_BURST;
    }
    EXPECT_EQ(stomp, 2);
    EXPECT_EQ(fire, 2);
    EXPECT_TRUE(alive(fast_stomp_pfx_item) && alive(explosion_pfx_item));
}

TEST_F(GroundContact, TheSlowDustHoldsStillForTenTicksAfterEachFiringWhileTheFastStartsAtOnce) {
    start_pfx_stomp_dust_proc();
    pfx* fast = held(fast_stomp_pfx_item);
    pfx* slow = held(slow_stomp_pfx_item);
    ASSERT_TRUE(fast && slow);
    tick();
    start_pfx_stomp_dust(plyr_obj);
    EXPECT_EQ(requested(), std::vector<u32>{u32(SND_STOMP)});
    // The delay is held in the effect's own user slots; the slow dust gets 10 ticks of it, and its
    // particles start at a third of the fast one's speed.
    EXPECT_EQ(slow->user[STOMP_DELAY].i, 10);
    EXPECT_EQ(fast->user[STOMP_SPEED].f, 0.3f);
    EXPECT_EQ(slow->user[STOMP_SPEED].f, 0.1f);
    EXPECT_EQ(fast->sort_bias, -1000.0f);
    for (s32 t = 1; t <= 10; ++t) {
        tick();
        // Twenty are born a tick, so the tenth tick reaches 200, exactly the capacity the set-up
        // gives.
        EXPECT_EQ(fast->instance.live_count, 20 * t) << t;
        EXPECT_EQ(slow->instance.live_count, 0) << t;
    }
    tick();
    EXPECT_EQ(slow->instance.live_count, 10);
    // Fired again: its ten particles stay where they stood, and the frame drawn on each frozen
    // tick holds them there.
    tick(3);
    start_pfx_stomp_dust(plyr_obj);
    // Positions and ages are copied out before ticking, since the pointers from field lead to live
    // particle data. Comparing by index works because no slow particle is born or dies during the
    // freeze.
    std::vector<RwV3d> at;
    std::vector<f32> ages;
    for (s32 i = 0; i < slow->instance.live_count; ++i) {
        const f32* p = field(slow, PFXRF_POSITION, i);
        at.push_back({p[0], p[1], p[2]});
        ages.push_back(age(slow, i));
    }
    const s32 live = slow->instance.live_count;
    for (s32 t = 1; t <= 10; ++t) {
        tick();
        ASSERT_EQ(slow->instance.live_count, live) << t;
        // The render frame is read as well as the particle data, because a frozen tick must still
        // hand over a full frame with the old positions.
        const pfx_render_frame* f = pfx_current_frame(slow);
        ASSERT_EQ(f->count, live);
        for (s32 i = 0; i < live; ++i) {
            const f32* p = pfx_f32_at(f->position, f->stride, i);
            EXPECT_EQ(p[0], at[size_t(i)].x);
            EXPECT_EQ(p[2], at[size_t(i)].z);
            EXPECT_EQ(age(slow, i), ages[size_t(i)]);
        }
    }
    // The eleventh tick after the firing is the first on which the slow dust gives birth again, as
    // after its first firing.
    tick();
    EXPECT_GT(slow->instance.live_count, live);
}

TEST_F(GroundContact, AMirroredFighterStompsAtBoneElevenAnUnmirroredOneAtBoneTen) {
    start_pfx_stomp_dust_proc();
    pfx* fast = held(fast_stomp_pfx_item);
    pfx* slow = held(slow_stomp_pfx_item);
    ASSERT_TRUE(fast && slow);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        // The mirrored flag on the running fighter's object is what am_i_flipped reports, and it
        // switches the stomp from bone 10 to bone 11.
        plyr_obj->state_flags = mirrored ? QXOBJ_MIRRORED : 0;
        ASSERT_EQ(am_i_flipped(), mirrored ? 1 : 0);
        start_pfx_stomp_dust(plyr_obj);
        const RwV3d foot = plyr_obj->bones[mirrored ? 11 : 10].world.pos;
        for (pfx* e : {fast, slow}) {
            const qxobj* o = emitter(e);
            EXPECT_EQ(o->pos.x, foot.x);
            EXPECT_EQ(o->pos.y, 0.0f);
            EXPECT_EQ(o->pos.z, foot.z);
            // No tick has run since the firing, so the frame's matrix must have been brought up to
            // date by the firing itself; births on the next tick then start at the new foot.
            EXPECT_EQ(RwFrameGetMatrix(o->frame)->pos.x, foot.x); // updated at once
        }
    }
}

TEST_F(GroundContact, StompsAddTenBirthTicksUpToTwenty) {
    start_pfx_stomp_dust_proc();
    pfx* fast = held(fast_stomp_pfx_item);
    ASSERT_TRUE(fast);
    // New dust rings out from the foot at 0.3 a tick, slowing by 0.95 a tick, on the floor.
    start_pfx_stomp_dust(plyr_obj);
    tick(5);
    ASSERT_EQ(fast->instance.live_count, 100);
    for (s32 i = 0; i < fast->instance.live_count; ++i) {
        const f32* v = velocity(fast, i);
        const f32 s = std::sqrt(v[0] * v[0] + v[2] * v[2]);
        // The slowing is applied once per whole tick of age, hence the floor: a particle aged 2
        // moves at 0.3 * 0.95 * 0.95, about 0.271.
        EXPECT_NEAR(s, 0.3f * std::pow(0.95f, std::floor(age(fast, i))), 1e-4f);
        EXPECT_EQ(v[1], 0.0f);
        EXPECT_EQ(field(fast, PFXRF_POSITION, i)[1], 0.125f);
    }
    // Five ticks left, then two stomps in one tick: 20, not 25 or 30.
    start_pfx_stomp_dust(plyr_obj);
    start_pfx_stomp_dust(plyr_obj);
    // The first stomp takes the 5 remaining ticks to 15, the second would take them to 25, and the
    // cap holds them at 20.
    EXPECT_EQ(fast->user[STOMP_BIRTH_TICKS].i, 20);
    tick(20);
    // The birth rate is still 20 on the last armed tick and drops to 0 only on the tick after, so
    // the two checks pin down the end exactly.
    EXPECT_EQ(fast->instance.spawn.birth_rate, 20);
    tick();
    EXPECT_EQ(fast->instance.spawn.birth_rate, 0);
}

TEST_F(GroundContact, TheBellySlamRingIsANewOneShotRingOnTheFloor) {
    pfx* ring = start_pfx_belly_slam_ring(plyr_obj);
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(alive(fast_stomp_pfx_item)); // not a held effect
    const qxobj* o = emitter(ring);
    // The ring is centred on the object's own position, not on a foot bone, with its height put to
    // 0.
    EXPECT_EQ(o->pos.x, 1.0f);
    EXPECT_EQ(o->pos.y, 0.0f);
    EXPECT_EQ(o->pos.z, 2.0f);
    EXPECT_EQ(ring->user[STOMP_BIRTH_TICKS].i, 10);
    EXPECT_EQ(ring->user[STOMP_DELAY].i, 0);
    EXPECT_EQ(count(births_per_tick(ring, 60)), 10);
    EXPECT_TRUE(alive(ring->proc)); // it runs on, empty, until the screen changes
    EXPECT_EQ(ring->instance.live_count, 0);
    EXPECT_EQ(start_pfx_belly_slam_ring(nullptr), nullptr);
}

TEST_F(GroundContact, TheFireBurstIsBornOnTwentyTicksAfterAFiringAndUpToFortyAfterSeveral) {
    record_->fighter_id = 0;
    start_pfx_vezhrak_fire_burst_proc();
    pfx* burst = held(fire_burst_pfx_item);
    pfx* blast = held(explosion_pfx_item);
    ASSERT_TRUE(burst && blast && burst != blast);
    EXPECT_EQ(burst->instance.flipbook.loop, 0); // the flame holds its last cell
    tick(3);
    // A fire burst that has been set up but not fired keeps running without giving birth.
    EXPECT_EQ(burst->instance.live_count, 0);
    const RwV3d at = {4.0f, 9.0f, -3.0f};
    start_pfx_vezhrak_fire_burst(&at);
    EXPECT_EQ(requested(), std::vector<u32>{u32(SND_FIRE_BURST)});
    EXPECT_EQ(emitter(burst)->pos.y, 0.0f);
    EXPECT_EQ(emitter(blast)->pos.x, 4.0f);
    EXPECT_EQ(count(births_per_tick(burst, 60)), 20);
    tick(60); // the first burst's flames have gone
    ASSERT_EQ(burst->instance.live_count, 0);
    for (s32 k = 0; k < 3; ++k)
        start_pfx_vezhrak_fire_burst(&at);
    // Three firings in one tick would add up to 60. The burst's timer stops at 40, while the
    // explosion's stays at the 20 of a single firing.
    EXPECT_EQ(zyp_emission_timer(burst), 40.0f);
    EXPECT_EQ(zyp_emission_timer(blast), 20.0f);
    const std::vector<bool> b = births_per_tick(burst, 80);
    EXPECT_EQ(count(b), 40);
    // Index 39 is the fortieth tick, the last that the timer of 40 covers; index 40 must bring no
    // births.
    EXPECT_TRUE(b[39] && !b[40]);
    // The explosion's ring lies low around the point, half transparent.
    start_pfx_vezhrak_fire_burst(&at);
    tick();
    ASSERT_GT(blast->instance.live_count, 0);
    const s32 last = blast->instance.live_count - 1;
    EXPECT_EQ(field(blast, PFXRF_POSITION, last)[1], 0.175f);
    EXPECT_EQ(alpha_of(colour(blast, last)), 128);
}

TEST_F(GroundContact, StaleHandlesDoNothingAndAGoneEmitterEndsItsEffect) {
    start_pfx_stomp_dust_proc();
    record_->fighter_id = 0;
    start_pfx_vezhrak_fire_burst_proc();
    pfx* fast = held(fast_stomp_pfx_item);
    pfx* slow = held(slow_stomp_pfx_item);
    pfx* blast = held(explosion_pfx_item);
    ASSERT_TRUE(fast && slow && blast);
    // The slow dust's emitter gone: the fast one fires, the slow one ends, no sound.
    qxhdr_destroy(&emitter(slow)->header);
    start_pfx_stomp_dust(plyr_obj);
    EXPECT_EQ(fast->user[STOMP_BIRTH_TICKS].i, 10);
    EXPECT_FALSE(alive(slow_stomp_proc_item) || alive(slow_stomp_pfx_item));
    EXPECT_TRUE(requested().empty());
    // The fast handles stale: nothing at all.
    qxitem_clear(&fast_stomp_proc_item);
    start_pfx_stomp_dust(plyr_obj);
    EXPECT_EQ(fast->user[STOMP_BIRTH_TICKS].i, 10);
    // The explosion's handles stale: the burst fires alone and silently.
    qxitem_clear(&explosion_pfx_item);
    const RwV3d at = {1.0f, 0.0f, 1.0f};
    start_pfx_vezhrak_fire_burst(&at);
    EXPECT_EQ(zyp_emission_timer(held(fire_burst_pfx_item)), 20.0f);
    EXPECT_EQ(zyp_emission_timer(blast), 0.0f);
    EXPECT_TRUE(requested().empty());
    // The burst's emitter gone: it ends.
    qxhdr_destroy(&emitter(held(fire_burst_pfx_item))->header);
    start_pfx_vezhrak_fire_burst(&at);
    EXPECT_FALSE(alive(fire_burst_proc_item));
    // By now the burst has ended and its handles no longer resolve; this firing and the one with a
    // null point must simply return.
    start_pfx_vezhrak_fire_burst(&at);
    start_pfx_vezhrak_fire_burst(nullptr);
}

TEST_F(GroundContact, TruvFunctionFiresTheRunningFightersEffectsInAnyArena) {
    start_pfx_stomp_dust_proc();
    start_pfx_vezhrak_fire_burst_proc();
    // The two exit floats carry the point of the fire burst, x in the first and z in the second;
    // the height comes out as 0.
    record_->exit_float_1 = 4.5f;
    record_->exit_float_2 = -6.0f;
    for (s32 arena : {0, 9}) {
        current_bgnd = arena;
        // The recorded sounds are emptied for each arena, so the comparison below covers one pass
        // and also checks the order, stomp first.
        requested().clear();
        truv_function(3);
        truv_function(4);
        EXPECT_EQ(requested(), (std::vector<u32>{u32(SND_STOMP), u32(SND_FIRE_BURST)}));
    }
    const qxobj* o = emitter(held(explosion_pfx_item));
    EXPECT_EQ(o->pos.x, 4.5f);
    EXPECT_EQ(o->pos.y, 0.0f);
    EXPECT_EQ(o->pos.z, -6.0f);
}

} // namespace
