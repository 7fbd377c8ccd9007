// The computer opponent: its difficulty level and block chances, the record's start, the entry
// routines and the watcher chain in a real fight (player 1 human, player 2 the computer, arena 22).
#include "fight/move_primitives.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/forces.h"
#include "fight/moves.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "persist/settings.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "kernel/qx_sobj.h"
#include "tests/fight/FightFixture.h"
#include "tests/opponent/PlayerTwo.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {
using fighttest::fight_setup;

// Restores the globals the pure cases write.
struct globals_guard {
    // These initialisers read the globals when the guard is built, so it must be declared before a
    // test's first write to them.
    s32 state = game_state;
    u32 mode = mode_of_play;
    qxpdata_plyr* pdata = plyr_pdata;
    qxobj* obj = plyr_obj;
    s32 ladder = curr_ladder_pos;
    ~globals_guard() {
        game_state = state;
        mode_of_play = mode;
        plyr_pdata = pdata;
        plyr_obj = obj;
        curr_ladder_pos = ladder;
        // Switching the override off here also covers a test that ends while its own override is
        // still on.
        setDroneOverrideSwitch(0, nullptr);
    }
};

// Keeps the draws going outside the main loop, which reloads the table once it is used up.
void fresh_draws() {
    if (reseed_rnd_tbl) reload_rnd_tbl();
}

// Collects the distinct levels that many draws give for one record, so a row can be compared with
// its exact set: a missing level fails as well as an extra one. With 400 draws, a bonus that comes
// one time in ten is practically certain to show.
std::set<s32> levels_seen(DroneAI rec, s32 draws = 400) {
    std::set<s32> seen;
    for (s32 i = 0; i < draws; ++i) {
        fresh_draws();
        // The call writes into the record it gets, so each draw works on a fresh copy; otherwise
        // one result would feed the next.
        DroneAI r = rec;
        seen.insert(handicap_get_current_difficulty(&r));
    }
    return seen;
}

TEST(DroneDifficulty, CurrentDifficultyTable) {
    sgenrand(11);
    globals_guard g;
    sgenrand(7);
    plyr_pdata = nullptr;
    plyr_obj = nullptr;
    struct row {
        const char* name;
        u32 rung, setting, round;
        f32 lead;
        u32 losses, skilled, quest;
        std::set<s32> levels; // without and with the one-in-ten bonus
    } rows[] = {
        {"rung 7 medium round 2", 7, CPU_MEDIUM, 2, 0.0f, 0, 0, 0, {6, 7}},
        {"rung 0 novice round 1", 0, CPU_NOVICE, 1, 0.0f, 0, 0, 0, {0}},
        {"hard never below 4", 0, CPU_HARD, 1, 0.0f, 0, 0, 0, {4}},
        {"max skips the mercy", 0, CPU_MAX, 1, 0.0f, 5, 0, 0, {6, 7}},
        {"two continues: 6 plays as 4", 7, CPU_MEDIUM, 2, 0.0f, 2, 0, 0, {4, 5}},
        {"two continues: 2 plays as 0", 2, CPU_MEDIUM, 2, 0.0f, 2, 0, 0, {0, 2}},
        {"mercy 6..8 above 5", 7, CPU_MEDIUM, 3, 0.0f, 6, 0, 0, {3, 4}},
        {"mercy 3..5 above 4", 3, CPU_MEDIUM, 3, 0.0f, 5, 0, 0, {1}},
        {"mercy 3..5 above 2", 3, CPU_MEDIUM, 3, 0.0f, 3, 0, 0, {1, 2}},
        {"winning caps at 40", 7, CPU_MEDIUM, 2, 0.5f, 0, 0, 0, {4, 5}},
        {"losing badly", 7, CPU_MEDIUM, 2, -0.5f, 0, 0, 0, {8}},
        {"novice caps at 4", 7, CPU_NOVICE, 3, 0.0f, 0, 1, 0, {4}},
        {"quest word 8 at medium", 8, CPU_MEDIUM, 1, -0.9f, 9, 0, 1, {7}},
    };
    for (const row& c : rows) {
        // Set for each row, because the quest row would otherwise leave its mode to any row added
        // after it. That row expects 7 alone, in spite of a large deficit and nine losses.
        mode_of_play = c.quest ? 2 : 0;
        game_state = GAME_STATE_FIGHT;
        DroneAI rec{};
        rec.rung = c.rung;
        rec.setting = c.setting;
        rec.round = c.round;
        rec.life_lead = c.lead;
        rec.losses_in_a_row = c.losses;
        rec.skilled = c.skilled;
        EXPECT_EQ(levels_seen(rec), c.levels) << c.name;
    }
    // The attract demo overwrites the record, not the result.
    mode_of_play = 0;
    game_state = 1;
    DroneAI rec{};
    rec.rung = 0;
    rec.setting = CPU_NOVICE;
    rec.round = 1;
    // The result is the same 0 that the rung 0 novice row gives, while the record now says level 7
    // and rung 5. Code that reads the record in the demo therefore sees other values than the
    // caller of this function.
    EXPECT_EQ(handicap_get_current_difficulty(&rec), 0);
    EXPECT_EQ(rec.level, 7);
    EXPECT_EQ(rec.rung, 5u);
}

TEST(DroneDifficulty, BlockLikelihoodsFollowTheOverrideMultiplier) {
    sgenrand(11);
    globals_guard g;
    plyr_pdata = nullptr;
    game_state = GAME_STATE_FIGHT;
    DroneAI rec{};
    rec.level = 8;
    rec.ai_state = AI_DEFEND;
    rec.rung = 5;
    rec.setting = CPU_MEDIUM;
    // With multiplier 1 the chances lie around 52 and 96, moved a little by the jitter. With 0
    // both must be exactly 0 for all 200 draws, so no jitter may survive the multiplier.
    for (f32 mult : {1.0f, 0.0f}) {
        const DroneOverrideInfo o = {mult, 0};
        setDroneOverrideSwitch(1, &o);
        for (s32 i = 0; i < 200; ++i) {
            fresh_draws();
            const u32 p = handicap_calc_likelihood_of_blocking(&rec);
            const u32 q = handicap_calc_likelihood_of_blocking_in_reaction(&rec);
            if (mult == 0.0f) {
                EXPECT_EQ(p, 0u);
                EXPECT_EQ(q, 0u);
            } else {
                EXPECT_TRUE(p >= 48 && p <= 56) << p; // 32 + 20, jittered by under 5
                EXPECT_TRUE(q >= 94 && q <= 98) << q; // 90 + 6, jittered by under 3
            }
        }
    }
    // The last pass left a multiplier of 0, so the two checks below show that switching off brings
    // back the neutral values and does not just stop reading the override.
    setDroneOverrideSwitch(0, nullptr);
    EXPECT_EQ(g_DroneOverrideInfo.block_multiplier, 1.0f);
    EXPECT_EQ(g_DroneOverrideInfo.flags, 0u);
}

// The function takes no argument: it works on the current player, whose record is g_DroneAI1 here.
// Each row gathers 600 draws and compares the whole set, so an outcome that stops appearing fails
// like a new one. Outside a combo -1 can always come up in these rows; inside one it must not.
TEST(DroneDifficulty, SimplifiedLevelTable) {
    sgenrand(11);
    globals_guard g;
    qxpdata_plyr me{};
    me.computer_controlled = 1;
    plyr_pdata = &me;
    plyr_obj = nullptr;
    struct row {
        const char* name;
        s32 level;
        u32 rung, setting, combo;
        std::set<s32> outcomes;
    } rows[] = {
        {"level 0", 0, 5, CPU_MEDIUM, 0, {-1}},
        {"rung 0 below level 5", 4, 0, CPU_MEDIUM, 0, {-1}},
        {"level 1", 1, 5, CPU_MEDIUM, 0, {-1, 0, 1, 2}},
        {"level 4", 4, 5, CPU_MEDIUM, 0, {-1, 0, 1, 2, 3}},
        {"level 6", 6, 5, CPU_MEDIUM, 0, {-1, 1, 2, 3}},
        {"level 8", 8, 5, CPU_MEDIUM, 0, {-1, 2, 3}},
        {"max", 4, 5, CPU_MAX, 0, {-1, 2, 3}},
        {"in a combo at hard", 4, 5, CPU_HARD, 1, {2, 3}},
        {"in a combo below level 4", 3, 5, CPU_MEDIUM, 1, {0}},
    };
    for (const row& c : rows) {
        g_DroneAI1 = DroneAI{};
        g_DroneAI1.level = c.level;
        g_DroneAI1.rung = c.rung;
        g_DroneAI1.setting = c.setting;
        g_DroneAI1.combo_attacking = c.combo;
        g_DroneAI1.my_life = 1.0f;
        std::set<s32> seen;
        for (s32 i = 0; i < 600; ++i) {
            fresh_draws();
            seen.insert(handicap_get_simplified_difficulty_level());
        }
        EXPECT_EQ(seen, c.outcomes) << c.name;
    }
    // The record is still that of the last row, which can only give 0. The -1 therefore comes from
    // the player no longer being run by the computer.
    me.computer_controlled = 0;
    EXPECT_EQ(handicap_get_simplified_difficulty_level(), -1);
}

TEST(DroneRecord, StartDependsOnTheRung) {
    sgenrand(11);
    globals_guard g;
    plyr_obj = nullptr;
    game_state = GAME_STATE_FIGHT;
    mode_of_play = 0;
    for (s32 rung = 0; rung <= 7; ++rung) {
        curr_ladder_pos = rung;
        std::set<s32> states;
        for (s32 i = 0; i < 100; ++i) {
            fresh_draws();
            DroneAI rec{};
            // Both fields are set before the call to tell what initialisation keeps from what it
            // clears: skilled must survive, the attack request must not.
            rec.skilled = 1;
            rec.attack_request = 1;
            drone_ai_initialize(&rec);
            EXPECT_EQ(rec.skilled, 1u);
            EXPECT_EQ(rec.attack_request, 0u);
            EXPECT_EQ(rec.block_fresh, 1u);
            EXPECT_EQ(rec.push_count, 4u);
            states.insert(rec.ai_state);
            if (rung < 3) {
                EXPECT_EQ(rec.level, 0);
                // The hold is 120 ticks plus a random part of up to 59.
                const u32 hold = rec.change_tick - exec_tick_ctr;
                EXPECT_TRUE(hold >= 120 && hold <= 179) << hold;
            } else {
                EXPECT_EQ(rec.level, 4);
            }
        }
        // Below rung 3 all 100 starts must be passive. From rung 3 on, both attack and evade must
        // turn up, and nothing else.
        if (rung < 3)
            EXPECT_EQ(states, std::set<s32>{AI_PASSIVE});
        else
            EXPECT_EQ(states, (std::set<s32>{AI_ATTACK, AI_EVADE}));
    }
    game_state = 1;
    DroneAI rec{};
    drone_ai_initialize(&rec);
    EXPECT_EQ(rec.level, 7);
}

// ---- In a fight.

class DroneFight : public fighttest::FightFixture {
  protected:
    // The resets stand here and not at the end of the tests that change the speed or the
    // controllers, because a failed ASSERT would skip them there and the next fight would inherit
    // the values.
    void TearDown() override {
        game_speed = 1.0f;
        inverse_game_speed = 1.0f;
        disable_controllers = 0;
        FightFixture::TearDown();
    }
    void fight(s32 p2_fighter = 1, s32 arena = 22) {
        fight_setup s;
        s.humans = 1;
        s.round_time = 99;
        s.arena = arena;
        s.p2_fighter = p2_fighter;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        ASSERT_TRUE(run_until([] { return p2_proc && p2_proc->code == drone_loop; }, 60));
        drone_clear_handoff_trace();
        // The computer's draws from a known seed: how many passes the loads took must not
        // decide what it does.
        sgenrand(20261219);
    }
    // The two pointers form a range, so this copies just the used part of the trace. Comparing the
    // vector then checks the routines, their order and their number at once.
    static std::vector<qxproc_code> handoffs() {
        return {drone_handoffs, drone_handoffs + drone_handoff_count};
    }
    using as_p2 = dronetest::as_p2;
    // One pass with the trace cleared first.
    void pass() {
        drone_clear_handoff_trace();
        run(1);
    }
};

TEST_F(DroneFight, TakeoverAndHandBackRestartTheComputer) {
    fight();
    const u32 games = g_game_number;
    // The same flag works in both directions: the computer's loop answers it by giving the fighter
    // to the human loop, and the human loop by giving it back. Each side clears it when it acts,
    // which is why the test sets it a second time further down.
    p2_pdata->drone_takeover = 1;
    pass();
    EXPECT_TRUE(handoffs().empty()); // the takeover is the first step
    EXPECT_EQ(p2_pdata->computer_controlled, 0u);
    EXPECT_EQ(p2_pdata->drone_takeover, 0u);
    run(2);
    EXPECT_EQ(p2_proc->code, p_joy_loop);
    // The human loop hands it back.
    p2_pdata->drone_takeover = 1;
    // A stale request planted while the human loop runs; it must be gone once the computer is
    // back.
    g_DroneAI2.attack_request = 1;
    ASSERT_TRUE(run_until([] { return p2_proc->code == drone_loop; }, 10));
    EXPECT_EQ(g_game_number, games + 1);
    EXPECT_EQ(p2_pdata->computer_controlled, 1u);
    EXPECT_EQ(g_DroneAI2.attack_request, 0u); // re-initialised
    // After the screen change no fighter process remains.
    gamelogic_jump(0, p_gamelogic);
    run(2);
    EXPECT_EQ(find_qxproc_pid(PID_PLYR1), nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_PLYR2), nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_PLYR2_AUX), nullptr);
}

TEST_F(DroneFight, EntryServesOneRequest) {
    fight();
    // Both requests: only the attack is served.
    g_DroneAI2.attack_request = 1;
    g_DroneAI2.combo_request = 1;
    g_DroneAI2.level_tick = exec_tick_ctr;
    g_DroneAI2.level = 4;
    xfer_proc(p2_proc, drone_entry);
    // Emptied so that a non-null entry after the pass proves that an attack was picked in that
    // pass.
    g_DroneAI2.move_entry = nullptr;
    pass();
    // The attack is started from the entry itself; the combo waits for the next entry.
    EXPECT_EQ(g_DroneAI2.attack_request, 0u);
    EXPECT_NE(g_DroneAI2.move_entry, nullptr);

    // A combo request from afar is dropped.
    g_DroneAI2.attack_request = 0;
    // The combo request from the start of the test is the one meant to be dropped here. Three
    // units along x alone already make a squared distance of 9, and the assertion below confirms
    // that this counts as far.
    p2_obj->pos.x = p1_obj->pos.x + 3.0f;
    g_DroneAI2.dist_sq = xz_distance_between_players();
    ASSERT_GT(g_DroneAI2.dist_sq, DRONE_NEAR_SQ);
    xfer_proc(p2_proc, drone_entry);
    pass();
    EXPECT_EQ(g_DroneAI2.combo_request, 0u);
    EXPECT_NE(p2_proc->code, drone_ai_perform_combo_attack);
    EXPECT_EQ(g_DroneAI2.combo_attacking, 0u);

    // Controllers off: the entry waits, the watcher does nothing.
    disable_controllers = 1;
    xfer_proc(p2_proc, drone_entry);
    pass();
    // Each pass() clears the trace first, so the empty trace checked below speaks for the second
    // pass only, while the process must have stayed at the entry through both.
    pass();
    EXPECT_EQ(p2_proc->code, drone_entry);
    EXPECT_TRUE(handoffs().empty());
    disable_controllers = 0;
    run(2);
    EXPECT_NE(p2_proc->code, drone_entry) << "controllers back: the entry goes on";
}

// For each of the two counts, 54 blocks are ended, six at each of nine levels. With no hit
// absorbed not one may lead to a combo; with six absorbed at least one must.
TEST_F(DroneFight, ABlockThatAbsorbedNoHitNeverAsksForACombo) {
    fight();
    sgenrand(5);
    for (s32 h : {0, 6}) {
        bool combo = false;
        for (s32 level = 0; level <= 8; ++level)
            for (s32 i = 0; i < 6; ++i) {
                p2_pdata->blocked_in_a_row = h;
                g_DroneAI2.level = level;
                g_DroneAI2.level_tick = exec_tick_ctr;
                g_DroneAI2.combo_attacking = 0;
                g_DroneAI2.combo_request = 0;
                // The state and the distance left by the opening passes move the odds.
                g_DroneAI2.ai_state = AI_PASSIVE;
                // Distance and state are put back for each try, as the pass before may have moved
                // the fighter or changed its mind.
                p2_obj->pos.x = p1_obj->pos.x + 1.5f;
                p2_obj->pos.z = p1_obj->pos.z;
                xfer_proc(p2_proc, drone_blocking_done);
                pass();
                // One pass can carry a combo from request to start, so the pending request, the
                // routine and the running attack all count as a sign of it.
                combo |= g_DroneAI2.combo_request || p2_proc->code == drone_ai_perform_combo_attack ||
                         g_DroneAI2.combo_attacking;
            }
        EXPECT_EQ(combo, h == 6) << h;
    }
}

TEST_F(DroneFight, WallPressedThenSideStepToTheCentre) {
    fight();
    g_DroneAI2.ai_state = AI_ATTACK;
    dronetest::quiet_p2(); // the wall check comes before the fighter's own decisions
    // Contact is set again before each pass. For 24 passes the fighter puts up with the wall; the
    // 25th, after the loop, makes it step away and sets the wall state to 2.
    for (s32 i = 0; i < 24; ++i) {
        p2_obj->extra_flags |= FOBJ_WALL_CONTACT;
        run(1);
    }
    EXPECT_EQ(g_DroneAI2.wall_state, 0u);
    drone_clear_handoff_trace();
    p2_obj->extra_flags |= FOBJ_WALL_CONTACT;
    run(1);
    EXPECT_EQ(handoffs(), std::vector<qxproc_code>{side_step_to_center_with_jexit});
    EXPECT_EQ(g_DroneAI2.wall_state, 2u);
    // The inverted flag is an int after promotion, hence the cast back to the width of the flags.
    // Without clearing it, the fighter would still count as pressed and the wall state could not
    // settle.
    p2_obj->extra_flags &= u8(~FOBJ_WALL_CONTACT);
    // The step runs as a routine; once the fighter is back, the check clears the state.
    ASSERT_TRUE(run_until([] { return p2_proc->code == drone_loop; }, 400));
    run(2);
    EXPECT_EQ(g_DroneAI2.wall_state, 0u);
}

// In the lost tomb a statue whose standing piece is no longer drawn is no obstacle; in an arena
// whose obstacles cannot break, the same table entry still is.
TEST_F(DroneFight, ObstaclesInTheOpponentsLine) {
    fight(1, 9);
    const bgnd_obstacle* o = bgnd_table[9].obstacles;
    ASSERT_NE(o, nullptr);
    // The standing piece is found by the obstacle's part id plus 5, the same id the hidden check
    // below uses.
    qxsobj* standing = obj_find_sobj_by_id(bgnd_obj, o->part_id + 5);
    ASSERT_NE(standing, nullptr);
    ASSERT_NE(standing->atomic, nullptr);
    struct row {
        s32 arena;
        bool shattered;
        qxproc_code expect; // 0: nothing
    } rows[] = {{9, false, drone_ai_attack_obstacle_now},
                {9, true, nullptr},
                {22, true, side_step_to_center_with_jexit}};
    for (const row& c : rows) {
        if (c.shattered) hide_sobj(standing);
        else unhide_sobj(standing);
        EXPECT_EQ(bgnd_part_hidden(o->part_id + 5), c.shattered ? 1 : 0);
        // Only the arena number changes. The loaded scene stays that of arena 9, so the statue's
        // piece exists for the third row too.
        current_bgnd = c.arena;
        // Both fighters share the obstacle's z, one unit to one side and one and a half to the
        // other, so the line between them runs straight through it.
        p2_obj->pos.x = o->x + 1.0f;
        p2_obj->pos.z = o->z;
        p1_obj->pos.x = o->x - 1.5f;
        p1_obj->pos.z = o->z;
        drone_clear_handoff_trace();
        g_DroneAI2.dist_sq = xz_distance_between_players();
        s32 acted;
        {
            // The check is called directly, so no other decision of the watcher can come first.
            // The context lasts for this call only and ends before the results are compared.
            as_p2 ctx;
            acted = drone_ai_check_obstacles(&g_DroneAI2);
        }
        EXPECT_EQ(acted, c.expect ? 1 : 0) << c.arena << c.shattered;
        EXPECT_EQ(handoffs(), c.expect ? std::vector<qxproc_code>{c.expect} : std::vector<qxproc_code>{});
    }
    unhide_sobj(standing);
    current_bgnd = 9;
    // Sends the process back to its entry, so that it does not go on with a routine chosen by the
    // direct calls above.
    xfer_proc(p2_proc, drone_entry);
}

TEST_F(DroneFight, ABombThatBrokeARoutineOffIsStillAvoided) {
    fight();
    // The flag says a routine is running while the process sits in its loop, which is the mark of
    // a routine that was broken off. The bomb is placed at the fighter's own position, and the
    // trace must show j_exit before the avoiding routine.
    g_DroneAI2.routine_running = 1;
    const f32 at[3] = {p2_obj->pos.x, p2_obj->pos.y, p2_obj->pos.z};
    drone_ai_pelskor_bomb_about_to_explode(1, at);
    drone_clear_handoff_trace();
    run(3);
    EXPECT_EQ(handoffs(), (std::vector<qxproc_code>{j_exit, drone_ai_avoid_position_now}));
    EXPECT_EQ(g_DroneAI2.bomb_request, 0u);
}

// Counts how often one pass brings the next state change forward in 200 tries. At level 5 this is
// a matter of chance, so 31 to 94 are accepted; at level 3 it must not happen at all.
TEST_F(DroneFight, BleedingHurryAtLevel5) {
    fight();
    for (s32 level : {5, 3}) {
        s32 hurried = 0;
        for (s32 i = 0; i < 200; ++i) {
            g_DroneAI2.level = level;
            g_DroneAI2.level_tick = exec_tick_ctr;
            g_DroneAI2.ai_state = AI_EVADE;
            g_DroneAI2.may_act = 1;
            const u32 later = exec_tick_ctr + 100000;
            g_DroneAI2.change_tick = later;
            // Just enough to count as bleeding without costing noticeable life.
            p2_pdata->bleed_rate = 1e-7f;
            p2_life = 0.2f;
            run(1);
            // The hurry brings the change in; a far chooser only pushes it later.
            hurried += g_DroneAI2.change_tick < later;
            // Whatever the state went on to start is called off, so the fighter stays free.
            xfer_proc(p2_proc, drone_loop);
            g_DroneAI2.routine_running = 0;
            p2_pdata->state = 0;
        }
        if (level == 5)
            EXPECT_TRUE(hurried > 30 && hurried < 95) << hurried;
        else
            EXPECT_EQ(hurried, 0);
    }
    p2_pdata->bleed_rate = 0.0f;
}

// The hold is half a second of real time, so it shrinks as the game runs faster: 30 ticks at speed
// 1, and 30 / 1.2 = 25 at speed 1.2. At speed 0 it must stay at 30 and not follow the huge inverse
// speed.
TEST_F(DroneFight, TheBossHoldsItsAttacksHalfASecond) {
    fight();
    struct row {
        f32 speed;
        u32 ticks;
    } rows[] = {{1.0f, 30}, {1.2f, 25}, {0.0f, 30}};
    const s32 keep_id = p2_pdata->fighter_id;
    for (const row& c : rows) {
        game_speed = c.speed;
        inverse_game_speed = c.speed > 0.0f ? 1.0f / c.speed : 1000000000.0f;
        // Set again for each row, since the call uses the flag up.
        g_DroneAI2.boss_start = 1;
        // The boss's id is lent to the fighter for this one call and taken back before any pass
        // could run with it.
        p2_pdata->fighter_id = DRONE_BOSS_FIGHTER;
        {
            as_p2 ctx;
            drone_ai_watcher_calculate_data(&g_DroneAI2);
        }
        p2_pdata->fighter_id = keep_id;
        EXPECT_EQ(g_DroneAI2.boss_start, 0u);
        EXPECT_EQ(p2_pdata->attacks_disabled_until - game_tick_ctr, c.ticks) << c.speed;
    }
}

TEST_F(DroneFight, TheComputerFacesTheHuman) {
    fight();
    dronetest::quiet_p2();
    p1_obj->pos.x = 0.0f;
    p1_obj->pos.z = 2.0f;
    p2_obj->pos.x = 0.0f;
    p2_obj->pos.z = -1.0f;
    run(60);
    // Still in its loop after 60 passes: the fighter turns there and needs no routine for it.
    EXPECT_EQ(p2_proc->code, drone_loop);
    as_p2 ctx;
    EXPECT_LT(std::fabs(get_my_angle_y_error()), 0.3f);
}
} // namespace
