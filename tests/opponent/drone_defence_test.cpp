// The computer opponent's defence and opportunity watchers in a real fight (player 1 human,
// player 2 the computer, arena 22), called directly as player 2 with injected draws: the blocking
// decision, the special-move reactions by code, the block timing and the watchers' follow-ups.
#include "effects/zyp.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/vyk.h"
#include "fight/joy_attack.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "opponent/ai_defence.h"
#include "opponent/ai_attack.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "tests/fight/FightFixture.h"
#include "tests/opponent/Draws.h"
#include "tests/opponent/PlayerTwo.h"
#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

namespace {
using drawtest::inject_randu0;

class DroneDefence : public fighttest::FightFixture {
  protected:
    void TearDown() override {
        setDroneOverrideSwitch(0, nullptr);
        inverse_game_speed = 1.0f;
        game_speed = 1.0f;
        demo_fight = 0;
        f_galdreth_available = 0;
        FightFixture::TearDown();
    }
    void fight() {
        fighttest::fight_setup s;
        s.humans = 1;
        s.round_time = 99;
        s.arena = 22;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        ASSERT_TRUE(run_until([] { return p2_proc && p2_proc->code == drone_loop; }, 60));
    }
    // A computer at the level and setting, 1.0 from an opponent who faces it and attacks.
    static DroneAI& computer(s32 level, u32 setting = CPU_MEDIUM) {
        DroneAI& rec = g_DroneAI2;
        rec.level = level;
        rec.setting = setting;
        rec.rung = 5;
        rec.ai_state = AI_PASSIVE;
        rec.dist_sq = 1.0f;
        rec.blocking = rec.reaction_pending = rec.pending_code = 0;
        rec.blocks_in_a_row = 0;
        rec.watcher_fn = nullptr;
        p2_pdata->block_disabled = 0;
        p2_pdata->block_disabled_until = 0;
        p2_pdata->state = 0;
        p2_pdata->secondary_state = 0;
        p1_pdata->state = ST_ATTACK;
        p1_pdata->secondary_state = 0;
        p1_pdata->same_move_count = 0;
        p1_pdata->hit_streak = 0;
        return rec;
    }
    static void fresh_draws() {
        if (reseed_rnd_tbl) reload_rnd_tbl();
    }
    static std::vector<qxproc_code> handoffs() {
        return {drone_handoffs, drone_handoffs + drone_handoff_count};
    }
    // The one routine handed over since the trace was cleared, or 0.
    static qxproc_code handed() { return drone_handoff_count == 1 ? drone_handoffs[0] : nullptr; }
    static void turn_p1_away() { p1_obj->ang.y += 3.14159265f; }
};

TEST_F(DroneDefence, BlockingDecisions) {
    fight();
    dronetest::as_p2 ctx;
    ASSERT_TRUE(drone_ai_he_faces_me());

    // A move repeated five times: at HARD or MAX above level 1 at least nine blocks in ten.
    for (u32 setting : {CPU_HARD, CPU_MAX})
        for (s32 level : {2, 5, 8}) {
            sgenrand(level * 10 + setting);
            s32 blocks = 0;
            for (s32 i = 0; i < 300; ++i) {
                fresh_draws();
                DroneAI& rec = computer(level, setting);
                p1_pdata->same_move_count = 5;
                blocks += drone_ai_should_be_blocking(&rec, 0);
            }
            EXPECT_GE(blocks, 270) << setting << " " << level;
        }

    // Level 8: the likelihood rule allows 5 or 6 blocks in a row; a hit resets the count.
    for (u32 extra : {0u, 1u}) {
        DroneAI& rec = computer(8);
        s32 run = 0;
        for (s32 i = 0; i < 10; ++i) {
            // The repeated-move test, the likelihood's jitter, its draw, the row's allowance.
            inject_randu0({{0, 3}, {0, 2}, {0, 5}, {0, 100}, {extra, 2}});
            if (!drone_ai_should_be_blocking(&rec, 0)) break;
            ++run;
        }
        EXPECT_EQ(run, 5 + s32(extra));
        drone_ai_hit();
        inject_randu0({{0, 3}, {0, 2}, {0, 5}, {0, 100}, {extra, 2}});
        EXPECT_EQ(drone_ai_should_be_blocking(&rec, 0), 1);
    }

    // No block: disabled until a later tick, an opponent out of reach or turned away, a zero
    // block multiplier. A forced block needs none of the draws.
    struct no_case {
        const char* name;
        void (*set)(DroneAI&);
    } nos[] = {
        {"disabled until later",
         [](DroneAI&) { p2_pdata->block_disabled_until = game_tick_ctr + 5; }},
        {"out of reach", [](DroneAI& r) { r.dist_sq = 9.5f; }},
        {"not attacking", [](DroneAI&) { p1_pdata->state = 0; }},
        {"turned away", [](DroneAI&) { turn_p1_away(); }},
        {"multiplier 0",
         [](DroneAI&) {
             const DroneOverrideInfo off = {0.0f, 0};
             setDroneOverrideSwitch(1, &off);
         }},
    };
    const f32 yaw = p1_obj->ang.y;
    for (const no_case& c : nos) {
        DroneAI& rec = computer(8);
        c.set(rec);
        EXPECT_EQ(drone_ai_should_be_blocking(&rec, 1), 0) << c.name;
        p1_obj->ang.y = yaw;
        setDroneOverrideSwitch(0, nullptr);
    }
    DroneAI& rec = computer(0);
    p1_pdata->attack_counter = 77;
    EXPECT_EQ(drone_ai_should_be_blocking(&rec, 1), 1);
    EXPECT_EQ(p2_pdata->blocked_attack, 77u);

    // The answer by the opponent's attack: a repeated move makes the block certain, then the
    // response draw r decides (level 4, 1.0 away).
    struct height_case {
        const char* name;
        u32 state;
        s32 height;
        std::vector<std::pair<u32, u32>> draws; // r, then the pre-attack dodge draw
        qxproc_code routine;
    } heights[] = {
        {"high 2: dodge", ST_ATTACK, 2, {{0, 100}}, drone_ai_dodge_3d_with_counter},
        {"6: block", ST_ATTACK, 6, {{0, 100}}, drone_ai_perform_block},
        {"1, r 50: block", ST_ATTACK, 1, {{50, 100}}, drone_ai_perform_block},
        {"1, r 90: dodge", ST_ATTACK, 1, {{90, 100}}, drone_ai_dodge_3d_with_counter},
        {"3, r 10: duck", ST_ATTACK, 3, {{10, 100}}, drone_ai_duck_attack},
        {"3, r 30: block", ST_ATTACK, 3, {{30, 100}}, drone_ai_perform_block},
        {"3, r 80: dodge", ST_ATTACK, 3, {{80, 100}}, drone_ai_dodge_3d_with_counter},
        {"4, r 10: block", ST_ATTACK, 4, {{10, 100}}, drone_ai_perform_block},
        {"5, r 40: duck", ST_ATTACK, 5, {{40, 100}}, drone_ai_duck_attack},
        {"pre-attack near: dodge",
         0x1219,
         0,
         {{0, 100}, {49, 100}},
         drone_ai_dodge_3d_with_counter},
        {"pre-attack near: block", 0x1219, 0, {{0, 100}, {50, 100}}, drone_ai_perform_block},
    };
    for (const height_case& c : heights) {
        DroneAI& r = computer(4);
        r.block_fresh = 0;
        p1_pdata->state = c.state | ST_ATTACK;
        if (c.state == 0x1219) p1_pdata->state = c.state;
        p1_pdata->same_move_count = 9;
        p1_pdata->attack_height = c.height;
        std::vector<std::pair<u32, u32>> draws = {{0, 3}, {0, 100}};
        draws.insert(draws.end(), c.draws.begin(), c.draws.end());
        drawtest::inject_randu0_from(draws);
        drone_clear_handoff_trace();
        EXPECT_EQ(drone_ai_check_for_normal_blocking(&r), 1) << c.name;
        EXPECT_EQ(handed(), c.routine) << c.name;
        EXPECT_EQ(r.blocking, 1u) << c.name;
        // Already blocking: nothing more.
        EXPECT_EQ(drone_ai_check_for_normal_blocking(&r), 0) << c.name;
    }
    p1_pdata->attack_height = 0;

    // The block right after a hit: a repeated move at MEDIUM is a block, marking the record;
    // never for a human fighter or with a zero multiplier.
    {
        DroneAI& r = computer(4);
        p1_pdata->same_move_count = 9;
        inject_randu0({{0, 3}});
        EXPECT_EQ(drone_ai_check_block_at_reactions(), 1);
        EXPECT_EQ(r.blocking + r.block_fresh + r.routine_running, 3u);
        p2_pdata->computer_controlled = 0;
        EXPECT_EQ(drone_ai_check_block_at_reactions(), 0);
        p2_pdata->computer_controlled = 1;
        const DroneOverrideInfo off = {0.0f, 0};
        setDroneOverrideSwitch(1, &off);
        EXPECT_EQ(drone_ai_check_block_at_reactions(), 0);
        setDroneOverrideSwitch(0, nullptr);
        r.routine_running = 0;
    }

    // Override flag 0x08: no super-move blocking and no super defence, whatever the draws.
    const DroneOverrideInfo no_super = {1.0f, DRONE_NO_SUPER_DEFENCE};
    setDroneOverrideSwitch(1, &no_super);
    for (s32 i = 0; i < 50; ++i) {
        fresh_draws();
        DroneAI& r = computer(8);
        p1_pdata->same_move_count = 9;
        EXPECT_EQ(drone_ai_should_perform_super_move_blocking(&r), 0);
        EXPECT_EQ(drone_ai_should_perform_super_defense(&r), 0);
    }
}

TEST_F(DroneDefence, BlockTiming) {
    fight();
    dronetest::as_p2 ctx;
    // At MAX a block facing the opponent is never ended by the block-state decision.
    sgenrand(5);
    DroneAI& rec = computer(8, CPU_MAX);
    for (s32 i = 0; i < 300; ++i) {
        fresh_draws();
        EXPECT_EQ(drone_ai_check_next_block_state(), 0);
    }
    // Turned away, it ends the block at c = 70 (+20 beyond 3.9624), and no new block for 10
    // ticks; a frozen game speed counts as speed 1.0.
    turn_p1_away();
    for (f32 inverse : {1.0f, 1e9f}) {
        inverse_game_speed = inverse;
        inject_randu0({{69, 100}});
        EXPECT_EQ(drone_ai_check_next_block_state(), 1) << inverse;
        EXPECT_EQ(p2_pdata->block_disabled_until, game_tick_ctr + 10) << inverse;
        EXPECT_EQ(rec.block_counted, 1u);
        inject_randu0({{70, 100}});
        EXPECT_EQ(drone_ai_check_next_block_state(), 0) << inverse;
    }
    inverse_game_speed = 1.0f;
    rec.dist_sq = 16.0f;
    inject_randu0({{89, 100}});
    EXPECT_EQ(drone_ai_check_next_block_state(), 1);
    // A human fighter never asks.
    p2_pdata->computer_controlled = 0;
    EXPECT_EQ(drone_ai_check_next_block_state(), 0);
    p2_pdata->computer_controlled = 1;

    // The fake-out at level 4 (60): +25 at block count 9, +15 at 7 and 8, none at 6; below 4
    // blocks only NOVICE (20) or a level below 2 (5) drops the block.
    struct fake_case {
        s32 count;
        u32 setting;
        s32 level;
        s32 p;
    } fakes[] = {{9, CPU_MEDIUM, 4, 85}, {8, CPU_MEDIUM, 4, 75}, {7, CPU_MEDIUM, 4, 75},
                 {6, CPU_MEDIUM, 4, 60}, {9, CPU_HARD, 4, 75},   {9, CPU_MAX, 4, 5},
                 {3, CPU_NOVICE, 4, 20}, {3, CPU_MEDIUM, 1, 5},  {3, CPU_MEDIUM, 4, 0}};
    for (const fake_case& c : fakes) {
        computer(c.level, c.setting);
        p2_pdata->block_count = c.count;
        const bool coin = c.count >= 4;
        auto drop = [&](u32 draw) {
            if (coin)
                inject_randu0({{1, 2}, {draw, 100}});
            else
                inject_randu0({{draw, 100}});
            return drone_ai_check_block_fakeout();
        };
        if (c.p > 0) {
            EXPECT_EQ(drop(u32(c.p - 1)), 1) << c.count << " " << c.setting;
        }
        EXPECT_EQ(drop(u32(c.p)), 0) << c.count << " " << c.setting;
    }
    p2_pdata->block_count = 0;

    // The minimum block time: 11 at level 4, halved at MAX, two thirds at HARD.
    for (auto [setting, t] : {std::pair{CPU_MEDIUM, 11}, {CPU_MAX, 5}, {CPU_HARD, 7}}) {
        computer(4, setting);
        inject_randu0({{1, 2}});
        EXPECT_EQ(drone_ai_get_min_time_in_block(), t) << setting;
    }
    // The roll: always for a human; at level 0, 41 on the lowest jitter.
    computer(0);
    inject_randu0({{1, 2}, {19, 20}, {40, 100}});
    EXPECT_EQ(drone_ai_should_roll(0), 1);
    inject_randu0({{1, 2}, {19, 20}, {41, 100}});
    EXPECT_EQ(drone_ai_should_roll(0), 0);
    p2_pdata->computer_controlled = 0;
    EXPECT_EQ(drone_ai_should_roll(0), 1);
    p2_pdata->computer_controlled = 1;
}

TEST_F(DroneDefence, SpecialMoveReactionsByCode) {
    fight();
    const qxproc_code none = nullptr;
    struct row {
        const char* name;
        u32 his, own;
        f32 dist_sq;
        std::vector<std::pair<u32, u32>> draws; // after the super-move chance's two
        s32 acts;
        qxproc_code routine;
        bool no_super = false; // no super-move chance asked
    } rows[] = {
        {"side projectile near: block", 0x0102, 0, 1.0f, {}, 1, drone_ai_perform_block},
        {"side projectile middle: walk in",
         0x0102,
         0,
         10.0f,
         {},
         1,
         walk_forward_attackdist_with_jexit},
        {"side projectile far: taunt", 0x0102, 0, 30.0f, {{0, 2}}, 1, drone_ai_perform_taunt},
        {"side projectile far: charge", 0x0102, 0, 30.0f, {{1, 2}}, 1, drone_ai_perform_charge_up},
        {"head-on, none flying: counter",
         0x0101,
         0,
         1.0f,
         {{24, 100}},
         1,
         drone_ai_counter_attack_now},
        {"head-on, none flying: block",
         0x0101,
         0,
         1.0f,
         {{25, 100}, {25, 100}},
         1,
         drone_ai_perform_block},
        {"head-on, none flying: duck",
         0x0101,
         0,
         1.0f,
         {{25, 100}, {24, 100}},
         1,
         drone_ai_duck_attack},
        {"propel beyond 12: nothing", 0x0113, 0, 12.5f, {}, 0, none, true},
        {"propel: block", 0x0113, 0, 5.0f, {{84, 100}}, 1, drone_ai_perform_block},
        {"propel: dodge", 0x0113, 0, 5.0f, {{85, 100}}, 1, drone_ai_dodge_3d_with_counter},
        {"answered: acts, nothing", 0x010B, 0, 1.0f, {}, 1, none, true},
        {"no reaction", 0x0104, 0, 1.0f, {}, 0, none, true},
        {"from the ground: counter", 0x0105, 0, 10.0f, {{19, 100}}, 1, drone_ai_counter_attack_now},
        {"from the ground: wait", 0x0105, 0, 10.0f, {{20, 100}}, 0, none},
        {"all over the ground, own: counter",
         0x0100,
         0x0109,
         1.0f,
         {{0, 2}},
         1,
         drone_ai_counter_attack_now,
         true},
        {"all over the ground, own far: away",
         0x0100,
         0x0109,
         20.0f,
         {{49, 100}},
         1,
         jump_away_opponent_with_jexit,
         true},
        {"all over the ground, own far: toward",
         0x0100,
         0x0109,
         20.0f,
         {{75, 100}},
         1,
         jump_towards_opponent_with_jexit,
         true},
        {"all over the ground 1: wait", 0x0108, 0, 10.0f, {{20, 100}}, 0, none},
        {"can't dodge beyond 9: nothing", 0x010C, 0, 9.5f, {}, 0, none, true},
        {"can't dodge: block", 0x010C, 0, 4.0f, {}, 1, drone_ai_perform_block},
        {"can't dodge 2: block", 0x010D, 0, 11.0f, {}, 1, drone_ai_perform_block},
        {"danger area: counter", 0x010E, 0, 1.0f, {{5, 100}}, 1, drone_ai_counter_attack_now, true},
        {"danger area: side step",
         0x010E,
         0,
         10.0f,
         {{5, 100}},
         1,
         side_step_to_center_with_jexit,
         true},
        {"danger area: one in twenty nothing", 0x010E, 0, 10.0f, {{4, 100}}, 0, none, true},
        {"from above, own: block", 0x0100, 0x0110, 1.0f, {}, 1, drone_ai_perform_block},
        {"from above, timed: set up", 0x0111, 0, 1.0f, {{3, 10}}, 0, none, true},
        {"spinner beyond reach: nothing", 0x0112, 0, 5.3f, {}, 0, none, true},
        {"spinner: block", 0x0112, 0, 5.2f, {}, 1, drone_ai_perform_block},
        {"don't touch 2: nothing", 0x010A, 0, 8.0f, {{5, 100}}, 1, none, true},
        {"don't touch 1 far: phase 2", 0x0103, 0, 8.0f, {{5, 100}}, 1, none},
    };
    dronetest::as_p2 ctx;
    for (const row& c : rows) {
        DroneAI& rec = computer(4);
        rec.dist_sq = c.dist_sq;
        p1_pdata->state = 0;
        p1_pdata->secondary_state = c.his;
        p2_pdata->secondary_state = c.own;
        std::vector<std::pair<u32, u32>> draws;
        if (!c.no_super) draws = {{0, 3}, {0, 100}};
        draws.insert(draws.end(), c.draws.begin(), c.draws.end());
        drawtest::inject_randu0_from(draws);
        drone_clear_handoff_trace();
        EXPECT_EQ(drone_ai_check_for_special_move_reaction(&rec), c.acts) << c.name;
        EXPECT_EQ(handed(), c.routine) << c.name;
        EXPECT_LE(drone_handoff_count, 1u) << c.name;
    }
    DroneAI& rec = g_DroneAI2;
    EXPECT_EQ(p1_pdata->secondary_state, 0x010Bu); // don't touch: answered

    // The from-ground wait, then its second phase.
    computer(4).dist_sq = 10.0f;
    p1_pdata->secondary_state = 0x0105;
    inject_randu0({{0, 3}, {0, 100}, {20, 100}});
    EXPECT_EQ(drone_ai_check_for_special_move_reaction(&rec), 0);
    EXPECT_EQ(rec.pending_code, 0x0107u);
    p1_pdata->secondary_state = 0x0106;
    drone_clear_handoff_trace();
    inject_randu0({{75, 100}, {50, 100}, {74, 100}});
    EXPECT_EQ(drone_ai_check_for_special_move_reaction(&rec), 1);
    EXPECT_EQ(handed(), jump_towards_opponent_with_jexit);
    EXPECT_EQ(rec.pending_code, 0u);

    // The timed follow-up: 5 + randu0(10) ticks, then own 0x0110.
    computer(4);
    p1_pdata->secondary_state = 0x0111;
    inject_randu0({{3, 10}});
    drone_ai_check_for_special_move_reaction(&rec);
    EXPECT_EQ(rec.pending_ticks, 8u);
    EXPECT_EQ(rec.pending_state, 0x0110u);

    // Override flag 0x08: only the reactions without the super-move chance remain.
    const DroneOverrideInfo no_super = {1.0f, DRONE_NO_SUPER_DEFENCE};
    setDroneOverrideSwitch(1, &no_super);
    for (const row& c : rows) {
        DroneAI& r = computer(4);
        r.dist_sq = c.dist_sq;
        p1_pdata->state = 0;
        p1_pdata->secondary_state = c.his;
        p2_pdata->secondary_state = c.own;
        sgenrand(3);
        drone_clear_handoff_trace();
        const s32 acted = drone_ai_check_for_special_move_reaction(&r);
        if (!c.no_super) {
            EXPECT_EQ(acted, 0) << c.name;
            EXPECT_EQ(drone_handoff_count, 0u) << c.name;
        }
    }
    p2_pdata->secondary_state = 0;
    p1_pdata->secondary_state = 0;
}

TEST_F(DroneDefence, AnsweredReactionAndReactingWatcherStopTheChainEveryTick) {
    fight();
    g_DroneAI2.change_tick = exec_tick_ctr + 100000;
    g_DroneAI2.ai_state = AI_PASSIVE;
    // The opponent's special move already answered: nothing else acts, tick after tick.
    for (s32 i = 0; i < 30; ++i) {
        p1_pdata->secondary_state = 0x010B;
        drone_clear_handoff_trace();
        run(1);
        EXPECT_EQ(drone_handoff_count, 0u) << i;
    }
    p1_pdata->secondary_state = 0;
    // The opponent reeling and the computer attacking at rung 0 (no reaction attack): the
    // watcher acts without a hand-over every tick.
    {
        dronetest::as_p2 ctx;
        DroneAI& rec = computer(4);
        rec.ai_state = AI_ATTACK;
        rec.rung = 0;
        p1_pdata->state = ST_HIT_REACTION;
        drone_clear_handoff_trace();
        for (s32 i = 0; i < 20; ++i)
            EXPECT_EQ(drone_ai_attacker_reacting_watcher(&rec), 1);
        EXPECT_EQ(drone_handoff_count, 0u);
        rec.ai_state = AI_PASSIVE;
        EXPECT_EQ(drone_ai_attacker_reacting_watcher(&rec), 0);
        p1_pdata->state = 0;
    }
}

TEST_F(DroneDefence, OpportunityFollowUps) {
    fight();
    dronetest::as_p2 ctx;
    // Against a dizzy opponent: a finishing move about one time in five, never in a demo
    // fight, never within 7 games of the last one.
    f_galdreth_available = 1;
    f_game_over = 1;
    winner = p2_pdata->player_number;
    p1_life = 0.0f; // the match's winner, as check_for_winner tells it: player 2
    sgenrand(9);
    auto finishing = [&](u32 games_since) {
        s32 n = 0;
        for (s32 i = 0; i < 500; ++i) {
            fresh_draws();
            DroneAI& rec = computer(4);
            rec.fighter = 1;
            rec.dizzy_stage = 0;
            p1_pdata->state = ST_DIZZY;
            g_galdreth_game_number = s32(g_game_number) - s32(games_since);
            EXPECT_EQ(drone_ai_victim_dizzy(&rec), 1);
            n += rec.dizzy_stage == 2;
        }
        return n;
    };
    const s32 allowed = finishing(7);
    EXPECT_GT(allowed, 70);
    EXPECT_LT(allowed, 130);
    EXPECT_EQ(finishing(6), 0);
    demo_fight = 1;
    EXPECT_EQ(finishing(100), 0);
    demo_fight = 0;

    // The finishing stage steps until dist_sq is within 2.0 of the finishing distance squared.
    const f32 f = plyr_table[p2_pdata->fighter_id].finishing_distance;
    struct step_case {
        f32 e;
        qxproc_code routine;
    } steps[] = {{1.9f, do_my_galdreth},
                 {-1.9f, do_my_galdreth},
                 {2.1f, step_forward_with_jexit},
                 {6.0f, jump_towards_opponent_with_jexit},
                 {-2.1f, step_backward_with_jexit}};
    for (const step_case& c : steps) {
        DroneAI& rec = computer(4);
        rec.dizzy_stage = 2;
        rec.dist_sq = f * f + c.e;
        p1_pdata->state = ST_DIZZY;
        drone_clear_handoff_trace();
        EXPECT_EQ(drone_ai_victim_dizzy(&rec), 1);
        EXPECT_EQ(handed(), c.routine) << c.e;
        EXPECT_EQ(rec.dizzy_stage, c.routine == do_my_galdreth ? 3u : 2u);
    }
    // The boss takes stage 4: closes to within 1.8288, then attacks the helpless opponent.
    {
        DroneAI& rec = computer(4);
        rec.fighter = DRONE_BOSS_FIGHTER;
        rec.dizzy_stage = 0;
        p1_pdata->state = ST_DIZZY;
        drone_ai_victim_dizzy(&rec);
        EXPECT_EQ(rec.dizzy_stage, 4u);
        rec.dist_sq = 3.4f;
        drone_clear_handoff_trace();
        drone_ai_victim_dizzy(&rec);
        EXPECT_EQ(handed(), walk_forward_attackdist2_with_jexit);
        rec.dist_sq = 3.3f;
        drone_ai_victim_dizzy(&rec);
        EXPECT_EQ(rec.watcher_fn, drone_ai_victim_dizzy_2);
        // Over: the follow-up clears itself.
        p1_pdata->state = 0;
        EXPECT_EQ(rec.watcher_fn(&rec), 0);
        EXPECT_EQ(rec.watcher_fn, nullptr);
    }
    f_galdreth_available = 0;
    winner = -1;

    // Fighter 0 on a speared opponent: its weapon one time in three, then the follow-up.
    for (auto [draw, switched] : {std::pair{0u, true}, {1u, false}, {2u, false}}) {
        DroneAI& rec = computer(4);
        rec.fighter = 0;
        p1_pdata->state = ST_ON_SPEAR;
        drone_clear_handoff_trace();
        inject_randu0({{draw, 3}});
        EXPECT_EQ(drone_ai_victim_speared(&rec), 1);
        EXPECT_EQ(handed(), switched ? change_to_weapon_style_with_j_exit : nullptr);
        EXPECT_EQ(rec.watcher_fn, drone_ai_victim_speared_2);
    }
    // The sword style finishes near with the upward slice.
    {
        DroneAI& rec = computer(4);
        rec.dist_sq = 1.0f;
        p1_pdata->state = ST_ON_SPEAR;
        style_slot* slot = active_style_slot_of(p2_pdata);
        const u32 style = slot->style;
        slot->style = 19;
        drone_clear_handoff_trace();
        EXPECT_EQ(drone_ai_victim_speared_2(&rec), 1);
        EXPECT_EQ(handed(), katana_slice_with_jexit);
        slot->style = style;
        rec.dist_sq = 14.0f;
        drone_clear_handoff_trace();
        drone_ai_victim_speared_2(&rec);
        EXPECT_EQ(handed(), jump_towards_opponent_with_jexit);
    }
    p1_pdata->state = 0;

    // Three hits in a row turn a computer below level 5 passive for 120 ticks, three times in
    // four; the opponent's streak is cleared.
    sgenrand(21);
    s32 passive = 0;
    for (s32 i = 0; i < 400; ++i) {
        fresh_draws();
        DroneAI& rec = computer(4);
        rec.ai_state = AI_ATTACK;
        rec.dist_sq = 20.0f;
        p1_pdata->hit_streak = 3;
        drone_ai_beating_the_snot_out_of_him_watcher(&rec);
        if (rec.ai_state == AI_PASSIVE) {
            ++passive;
            EXPECT_EQ(rec.change_tick, exec_tick_ctr + 120);
            EXPECT_EQ(p1_pdata->hit_streak, 0u);
        }
    }
    EXPECT_GT(passive, 270);
    EXPECT_LT(passive, 330);
    p1_pdata->hit_streak = 0;
}

// Sets the charge and taunt lists of player 2's styles for a test, and puts them back.
class style_lists {
  public:
    explicit style_lists(bool charge) {
        static const u32 kOneMove[] = {0, ATTACK_LIST_END};
        for (const style_slot& slot : p2_pdata->styles) {
            fight_style_attacks& a = fight_style_attack_table[slot.style];
            saved_.push_back({&a, a.charge_attack, a.taunt_attack});
            a.charge_attack = charge ? attack_list{1, kOneMove} : attack_list{0, &ATTACK_LIST_END};
            a.taunt_attack = attack_list{0, &ATTACK_LIST_END};
        }
    }
    ~style_lists() {
        for (const saved& v : saved_) {
            v.row->charge_attack = v.charge;
            v.row->taunt_attack = v.taunt;
        }
    }

  private:
    struct saved {
        fight_style_attacks* row;
        attack_list charge, taunt;
    };
    std::vector<saved> saved_;
};

TEST_F(DroneDefence, TauntAndChargeDefencesMarkTheOpponent) {
    fight();
    dronetest::as_p2 ctx;
    std::optional<style_lists> lists(std::in_place, false);
    // The opponent taunting, no charge move: he is marked answered (0x4206).
    DroneAI& rec = computer(4);
    p1_pdata->state = ST_TAUNTING;
    inject_randu0({{50, 100}});
    EXPECT_EQ(drone_ai_taunt_watcher(&rec), 0);
    EXPECT_EQ(p1_pdata->state, ST_SPECIAL_MOVE);
    // Charging: marked as well, then nothing without taunts or charges.
    p1_pdata->state = ST_CHARGING;
    inject_randu0({{50, 100}});
    EXPECT_EQ(drone_ai_charge_up_watcher(&rec), 0);
    EXPECT_EQ(p1_pdata->state, ST_SPECIAL_MOVE);
    // With a charge move in every style and room, the computer charges up in answer.
    lists.reset();
    lists.emplace(true);
    p1_pdata->state = ST_TAUNTING;
    rec.dist_sq = 10.0f;
    drone_clear_handoff_trace();
    inject_randu0({{50, 100}, {74, 100}});
    EXPECT_EQ(drone_ai_taunt_watcher(&rec), 1);
    EXPECT_EQ(handed(), drone_ai_perform_charge_up);
    p1_pdata->state = 0;
}
} // namespace
