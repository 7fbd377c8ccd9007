// A quest trial fought headless: the trial script, made with the content's assembler, sets up a
// counters trial and drives a passive opponent through a special move named by its row; the
// quest player's scripted presses complete the trial and the round is his.
#include "content/cmo_asm.h"
#include "fight/script_functions.h"
#include "frontend/journey_mode.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Function 0 the briefing, 1 the set-up, 2 and 3 the opponent's demonstration (a script sleeps
// between them while the opponent is handed over).
constexpr const char* kTrial = ".function briefing brief\n"
                               ".function setup setup\n"
                               ".function passive passive\n"
                               ".function demo demo\n"
                               "brief: end\n"
                               "setup: _journey_set_trial_type 0\n"
                               "_journey_add_success_condition 1 0 3\n"
                               "_journey_setup_onscreen_display_items 1 1 \"%d/%d\"\n"
                               "_fight_set_num_rounds 1\n"
                               "_fight_set_round_timer 60\n"
                               "end\n"
                               "passive: _drone_set_difficulty_level 8\n"
                               "end\n"
                               "demo: _drone_do_special_move 1 17\n"
                               "end\n";

class QuestFight : public fighttest::FightFixture {
  protected:
    void load_trial() {
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(cmo_asm::assemble(kTrial, &bytes, &error)) << error;
        image_ = bytes;
        // The fight's trial loading takes this image in place of the disc's mission.
        journey_trial_image = image_.data();
        journey_trial_image_size = u32(image_.size());
    }
    // A trial-script function with the quest's own interpreter active.
    void run_function(u32 n) {
        cmdscript* const saved = active_cmdscript;
        init_cmdscript(&journey_data.script_context);
        active_cmdscript = &journey_data.script_context;
        cmdscript_execute(&journey_data.trial_script, n);
        active_cmdscript = saved;
    }
    void TearDown() override {
        journey_trial_image = nullptr;
        journey_trial_image_size = 0;
        journey_reset_trial_state(1);
        FightFixture::TearDown();
    }

    std::vector<u8> image_;
};

TEST_F(QuestFight, ThePassiveOpponentsSpecialMoveAndTheQuestPlayersPressesWinTheRound) {
    journey_data.quest_side = journey_data.quest_port = 0;
    journey_data.fight_arena = 0;
    journey_data.progress_sound = 1383;
    journey_data.next_setup_function = 1;
    bind_scriptable_functions();
    load_trial();

    fighttest::fight_setup s;
    s.mode = MODE_QUEST;
    s.humans = 1;
    s.p1_fighter = 0;
    s.p2_fighter = 19; // its first special move throws the ice ball
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    ASSERT_EQ(journey_data.trial_script.function_count, 4u);
    // The trial's set-up ran before round 1.
    ASSERT_EQ(trial_state.counters[1].required, 3);
    ASSERT_EQ(journey_data.rounds_to_win, 1);

    // The opponent, passive, performs the move of row 17 from its simulated button alone.
    run_function(2);
    EXPECT_EQ(p2_state, 4u);
    EXPECT_EQ(pad_disabled[1], 1u);
    run(30);
    EXPECT_EQ(p2_pdata->computer_controlled, 0u) << "handed over to the script";
    trial_trace.attack = {};
    run_function(3);
    EXPECT_EQ(journey_data.forced_special, u32(MR_THROW_ICEBALL));
    ASSERT_TRUE(run_until([] { return trial_trace.attack.count > 0; }, 120))
        << "no special move reported";
    EXPECT_EQ(trial_trace.attack.last_player, 1);
    EXPECT_EQ(trial_trace.attack.last_attack, 3);
    EXPECT_EQ(trial_trace.attack.last_region, 51) << "the ice-ball throw";
    journey_data.sim_switches[1] = 0;
    EXPECT_EQ(trial_state.progress_done, 0) << "the opponent's move counts nothing";

    // Three presses of attack button 1 by the quest player.
    ASSERT_TRUE(pad_test_set_script("0 1 -\n0 0 -\n10 0 B\n12 0 -\n90 0 B\n92 0 -\n170 0 B\n"
                                    "172 0 -\n250 0 B\n252 0 -\n"));
    ASSERT_TRUE(run_until([] { return round_winner != 0 || fight_on == 0; }, 600))
        << "progress " << int(trial_state.progress_done);
    EXPECT_EQ(round_winner, 1);
    EXPECT_EQ(trial_state.progress_done, 3);
    EXPECT_GE(fighttest::count_of(1383), 3) << "a progress sound each";
}

} // namespace
