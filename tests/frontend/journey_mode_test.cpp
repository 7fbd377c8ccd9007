// The quest trial's rules over a bare trial: two plain objects stand for the fighters, the
// active fighter context is set by hand, and the fight's reports are called directly. The script
// services run from scripts made with the content's assembler.
#include "frontend/journey_mode.h"

#include "content/cmo_asm.h"
#include "fight/game.h"
#include "fight/joy_attack.h"
#include "fight/script_functions.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "persist/plyrprofile.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"
#include "stage/cam.h"
#include "tests/kernel/MainFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The hook installed by the fixture is a lambda without captures, so the list is reached through a
// function with a static. It outlives each test and has to be cleared by hand.
std::vector<u32>& sounds() {
    static std::vector<u32> s;
    return s;
}

class QuestTrial : public maintest::MainStartupOnce {
  protected:
    void SetUp() override {
        MainStartupOnce::SetUp();
        saved_mode_ = mode_of_play;
        mode_of_play = MODE_QUEST;
        // The fight is on, the clock runs with 30 seconds left and both lives are full, so nothing
        // is decided until a test reports something or changes a life or the clock.
        fight_on = 1;
        b_game_timer_off = 0;
        game_time_sec = 30;
        p1_life = p2_life = 1.0f;
        journey_data = {};
        init_journey_data();
        journey_data.progress_sound = 1383;
        journey_reset_trial_state(1);
        // The records are zeroed because they outlive a single rule case: a charge or bleeding
        // left by one row would otherwise count in the next.
        for (qxpdata_plyr* r : {&rec_[0], &rec_[1]}) std::memset(static_cast<void*>(r), 0, sizeof *r);
        rec_[0].player_number = 0;
        rec_[1].player_number = 1;
        // The fighters' data are the fixture's own records and not memory belonging to the
        // objects. The tear-down therefore clears these pointers before the fixture goes.
        p1_pdata = &rec_[0];
        p2_pdata = &rec_[1];
        p1_obj = get_qxobj_frame(0x7A10, nullptr);
        p2_obj = get_qxobj_frame(0x7A11, nullptr);
        ASSERT_TRUE(p1_obj && p2_obj);
        p1_obj->pos = {-1.0f, 0.0f, 0.0f};
        p2_obj->pos = {1.0f, 0.0f, 0.0f};
        // No fighter is acting at first. A test picks one with as_quest or as_opponent before it
        // reports an event that depends on the acting fighter.
        plyr_obj = nullptr;
        plyr_pdata = nullptr;
        sounds().clear();
        // The hook goes in last, so a sound asked for during the set-up is not counted as the
        // test's.
        snd_req_set_test_hook([](u32 s) { sounds().push_back(s); });
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        // Delayed sounds and switch presses are processes that outlast the call that made them. If
        // they stayed, a later test searching by the same ids would find them.
        destroy_qxprocs_pid(SND_REQ_DELAY_PID);
        destroy_qxprocs_pid(PID_SWITCH);
        destroy_qxobj(p1_obj);
        destroy_qxobj(p2_obj);
        p1_obj = p2_obj = plyr_obj = nullptr;
        p1_pdata = p2_pdata = plyr_pdata = nullptr;
        fight_on = 0;
        mode_of_play = saved_mode_;
        journey_reset_trial_state(1);
        journey_data = {};
    }

    qxpdata_plyr rec_[2];
    // The mode is a global shared with the other tests, so the value found at the start is put
    // back at the end.
    u32 saved_mode_ = 0;
};

// The acting fighter: the quest player's (player 1 here) or the opponent's.
void as_quest() {
    plyr_obj = p1_obj;
    plyr_pdata = p1_pdata;
}
void as_opponent() {
    // This is player 2 whatever the quest side is. When quest_side is 1, the same call selects the
    // quest player.
    plyr_obj = p2_obj;
    plyr_pdata = p2_pdata;
}

// ---- the rules, one case a row ----

struct rule_case {
    const char* what;
    // Both steps are plain function pointers, so the lambdas in the table cannot capture and work
    // on the globals alone. The first builds the trial, the second reports the fight's events.
    void (*build)();
    void (*play)();
    s32 done;    // progress done afterwards
    s32 armed;   // the pending check
    s32 decided; // journey_check_trial_state afterwards
};

void counters_1_kind0_3() {
    // Event 1 must be counted three times. Kind 0 counts at the event itself, with no check
    // pending.
    journey_set_trial_type(TRIAL_TYPE_COUNTERS);
    journey_add_success_condition(1, 0, 3);
}
void kind2_on_6() {
    // Event 6 only arms a check here, and the hit that follows does the counting.
    journey_set_trial_type(TRIAL_TYPE_COUNTERS);
    journey_add_success_condition(6, 2, 1);
}
void moves_5_then_7() {
    journey_set_trial_type(TRIAL_TYPE_REQUIRED_MOVES);
    trial_add_required_sequence("Jab then kick", "+ =");
    // The arguments are first key, second key and hit check. With 0 the attack counts as soon as
    // it is made, with 2 it also has to land.
    trial_add_required_attack(0, 5, 0);
    trial_add_required_attack(0, 7, 2);
    // The rewind comes after the steps are built, because it sets the current attack to the first
    // of the chain.
    journey_rewind_trial_steps();
}
void combo_4_or_03() {
    // The number of hits decides in the rows below: four hits at 0.1 win, three at 0.5 do not.
    journey_set_trial_type(TRIAL_TYPE_COMBO);
    trial_set_combo_requirement(4, 0.3f);
}

TEST_F(QuestTrial, TheRulesOfEachTrialType) {
    // In the decision column 0 lets the round go on, 1 gives it to player 1, who is the quest
    // player here, and 2 to player 2.
    const rule_case cases[] = {
        {"three presses of the quest player win", counters_1_kind0_3,
         [] { as_quest(); for (int i = 0; i < 3; ++i) increment_trial_state_value(1, 0); }, 3, 0, 1},
        {"the opponent's presses do not count", counters_1_kind0_3,
         [] { as_opponent(); for (int i = 0; i < 3; ++i) increment_trial_state_value(1, 0); }, 0, 0, 0},
        {"a jump attack arms kind 2", kind2_on_6, [] { as_quest(); increment_trial_state_value(6, 0); },
         0, 1, 0},
        {"a miss leaves kind 2 armed", kind2_on_6,
         [] { as_quest(); increment_trial_state_value(6, 0); trial_state_collision_check(0, 1); }, 0, 1, 0},
        {"the block disarms it", kind2_on_6,
         [] { as_quest(); increment_trial_state_value(6, 0); trial_state_collision_check(0, 1);
              // A block is reported with the blocking fighter's object. The quest player's own
              // drops the pending check, while the next row shows that the opponent's leaves it
              // armed.
              trial_clear_provision(p1_obj); }, 0, 0, 0},
        {"the opponent's block leaves it", kind2_on_6,
         [] { as_quest(); increment_trial_state_value(6, 0); as_opponent(); trial_clear_provision(p2_obj); },
         0, 1, 0},
        {"the quest player's hit counts it", kind2_on_6,
         [] { as_quest(); increment_trial_state_value(6, 0); trial_state_collision_check(1, 1); }, 1, 0, 1},
        {"a hit aimed at the quest player does not", kind2_on_6,
         [] { as_quest(); increment_trial_state_value(6, 0); trial_state_collision_check(1, 0); }, 0, 1, 0},
        {"any attack of a counters trial counts id 6", kind2_on_6,
         [] { as_quest(); trial_register_attack(0, 1, 1); trial_state_collision_check(1, 1); }, 1, 0, 1},
        {"a required miss sends the step back", moves_5_then_7,
         [] { trial_register_attack(0, 0, 5); trial_register_attack(0, 0, 7);
              // The miss puts the chain back to attack 5, so the single 7 after it matches nothing
              // and arms no check.
              trial_state_collision_check(0, 1); trial_register_attack(0, 0, 7); }, 0, 0, 0},
        {"the required chain with its hit", moves_5_then_7,
         [] { trial_register_attack(0, 0, 5); trial_register_attack(0, 0, 7);
              // Attack 5 moves the chain on, 7 arms the hit check and the hit completes the only
              // step, which makes the progress 1 of 1 and wins.
              trial_state_collision_check(1, 1); }, 1, 0, 1},
        {"the opponent's attacks are not the quest player's", moves_5_then_7,
         [] { trial_register_attack(1, 0, 5); trial_register_attack(0, 0, 7);
              // The first argument is the attacking player. The 5 is the opponent's, so the chain
              // still waits for a 5 when the quest player's 7 comes.
              trial_state_collision_check(1, 1); }, 0, 0, 0},
        {"a combo trial decided by its hits: 4 of low damage", combo_4_or_03,
         [] { trial_register_combo(0, 4, 0.1f); }, 0, 0, 1},
        {"3 hits of high damage do not", combo_4_or_03, [] { trial_register_combo(0, 3, 0.5f); }, 0, 0, 0},
        {"the opponent knocked out first loses the round", counters_1_kind0_3,
         [] { as_quest(); increment_trial_state_value(1, 0); p2_life = 0.0f; }, 1, 0, 2},
        {"the instant fail wins over met counters", counters_1_kind0_3,
         [] { trial_set_instant_fail_condition(19); as_quest();
              for (int i = 0; i < 3; ++i) increment_trial_state_value(1, 0);
              // All three presses are in before the failing event, and the progress stays at 3,
              // yet the round is lost: the failure outranks the met counters.
              increment_trial_state_value(19, 0); }, 3, 0, 2},
        {"a knock-out trial: the opponent down", [] { journey_set_trial_type(TRIAL_TYPE_KNOCKOUT); },
         [] { p2_life = 0.0f; }, 0, 0, 1},
        {"a knock-out trial: the clock out with more life",
         [] { journey_set_trial_type(TRIAL_TYPE_KNOCKOUT); },
         [] { p2_life = 0.5f; game_time_sec = 0; }, 0, 0, 1},
        {"a knock-out trial: the clock out with less life",
         [] { journey_set_trial_type(TRIAL_TYPE_KNOCKOUT); },
         [] { p1_life = 0.5f; game_time_sec = 0; }, 0, 0, 2},
        {"no decision while the clock is off", counters_1_kind0_3,
         [] { game_time_sec = 0; b_game_timer_off = 1; }, 0, 0, 0},
    };
    for (const rule_case& c : cases) {
        // The framework runs the set-up once for the whole test, so each row tears the last state
        // down and builds a new one. The last row's set-up is matched by the framework's own
        // tear-down.
        TearDown();
        SetUp();
        c.build();
        c.play();
        EXPECT_EQ(trial_state.progress_done, c.done) << c.what;
        EXPECT_EQ(trial_state.check.armed, c.armed) << c.what;
        // The decision is asked for last because the call also acts: a lost round requests sounds
        // and a won one can take over the next set-up.
        EXPECT_EQ(journey_check_trial_state(), c.decided) << c.what;
    }
}

TEST_F(QuestTrial, TheRoundGoesToTheQuestPlayerOnEitherSide) {
    // From here player 2 is the quest player, so as_quest, which selects player 1, stands for the
    // opponent.
    journey_data.quest_side = 1;
    counters_1_kind0_3();
    as_quest();
    increment_trial_state_value(1, 0);
    EXPECT_EQ(trial_state.progress_done, 0) << "player 1 is the opponent now";
    as_opponent();
    for (int i = 0; i < 3; ++i) increment_trial_state_value(1, 0);
    // The answer names the player and not the outcome: 2 is a win here, whereas it means a loss
    // when player 1 is on the quest.
    EXPECT_EQ(journey_check_trial_state(), 2);
    journey_data.next_setup_function = 4;
    journey_check_trial_state();
    EXPECT_EQ(journey_data.setup_function, 4) << "a won trial takes the next set-up";
}

TEST_F(QuestTrial, ConditionKindsArmTheirChecks) {
    struct kind_case {
        s32 kind;
        s32 check;
        s32 attacker; // 1: player 1 (the quest player) attacks
    };
    // Kinds 1 and 2 arm the same check and differ in who has to attack, the opponent or the quest
    // player. Kinds 4 and 5 lead to checks 2 and 3, the airborne victim and the running charge of
    // the next test.
    const kind_case cases[] = {{1, 1, 0}, {2, 1, 1}, {3, 0, 0}, {4, 2, 1}, {5, 3, 1}};
    for (const kind_case& c : cases) {
        // Each kind reuses event 9, so its condition and the armed check are cleared before the
        // next kind.
        journey_reset_trial_state(1);
        journey_set_trial_type(TRIAL_TYPE_COUNTERS);
        journey_add_success_condition(9, c.kind, 1);
        as_quest();
        increment_trial_state_value(9, 0);
        EXPECT_EQ(trial_state.check.armed, 1) << c.kind;
        EXPECT_EQ(trial_state.check.kind, c.check) << c.kind;
        EXPECT_EQ(trial_state.check.attacker, c.attacker) << c.kind;
        EXPECT_EQ(trial_state.check.target, 9) << c.kind;
    }
    // Kind 6 never counts.
    journey_reset_trial_state(1);
    journey_add_success_condition(9, 6, 1);
    increment_trial_state_value(9, 0);
    EXPECT_EQ(trial_state.check.armed, 0);
    EXPECT_EQ(trial_state.counters[9].count, 0);
}

TEST_F(QuestTrial, ChargedAndAirborneHitsConfirmTheirKinds) {
    journey_set_trial_type(TRIAL_TYPE_COUNTERS);
    // Two conditions are set, so the trial is won only when both have counted, which the last line
    // checks.
    journey_add_success_condition(25, 5, 1);
    journey_add_success_condition(23, 4, 1);
    as_quest();
    increment_trial_state_value(25, 0);
    trial_state_collision_check(1, 1);
    EXPECT_EQ(trial_state.counters[25].count, 0) << "no charge running";
    // The hit without a charge left the check armed, so the next hit counts without a new event. A
    // charge runs while its end lies ahead of the tick counter, here by 30 ticks.
    p1_pdata->charge_until = game_tick_ctr + 30;
    trial_state_collision_check(1, 1);
    EXPECT_EQ(trial_state.counters[25].count, 1);

    increment_trial_state_value(23, 0);
    trial_state_collision_check(1, 1);
    EXPECT_EQ(trial_state.counters[23].count, 0) << "the victim on the ground";
    // The victim's height stays 0. The upward speed and the gravity alone make him count as
    // airborne.
    p2_obj->vel.y = 0.1f;
    p2_obj->gravity = -0.01f;
    trial_state_collision_check(1, 1);
    EXPECT_EQ(trial_state.counters[23].count, 1);
    EXPECT_EQ(journey_check_trial_state(), 1);
}

TEST_F(QuestTrial, BatchStepsAdvanceConditionByCondition) {
    journey_set_trial_type(TRIAL_TYPE_BATCHES);
    trial_add_batch_condition("Step and duck", "twice");
    // A condition added in a batch trial goes to the batch added last, so the order of these calls
    // decides which step holds it.
    journey_add_success_condition(15, 0, 2);
    journey_add_success_condition(18, 0, 1);
    trial_add_batch_condition(" ", nullptr); // a step without texts
    journey_add_success_condition(30, 0, 1);
    journey_rewind_trial_steps();
    // The total counts the batches and not their three conditions.
    EXPECT_EQ(trial_state.progress_total, 2);
    EXPECT_STREQ(trial_state.move_caption, "Step and duck");
    as_quest();
    // Conditions of a batch are met in order. Event 18 is the second one and does nothing while 15
    // is still waited for.
    increment_trial_state_value(18, 0);
    EXPECT_EQ(trial_state.batch_steps[0].current->id, 15) << "another id than the current node's";
    increment_trial_state_value(15, 0);
    increment_trial_state_value(15, 0);
    // Two events 15 have met the first condition, so this time 18 is the one awaited and completes
    // the batch.
    increment_trial_state_value(18, 0);
    EXPECT_EQ(trial_state.progress_done, 1);
    EXPECT_EQ(trial_state.current_step, 1);
    EXPECT_STREQ(trial_state.move_caption, "Step and duck") << "the next step has no caption";
    increment_trial_state_value(30, 0);
    EXPECT_EQ(trial_state.progress_done, 2);
    // After the last step the index goes back to 0. The progress, now equal to the total, is what
    // shows the trial as done.
    EXPECT_EQ(trial_state.current_step, 0);
    EXPECT_EQ(journey_check_trial_state(), 1);
}

TEST_F(QuestTrial, ACombosEndResetsTheRequiredChain) {
    journey_set_trial_type(TRIAL_TYPE_REQUIRED_MOVES);
    trial_add_required_sequence("One", "+");
    trial_add_required_attack(0, 5, 0);
    trial_add_required_attack(TRIAL_ANY_KEY, 7, 0);
    trial_add_required_sequence("Two", "=");
    trial_add_required_attack(1, 99, 0);
    journey_rewind_trial_steps();
    trial_register_attack(0, 0, 5);
    // The end of a combo puts an unfinished chain back to its first attack, so 5 has to be made
    // again before 7 can count.
    trial_register_combo(0, 1, 0.05f);
    EXPECT_EQ(trial_state.move_steps[0].current, trial_state.move_steps[0].first);
    trial_register_attack(0, 0, 5);
    trial_register_attack(0, 2, 7); // 255 matches any first key
    EXPECT_EQ(trial_state.progress_done, 1);
    EXPECT_EQ(trial_state.current_step, 1);
    EXPECT_STREQ(trial_state.move_caption, "Two");
    // The last step leaves the index at 0 and no caption, while the progress stays at its total
    // and wins the round.
    trial_register_attack(0, 1, 99);
    EXPECT_EQ(trial_state.current_step, 0);
    EXPECT_EQ(trial_state.move_caption, nullptr);
    EXPECT_EQ(journey_check_trial_state(), 1);
}

// Runs the delayed sound requests now, oldest first, and answers the sounds they asked for.
std::vector<u32> run_delayed_sounds() {
    sounds().clear();
    // Each process found is destroyed at the end of its turn, so the search moves on to the next
    // and the loop ends when none is left.
    while (qxproc* p = find_qxproc_pid(SND_REQ_DELAY_PID)) {
        EXPECT_EQ(p->timer, 60.0f);
        // The routine is called outside the scheduler, so the current process and its data are set
        // by hand as the scheduler would have them, and cleared before the process is destroyed.
        aproc = p;
        apdata = pdata_of_proc(p);
        p->code();
        aproc = nullptr;
        apdata = nullptr;
        destroy_qxproc_tinystack(p);
    }
    return sounds();
}

TEST_F(QuestTrial, LostRoundsRotateTheirSoundsAndTheClockAddsItsOwn) {
    counters_1_kind0_3();
    p1_life = 0.0f;
    // The fight stays on and the life stays at 0, so each call decides the same loss again and
    // asks for one more sound. The fourth shows the rotation starting over.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(journey_check_trial_state(), 2);
    EXPECT_TRUE(sounds().empty()) << "no immediate sound for a knock-out";
    const std::vector<u32> delayed = run_delayed_sounds();
    ASSERT_EQ(delayed.size(), 4u);
    // The index rotates across calls: four requests give three distinct sounds in a cycle.
    EXPECT_EQ(delayed[3], delayed[0]);
    EXPECT_NE(delayed[0], delayed[1]);
    EXPECT_NE(delayed[1], delayed[2]);
    for (u32 s : delayed) EXPECT_TRUE(s == 9 || s == 10 || s == 22) << s;

    p1_life = 1.0f;
    // Lives are equal and the counters unmet when the clock runs out. That loss has sound 1379 at
    // once as well as one of the delayed ones.
    game_time_sec = 0;
    sounds().clear();
    EXPECT_EQ(journey_check_trial_state(), 2);
    EXPECT_EQ(sounds(), (std::vector<u32>{1379}));
    EXPECT_EQ(run_delayed_sounds().size(), 1u);
    journey_data.trial_flags = JOURNEY_MATCH_TRIAL;
    sounds().clear();
    EXPECT_EQ(journey_check_trial_state(), 2);
    EXPECT_TRUE(sounds().empty()) << "a multi-round trial plays no failure sounds";
    EXPECT_TRUE(run_delayed_sounds().empty());
    // The clock is still out, but without a fight there is nothing to decide.
    fight_on = 0;
    EXPECT_EQ(journey_check_trial_state(), 0);
}

TEST_F(QuestTrial, ResetsKeepTheSetUpOrClearIt) {
    counters_1_kind0_3();
    // The format takes the progress done and the total, so one of three counted presses shows as
    // "1 of 3".
    journey_setup_onscreen_display_items(1, 1, "%d of %d");
    as_quest();
    increment_trial_state_value(1, 0);
    EXPECT_STREQ(journey_progress_text, "1 of 3");
    journey_data.sim_switches[1] = 0x40;
    journey_data.forced_special = 3;
    // With 0 the reset starts the same trial over: the count, the held switches, the forced
    // special and the text go, while the required 3 and the total stay. With 1, further down, the
    // requirements go too.
    journey_reset_trial_state(0);
    EXPECT_EQ(trial_state.counters[1].count, 0);
    EXPECT_EQ(trial_state.counters[1].required, 3);
    EXPECT_EQ(trial_state.progress_done, 0);
    EXPECT_EQ(trial_state.progress_total, 3);
    EXPECT_EQ(journey_data.sim_switches[1], 0u);
    EXPECT_EQ(journey_data.forced_special, JOURNEY_NO_SPECIAL);
    EXPECT_EQ(journey_progress_text[0], 0) << "the progress text is removed";
    journey_reset_trial_state(1);
    EXPECT_EQ(trial_state.counters[1].required, 0);
    EXPECT_EQ(trial_state.progress_total, 0);
}

TEST_F(QuestTrial, ProgressStepsPlayTheirSoundAndMayRefillTheOpponent) {
    counters_1_kind0_3();
    journey_data.trial_flags = JOURNEY_REFILL_OPPONENT;
    p2_life = 0.4f;
    as_quest();
    increment_trial_state_value(1, 0);
    EXPECT_EQ(sounds(), (std::vector<u32>{1383}));
    EXPECT_EQ(p2_life, 1.0f);
    // One step is done already, and ten more would make 11. The count stops at the total of 3.
    increment_progress_count(10);
    EXPECT_EQ(trial_state.progress_done, 3) << "held at the total";
}

TEST_F(QuestTrial, NothingCountsOutsideAQuestFight) {
    counters_1_kind0_3();
    as_quest();
    fight_on = 0;
    increment_trial_state_value(1, 0);
    fight_on = 1;
    // The fight is on again, so this second call is turned away by the mode alone.
    mode_of_play = MODE_VERSUS;
    increment_trial_state_value(1, 0);
    EXPECT_EQ(trial_state.counters[1].count, 0);
    // The trace is written before the event is turned away, so it shows that a call arrived even
    // when nothing was counted.
    EXPECT_EQ(trial_trace.state.last_event, 1u) << "the calls are still seen";
}

// Every script-given index and count is checked; the excess writes nothing.
TEST_F(QuestTrial, ScriptIndicesBeyondTheCapacitiesAreIgnored) {
    journey_set_trial_type(TRIAL_TYPE_COUNTERS);
    // The whole record is copied and compared byte by byte, which shows that the refused calls
    // changed none of it.
    const trial_record before = trial_state;
    journey_add_success_condition(34, 0, 2);
    journey_add_success_condition(-1, 0, 2);
    // Batches and required attacks belong to other trial types. In a counters trial these calls
    // leave no steps behind.
    trial_add_batch_condition("a batch", "in a counters trial");
    trial_add_required_sequence("a step", "in a counters trial");
    trial_add_required_attack(0, 5, 0);
    trial_start_new_batch();
    EXPECT_EQ(std::memcmp(&before, &trial_state, sizeof before), 0);

    journey_reset_trial_state(1);
    journey_set_trial_type(TRIAL_TYPE_REQUIRED_MOVES);
    for (int i = 0; i < 12; ++i) trial_add_required_sequence("step", "+");
    EXPECT_EQ(trial_state.step_count, TRIAL_MOVE_STEPS);
    // More attacks are asked for than there are nodes. They go to the step added last, index 9, so
    // its chain uses up the whole pool.
    for (int i = 0; i < 45; ++i) trial_add_required_attack(0, i, 0);
    EXPECT_EQ(trial_state.attack_nodes_used, TRIAL_ATTACK_NODES);
    s32 chained = 0;
    for (const trial_attack_node* n = trial_state.move_steps[9].first; n; n = n->next) ++chained;
    EXPECT_EQ(chained, TRIAL_ATTACK_NODES) << "all on the last step added";

    journey_reset_trial_state(1);
    journey_set_trial_type(TRIAL_TYPE_BATCHES);
    // A condition needs a batch to hang on. Before the first one it is dropped and must not use up
    // a node.
    journey_add_success_condition(3, 0, 1);
    EXPECT_EQ(trial_state.condition_nodes_used, 0) << "no batch step yet";
    for (int i = 0; i < 7; ++i) trial_add_batch_condition("batch", "");
    EXPECT_EQ(trial_state.step_count, TRIAL_BATCH_STEPS);
    for (int i = 0; i < 31; ++i) journey_add_success_condition(3, 0, 1);
    EXPECT_EQ(trial_state.condition_nodes_used, TRIAL_CONDITION_NODES);

    // Rows 46 and -1 lie outside the special moves' list, so neither the forced special nor the
    // held switches may change.
    const journey_state quest = journey_data;
    drone_do_special_move(1, 46);
    drone_do_special_move(1, -1);
    EXPECT_EQ(journey_data.forced_special, quest.forced_special);
    EXPECT_EQ(journey_data.sim_switches[1], quest.sim_switches[1]);
}

TEST_F(QuestTrial, ProgressFormatsAreTwoNumbersAndPlainText) {
    struct format_case {
        const char* given;
        const char* kept;
    };
    // A format is kept when it has exactly two plain %d and otherwise only text or %%. Anything
    // else falls back to "%d/%d", since it is printed with two integers: %s would take a number
    // for an address and %n would write through one.
    const format_case cases[] = {
        {"%d/%d", "%d/%d"},           {"%d of %d (100%%)", "%d of %d (100%%)"},
        {"%s/%d", "%d/%d"},           {"%d", "%d/%d"},
        {"%d %d %d", "%d/%d"},        {"%n%d%d", "%d/%d"},
        {"%5d/%d", "%d/%d"},          {"%d/%d%", "%d/%d"},
    };
    for (const format_case& c : cases) EXPECT_STREQ(journey_checked_progress_format(c.given), c.kept) << c.given;
}

TEST_F(QuestTrial, ProgressOfTheActiveProfile) {
    plyr_profile p = {};
    EXPECT_EQ(is_journey_complete(3), 0) << "no profile";
    journey_data.quest_profile = &p;
    p.quest_trials[3] = 10;
    p.quest_trials[5] = 4;
    p.quest_training = 8;
    // The total adds the trials and the training: 10 + 4 + 8 = 22.
    EXPECT_EQ(get_total_journey_progress(), 22);
    // A trial set is complete at 10, so number 3 is and number 5, at 4, is not. For the training 8
    // is enough.
    EXPECT_EQ(is_journey_complete(3), 1);
    EXPECT_EQ(is_journey_complete(5), 0);
    EXPECT_EQ(is_initial_journey_training_complete(), 1);
    // The profile is still set, but outside the quest mode both questions are answered with 0.
    mode_of_play = MODE_ARCADE;
    EXPECT_EQ(is_journey_complete(3), 0);
    EXPECT_EQ(is_initial_journey_training_complete(), 0);
}

TEST_F(QuestTrial, BleedingCountsForTheOpponentEveryThirtyTicks) {
    journey_set_trial_type(TRIAL_TYPE_COUNTERS);
    journey_add_success_condition(26, 0, 2);
    EXPECT_EQ(p_journey_register_bleeding(), -1.0f) << "the opponent does not bleed";
    p2_pdata->bleed_rate = 0.001f;
    as_quest();
    // The returned 30 is the number of ticks until the next count while the opponent bleeds.
    EXPECT_EQ(p_journey_register_bleeding(), 30.0f);
    EXPECT_EQ(trial_state.counters[26].count, 1);
    EXPECT_EQ(plyr_obj, p1_obj) << "the context is restored";
}

// ---- the script services ----

class QuestScript : public QuestTrial {
  protected:
    void SetUp() override {
        QuestTrial::SetUp();
        // The script's service names have to be bound before a body that calls them is assembled
        // and run.
        bind_scriptable_functions();
        interp_ = {};
        // The interpreter record belongs to the fixture, so the global pointer to it is cleared at
        // tear-down before the fixture goes.
        active_cmdscript = &interp_;
    }
    void TearDown() override {
        active_cmdscript = nullptr;
        QuestTrial::TearDown();
    }
    // Runs function 0 of a one-function script.
    void run(const std::string& body) {
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(cmo_asm::assemble(".function f0 w:0\n" + body + "end\n", &bytes, &error)) << error;
        // The script is loaded into the quest's own slot, because the services look there for its
        // texts and functions.
        cmo& script = journey_data.trial_script;
        script = {};
        // The pool starts over at each run, so a second run in the same test reuses the bytes of
        // the first. Texts of the earlier script must not be read after that.
        pool_ = {storage_, storage_ + sizeof storage_, sizeof storage_};
        script.pool = &pool_;
        cmdscript_load_image(&script, "trial.cmo", bytes.data(), u32(bytes.size()));
        ASSERT_GT(script.function_count, 0u);
        cmdscript_execute(&script, 0);
    }

    cmdscript interp_ = {};
    alignas(64) u8 storage_[0x3000];
    cmo_pool pool_ = {};
};

TEST_F(QuestScript, MasksAreMirroredForAFighterOnTheRight) {
    ASSERT_TRUE(is_a_to_the_right_of_b(&p2_obj->pos, &p1_obj->pos) ||
                is_a_to_the_right_of_b(&p1_obj->pos, &p2_obj->pos));
    // The test needs player 2 on the right as the helper judges it, so the positions are exchanged
    // if the fixture's are the other way round.
    if (!is_a_to_the_right_of_b(&p2_obj->pos, &p1_obj->pos)) std::swap(p1_obj->pos, p2_obj->pos);
    run("_drone_set_switch_state 1 0x8000\n_drone_set_switch_state 0 0xA040\n");
    // For the fighter on the right 0x8000 is exchanged for its mirror 0x2000, so a script can give
    // its directions as seen from the left.
    EXPECT_EQ(journey_data.sim_switches[1], 0x2000u);
    EXPECT_EQ(journey_data.sim_switches[0], 0xA040u) << "the quest player on the left";
}

TEST_F(QuestScript, AutomaticLevelsFollowTheProfilesTotal) {
    plyr_profile p = {};
    journey_data.quest_profile = &p;
    struct level_case {
        s32 done;
        s32 level;
    };
    // The cases stand on both sides of two thresholds: 49 done gives level 1 and 50 gives 3, 149
    // gives 5 and 150 gives 7.
    for (const level_case& c : {level_case{49, 1}, {50, 3}, {149, 5}, {150, 7}}) {
        p = {};
        // The total is spread over the trial sets at no more than 10 each, so 149 becomes fourteen
        // tens and a nine.
        for (s32 left = c.done, f = 0; left > 0; left -= 10, ++f) p.quest_trials[f] = u8(left < 10 ? left : 10);
        run("_journey_setup_fight 7 2 11 0x21 9\n");
        EXPECT_EQ(journey_data.opponent_level, c.level) << c.done;
    }
    EXPECT_EQ(journey_data.fight_arena, 7);
    EXPECT_EQ(journey_data.fight_arena_variant, 2);
    EXPECT_EQ(journey_data.fight_opponent, 11);
    EXPECT_EQ(journey_data.trial_flags, 0x21u);
    // Level 9 above asks for the automatic choice. A 4 is taken as it stands, whatever the profile
    // holds.
    run("_journey_setup_fight 7 2 11 0x02 4\n");
    EXPECT_EQ(journey_data.opponent_level, 4);
    EXPECT_EQ(journey_data.trial_flags, 0x02u) << "replaced, not merged";
}

TEST_F(QuestScript, PositionsAreGivenFromTheLeftSide) {
    journey_data.quest_side = 1;
    run("_drone_set_position 0 1.0 0.0 2.0\n");
    // The quest player is on the other side, so x and z change sign and the height does not: 1, 0,
    // 2 becomes -1, 0, -2.
    EXPECT_EQ(p2_obj->pos.x, -1.0f);
    EXPECT_EQ(p2_obj->pos.y, 0.0f);
    EXPECT_EQ(p2_obj->pos.z, -2.0f);
    EXPECT_EQ(force_midpoint_calculation_update, 1);
    run("_drone_set_position 5 3.0 0.5 0.0\n");
    EXPECT_EQ(p1_obj->pos.x, -3.0f) << "any other who is the opponent";
}

TEST_F(QuestScript, HealthIsTheHandicapBeforeTheRounds) {
    // The fixture does not restore the handicaps, so the test keeps them here and puts them back
    // at its end.
    const f32 h1 = p1_handicap, h2 = p2_handicap;
    fight_on = 0;
    run("_drone_set_health 1 0.5\n");
    EXPECT_EQ(p2_handicap, 0.5f);
    EXPECT_EQ(p2_life, 1.0f);
    fight_on = 1;
    // During the fight the same service sets the life. Damage is added with its sign, so -0.75
    // takes a full life to 0.25.
    run("_drone_set_health 0 0.25\n_drone_apply_damage 1 -0.75\n");
    EXPECT_EQ(p1_life, 0.25f);
    EXPECT_EQ(p1_handicap, h1);
    EXPECT_EQ(p2_life, 0.25f);
    p1_handicap = h1, p2_handicap = h2;
}

TEST_F(QuestScript, TheDamageMultiplierChangesNothing) {
    counters_1_kind0_3();
    const journey_state quest = journey_data;
    const trial_record trial = trial_state;
    const f32 m1 = p1_pdata->damage_multiplier, m2 = p2_pdata->damage_multiplier;
    run("_trial_set_damage_multiplier 3.5\n");
    EXPECT_EQ(std::memcmp(&trial, &trial_state, sizeof trial), 0);
    // The quest data are compared field by field, because running the script loads it into that
    // same record.
    EXPECT_EQ(journey_data.trial_flags, quest.trial_flags);
    EXPECT_EQ(journey_data.opponent_level, quest.opponent_level);
    EXPECT_EQ(p1_pdata->damage_multiplier, m1);
    EXPECT_EQ(p2_pdata->damage_multiplier, m2);
}

TEST_F(QuestScript, ATrialIsBuiltByItsScript) {
    run("_journey_set_trial_type 1\n"
        "_journey_setup_onscreen_display_items 1 1 \"%s%n\"\n"
        "_trial_add_required_sequence \"Spin kick\" \"[ +\"\n"
        "_trial_add_required_attack 6 52\n"
        "_trial_add_required_attack_nohit 0 255\n"
        "_trial_set_instant_fail_condition 30\n"
        "_trial_set_sounds 1400\n"
        "_trial_set_loser_animations 1 3\n"
        "_fight_set_ending_functions w:0 w:1\n"
        "_trial_set_next_setup_function w:0\n");
    const trial_record& t = trial_state;
    EXPECT_EQ(t.trial_type, TRIAL_TYPE_REQUIRED_MOVES);
    // The script's "%s%n" does not pass the format check, so the default is stored in its place.
    EXPECT_STREQ(t.progress_format, "%d/%d");
    EXPECT_STREQ(t.move_steps[0].caption, "Spin kick");
    const char* block_b = journey_data.trial_script.block_b;
    // The caption is not copied, so the script has to stay loaded for as long as the trial shows
    // it.
    EXPECT_GE(t.move_steps[0].caption, block_b) << "a pointer into the script's own texts";
    ASSERT_NE(t.move_steps[0].first, nullptr);
    EXPECT_EQ(t.move_steps[0].first->first_key, 6);
    EXPECT_EQ(t.move_steps[0].first->second_key, 52);
    EXPECT_EQ(t.move_steps[0].first->hit_check, 2u);
    ASSERT_NE(t.move_steps[0].first->next, nullptr);
    EXPECT_EQ(t.move_steps[0].first->next->second_key, 255);
    EXPECT_EQ(t.move_steps[0].first->next->hit_check, 0u);
    EXPECT_EQ(t.instant_fail_id, 30);
    EXPECT_EQ(journey_data.progress_sound, 1400);
    EXPECT_EQ(journey_data.player_loser_animation, 1);
    EXPECT_EQ(journey_data.opponent_loser_animation, 3);
    EXPECT_EQ(journey_data.success_function, 0);
    EXPECT_EQ(journey_data.failure_function, 1) << "no function there: the function count";
    EXPECT_EQ(journey_data.next_setup_function, 0);
    EXPECT_TRUE(journey_data.trial_flags & JOURNEY_RESTART);

    // An attack of the scripted fighter: 6 stands for a special move, 5 for the active slot.
    p1_pdata->active_style_slot = 2;
    as_quest();
    // The trace keeps the last call only. First key 5 is replaced by the active slot, 2, and the
    // region is cut to one byte: 300 becomes 44.
    run("_trial_register_attack 6 52\n_trial_register_attack 5 300\n");
    EXPECT_EQ(trial_trace.attack.last_attack, 2);
    EXPECT_EQ(trial_trace.attack.last_region, 300 & 255);
}

TEST_F(QuestScript, APassiveOpponentLocksItsControllerUntilItIsHandedBack) {
    // With the quest player on port 0 the opponent's controller is port 1, the one locked below.
    journey_data.quest_port = 0;
    const u32 p2 = p2_state;
    run("_drone_set_difficulty_level 8\n");
    EXPECT_EQ(p2_state, 4u);
    EXPECT_EQ(pad_disabled[1], 1u);
    EXPECT_EQ(p2_pdata->drone_takeover, 1u);
    // The flag is cleared by hand, so the repeated level 8 would show if it took the opponent over
    // a second time.
    p2_pdata->drone_takeover = 0;
    run("_drone_set_difficulty_level 8\n");
    EXPECT_EQ(p2_pdata->drone_takeover, 0u) << "already passive";
    // An ordinary level undoes the lock: the state goes back to 0, the controller is enabled and
    // the takeover is raised again for the new level.
    run("_drone_set_difficulty_level 3\n");
    EXPECT_EQ(p2_state, 0u);
    EXPECT_EQ(pad_disabled[1], 0u);
    EXPECT_EQ(p2_pdata->drone_takeover, 1u);
    EXPECT_EQ(journey_data.opponent_level, 3);
    p2_state = p2;
}

TEST_F(QuestScript, ASpecialMoveByRowPressesItsButtonAsARealPress) {
    run("_drone_do_special_move 1 17\n");
    EXPECT_EQ(journey_data.forced_special, u32(MR_THROW_ICEBALL));
    EXPECT_EQ(journey_data.sim_switches[1], 1u << SW_RLT);
    // The press is a process with the pad table's routine and the same hooks around its sleep as a
    // real one, so the fight's input code handles it alike.
    qxproc* press = find_qxproc_pid(PID_SWITCH);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->code, pad2_array[SW_RLT].proc);
    EXPECT_EQ(press->prewake, &pre_switchp);
    EXPECT_EQ(press->postsleep, &post_switchp);
    // The first press is removed so that it does not stay behind when the second move is
    // requested.
    destroy_qxprocs_pid(PID_SWITCH);
    run("_drone_do_special_move 1 3\n");
    EXPECT_EQ(journey_data.forced_special, 6u) << "a script function";
}

TEST_F(QuestScript, OverridesAndAwards) {
    run("_drone_set_special_directions 1 0x15\n");
    EXPECT_EQ(g_DroneOverrideInfo.block_multiplier, 0.0f);
    EXPECT_EQ(g_DroneOverrideInfo.flags, 0x15u);
    // For the quest player the same call puts the override back to neutral, a multiplier of 1 and
    // no flags, even though a mask is given.
    run("_drone_set_special_directions 0 0x15\n");
    EXPECT_EQ(g_DroneOverrideInfo.block_multiplier, 1.0f);
    EXPECT_EQ(g_DroneOverrideInfo.flags, 0u);
    for (int i = 0; i < 40; ++i) {
        // Kind 6 stands for one of the kinds 2 to 5, so repeated calls check the range and not a
        // single value. Kind 1 is answered as it is.
        const s32 k = journey_award_kind(6);
        EXPECT_GE(k, 2);
        EXPECT_LE(k, 5);
    }
    EXPECT_EQ(journey_award_kind(1), 1);
}

// Every special-move routine the list names is one some fighter's sequence table runs.
TEST(SpecialMoveList, RoutineTargetsStandInTheSequenceTables) {
    s32 routines = 0;
    for (const special_move_row& row : special_move_list) {
        EXPECT_TRUE(row.button == 1u << SW_RUP || row.button == 1u << SW_RRT ||
                    row.button == 1u << SW_RDN || row.button == 1u << SW_RLT);
        if (row.kind != special_target_kind::routine) {
            // Script function numbers stay below MR_BASE, where the routine numbers start, so a
            // stored target cannot be taken for the other sort.
            EXPECT_LT(row.target, u32(MR_BASE));
            continue;
        }
        ++routines;
        bool found = false;
        for (s32 f = 0; f < 24 && !found; ++f) {
            for (s32 b = 1; b <= 4 && !found; ++b) {
                const u32* w = switch_sequence_table(f, b);
                // A fighter may have no table for a button, so a null one is skipped. The entry
                // limit stops the walk even if the end mark is not met.
                for (u32 e = 0; w && e < SEQ_MAX_ENTRIES && *w != SEQ_END; ++e) {
                    if (w[2] == row.target) found = true;
                    // An entry is three words, the third being its target, followed by a varying
                    // number of words with the top bit set. The end mark is tested separately so
                    // that skipping those words cannot run past it.
                    w += 3;
                    while ((*w & 0x80000000u) && *w != SEQ_END) ++w;
                }
            }
        }
        EXPECT_TRUE(found) << "routine " << row.target - MR_BASE;
    }
    // The fixed count keeps the test from passing on a list whose routine rows have gone.
    EXPECT_EQ(routines, 11);
}

} // namespace
