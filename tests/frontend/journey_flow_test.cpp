// The quest mode around its trials: entering the mode, the trial chosen, the ends of a trial,
// the progress recorded and the screen that follows. The screen tests run the top process
// through main-loop passes.
#include "frontend/journey_mode.h"

#include "content/cmo_asm.h"
#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/journey_map.h"
#include "frontend/kata.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/gc_2d.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using maintest::run_until;
using maintest::top_routine;

// Fixture that puts the quest mode's globals into one known state before each test and takes them
// down after it. The tests share these globals, so a test that changes something SetUp doesn't
// reset, such as the running top process, must put it back itself.
class QuestFlow : public maintest::MainStartupOnce {
  protected:
    // The baseline is player 1 active with a fresh profile, player 2 absent, no fighter chosen and
    // round 1 without wins. Tests state only what differs from this.
    void SetUp() override {
        MainStartupOnce::SetUp();
        saved_mode_ = mode_of_play;
        mode_of_play = MODE_QUEST;
        journey_data = {};
        init_journey_data();
        set_profile_to_default(&p1_profile);
        p1_profile_status = 1;
        p2_profile_status = 0;
        p1_state = 3;
        p2_state = 0;
        p1_char = p2_char = JOURNEY_NO_FIGHTER;
        p1_wins = p2_wins = 0;
        round_number = 1;
    }
    // The script pointer is dropped because it points into image_, which dies with the fixture.
    // cleanup_journey_mode must come before journey_data is zeroed, since it releases the script
    // pool recorded there and zeroing first would lose track of it.
    void TearDown() override {
        journey_trial_image = nullptr;
        journey_trial_image_size = 0;
        cleanup_journey_mode();
        journey_data = {};
        p1_profile_status = 0;
        mode_of_play = saved_mode_;
    }
    // The profile's progress as the counts of a player who finished these trials.
    static void progress(s32 training, s32 fighter = -1, s32 fighter_trials = 0) {
        // Starting from the default profile wipes the counts left by an earlier table row. With a
        // negative fighter only the mission count is set, and every fighter's count stays at its
        // default.
        set_profile_to_default(&p1_profile);
        p1_profile.quest_training = u8(training);
        if (fighter >= 0) p1_profile.quest_trials[fighter] = u8(fighter_trials);
    }
    // A trial script assembled and used in place of the disc's file.
    void use_script(const std::string& text) {
        // The ASSERTs here leave only this helper, not the calling test, so a script that fails to
        // assemble is reported while the test body carries on.
        std::string error;
        image_.clear();
        ASSERT_TRUE(cmo_asm::assemble(text, &image_, &error)) << error;
        journey_trial_image = image_.data();
        journey_trial_image_size = u32(image_.size());
        journey_load_trial_script();
        ASSERT_GT(journey_data.trial_script.function_count, 0u);
    }

    // Holds the assembled bytes that journey_trial_image points at, so it must stay unchanged for
    // as long as the script is in use.
    std::vector<u8> image_;
    u32 saved_mode_ = 0;
};

// The cases sit on both sides of the row boundaries: trial 10 still gets picture 1 from the row
// starting at 2, while 11 gets picture 9. Trial 0 lies below the first row and gets picture 0, and
// numbers past the last row stay on it.
TEST(QuestLoadScreen, TheTrialPicksTheLastRowAtOrBelowIt) {
    const struct {
        s32 trial, picture;
    } cases[] = {{1, 0}, {2, 1}, {10, 1}, {11, 9}, {55, 5}, {56, 1}, {65, 1}, {220, 5},
                 {221, 1}, {998, 1}, {999, 0}, {5000, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(journey_load_picture_for(c.trial), c.picture) << c.trial;
    // Ties a picture number to its file, so that reordering load_screen_art without adjusting the
    // trial rows shows up here.
    EXPECT_STREQ(load_screen_art[5].file, "jny_loading_wetlands.sec");
}

// The first two %d take 3 and 5 in order, and %% becomes a single percent sign. Anything else is
// copied as it stands and uses up no number, so "%s/%d" gives "%s/3" and a third %d stays literal.
// A null format falls back to the form "3/5".
TEST(QuestProgressText, OnlyTheTwoNumbersAreFilledIn) {
    const struct {
        const char* format;
        const char* out;
    } cases[] = {{"%d/%d", "3/5"},         {"HITS %d OF %d", "HITS 3 OF 5"},
                 {"%d%%", "3%"},          {"%s/%d", "%s/3"},
                 {"%n%d%d", "%n35"},      {"%d %d %d", "3 5 %d"},
                 {"trailing %", "trailing %"}, {nullptr, "3/5"}};
    for (const auto& c : cases) {
        char out[64];
        journey_format_progress(out, sizeof out, c.format, 3, 5);
        EXPECT_STREQ(out, c.out) << (c.format ? c.format : "(none)");
    }
    // "123/456" needs eight bytes with its terminator. In four bytes, three characters and the
    // terminator fit.
    char small[4];
    journey_format_progress(small, sizeof small, "%d/%d", 123, 456);
    EXPECT_STREQ(small, "123") << "cut and terminated";
}

// The total done is the missions plus the chosen fighter's trials, while the trial number counts
// within its own table. With 8 missions and 3 fighter trials, 11 are done and the current trial is
// 12, yet the choice is number 4 of the fighter's table. The first visit needs both no trials done
// and no earlier result, so a lost first trial doesn't count as one.
TEST_F(QuestFlow, EnteringTheModeCountsTheTrialsAndChoosesTheNext) {
    const struct {
        const char* name;
        s32 training, fighter, fighter_trials, result;
        u32 p1_state;
        s32 side, done, first_visit, number;
        bool training_table;
    } cases[] = {
        {"a new profile", 0, -1, 0, 0, 3, 0, 0, 1, 1, true},
        {"a new profile after a lost first trial", 0, -1, 0, 2, 3, 0, 0, 0, 1, true},
        {"mission 5", 4, -1, 0, 0, 3, 0, 4, 0, 5, true},
        {"a fighter's fourth trial", 8, 5, 3, 0, 3, 0, 11, 0, 4, false},
        {"player 2 is the quest player", 2, -1, 0, 0, 0, 1, 2, 0, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journey_data = {};
        init_journey_data();
        progress(c.training, c.fighter, c.fighter_trials);
        // Both profiles hold the same counts, so the counts can't reveal which side was picked;
        // the check on the quest_profile pointer does. Player 1's profile status stays 1 even in
        // the player 2 row, where p1_state is 0.
        p2_profile = p1_profile;
        p2_profile_status = c.side;
        p1_state = c.p1_state;
        p1_char = p2_char = JOURNEY_NO_FIGHTER;
        if (c.fighter >= 0) (c.side ? p2_char : p1_char) = c.fighter;
        journey_data.trial_result = c.result;
        check_load_journey_profile();
        EXPECT_EQ(journey_data.quest_side, c.side);
        EXPECT_EQ(journey_data.quest_port, c.side);
        EXPECT_EQ(journey_data.quest_profile, c.side ? &p2_profile : &p1_profile);
        EXPECT_EQ(journey_data.trials_done, c.done);
        EXPECT_EQ(journey_data.current_trial, c.done + 1);
        EXPECT_EQ(journey_data.first_visit, c.first_visit);
        if (c.fighter >= 0) {
            EXPECT_EQ(journey_data.quest_fighter, c.fighter);
        }
        const journey_trial_choice t = journey_choose_trial();
        EXPECT_EQ(t.number, c.number);
        EXPECT_EQ(t.table == &journey_trials_file_table, c.training_table);
    }
    // The last row leaves player 2 as the quest player, so the fixture's starting values are put
    // back.
    p2_profile_status = 0;
    p1_state = 3;
}

// Every trial the quest plays, the eight missions and each selectable fighter's ten, comes off
// the disc with its briefing, set-up, success and failure.
TEST_F(QuestFlow, EveryPlayedTrialLoadsFromTheDisc) {
    s32 loaded = 0;
    // Pass -1 stands for the missions, and 0 to 21 are the fighters.
    for (s32 fighter = -1; fighter < 22; ++fighter) {
        if (fighter == 8) continue; // the boss has no trials of its own
        for (s32 t = 0; t < (fighter < 0 ? 8 : 10); ++t) {
            SCOPED_TRACE(testing::Message() << "fighter " << fighter << " trial " << t + 1);
            // The next trial is the one after those finished, so t finished trials load trial t +
            // 1. A fighter's trials come up only once all 8 missions are done, hence the 8.
            progress(fighter < 0 ? t : 8, fighter, fighter < 0 ? 0 : t);
            journey_data.quest_profile = &p1_profile;
            journey_data.quest_fighter = fighter < 0 ? JOURNEY_NO_FIGHTER : fighter;
            journey_load_trial_script();
            ASSERT_GE(journey_data.trial_script.function_count, 4u);
            ++loaded;
        }
    }
    // 8 missions plus 10 trials for each of 21 fighters (0 to 21 without 8) make 218, the same
    // total that leads to the completion screen.
    EXPECT_EQ(loaded, 218);
    for (s32 f : {8, 22, 23}) EXPECT_EQ(plyr_table[f].quest_files, nullptr);
}

TEST_F(QuestFlow, ATrialStartsWithItsSetUpAskedForAndTheDefaults) {
    // Stale values are planted so that the checks can tell a reset from a field that was never
    // touched. The match flag must survive, because it belongs to the trial rather than to one
    // attempt, and the restart flag is added to it.
    journey_data.trial_flags = JOURNEY_MATCH_TRIAL;
    journey_data.tick_function = 3;
    trial_state.trial_type = TRIAL_TYPE_COMBO;
    init_journey_trial();
    EXPECT_EQ(journey_data.tick_function, JOURNEY_NO_FUNCTION);
    EXPECT_EQ(journey_data.setup_function, 1);
    EXPECT_EQ(journey_data.next_setup_function, 1);
    EXPECT_EQ(journey_data.trial_flags, JOURNEY_MATCH_TRIAL | JOURNEY_RESTART);
    EXPECT_EQ(journey_data.progress_sound, 1383);
    EXPECT_EQ(journey_data.opponent_loser_animation, 2);
    EXPECT_EQ(journey_data.player_loser_animation, 0);
    EXPECT_EQ(trial_state.trial_type, 0) << "cleared";
    EXPECT_EQ(journey_data.script_pool.size, CMO_POOL_QUEST_TRIAL);
    cleanup_journey_mode();
    EXPECT_EQ(journey_data.script_pool.size, 0u) << "the pool goes with the screen";
}

// A win counts only when the trial played is the one right after those done. The replay row plays
// trial 12 with 13 done, so nothing moves. Which counter grows depends on the missions: with 7
// finished the win goes to quest_training, with 8 it goes to the fighter's own count.
TEST_F(QuestFlow, AWonTrialIsRecordedOnceInTheRightCounter) {
    const struct {
        const char* name;
        s32 training, fighter, fighter_trials, done, current;
        s32 training_after, fighter_after, done_after;
    } cases[] = {
        {"mission 1", 0, 2, 0, 0, 1, 1, 0, 1},
        {"the eighth mission", 7, 2, 0, 7, 8, 8, 0, 8},
        {"a fighter's trial", 8, 2, 3, 11, 12, 8, 4, 12},
        {"a fighter's tenth", 8, 2, 9, 17, 18, 8, 10, 18},
        {"a replayed trial", 8, 2, 5, 13, 12, 8, 5, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress(c.training, c.fighter, c.fighter_trials);
        journey_data.quest_profile = &p1_profile;
        journey_data.quest_fighter = c.fighter;
        journey_data.trials_done = c.done;
        journey_data.current_trial = c.current;
        // With no success function there is no script to run, so the call finishes at once and
        // returns 1.
        journey_data.success_function = JOURNEY_NO_FUNCTION;
        EXPECT_EQ(do_journey_trial_success(), 1);
        EXPECT_EQ(p1_profile.quest_training, c.training_after);
        EXPECT_EQ(p1_profile.quest_trials[c.fighter], c.fighter_after);
        EXPECT_EQ(journey_data.trials_done, c.done_after);
    }
}

// A return of 1 means the trial is over, and 0 means it is being retried.
TEST_F(QuestFlow, AFailureWithoutAYesEndsTheTrialAndNeverWaits) {
    journey_data.quest_profile = &p1_profile;
    // No failure function and no answer given.
    journey_data.window_answer = 0;
    journey_data.failure_function = JOURNEY_NO_FUNCTION;
    EXPECT_EQ(do_journey_trial_failure(), 1);
    // A failure question that makes no line answers at once, whatever the briefing answered.
    journey_data.window_answer = 1;
    use_script(".function brief b\n.function setup s\n.function fail f\nb: end\ns: end\n"
               "f: _journey_show_text_window 0xFFFFFFFF 120 200 400 \"\" 4\nend\n");
    // Functions are numbered from 0 in the order the script declares them, so 2 is the fail
    // function. The stale yes in window_answer must not be taken as the answer to its question.
    journey_data.failure_function = 2;
    // A retry with the quest player on the left would clear player 2's wins, so a 1 that survives
    // shows that no retry took place.
    p2_wins = 1;
    EXPECT_EQ(do_journey_trial_failure(), 1);
    EXPECT_EQ(p2_wins, 1) << "nothing restarted";
}

// A match trial starts over completely, with both win counts at 0 and the round back at 1. A
// one-round trial clears only the opponent's wins: from 1 and 2 wins in round 3, a quest player on
// the left keeps his 1 and the round stays 3. On the right, player 1's wins are the ones cleared.
TEST_F(QuestFlow, ARetriedTrialClearsTheWinsItMust) {
    const struct {
        const char* name;
        u32 flags;
        s32 side, p1_after, p2_after, round_after;
    } cases[] = {
        {"a multi-round trial restarts at round 1", JOURNEY_MATCH_TRIAL, 0, 0, 0, 1},
        {"a one-round trial clears the opponent's wins", 0, 0, 1, 0, 3},
        {"the opponent on the left", 0, 1, 0, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The trial's own question answered yes (no separate failure question).
        journey_data.failure_function = JOURNEY_NO_FUNCTION;
        journey_data.window_answer = 1;
        journey_data.trial_flags = c.flags;
        journey_data.quest_side = journey_data.quest_port = c.side;
        p1_wins = 1;
        p2_wins = 2;
        round_number = 3;
        EXPECT_EQ(do_journey_trial_failure(), 0) << "retried";
        EXPECT_EQ(p1_wins, c.p1_after);
        EXPECT_EQ(p2_wins, c.p2_after);
        EXPECT_EQ(round_number, c.round_after);
    }
}

TEST_F(QuestFlow, AnEmptyBriefingNeverHoldsTheTrialBack) {
    // A briefing whose window makes no line answers 0 at once; the opponent is then set and
    // the fight begins.
    use_script(".function brief b\n.function setup s\nb: _journey_show_text_window 0xFFFFFFFF 120 200 400 \"\" 4\n"
               "end\ns: end\n");
    journey_data.quest_side = 0;
    journey_data.quest_fighter = 5;
    // With no opponent named, the quest fighter is used on the other side too, so p2_char must
    // become 5.
    journey_data.fight_opponent = JOURNEY_NO_FIGHTER;
    journey_data.opponent_level = JOURNEY_PASSIVE_LEVEL;
    // A result left from the previous attempt must be gone by the time the fight starts.
    journey_data.trial_result = 2;
    journey_data.first_visit = 0; // a retry is never the first visit: no flight
    gamelogic_jump(0, p_journey_mode_map);
    EXPECT_TRUE(run_until([] { return top_routine() == p_gamelogic; }, 300));
    EXPECT_EQ(p2_char, 5) << "the quest fighter as its own opponent";
    EXPECT_EQ(p2_state, 4u) << "passive";
    EXPECT_EQ(journey_data.trial_result, 0);
    // Idling the top process stops the fight from running on into the next test, and the two
    // passes let the jump take effect before the state is reset.
    gamelogic_jump(0, p_idle);
    maintest::run(2);
    p2_state = 0;
}

// The five quads of a box: visible, at alpha 165, the inside one texel in from the edges.
void expect_box(s32 box, s32 x, s32 y, s32 w, s32 h) {
    // The order is inside, top, bottom, left, right. A box at 30, 362 that is 34 high has its
    // inside at 31, 363 with height 32, and its bottom edge at y 396.
    const s32 want[JOURNEY_BOX_QUADS][4] = {
        {x + 1, y + 1, w - 2, h - 2}, {x, y, w, 1}, {x, y + h, w, 1}, {x, y, 1, h}, {x + w, y, 1, h}};
    for (s32 q = 0; q < JOURNEY_BOX_QUADS; ++q) {
        SCOPED_TRACE(testing::Message() << "box " << box << " quad " << q);
        // Each box owns JOURNEY_BOX_QUADS consecutive items, so quad q of a box sits at box *
        // JOURNEY_BOX_QUADS + q.
        auto* o = reinterpret_cast<screen_obj*>(qxitem_get(&trial_backdrop_item[box * JOURNEY_BOX_QUADS + q]));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->flags & SCREEN_OBJ_HIDDEN, 0u);
        EXPECT_EQ(o->quad->corners[0].alpha, 165);
        EXPECT_EQ(o->x, want[q][0]);
        EXPECT_EQ(o->y, want[q][1]);
        // The scale is relative to the raster's original size, so the drawn size is their product.
        EXPECT_FLOAT_EQ(o->scale_x * f32(o->raster->originalWidth), f32(want[q][2]));
        EXPECT_FLOAT_EQ(o->scale_y * f32(o->raster->originalHeight), f32(want[q][3]));
    }
}

// A quad that no longer exists counts as hidden, so this also holds for a box that was never made
// or has been removed.
bool box_hidden(s32 box) {
    for (s32 q = 0; q < JOURNEY_BOX_QUADS; ++q) {
        auto* o = reinterpret_cast<screen_obj*>(qxitem_get(&trial_backdrop_item[box * JOURNEY_BOX_QUADS + q]));
        if (o && !(o->flags & SCREEN_OBJ_HIDDEN)) return false;
    }
    return true;
}

// Gives null once the item's object is gone, which the tests use to see that a text was removed.
string_obj* text_of(const qxitem& item) {
    return reinterpret_cast<string_obj*>(qxitem_get(&item));
}

// Reads the font's own metrics, so the font must have been loaded first.
s32 width_in(s32 font, const char* text) {
    return pfxfont_get_width(&font_table[font].record->metrics, text);
}

TEST_F(QuestFlow, TheMoveMessageStandsOnItsBoxesInThePlayersButtons) {
    load_font(8);
    load_font(9);
    journey_data.quest_side = 0;
    trial_state.show_move_message = 1;
    trial_state.move_caption = "Low Kick";
    trial_state.move_buttons = "/A";
    mirror_move = 0;
    journey_show_move_message();
    string_obj* caption = text_of(move_message_item);
    string_obj* buttons = text_of(button_list_item);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(buttons, nullptr);
    const s32 cw = width_in(8, "Low Kick"), bw = width_in(9, "/A");
    // The caption is centred on x 320, while the button list is set against a right edge at 600.
    // Each box reaches 10 past its text on both sides: the buttons' box starts at 590 - bw, is bw
    // + 20 wide and so ends at 610.
    EXPECT_EQ(s32(caption->x), 320 - cw / 2);
    EXPECT_EQ(s32(caption->y), 366);
    EXPECT_STREQ(buttons->string.text, "/A");
    EXPECT_EQ(s32(buttons->x), 600 - bw);
    expect_box(1, 310 - cw / 2, 366, cw + 20, 26);
    expect_box(0, 590 - bw, 362, bw + 20, 34);

    // Standing right of the opponent swaps toward and away; the texts are reset in place.
    mirror_move = 1;
    trial_state.move_caption = " ";
    journey_show_move_message();
    EXPECT_EQ(text_of(button_list_item), buttons);
    EXPECT_STREQ(buttons->string.text, ":A");
    EXPECT_TRUE(box_hidden(1)) << "a caption beginning with a blank hides its box";
    EXPECT_FALSE(box_hidden(0));

    // The quest player's own map: with Y and X exchanged the glyph follows the button.
    mirror_move = 0;
    trial_state.move_buttons = "/Y";
    // pad1_array is global, so the exchange lasts just for the one call and is undone before
    // anything is checked.
    std::swap(pad1_array[4], pad1_array[5]);
    journey_show_move_message();
    std::swap(pad1_array[4], pad1_array[5]);
    EXPECT_STREQ(buttons->string.text, "/X");

    trial_state.show_progress = 1;
    trial_state.progress_format = "%d/%d";
    trial_state.progress_done = 2;
    trial_state.progress_total = 5;
    journey_draw_progress();
    ASSERT_NE(text_of(progress_message_item), nullptr);
    EXPECT_STREQ(text_of(progress_message_item)->string.text, "2/5");
    expect_box(2, 30, 362, width_in(8, "2/5") + 20, 34);

    journey_end_round();
    EXPECT_EQ(text_of(move_message_item), nullptr);
    EXPECT_EQ(text_of(progress_message_item), nullptr);
    // Ending the round removes the box quads themselves, not only the texts standing on them.
    for (const qxitem& q : trial_backdrop_item) EXPECT_EQ(qxitem_get(&q), nullptr);
}

// The countdown runs in the caller's process: one a second down to 0, which stays a second.
f32 p_countdown_caller() {
    start_countdown(3, 320, 240);
    return -1.0f;
}

// The caller's process shows the digits. Once 0 is up, a separate process with its own id takes
// over, removes the text later and then ends, so the caller isn't held for that last second.
TEST_F(QuestFlow, TheCountdownCountsDownAndTheFinisherRemovesIt) {
    ASSERT_NE(create_qxproc_generic_bigstack(0x7E01, 27, p_countdown_caller, sizeof(qxpdata_generic), nullptr),
              nullptr);
    maintest::run(2);
    ASSERT_NE(text_of(countdown_item), nullptr);
    EXPECT_STREQ(text_of(countdown_item)->string.text, "3");
    ASSERT_TRUE(run_until([] { return text_of(countdown_item) && text_of(countdown_item)->string.text[0] == '1'; }, 200));
    ASSERT_TRUE(run_until([] { return find_qxproc_pid(PID_JOURNEY_COUNTDOWN) != nullptr; }, 80));
    EXPECT_STREQ(text_of(countdown_item)->string.text, "0");
    ASSERT_TRUE(run_until([] { return text_of(countdown_item) == nullptr; }, 70));
    EXPECT_EQ(find_qxproc_pid(PID_JOURNEY_COUNTDOWN), nullptr);
    // This call comes from the test body rather than from a process, which works because a
    // two-digit count returns without showing anything or waiting.
    start_countdown(10, 320, 240);
    EXPECT_EQ(text_of(countdown_item), nullptr) << "one digit only";
}

// Kinds 0 to 4 map to entry kind + 2, and kind 5 gives -1. Any other number tried, negative or too
// large, falls back to entry 4, the same as kind 2, which is the default a trial sets for the
// opponent.
TEST(QuestLoser, EachKindFallsIntoItsAnimation) {
    const struct {
        s32 kind, entry;
    } cases[] = {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, -1}, {-1, 4}, {6, 4}, {99, 4}};
    for (const auto& c : cases) EXPECT_EQ(journey_loser_animation_entry(c.kind), c.entry) << c.kind;
}

// The order of the checks matters where rows overlap. With 218 done the fighter's count is also
// 10, yet the completion wins over player select. The two eighth-mission rows both have 8 done,
// but the lost one, with result 2 and 7 missions recorded, goes back to the map.
TEST_F(QuestFlow, AfterTheFightTheFlowGoesOnToTheRightScreen) {
    const struct {
        const char* name;
        bool profile;
        s32 training, fighter, fighter_trials, done, result;
        qxproc_code next;
    } cases[] = {
        {"after the eighth mission: player select", true, 8, 2, 0, 8, 0, p_pselect},
        {"the eighth mission lost: the map", true, 7, 2, 0, 8, 2, p_init_journey_mode},
        {"a fighter's tenth trial: player select", true, 8, 2, 10, 18, 0, p_pselect},
        {"a fighter's third trial: the map", true, 8, 2, 3, 11, 0, p_init_journey_mode},
        {"all 218 trials: the completion", true, 8, 2, 10, 218, 0, p_journey_complete},
        {"without a profile: the attract mode", false, 0, 2, 0, 1, 0, p_attract_mode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress(c.training, c.fighter, c.fighter_trials);
        p1_profile_status = c.profile ? 1 : 0;
        journey_data.quest_profile = c.profile ? &p1_profile : nullptr;
        journey_data.quest_fighter = c.fighter;
        journey_data.trials_done = c.done;
        journey_data.trial_result = c.result;
        // Both are set away from their resting values so that the checks below prove the fight's
        // end resets them.
        p1_handicap = 0.5f;
        p2_state = 4;
        gamelogic_jump(0, journey_fight_over);
        EXPECT_TRUE(run_until([&] { return top_routine() == c.next; }, 20));
        EXPECT_FLOAT_EQ(p1_handicap, 1.0f);
        EXPECT_EQ(p2_state, 0u);
        gamelogic_jump(0, p_idle);
        maintest::run(2);
    }
}

TEST_F(QuestFlow, TheCompletionUnlocksTheLastTwoFighters) {
    progress(8);
    // Fills every slot, including those of fighters without trials, so no fighter's count can hold
    // the completion back.
    for (u8& b : p1_profile.quest_trials) b = 10;
    journey_data.quest_profile = &p1_profile;
    gamelogic_jump(0, p_journey_complete);
    maintest::run(3);
    // Fighters 22 and 23 are two of those without quest files, so they can't be earned through
    // trials of their own.
    EXPECT_EQ(is_mark_as_unlocked(&p1_profile, 1, 22), 1);
    EXPECT_EQ(is_mark_as_unlocked(&p1_profile, 1, 23), 1);
    EXPECT_EQ(kata_number, 4);
    EXPECT_EQ(kata_mode, 1u);
    gamelogic_jump(0, p_idle);
    maintest::run(2);
    mode_of_play = MODE_QUEST;
}

} // namespace
