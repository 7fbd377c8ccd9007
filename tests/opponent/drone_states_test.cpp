// The computer opponent's AI states: the choice of the next state with injected draws, hold
// times, the hurry and late-push rules, the boss's phases and the state dispatch.
#include "fight/game.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "opponent/ai.h"
#include "rig/plyr.h"
#include "tests/opponent/Draws.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {
using drawtest::inject_randu0;

// Puts the globals that the state choice reads at known values for one test. The member
// initialisers save the old values before the constructor body overwrites them, and the destructor
// puts them back even when a failed ASSERT leaves the test early. With 60 seconds left and the
// clock on, the hurry rule stays out unless a test lowers the time. The global g_DroneAI1 is not
// covered, so a test that uses it resets it first.
struct state_globals {
    s32 state = game_state;
    s32 secs = game_time_sec;
    u32 timer_off = b_game_timer_off;
    qxpdata_plyr* pdata = plyr_pdata;
    qxobj* obj = plyr_obj;
    state_globals() {
        game_state = GAME_STATE_FIGHT;
        game_time_sec = 60;
        b_game_timer_off = 0;
        plyr_pdata = nullptr;
        plyr_obj = nullptr;
    }
    ~state_globals() {
        game_state = state;
        game_time_sec = secs;
        b_game_timer_off = timer_off;
        plyr_pdata = pdata;
        plyr_obj = obj;
        sgenrand(11);
    }
};

// Fields not set here are zero, so a test that needs a life lead or a distance sets it on the
// returned copy. As the change tick equals the current tick, a fetch has to choose again instead
// of holding the state.
DroneAI record(u32 fighter, s32 level, s32 state) {
    DroneAI rec{};
    rec.fighter = fighter;
    rec.level = level;
    rec.setting = CPU_MEDIUM;
    rec.ai_state = state;
    rec.change_tick = exec_tick_ctr; // due now
    return rec;
}

TEST(DroneStates, NextStateByInjectedDraw) {
    state_globals g;
    struct row {
        const char* name;
        u32 fighter;
        s32 level;
        u32 setting;
        u32 draw;
        s32 expect;
    } rows[] = {
        {"fighter 4 band 2: 85 is berserk", 4, 7, CPU_MEDIUM, 85, AI_BERSERK},
        {"fighter 4 band 2: 99 is berserk", 4, 7, CPU_MEDIUM, 99, AI_BERSERK},
        {"fighter 4 band 2: 84 is evade", 4, 7, CPU_MEDIUM, 84, AI_EVADE},
        {"fighter 4 band 1: 97 is knockdown", 4, 4, CPU_MEDIUM, 97, AI_KNOCKDOWN},
        {"level 0: 44 passive", 7, 0, CPU_MEDIUM, 44, AI_PASSIVE},
        {"level 0: 45 attack", 7, 0, CPU_MEDIUM, 45, AI_ATTACK},
        {"level 2: 65 defend", 7, 2, CPU_MEDIUM, 65, AI_DEFEND},
        {"max level 5: 10 berserk", 7, 5, CPU_MAX, 10, AI_BERSERK},
        {"max level 5: 80 knockdown", 7, 5, CPU_MAX, 80, AI_KNOCKDOWN},
        {"level 4 at max: the fighter row", 12, 4, CPU_MAX, 85, AI_DODGE_ATTACK},
        {"fighter 12 band 2: 55 dodge", 12, 8, CPU_HARD, 55, AI_DODGE_ATTACK},
    };
    for (const row& c : rows) {
        DroneAI rec = record(c.fighter, c.level, AI_DEFEND);
        rec.setting = c.setting;
        // The first pair decides the state: a draw of 84 or 85 out of 100 lies on either side of
        // the edge between evade and berserk. The zeros after it keep the draws for the hold time
        // at their lowest.
        inject_randu0({{c.draw, 100}, {0, 3}, {0, 60}, {0, 60}, {0, 2}});
        EXPECT_EQ(drone_ai_fetch_next_AIState(&rec), c.expect) << c.name;
        // The tick difference is unsigned, so a change tick already in the past would wrap to a
        // huge number and pass. The cast turns it negative and the check fails as it should.
        EXPECT_TRUE(s32(rec.change_tick - exec_tick_ctr) >= 60) << c.name;
    }
    // Fighter 4's second band never yields knockdown, whatever the draw.
    for (u32 r = 0; r < 100; ++r) {
        // This row adds up to 110, but a draw is at most 99. The running sum is past 99 before
        // knockdown's weight is added, so that weight cannot be reached.
        DroneAI rec = record(4, 7, AI_DEFEND);
        inject_randu0({{r, 100}});
        EXPECT_NE(drone_ai_fetch_next_AIState(&rec), AI_KNOCKDOWN) << r;
    }
}

TEST(DroneStates, NoRowProducesTheSecondDodgeOrTheBossState) {
    state_globals g;
    std::set<s32> seen;
    for (u32 f = 0; f < NUM_DRONE_FIGHTERS; ++f)
        for (s32 level = 0; level <= 8; ++level)
            for (u32 setting : {CPU_MEDIUM, CPU_MAX})
                for (u32 r = 0; r < 100; ++r) {
                    DroneAI rec = record(f, level, AI_PASSIVE);
                    rec.setting = setting;
                    inject_randu0({{r, 100}});
                    seen.insert(drone_ai_fetch_next_AIState(&rec));
                }
    EXPECT_EQ(seen.count(AI_DODGE_ATTACK_2), 0u);
    EXPECT_EQ(seen.count(AI_MASS_ATTACK), 0u);
    // Together with the two checks above, the count proves that each of the other seven states can
    // still be drawn: passive, attack, defend, evade, berserk, knockdown and dodge attack.
    EXPECT_EQ(seen.size(), 7u);
}

// The walk adds up the weights from index 0 and stops at the first running sum above the draw.
// Here the sums run 0, 20, 20, 50, so 19 stops at index 1, 49 at index 3, and 50 is exceeded by
// none and gives -1. The comparison is strict: an all-zero row gives -1 even for draw 0.
TEST(DroneStates, ARowThatDoesNotExceedTheDrawKeepsTheState) {
    const u8 half[NUM_AI_STATES] = {0, 20, 0, 30, 0, 0, 0, 0, 0};
    EXPECT_EQ(drone_ai_walk_weights(half, 19), AI_ATTACK);
    EXPECT_EQ(drone_ai_walk_weights(half, 49), AI_EVADE);
    EXPECT_EQ(drone_ai_walk_weights(half, 50), -1);
    const u8 none[NUM_AI_STATES] = {};
    EXPECT_EQ(drone_ai_walk_weights(none, 0), -1);
}

TEST(DroneStates, HoldTimesNeverBelow60) {
    state_globals g;
    sgenrand(5);
    u32 shortest = 1000;
    for (s32 i = 0; i < 3000; ++i) {
        // No main loop runs in this test, so it has to reload the used-up draw table itself.
        if (reseed_rnd_tbl) reload_rnd_tbl();
        DroneAI rec = record(u32(i) % NUM_DRONE_FIGHTERS, i % 9, AI_DEFEND);
        // The setting moves on only after all nine levels have had their turn, so each pairing of
        // level and setting comes up once in every 45 records.
        rec.setting = u32(i / 9) % 5;
        drone_ai_fetch_next_AIState(&rec);
        shortest = std::min(shortest, rec.change_tick - exec_tick_ctr);
    }
    EXPECT_GE(shortest, 60u);
    // The shortest possible: passive above level 2 with the longest cut.
    DroneAI rec = record(7, 3, AI_DEFEND);
    inject_randu0({{0, 100}, {0, 3}, {59, 60}});
    EXPECT_EQ(drone_ai_fetch_next_AIState(&rec), AI_PASSIVE);
    EXPECT_EQ(rec.change_tick - exec_tick_ctr, 61u);
    // Attack above level 5 at its longest: 120 + 120 + 59 + 60 + 60 + 30.
    rec = record(7, 6, AI_DEFEND);
    // Draw 5 picks attack; the other three are the highest their ranges allow, 2 of 3, 59 of 60
    // and 1 of 2, which makes the sum below 449 ticks.
    inject_randu0({{5, 100}, {2, 3}, {59, 60}, {1, 2}});
    EXPECT_EQ(drone_ai_fetch_next_AIState(&rec), AI_ATTACK);
    EXPECT_EQ(rec.change_tick - exec_tick_ctr, 120u + 120u + 59u + 60u + 60u + 30u);
}

// Late in the round, a fighter that is behind gives up a waiting state before its hold has ended.
// If the new draw lands on passive, defend or evade, attack takes its place; berserk, knockdown
// and dodge attack stand as drawn. So draw 5, normally passive, gives attack, while 85 stays
// berserk.
TEST(DroneStates, HurryAndLatePushWhenBehind) {
    state_globals g;
    game_time_sec = 8;
    // Fighter 1 at level 5: 0..9 passive, 10..39 attack, 40..74 defend, 75..79 evade,
    // 80..89 berserk, 90..99 knockdown; fighter 12: 80..94 dodge attack.
    struct row {
        u32 fighter;
        s32 held; // the state given up
        u32 draw;
        s32 expect;
    } rows[] = {{1, AI_PASSIVE, 5, AI_ATTACK},   {1, AI_DEFEND, 50, AI_ATTACK},
                {1, AI_EVADE, 77, AI_ATTACK},    {1, AI_PASSIVE, 85, AI_BERSERK},
                {1, AI_DEFEND, 95, AI_KNOCKDOWN}, {12, AI_EVADE, 85, AI_DODGE_ATTACK}};
    for (const row& c : rows) {
        DroneAI rec = record(c.fighter, 5, c.held);
        rec.life_lead = -0.2f;
        rec.change_tick = exec_tick_ctr + 1000; // held far longer
        inject_randu0({{c.draw, 100}});
        EXPECT_EQ(drone_ai_fetch_next_AIState(&rec), c.expect) << c.draw;
    }
    // Ahead on life, or at level 2, or a state that is not waiting: no hurry.
    struct keep {
        f32 lead;
        s32 level;
        s32 held;
    } keeps[] = {{0.1f, 5, AI_PASSIVE}, {-0.2f, 2, AI_PASSIVE}, {-0.2f, 5, AI_KNOCKDOWN}};
    // Each row breaks just one condition of the hurry rule. No draw is injected, because the hold
    // still has 1000 ticks to go and the held state must come back unchanged.
    for (const keep& c : keeps) {
        DroneAI rec = record(1, c.level, c.held);
        rec.life_lead = c.lead;
        rec.change_tick = exec_tick_ctr + 1000;
        EXPECT_EQ(drone_ai_fetch_next_AIState(&rec), c.held);
    }
    // A round without a clock is never short of time.
    b_game_timer_off = 1;
    // Apart from the clock flag, this is a record that would hurry: behind on life, level 5,
    // passive, and still 8 seconds on the counter.
    DroneAI rec = record(1, 5, AI_PASSIVE);
    rec.life_lead = -0.2f;
    rec.change_tick = exec_tick_ctr + 1000;
    EXPECT_EQ(drone_ai_fetch_next_AIState(&rec), AI_PASSIVE);
}

TEST(DroneStates, TheAttractDemoNeverWaits) {
    state_globals g;
    game_state = 1;
    // By the table in the hurry test, 5 would be passive and 50 defend for this fighter and level;
    // in the demo both turn into attack.
    for (u32 r : {5u, 50u}) {
        DroneAI rec = record(1, 5, AI_EVADE);
        inject_randu0({{r, 100}});
        EXPECT_EQ(drone_ai_fetch_next_AIState(&rec), AI_ATTACK) << r;
    }
}

TEST(DroneStates, TheBossPhases) {
    state_globals g;
    g_DroneAI1 = DroneAI{};
    // drone_ai_mass_attack takes no record, so the test works on the global one, which it changes
    // while plyr_pdata is null.
    DroneAI& rec = g_DroneAI1;
    rec.fighter = DRONE_BOSS_FIGHTER;
    rec.level = 8;
    rec.life_lead = 0.5f;
    // Run out, leading: one time in ten (draws below 10) passive for 120..180 ticks.
    struct row {
        u32 draw, spread;
        u32 passive;
        s32 ticks;
    } rows[] = {{9, 0, 1, 120}, {9, 4, 1, 180}, {10, 2, 0, 150}, {0, 3, 1, 165}};
    // A new phase lasts 120 ticks plus 15 for each step of the second draw, so a spread of 3 gives
    // 165. The last row must be a passive one, because the step after the loop starts from the
    // passive phase it leaves behind.
    for (const row& c : rows) {
        rec.phase_ticks = 0;
        rec.boss_passive = 0;
        rec.may_act = 1;
        inject_randu0({{c.draw, 100}, {c.spread, 5}});
        drone_ai_mass_attack();
        EXPECT_EQ(rec.boss_passive, c.passive) << c.draw;
        EXPECT_EQ(rec.may_act, 1 - c.passive);
        EXPECT_EQ(rec.phase_ticks, c.ticks);
    }
    // The passive phase ends into an active one of 180..240 ticks.
    rec.phase_ticks = 0;
    // Leaving the passive phase needs no chance draw, only the length: 180 plus 4 times 15 is 240
    // ticks.
    inject_randu0({{4, 5}});
    drone_ai_mass_attack();
    EXPECT_EQ(rec.boss_passive, 0u);
    EXPECT_EQ(rec.may_act, 1u);
    EXPECT_EQ(rec.phase_ticks, 240);
    // Not leading clearly: the timer stays run out and nothing changes.
    rec.life_lead = 0.45f;
    for (s32 i = 0; i < 3; ++i) {
        rec.phase_ticks = -1;
        drone_ai_mass_attack();
        EXPECT_LT(rec.phase_ticks, 0);
        EXPECT_EQ(rec.boss_passive, 0u);
    }
}

TEST(DroneStates, DispatchReinitialisesAndKeepsTheBossInItsState) {
    state_globals g;
    g_DroneAI1 = DroneAI{};
    // State 9 lies one past the last valid state, 8. The planted attack request shows whether the
    // dispatch started the record afresh.
    g_DroneAI1.ai_state = 9;
    g_DroneAI1.attack_request = 1;
    drone_clear_handoff_trace();
    drone_ai_process_state(&g_DroneAI1);
    EXPECT_EQ(g_DroneAI1.attack_request, 0u); // re-initialised
    g_DroneAI1.fighter = DRONE_BOSS_FIGHTER;
    g_DroneAI1.ai_state = AI_DEFEND;
    // One dispatch counts the phase down by one, from 100 to 99, and puts the boss back into its
    // own state although the record said defend.
    g_DroneAI1.phase_ticks = 100;
    drone_clear_handoff_trace();
    drone_ai_process_state(&g_DroneAI1);
    EXPECT_EQ(g_DroneAI1.ai_state, AI_MASS_ATTACK);
    EXPECT_EQ(g_DroneAI1.phase_ticks, 99);
    // State 8 plays as the dodge attack.
    g_DroneAI1.fighter = 3;
    g_DroneAI1.ai_state = AI_DODGE_ATTACK_2;
    drone_clear_handoff_trace();
    inject_randu0({{1, 8}});
    drone_ai_process_state(&g_DroneAI1);
    // No style change yet; the dodge chooser always acts, close in with the side-step attack.
    ASSERT_EQ(drone_handoff_count, 1u);
    EXPECT_EQ(drone_handoffs[0], side_step_to_center_attack_with_jexit);
}
} // namespace

namespace {
// The first two rows mark the edge of the chance: draw 7 pushes and draw 8 does not, so it is 8 in
// 100. The other two use draw 0, which would pass the chance, so only the distance or the fighter
// can stop the push.
TEST(DroneStates, PushCheckNeedsAPushCloseRangeAndItsChance) {
    state_globals g;
    struct row {
        s32 can_push;
        f32 dist_sq;
        u32 draw;
        s32 pushed;
    } rows[] = {{1, 4.0f, 7, 1}, {1, 4.0f, 8, 0}, {1, 4.2f, 0, 0}, {0, 1.0f, 0, 0}};
    // A free fighter that may attack; fighter 0 can push, fighter 3 cannot.
    static qxpdata_plyr me{};
    plyr_pdata = &me;
    for (const row& c : rows) {
        DroneAI rec = record(c.can_push ? 0 : 3, 5, AI_DEFEND);
        rec.dist_sq = c.dist_sq;
        drone_clear_handoff_trace();
        inject_randu0({{c.draw, 100}});
        EXPECT_EQ(drone_ai_check_push(&rec), c.pushed) << c.draw << " " << c.dist_sq;
        EXPECT_EQ(drone_handoff_count, u32(c.pushed));
        if (c.pushed) {
            EXPECT_EQ(drone_handoffs[0], drone_ai_perform_push);
        }
    }
}
} // namespace

namespace {
TEST(DroneStates, WeightRowsSumTo100ButFighter4sSecondBand) {
    auto sum = [](const u8* w) {
        s32 s = 0;
        for (u32 i = 0; i < NUM_AI_STATES; ++i) s += w[i];
        return s;
    };
    EXPECT_EQ(sum(g_likelihoodOfChangingStateFingEasyLevel), 100);
    EXPECT_EQ(sum(g_likelihoodOfChangingStateEasyLevel), 100);
    EXPECT_EQ(sum(g_likelihoodOfChangingStateMAXLevel), 100);
    for (u32 f = 0; f < NUM_DRONE_FIGHTERS; ++f)
        for (u32 band = 0; band < 2; ++band)
            EXPECT_EQ(sum(g_likelihoodOfChangingState[f][band]), f == 4 && band == 1 ? 110 : 100) << f << " " << band;
}
} // namespace
