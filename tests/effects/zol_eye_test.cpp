// Fighter 21's eye glow and eye laser on hand-placed fighters run by the kernel's process walk.
#include "ZolFixture.h"

#include "effects/zol.h"
#include "effects/zol_eye.h"
#include "fight/game.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"

#include <vector>

namespace {

class ZolEye : public ZolTest {
  protected:
    // Fighter 2 fires at fighter 1: the laser starts in the struck fighter's context.
    void fire(qxobj* struck, qxobj* shooter) {
        plyr_obj = struck;
        his_obj = shooter;
        start_vrego_eye_laser();
    }
    // No particle and no emission left: the routine ends the effect on its next run.
    static void end_next_tick(pfx* e) {
        user_float<1>(e) = 0.0f;
        e->instance.live_count = 0;
    }
    static s32 count(u32 pid) {
        s32 n = 0;
        for (pfx* e : effects()) {
            const qxhdr* p = qxitem_get(&e->proc);
            n += p && reinterpret_cast<const qxproc*>(p)->pid == pid;
        }
        return n;
    }
};

TEST_F(ZolEye, GlowSitsAtTheEyeOnBone16sAxesFadesAndShrinks) {
    qxobj* me = fighter(1);
    qxbone& eye = me->bones[16];
    eye.pos = {0.2f, 1.6f, 0.1f};
    // A turned head: the glow follows the bone's own axes, not the world's.
    eye.world.right = {0, 0, -1};
    eye.world.up = {0, 1, 0};
    eye.world.at = {1, 0, 0};
    plyr_obj = me;
    start_vrego_eye_glow();
    pfx* e = zol_find(VREGO_EYE_GLOW_ID);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sort_bias, -1000.0f);
    EXPECT_EQ(e->instance.capacity, 9);
    EXPECT_EQ(user_obj(e), me);
    tick();
    ASSERT_EQ(e->instance.live_count, 1);
    const RwV3d p = pos(e, 0);
    // h - 0.035 x + 0.1 z + 0.058 y
    EXPECT_NEAR(p.x, 0.2f + 0.1f, 1e-5f);
    EXPECT_NEAR(p.y, 1.6f + 0.058f, 1e-5f);
    EXPECT_NEAR(p.z, 0.1f + 0.035f, 1e-5f);
    EXPECT_EQ(rgba(e, 0)[0], 255);
    EXPECT_EQ(rgba(e, 0)[1], 0);
    EXPECT_EQ(rgba(e, 0)[3], 150);
    EXPECT_FLOAT_EQ(*field(e, PFXRF_SIZE, 0), 0.11f);

    // At 50 Hz the fade is trunc(36) but the shrink stays 0.02 a tick; the position is kept.
    game_speed = 1.2f;
    tick();
    ASSERT_EQ(e->instance.live_count, 2);
    EXPECT_EQ(rgba(e, 0)[3], 150 - 36);
    EXPECT_FLOAT_EQ(*field(e, PFXRF_SIZE, 0), 0.09f);
    EXPECT_NEAR(pos(e, 0).x, p.x, 1e-6f);
    game_speed = 1.0f;
    // 150 falls by 30 a tick and dies at 40 or below: four glows overlap at the eye.
    tick(5);
    EXPECT_EQ(e->instance.live_count, 4);
}

TEST_F(ZolEye, GlowStopsWhileHiddenResumesAtOnceAndEndsWithItsFighter) {
    qxobj* me = fighter(1);
    plyr_obj = me;
    start_vrego_eye_glow();
    pfx* e = zol_find(VREGO_EYE_GLOW_ID);
    ASSERT_NE(e, nullptr);
    tick(6);
    ASSERT_EQ(e->instance.live_count, 4);
    me->state_flags |= QXOBJ_HIDDEN;
    tick();
    EXPECT_EQ(e->instance.live_count, 3); // the old ones fade on, nothing new
    tick(3);
    EXPECT_EQ(e->instance.live_count, 0);
    EXPECT_EQ(zol_find(VREGO_EYE_GLOW_ID), e); // the glow waits for him
    me->state_flags &= u8(~QXOBJ_HIDDEN);
    tick();
    EXPECT_EQ(e->instance.live_count, 1);
    qxhdr_destroy(&me->header);
    tick(2);
    EXPECT_EQ(zol_find(VREGO_EYE_GLOW_ID), nullptr);
}

TEST_F(ZolEye, LaserIsRefusedSilentlyWhileASearLives) {
    qxobj* struck = fighter(1);
    qxobj* shooter = fighter(2);
    record_sounds(true);
    fire(struck, shooter);
    EXPECT_EQ(requested(), std::vector<u32>{VREGO_LASER_SOUND});
    EXPECT_EQ(count(VREGO_LASER_SEAR_ID), 1);
    EXPECT_EQ(count(VREGO_LASER_SMOKE_ID), 1);
    tick();
    fire(struck, shooter);
    EXPECT_EQ(requested().size(), 1u); // no second sound
    EXPECT_EQ(count(VREGO_LASER_SEAR_ID), 1);
    EXPECT_EQ(count(VREGO_LASER_SMOKE_ID), 1);
    // Once the sear is gone the laser fires again, though the smoke still lives.
    end_next_tick(zol_find(VREGO_LASER_SEAR_ID));
    tick();
    ASSERT_EQ(find_qxproc_pid(VREGO_LASER_SEAR_ID), nullptr);
    fire(struck, shooter);
    EXPECT_EQ(requested().size(), 2u);
    EXPECT_EQ(count(VREGO_LASER_SEAR_ID), 1);
    EXPECT_EQ(count(VREGO_LASER_SMOKE_ID), 2);
}

TEST_F(ZolEye, BothHalvesComeOutAtTheShootersHeadWhateverTheStruckBone) {
    struct row {
        f32 struck_bone9_y, shooter_head_y;
    };
    for (const row r : {row{0.4f, 1.7f}, row{1.9f, 1.2f}}) {
        SCOPED_TRACE(r.struck_bone9_y);
        qxobj* struck = fighter(1);
        qxobj* shooter = fighter(2);
        struck->bones[9].pos = {0.5f, r.struck_bone9_y, 0.2f};
        struck->bones[9].world.at = {0, 0, -1}; // facing the shooter
        shooter->bones[16].pos = {0.0f, r.shooter_head_y, 3.0f};
        fire(struck, shooter);
        tick();
        struct half {
            u32 id;
            f32 ahead;
        };
        for (const half h : {half{VREGO_LASER_SEAR_ID, 0.15f}, half{VREGO_LASER_SMOKE_ID, 0.25f}}) {
            pfx* e = zol_find(h.id);
            ASSERT_NE(e, nullptr);
            EXPECT_FLOAT_EQ(user_float<3>(e), r.shooter_head_y + 0.05f);
            ASSERT_EQ(e->instance.live_count, 4);
            for (s32 i = 0; i < 4; ++i) {
                const RwV3d p = pos(e, i);
                EXPECT_FLOAT_EQ(p.y, r.shooter_head_y + 0.05f);
                EXPECT_FLOAT_EQ(p.x, 0.5f);
                EXPECT_FLOAT_EQ(p.z, 0.2f - h.ahead);
            }
        }
        // Sparks fly forward along bone 9's third axis.
        tick();
        EXPECT_LT(pos(zol_find(VREGO_LASER_SEAR_ID), 0).z, 0.2f - 0.15f);
        for (pfx* e : effects())
            end_next_tick(e);
        tick();
        qxhdr_destroy(&struck->header);
        qxhdr_destroy(&shooter->header);
    }
}

TEST_F(ZolEye, At50HzSparksFadeBy12AndSmokeWhitensBy3AfterTheirHolds) {
    qxobj* struck = fighter(1);
    fire(struck, fighter(2));
    pfx* sear = zol_find(VREGO_LASER_SEAR_ID);
    pfx* smoke = zol_find(VREGO_LASER_SMOKE_ID);
    ASSERT_NE(sear, nullptr);
    ASSERT_NE(smoke, nullptr);
    game_speed = 1.2f;
    tick();
    EXPECT_EQ(rgba(smoke, 0)[1], 100);
    tick();
    EXPECT_EQ(rgba(smoke, 0)[1], 103); // trunc(3.6)
    EXPECT_EQ(rgba(smoke, 0)[2], 103);
    EXPECT_EQ(rgba(smoke, 0)[0], 255);
    EXPECT_FLOAT_EQ(*field(smoke, PFXRF_SIZE, 0), 0.2f + 0.012f);
    // The sear holds for 5 ticks of time, then fades.
    while (user_float<2>(sear) > 0.0f)
        tick();
    EXPECT_EQ(rgba(sear, 0)[3], 255);
    tick();
    EXPECT_EQ(rgba(sear, 0)[3], 255 - 12);
    tick();
    EXPECT_EQ(rgba(sear, 0)[3], 255 - 24);
    // 100 + 3n reaches 253, where the rise stops: it never wraps past 255.
    tick(60);
    EXPECT_EQ(rgba(smoke, 0)[1], 253);
    EXPECT_EQ(rgba(smoke, 0)[2], 253);
    EXPECT_FLOAT_EQ(*field(smoke, PFXRF_SIZE, 0), 0.3f);
}

TEST_F(ZolEye, ARemovedSparksSlotTakesTheLastUnfadedAndBothHalvesEnd) {
    qxobj* struck = fighter(1);
    fire(struck, fighter(2));
    pfx* sear = zol_find(VREGO_LASER_SEAR_ID);
    ASSERT_NE(sear, nullptr);
    tick();
    user_float<1>(sear) = 0.0f; // no more births
    user_float<2>(sear) = 0.0f; // the hold is over
    sear->instance.live_count = 3;
    const u8 alphas[] = {200, 25, 100}; // the middle one fades to 15: at or below 20
    for (s32 i = 0; i < 3; ++i)
        rgba(sear, i)[3] = alphas[i];
    tick();
    ASSERT_EQ(sear->instance.live_count, 2);
    EXPECT_EQ(rgba(sear, 0)[3], 190);
    EXPECT_EQ(rgba(sear, 1)[3], 100); // moved in, updated without its own fade
    tick();
    EXPECT_EQ(rgba(sear, 1)[3], 90);
    // With the last particle gone each half ends; the smoke at the latest after its 300 ticks.
    for (s32 t = 0; t < 400 && (zol_find(VREGO_LASER_SEAR_ID) || zol_find(VREGO_LASER_SMOKE_ID));
         ++t)
        tick();
    EXPECT_EQ(zol_find(VREGO_LASER_SEAR_ID), nullptr);
    EXPECT_EQ(zol_find(VREGO_LASER_SMOKE_ID), nullptr);
}

} // namespace
