// The projectile process on a fight of the built-in disc: the distance test, the flight tests of
// the pre-wake hook by state and result, the veto and the spare-low rule, the life, publishing
// to the computer opponent, launch all and kill all, the quest attacks, and reactions given from
// a fighter's, a projectile's and a three-dimensional projectile's process.
#include "fight/moves.h"
#include "fight/reactions.h"
#include "tests/finishing/ProjectileFixture.h"

#include <gtest/gtest.h>

namespace {

using projtest::knocks;
using projtest::ProjectileFixture;

// ---- the distance test, alone ----

struct collision_case {
    const char* what;
    RwV3d s, t, p;
    s32 mode;
    f32 near_sq, far_sq, close_sq;
    f32 speed;
    s32 answer;
};

TEST(SimpleCollision, Answers) {
    const collision_case cases[] = {
        // near 0.2 grows to 0.288 at speed 1.2: a squared distance of 0.25 touches only then.
        {"0.25 at 1.0", {0, 0, 0}, {5, 0, 0}, {5.5f, 0, 0}, 0, 0.2f, 225, 0, 1.0f, 1},
        {"0.25 at 1.2", {0, 0, 0}, {5, 0, 0}, {5.5f, 0, 0}, 0, 0.2f, 225, 0, 1.2f, 0},
        {"0.29 at 1.2", {0, 0, 0}, {5, 0, 0}, {5.0f + 0.5386f, 0, 0}, 0, 0.2f, 225, 0, 1.2f, 1},
        {"below 1.0 it stays", {0, 0, 0}, {5, 0, 0}, {5.46f, 0, 0}, 0, 0.2f, 225, 0, 0.8f, 1},
        {"height is not measured", {0, 0, 0}, {5, 0, 0}, {5, 9, 0}, 0, 0.2f, 225, 0, 1.0f, 0},
        {"short", {0, 0, 0}, {5, 0, 0}, {2, 0, 0}, 0, 0.2f, 225, 0, 1.0f, 4},
        {"short, mode 1, near the start",
         {0, 0, 0},
         {5, 0, 0},
         {1, 0, 0},
         1,
         0.2f,
         225,
         4,
         1.0f,
         3},
        {"short, mode 1, past close", {0, 0, 0}, {5, 0, 0}, {3, 0, 0}, 1, 0.2f, 225, 4, 1.0f, 4},
        {"short, mode 0 never 3", {0, 0, 0}, {5, 0, 0}, {1, 0, 0}, 0, 0.2f, 225, 4, 1.0f, 4},
        {"passed within far", {0, 0, 0}, {5, 0, 0}, {9, 0, 0}, 0, 0.2f, 225, 0, 1.0f, 1},
        {"passed beyond far", {0, 0, 0}, {5, 0, 0}, {16, 0, 0}, 0, 0.2f, 225, 0, 1.0f, 2},
        {"sideways counts as travel", {0, 0, 0}, {5, 0, 0}, {0, 0, 6}, 0, 0.2f, 225, 0, 1.0f, 1},
        {"start at target, mode 1",
         {3, 0, 3},
         {3, 0, 3},
         {3.1f, 0, 3.1f},
         1,
         0.001f,
         225,
         9,
         1.0f,
         1},
        {"start at target, far", {3, 0, 3}, {3, 0, 3}, {30, 0, 3}, 1, 0.001f, 225, 900, 1.0f, 2},
        {"start at target, touching", {3, 0, 3}, {3, 0, 3}, {3, 0, 3}, 1, 0.2f, 225, 9, 1.0f, 0},
    };
    for (const collision_case& c : cases) {
        SCOPED_TRACE(c.what);
        game_speed = c.speed;
        EXPECT_EQ(simple_3d_projectile_collision(&c.s, &c.t, &c.p, c.mode, c.near_sq, c.far_sq,
                                                 c.close_sq),
                  c.answer);
    }
    game_speed = 1.0f;
}

// ---- a projectile family of the test's own ----

s32 g_hits = 0, g_dies = 0, g_launches = 0, g_veto = 0;

f32 t_fly() {
    return 1.0f;
}
f32 t_start() {
    return 1.0f;
}
f32 t_launch() {
    ++g_launches;
    tra_projectile->state = TRA_FLYING;
    jump_sleep(t_fly, 1.0f);
    return 1.0f;
}
f32 t_hit() {
    ++g_hits;
    jump_sleep(t_fly, 1.0f);
    return 1.0f;
}
f32 t_die() {
    ++g_dies;
    if (tra_projectile_obj) qxhdr_destroy(&tra_projectile_obj->header);
    return -1.0f;
}
s32 t_prehit(qxobj*) {
    return g_veto;
}

struct throw_args {
    s32 reaction = 192;
    s32 spare_low = 1;
    tra_prehit_fn prehit = nullptr;
    f32 life = 200.0f;
    s32 state = TRA_FLYING;
    f32 damage = 0.1f;
};

class ProjectileProcess : public ProjectileFixture {
  protected:
    void SetUp() override {
        ProjectileFixture::SetUp();
        g_hits = g_dies = g_launches = g_veto = 0;
        fight(4, 19);
    }
    tra_projectile_pdata* throw_one(const throw_args& a = {}) {
        tra_projectile_pdata* t = nullptr;
        EXPECT_TRUE(in_p1([&] {
            static const RwV3d none = {0, 0, 0};
            t = spawn_tra_projectile(0xA0F0, 0, t_start, t_launch, t_hit, t_die, plyr_obj, 24,
                                     &none, a.reaction, 0, a.spare_low, a.prehit, a.damage, 0.3f,
                                     a.life, 0.2f);
        }));
        if (t) t->state = a.state;
        item_ = {};
        if (t) qxitem_set(&item_, &t->header);
        return t;
    }
    bool alive() const { return qxitem_get(&item_) != nullptr; }
    // Passes with the projectile held at point p before each.
    void fly_at(tra_projectile_pdata* t, const RwV3d& p, s32 passes = 1) {
        for (s32 i = 0; i < passes && alive(); ++i) {
            if (qxobj* o = obj_of(t)) o->pos = p;
            run(1);
        }
    }
    qxitem item_ = {};
};

// Reaction 0: no test in state 2; in state 3 the obstacles are still knocked.
TEST_F(ProjectileProcess, WithoutAReactionOnlyThePassedStateKnocksObstacles) {
    const RwV3d at = along(1.0f);
    obstacle_at(at);
    tra_projectile_pdata* t = throw_one({.reaction = 0});
    ASSERT_NE(t, nullptr);
    fly_at(t, at, 3);
    EXPECT_EQ(g_hits, 0);
    EXPECT_EQ(knocks(), 0);
    EXPECT_EQ(p2_life, 1.0f);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u) << "nothing published";
    t->state = TRA_PAST;
    fly_at(t, at, 2);
    EXPECT_EQ(knocks(), 2);
    EXPECT_EQ(g_hits, 0);
    // With a reaction the obstacles are knocked in flight too.
    t->reaction = 192;
    t->state = TRA_FLYING;
    knocks() = 0;
    fly_at(t, along(0.5f), 1);
    obstacle_at(along(0.5f));
    fly_at(t, along(0.5f), 1);
    EXPECT_EQ(knocks(), 1);
}

// With spare low, a crouching victim lets it fly on; standing up inside it, he is hit.
TEST_F(ProjectileProcess, ACrouchingVictimIsPassedThenHitOnStandingUp) {
    tra_projectile_pdata* t = throw_one();
    ASSERT_NE(t, nullptr);
    for (u32 low : {ST_CROUCHED, ST_LOW_MOVE, ST_DUCK_BLOCK}) {
        SCOPED_TRACE(low);
        p2_pdata->state = low;
        fly_at(t, p2_obj->pos, 2);
        EXPECT_EQ(g_hits, 0);
        EXPECT_EQ(t->state, TRA_FLYING);
        EXPECT_EQ(p2_life, 1.0f);
    }
    p2_pdata->state = ST_NORMAL;
    fly_at(t, p2_obj->pos, 1);
    EXPECT_EQ(g_hits, 1);
    EXPECT_EQ(t->state, TRA_DYING);
    EXPECT_LT(p2_life, 1.0f);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
    // Without spare low the crouch does not help.
    tra_projectile_pdata* u = throw_one({.spare_low = 0});
    ASSERT_NE(u, nullptr);
    p2_pdata->state = ST_CROUCHED;
    xfer_proc(p2_proc, p_idle);
    fly_at(u, p2_obj->pos, 1);
    EXPECT_EQ(g_hits, 2);
}

// A veto leaves it flying, the in-flight word cleared for that tick; asked again each tick.
TEST_F(ProjectileProcess, ThePreHitVeto) {
    g_veto = 1;
    tra_projectile_pdata* t = throw_one({.prehit = t_prehit});
    ASSERT_NE(t, nullptr);
    fly_at(t, p2_obj->pos, 3);
    EXPECT_EQ(g_hits, 0);
    EXPECT_EQ(t->state, TRA_FLYING);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
    EXPECT_EQ(p2_life, 1.0f);
    g_veto = 0;
    fly_at(t, p2_obj->pos, 1);
    EXPECT_EQ(g_hits, 1);
}

// The life runs out in flight: the die routine in the same tick, the in-flight word cleared;
// the post-sleep counts the life and the age by the sleep times the game speed.
TEST_F(ProjectileProcess, TheLifeRunningOutInFlight) {
    game_speed = 1.2f;
    tra_projectile_pdata* t = throw_one({.life = 3.0f});
    ASSERT_NE(t, nullptr);
    fly_at(t, along(0.3f), 1);
    EXPECT_TRUE(alive());
    EXPECT_EQ(p1_pdata->projectile_in_flight, 1u);
    EXPECT_NEAR(t->life + t->age, 3.0f, 1e-5f);
    EXPECT_GT(t->age, 0.0f);
    fly_at(t, along(0.3f), 5);
    EXPECT_FALSE(alive());
    EXPECT_EQ(g_dies, 1);
    EXPECT_EQ(g_hits, 0);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
}

// Passed (result 1): the word cleared on every such tick, the state 3, the thrower's special
// move done; beyond 15 units (result 2) it is published again.
TEST_F(ProjectileProcess, PassingClearsTheWordAndFarAwayRepublishesIt) {
    tra_projectile_pdata* t = throw_one();
    ASSERT_NE(t, nullptr);
    fly_at(t, along(0.5f), 1);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 1u);
    EXPECT_FLOAT_EQ(p1_pdata->projectile_pos[0], along(0.5f).x);
    EXPECT_FLOAT_EQ(p1_pdata->projectile_pos[1], along(0.5f).z);
    p1_pdata->secondary_state = SEC_PROJECTILE_THROW;
    const f32 past = 1.0f + 1.5f / gap();
    for (s32 i = 0; i < 3; ++i) {
        fly_at(t, along(past), 1);
        EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
        EXPECT_EQ(t->state, TRA_PAST);
    }
    EXPECT_EQ(p1_pdata->state, ST_SPECIAL_MOVE);
    EXPECT_EQ(p1_pdata->secondary_state, 0u);
    EXPECT_EQ(trial_trace.collision.last_hit, 0);
    p1_pdata->state = ST_NORMAL;
    fly_at(t, along(16.0f / gap()), 2);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 1u);
    EXPECT_EQ(t->state, TRA_PAST);
    EXPECT_TRUE(alive());
    // Past the victim he can still walk into it.
    fly_at(t, p2_obj->pos, 1);
    EXPECT_EQ(g_hits, 1);
}

// While the thrower is in 0x4206 nothing is published, but the victim is still hit.
TEST_F(ProjectileProcess, SpecialMoveDoneIsNotPublishedButHits) {
    tra_projectile_pdata* t = throw_one();
    ASSERT_NE(t, nullptr);
    p1_pdata->state = ST_SPECIAL_MOVE;
    p1_pdata->projectile_pos[0] = p1_pdata->projectile_pos[1] = -99.0f;
    fly_at(t, along(0.5f), 2);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
    EXPECT_EQ(p1_pdata->projectile_pos[0], -99.0f);
    fly_at(t, p2_obj->pos, 1);
    EXPECT_EQ(g_hits, 1);
    EXPECT_LT(p2_life, 1.0f);
}

// A blocked hit while the thrower throws: the computer's block deadline and the thrower's
// special move done. Unblocked, neither.
TEST_F(ProjectileProcess, ABlockedThrowEndsTheSpecialMove) {
    g_min_time_in_block_for_drone = 0;
    tra_projectile_pdata* u = throw_one();
    ASSERT_NE(u, nullptr);
    p1_pdata->secondary_state = SEC_PROJECTILE_THROW;
    fly_at(u, p2_obj->pos, 1);
    ASSERT_EQ(g_hits, 1);
    EXPECT_EQ(p1_pdata->state, ST_NORMAL);
    EXPECT_EQ(g_min_time_in_block_for_drone, 0u);
    g_hits = 0;
    hold_still();
    tra_projectile_pdata* t = throw_one();
    ASSERT_NE(t, nullptr);
    p2_pdata->computer_controlled = 1;
    p2_pdata->state = ST_BLOCK;
    p1_pdata->secondary_state = SEC_PROJECTILE_THROW;
    g_min_time_in_block_for_drone = 0;
    u32 hit_tick = 0;
    if (qxobj* o = obj_of(t)) o->pos = p2_obj->pos;
    run(1, [&](s32) {
        hit_tick = exec_tick_ctr;
        return true;
    });
    ASSERT_EQ(g_hits, 1);
    EXPECT_EQ(p1_pdata->contact_result, 2u);
    EXPECT_EQ(p1_pdata->state, ST_SPECIAL_MOVE);
    EXPECT_EQ(g_min_time_in_block_for_drone, hit_tick + 10);
}

// A new throw ends the live projectiles at their next dispatch, but leaves one already dying;
// the list is empty afterwards and its nodes are back in the pool.
TEST_F(ProjectileProcess, KillAllLeavesTheDyingOne) {
    tra_projectile_pdata* a = throw_one({.state = TRA_FLYING});
    tra_projectile_pdata* b = throw_one({.state = TRA_DYING});
    ASSERT_TRUE(a && b);
    qxitem ia, ib;
    qxitem_set(&ia, &a->header);
    qxitem_set(&ib, &b->header);
    p1_pdata->projectile_in_flight = 1;
    qxproc* bp = nullptr;
    for (qxptr* n = first_qxptr(&p1_pdata->projectiles); n; n = next_qxptr(n))
        if (pdata_of_proc(reinterpret_cast<qxproc*>(n->object)) == &b->header)
            bp = reinterpret_cast<qxproc*>(n->object);
    ASSERT_NE(bp, nullptr);
    const qxproc_code b_code = bp->code;
    u32 returned = 0;
    ASSERT_TRUE(in_p1([&] {
        const u32 before = free_qxptr_count();
        plyr_kill_tra_projectile();
        returned = free_qxptr_count() - before;
    }));
    EXPECT_EQ(returned, 2u) << "the list's two nodes";
    EXPECT_EQ(p1_pdata->projectiles, nullptr);
    EXPECT_EQ(p1_pdata->projectile_in_flight, 0u);
    run(1);
    EXPECT_EQ(qxitem_get(&ia), nullptr);
    EXPECT_EQ(g_dies, 1);
    ASSERT_NE(qxitem_get(&ib), nullptr);
    EXPECT_EQ(bp->code, b_code);
}

// Launch all moves only the ones still at the bone.
TEST_F(ProjectileProcess, LaunchAllTakesOnlyThoseAtTheBone) {
    tra_projectile_pdata* a = throw_one({.state = TRA_AT_BONE});
    tra_projectile_pdata* b = throw_one({.state = TRA_FLYING});
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(in_p1([] { plyr_launch_tra_projectile(); }));
    run(1);
    EXPECT_EQ(g_launches, 1);
    EXPECT_EQ(a->state, TRA_FLYING);
}

// Reactions 197 and 196 register the quest's required attacks (3, 2) and (3, 3).
TEST_F(ProjectileProcess, TheQuestAttacks) {
    struct quest_case {
        s32 reaction;
        s32 code;
    };
    for (const quest_case& c : {quest_case{197, 2}, quest_case{196, 3}, quest_case{192, 0}}) {
        SCOPED_TRACE(c.reaction);
        trial_trace.attack = {};
        hold_still();
        tra_projectile_pdata* t = throw_one({.reaction = c.reaction});
        ASSERT_NE(t, nullptr);
        fly_at(t, p2_obj->pos, 1);
        ASSERT_EQ(g_hits > 0, true);
        g_hits = 0;
        EXPECT_EQ(trial_trace.collision.last_hit, 1);
        EXPECT_EQ(trial_trace.collision.last_side, p2_pdata->player_number);
        if (!c.code) {
            EXPECT_EQ(trial_trace.attack.count, 0u);
            continue;
        }
        EXPECT_EQ(trial_trace.attack.count, 1u);
        EXPECT_EQ(trial_trace.attack.last_player, p1_pdata->player_number);
        EXPECT_EQ(trial_trace.attack.last_attack, 3);
        EXPECT_EQ(trial_trace.attack.last_region, c.code);
    }
}

// The whole record starts cleared: a kill before the start routine finds no companion to
// touch (fighter 10's bolt thrown and ended in the same tick).
TEST_F(ProjectileProcess, AKillBeforeTheStartFindsAClearRecord) {
    tra_projectile_pdata* t = nullptr;
    ASSERT_TRUE(in_p1([&] {
        start_okthar_zap();
        t = newest();
        plyr_kill_tra_projectile();
    }));
    ASSERT_NE(t, nullptr);
    run(2);
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 0);
    EXPECT_EQ(live(PID_OKTHAR_ZAP), 0);
}

// ---- reactions from each kind of process ----

// The victim restarts in the reaction, with the same life loss, whoever gives it.
TEST_F(ProjectileProcess, AReactionFromEachKindOfProcess) {
    // From the fighter's own process.
    ASSERT_TRUE(in_p1([] { reaction_xfer_him(192, 0, 0.1f); }));
    const f32 from_fighter = 1.0f - p2_life;
    EXPECT_GT(from_fighter, 0.0f);
    EXPECT_NE(p2_proc->code, p_idle);
    EXPECT_EQ(p2_pdata->combo_hits, 1);
    // From a projectile's process.
    p2_life = 1.0f;
    hold_still();
    tra_projectile_pdata* t = throw_one({.damage = 0.1f});
    ASSERT_NE(t, nullptr);
    fly_at(t, p2_obj->pos, 1);
    ASSERT_EQ(g_hits, 1);
    EXPECT_FLOAT_EQ(1.0f - p2_life, from_fighter);
    EXPECT_NE(p2_proc->code, p_idle);
    EXPECT_EQ(p2_pdata->combo_hits, 1);
    EXPECT_EQ(plyr_pdata, nullptr) << "the fighter context is left";
    // From a three-dimensional projectile's process: the ice ball's reaction 120.
    hold_still();
    qxpdata_3d_projectile* d = nullptr;
    ASSERT_TRUE(in_p1([&] {
        RwV3d angles = {0, 0, 0};
        create_3d_projectile(24, -1, &angles, nullptr, p_3d_projectile_handler, &d, 0.0f);
        if (d) d->kind = ICEBALL_EXPLOSION_ROW;
    }));
    ASSERT_NE(d, nullptr);
    auto* o = reinterpret_cast<qxobj*>(qxitem_get(&d->obj));
    ASSERT_NE(o, nullptr);
    o->pos = p2_obj->pos;
    run(2);
    EXPECT_EQ(live(PID_3D_PROJECTILE), 0);
    EXPECT_NE(p2_proc->code, p_idle);
    EXPECT_EQ(p2_pdata->combo_hits, 1);
}

} // namespace
