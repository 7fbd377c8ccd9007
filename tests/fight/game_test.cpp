// The round's rules on their own (winner test, clock) and the fight set-up's choices (mini-game
// interleave, arena rotation, practice, quest retries, the ways out of a match).
#include "content/cmo_asm.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/game.h"
#include "fight/pwrbar.h"
#include "frontend/attract.h"
#include "frontend/ending.h"
#include "kernel/mtRand2.h"
#include "kernel/switch.h"
#include "stage/bgnd.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

namespace {

using fighttest::fight_setup;

class FightRules : public fighttest::FightFixture {};

TEST_F(FightRules, CheckForWinner) {
    set_mode_of_play(MODE_VERSUS);
    const struct {
        const char* what;
        u32 on;
        s32 sec;
        f32 l1, l2, h1, h2;
        s32 result;
        f32 after1, after2;
    } cases[] = {
        {"nobody down", 1, 30, 0.7f, 0.4f, 1, 1, 0, 0.7f, 0.4f},
        {"player 2 down", 1, 30, 0.7f, 0.0f, 1, 1, 1, 0.7f, 0.0f},
        {"player 1 down", 1, 30, 0.0f, 0.4f, 1, 1, 2, 0.0f, 0.4f},
        {"both down in one tick: player 1", 1, 30, 0.0f, 0.0f, 1, 1, 1, 0.0f, 0.0f},
        {"time-out, player 1 ahead", 1, 0, 0.7f, 0.4f, 1, 1, 1, 0.7f, 0.0f},
        {"time-out, player 2 ahead", 1, 0, 0.2f, 0.4f, 1, 1, 2, 0.0f, 0.4f},
        {"time-out, untouched: a draw", 1, 0, 1.0f, 1.0f, 1, 1, 3, 1.0f, 1.0f},
        {"time-out, untouched handicaps: a draw", 1, 0, 0.5f, 0.5f, 0.5f, 0.5f, 3, 0.5f, 0.5f},
        {"clock at 0 before the fight: no time-out", 0, 0, 0.7f, 0.4f, 1, 1, 0, 0.7f, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fight_on = c.on;
        b_game_timer_off = 0;
        game_time_sec = c.sec;
        p1_life = c.l1, p2_life = c.l2, p1_handicap = c.h1, p2_handicap = c.h2;
        EXPECT_EQ(check_for_winner(), c.result);
        EXPECT_FLOAT_EQ(p1_life, c.after1);
        EXPECT_FLOAT_EQ(p2_life, c.after2);
    }
}

// Equal but reduced lives at the time-out: the winner is drawn, the loser's life goes to 0.
TEST_F(FightRules, EqualReducedLivesDrawARandomWinner) {
    set_mode_of_play(MODE_VERSUS);
    fight_on = 1;
    game_time_sec = 0;
    s32 seen[3] = {};
    sgenrand(0x5EED);
    for (s32 i = 0; i < 32; ++i) {
        p1_life = p2_life = 0.5f;
        const s32 r = check_for_winner();
        ASSERT_TRUE(r == 1 || r == 2) << r;
        ++seen[r];
        EXPECT_FLOAT_EQ(r == 1 ? p2_life : p1_life, 0.0f);
        EXPECT_FLOAT_EQ(r == 1 ? p1_life : p2_life, 0.5f);
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

// A clock second lasts 61 calls; the last ten seconds tick, with the quest's own sound there.
TEST_F(FightRules, TheClockCounts61CallsASecondAndTicksFromTen) {
    for (u32 mode : {MODE_VERSUS, MODE_QUEST}) {
        SCOPED_TRACE(mode);
        set_mode_of_play(mode);
        fighttest::sounds().clear();
        fight_on = 1;
        p1_life = p2_life = 1.0f;
        // The quest's trial: one not met before the clock runs out.
        journey_reset_trial_state(1);
        journey_add_success_condition(1, 0, 3);
        game_time_sec = 12;
        game_time_tick = CLOCK_TICKS;
        last_timer_sec = -1;
        s32 calls = 0;
        while (game_time_sec == 12) {
            ASSERT_EQ(update_game_timer(), 1);
            ++calls;
        }
        EXPECT_EQ(calls, 61);
        EXPECT_STREQ(timer_string, "11");
        for (s32 i = 0; i < 61 * 11; ++i)
            ASSERT_EQ(update_game_timer(), 1);
        EXPECT_EQ(game_time_sec, 0);
        EXPECT_STREQ(timer_string, "00");
        const u32 tick = mode == MODE_QUEST ? 1378u : 462u;
        EXPECT_EQ(fighttest::count_of(tick), 11) << "10 down to 0";
        EXPECT_EQ(fighttest::count_of(mode == MODE_QUEST ? 462u : 1378u), 0);
        // At 0 the time-out decides a versus round (a draw here); the quest's trial decides its
        // own: not met, it is lost, with the time-out sound.
        EXPECT_EQ(update_game_timer(), 0);
        EXPECT_EQ(round_winner, mode == MODE_QUEST ? 2 : 3);
        EXPECT_EQ(fighttest::count_of(1379), mode == MODE_QUEST ? 1 : 0);
    }
}

// In a demo fight the round ends at a clock reload once the demo timer has gone.
TEST_F(FightRules, ADemoFightEndsWithItsTimer) {
    set_mode_of_play(MODE_ATTRACT);
    demo_fight = 1;
    fight_on = 1;
    p1_life = p2_life = 1.0f;
    game_time_sec = 90;
    game_time_tick = 0;
    ASSERT_EQ(find_qxproc_pid(PID_DEMO_FIGHT_TIMER), nullptr);
    EXPECT_EQ(update_game_timer(), 0);
    EXPECT_EQ(game_time_sec, 90);
    demo_fight = 0;
}

// With the mini-game setting 5 the sixth fight after the attract mode is preceded by a mini-game;
// the first is the strength test and they alternate; the toggle survives the attract mode, the
// match count does not.
TEST_F(FightRules, MiniGamesInterleaveEveryFiveMatches) {
    auto ran = [](qxproc_code routine) {
        // A mini-game left running by the case before is only killed by this one's start.
        for (u32 i = 0; i < qxproc_trace_count(); ++i)
            if (qxproc_trace_entry(i)->routine == routine &&
                qxproc_trace_entry(i)->event != QXTRACE_KILLED)
                return true;
        return false;
    };
    const struct {
        s32 setting, count, toggle;
        qxproc_code mini;
        s32 toggle_after, count_after;
    } cases[] = {
        {5, 4, 1, nullptr, 1, 4},
        {5, 5, 1, p_hagvorn_gamelogic, 0, 0},
        {5, 5, 0, p_lirvask_gamelogic, 1, 0},
        {11, 40, 1, nullptr, 1, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        game_settings.mini_game_interval = c.setting;
        mode_loop_count = c.count;
        hgv_lvk_toggle = c.toggle;
        qxproc_trace_clear();
        qxproc_trace_enable(true);
        fight_setup s;
        start_fight(s);
        game_settings.mini_game_interval = c.setting;
        run(3);
        qxproc_trace_enable(false);
        EXPECT_EQ(ran(p_hagvorn_gamelogic), c.mini == p_hagvorn_gamelogic);
        EXPECT_EQ(ran(p_lirvask_gamelogic), c.mini == p_lirvask_gamelogic);
        EXPECT_EQ(hgv_lvk_toggle, c.toggle_after);
        EXPECT_EQ(mode_loop_count, c.count_after);
    }
    // The attract mode's start clears the count only.
    mode_loop_count = 3;
    hgv_lvk_toggle = 0;
    gamelogic_jump(0, p_attract_mode);
    run(2);
    EXPECT_EQ(mode_loop_count, 0);
    EXPECT_EQ(hgv_lvk_toggle, 0);
}

// The arena: a forced one is taken once; without one the rotation skips locked arenas and
// advances past the one taken.
TEST_F(FightRules, TheArenaRotationSkipsLockedArenas) {
    // By default arenas 15, 12, 2 and 23 (offsets 4 to 7) are locked; a profile unlocks more.
    const struct {
        s32 forced;
        u32 unlocked; // the profiles' arena word
        s32 offset;
        s32 arena, offset_after;
    } cases[] = {
        {-1, 0, 0, 9, 1},
        {-1, 0, 4, 7, 9},
        {-1, 1u << 2, 4, 2, 7},
        {-1, 0, 16, 5, 0}, // the position wraps at the end marker
        {22, 0, 4, 22, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arena);
        gp_data[2] = c.unlocked;
        current_bgnd_offset = c.offset;
        fight_setup s;
        s.arena = c.forced;
        start_fight(s);
        // The arena's section read takes ticks; the position moves on once it is loaded.
        ASSERT_TRUE(run_until([] { return current_bgnd != NO_BGND; }, 60));
        ASSERT_TRUE(run_until([] { return f_load_finished != 0; }, 600));
        EXPECT_EQ(current_bgnd, c.arena);
        EXPECT_EQ(current_bgnd_offset, c.offset_after);
        EXPECT_EQ(force_bgnd_num, -1);
    }
}

// Practice: the other player is out with its pad disabled, the round has no clock and a killing
// blow refills the life.
TEST_F(FightRules, PracticeHasNoClockAndNoDeath) {
    fight_setup s;
    s.mode = MODE_PRACTICE;
    s.humans = 1;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    EXPECT_EQ(p2_state, 0u);
    EXPECT_EQ(pad_disabled[1], 1u);
    EXPECT_EQ(b_game_timer_off, 1u);
    EXPECT_EQ(adjust_p1_life(-2.0f), 0);
    EXPECT_FLOAT_EQ(p1_life, 1.0f);
    run(200);
    EXPECT_EQ(fight_on, 1u) << "the practice round goes on";
}

// A quest trial retried without resetting the round count passes round 5.
TEST_F(FightRules, RetriedQuestTrialsReachRoundSix) {
    // The failure question answered yes: the trial is retried.
    journey_data.failure_function = JOURNEY_NO_FUNCTION;
    journey_data.window_answer = 1;
    // A knock-out trial, set up again by its script before every retry.
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(cmo_asm::assemble(".function brief b\n.function setup s\nb: end\n"
                                  "s: _journey_set_trial_type 2\n_fight_set_num_rounds 1\n"
                                  "_fight_set_round_timer 60\nend\n",
                                  &bytes, &error))
        << error;
    journey_trial_image = bytes.data();
    journey_trial_image_size = u32(bytes.size());
    journey_data.trial_flags = JOURNEY_RESTART;
    journey_data.setup_function = 1;
    fight_setup s;
    s.mode = MODE_QUEST;
    s.humans = 1;
    start_fight(s);
    for (s32 round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(run_until_fighting());
        EXPECT_EQ(round_number, round);
        adjust_p1_life(-1.0f);
        ASSERT_TRUE(run_until([] { return fight_on == 0; }, 10));
    }
    ASSERT_TRUE(run_until_fighting());
    EXPECT_EQ(round_number, 6);
    EXPECT_EQ(f_game_over, 0u);
    EXPECT_EQ(trial_state.trial_type, TRIAL_TYPE_KNOCKOUT);
    journey_trial_image = nullptr;
    journey_trial_image_size = 0;
}

// The ways out of a finished match, from the top process.
struct leave_case {
    const char* what;
    u32 mode;
    s32 humans;
    s32 winner;
    f32 l1, l2;
    u32 finished;
    s32 saves_pending;
    qxproc_code screen;
    u32 saves;
};
leave_case g_leave;

f32 p_leave_top() {
    set_mode_of_play(g_leave.mode);
    num_plyrs = g_leave.humans;
    p1_state = 3;
    p2_state = g_leave.humans == 2 ? 3 : 0;
    winner = g_leave.winner;
    p1_life = g_leave.l1;
    p2_life = g_leave.l2;
    f_plyr_finished_game = g_leave.finished;
    game_save_loop_count = g_leave.saves_pending;
    leave_match();
    return 1.0f;
}

TEST_F(FightRules, TheWaysOutOfAMatch) {
    const leave_case cases[] = {
        {"versus", MODE_VERSUS, 2, 0, 1.0f, 0.0f, 0, 1, p_pselect, 0},
        {"versus, five matches since a save", MODE_VERSUS, 2, 1, 0.0f, 1.0f, 0, 5, p_pselect, 1},
        {"two humans at exactly 2.0", MODE_VERSUS, 2, 0, 1.0f, 1.0f, 0, 2, p_attract_mode, 1},
        {"ladder won", MODE_ARCADE, 1, 0, 1.0f, 0.0f, 0, 1, p_ladder_select, 0},
        {"ladder won, five since a save", MODE_ARCADE, 1, 0, 1.0f, 0.0f, 0, 5, p_ladder_select, 1},
        {"ladder finished", MODE_ARCADE, 1, 0, 1.0f, 0.0f, 1, 1, p_champion_screen, 1},
        {"ladder lost", MODE_ARCADE, 1, 1, 0.0f, 1.0f, 0, 1, do_continue, 0},
    };
    for (const leave_case& c : cases) {
        SCOPED_TRACE(c.what);
        g_leave = c;
        profile_saves_made = 0;
        gamelogic_jump(0, p_leave_top);
        ASSERT_TRUE(run_until([&] { return top_routine() == c.screen; }, 120));
        EXPECT_EQ(profile_saves_made, c.saves);
    }
}

} // namespace
