// Fighter 20's vomit and fighter 18's fly ball on fights of the built-in disc: where the vomit
// lands, when it starts to hurt, the computer's veto, an early launch, and the fly ball's fixed
// aim and swarm.
#include "effects/zol.h"
#include "effects/zol_surf.h"
#include "opponent/ai.h"
#include "pfx/qx_particle.h"
#include "tests/finishing/ProjectileFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using projtest::ProjectileFixture;

class VomitAndFlyBall : public ProjectileFixture {
  protected:
    // Player 2 moved to the distance from player 1 along the line between them.
    static void victim_at(f32 distance) {
        const RwV3d a = p1_obj->pos, b = p2_obj->pos;
        f32 dx = b.x - a.x, dz = b.z - a.z;
        const f32 l = std::sqrt(dx * dx + dz * dz);
        dx /= l;
        dz /= l;
        p2_obj->pos = {a.x + dx * distance, b.y, a.z + dz * distance};
        update_qxobj(p2_obj);
    }
    static f32 ground_from_p1(const RwV3d& p) {
        const f32 dx = p.x - p1_obj->pos.x, dz = p.z - p1_obj->pos.z;
        return std::sqrt(dx * dx + dz * dz);
    }
};

// 1.85 ahead toward where the opponent stood, on the floor, however far he is; a launch before
// the start routine has run aims it the same.
TEST_F(VomitAndFlyBall, TheVomitLands185AheadWhateverTheDistance) {
    fight(20, 19);
    for (const f32 d : {0.8f, 3.0f, 6.0f}) {
        for (const bool early : {false, true}) {
            SCOPED_TRACE(testing::Message() << "distance " << d << (early ? ", launched early" : ""));
            hold_still();
            victim_at(d);
            tra_projectile_pdata* t = throw_by([early] {
                plyr_start_vomit();
                if (early) plyr_launch_tra_projectile();
            });
            ASSERT_NE(t, nullptr);
            run(2);
            EXPECT_NEAR(ground_from_p1(t->target_pos), 1.85f, 1e-3f);
            EXPECT_EQ(t->target_pos.y, 0.0f);
            EXPECT_TRUE(run_until([&] { return obj_of(t)->pos.y == 0.0f; }, 40)) << "landed";
            ASSERT_TRUE(in_p1([] { plyr_kill_tra_projectile(); }));
            run(2);
        }
    }
}

// Harmless for its 30 ticks of travel, even through a victim on its path; at the landing point it
// hits on the first tick after it lands, unblockable and without damage.
TEST_F(VomitAndFlyBall, TheVomitHurtsOnlyOnceLanded) {
    fight(20, 19);
    victim_at(1.85f);
    tra_projectile_pdata* t = throw_by([] { plyr_start_vomit(); });
    ASSERT_NE(t, nullptr);
    s32 ticks = 0;
    ASSERT_TRUE(run_until(
        [&] {
            ++ticks;
            return live(PID_TRA_PROJECTILE) == 0;
        },
        60));
    EXPECT_GE(ticks, 30);
    EXPECT_LE(ticks, 33);
    EXPECT_EQ(p2_life, 1.0f) << "no damage";
}

// A computer victim set to avoid it stands in it untouched: the veto is asked on every tick of
// contact, and the hit comes on the tick the veto lifts.
TEST_F(VomitAndFlyBall, TheComputersVetoIsAskedEveryTick) {
    fight(20, 19);
    p2_pdata->computer_controlled = 1;
    victim_at(1.85f);
    g_DroneAI2.danger_expected = 1;
    tra_projectile_pdata* t = throw_by([] { plyr_start_vomit(); });
    ASSERT_NE(t, nullptr);
    run(45);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 1) << "vetoed";
    EXPECT_EQ(t->reaction, 152);
    g_DroneAI2.danger_expected = 0;
    run(1);
    EXPECT_EQ(t->state, TRA_DYING);
}

// Aimed at the opponent's position at the spawn: moving away does not turn it; a hit slows it,
// swells it toward 3.0 and fades it for 65 ticks.
TEST_F(VomitAndFlyBall, TheFlyBallKeepsItsAimAndSwarms) {
    fight(18, 19);
    const RwV3d aimed = p2_obj->pos;
    tra_projectile_pdata* t = throw_by([] { plyr_start_flyball(); });
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(run_until([&] { return t->state == TRA_FLYING; }, 5));
    const RwV3d v = obj_of(t)->vel;
    p2_obj->pos.x += 2.0f;
    update_qxobj(p2_obj);
    run(5);
    EXPECT_EQ(obj_of(t)->vel.x, v.x);
    EXPECT_EQ(obj_of(t)->vel.z, v.z);
    RwV3d d = {aimed.x - obj_of(t)->pos.x, 0.0f, aimed.z - obj_of(t)->pos.z};
    const f32 cross = d.x * v.z - d.z * v.x;
    EXPECT_NEAR(cross / (std::sqrt(d.x * d.x + d.z * d.z) * std::sqrt(v.x * v.x + v.z * v.z)), 0.0f,
                1e-3f)
        << "still along the spawn-time line";
    // Back in its path: the hit and the swarm.
    p2_obj->pos.x -= 2.0f;
    update_qxobj(p2_obj);
    ASSERT_TRUE(run_until([] { return p2_life < 1.0f; }, 200));
    EXPECT_NE(zol_find(KESHULT_FLYBALL_CLOUD_ID), nullptr) << "the swarm bursts into its cloud";
    run(10);
    const pfx* e = reinterpret_cast<const pfx*>(qxitem_get(&t->pfx));
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->instance.global_size, 2.0f);
    EXPECT_LT(e->instance.global_size, 3.0f);
    EXPECT_TRUE(run_until([] { return live(PID_TRA_PROJECTILE) == 0; }, 70));
}

} // namespace
