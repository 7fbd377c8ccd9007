// The move exits on the real rig: the blend clamps and the speed-up of the timed exits, where
// j_exit hands the fighter on, the get-up of a fighter without life and back_to_normal, all in
// player 1's main process during a fight on the built-in disc.
#include "fight/boss.h"
#include "fight/arm_blade.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "opponent/ai_hit_fx.h"
#include "pfx/fx.h"
#include "fight/moves_victory.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "rig/anim_proc.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "tests/fight/MoveFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using fighttest::body_player;
using fighttest::contains;

class Exits : public fighttest::MoveFixture {};

// The timed exits: the blend ticks' clamps, the speed-up when fewer ticks are left than the
// blend, the jump to the end with less than one tick left, and a stopped animation.
TEST_F(Exits, TimedExitsClampTheBlendAndFitTheAnimationsEndIntoIt) {
    struct exit_case {
        const char* name;
        qxproc_code exit;
        s32 blend_param;
        f32 before_end, rate;
        f32 blend_ticks;  // the stance's blend is 1 / this
        f32 end_rate;     // < 0: not checked (the exit slept and measured anew)
        bool at_end;      // the move animation was set to its high frame
    };
    const exit_case cases[] = {
        {"j_exit_4, 0 becomes 3", j_exit_4, 0, 2.4f, 1.0f, 3.0f, 0.8f, false},
        {"j_exit_4, 51 becomes 3", j_exit_4, 51, 2.4f, 1.0f, 3.0f, 0.8f, false},
        {"j_exit_4, 50 stands", j_exit_4, 50, 2.0f, 1.0f, 50.0f, 2.0f / 50.0f, false},
        {"j_exit_6, 51 stands", j_exit_6, 51, 2.0f, 1.0f, 51.0f, 2.0f / 51.0f, false},
        {"j_exit_6, 60 stands", j_exit_6, 60, 2.0f, 1.0f, 60.0f, 2.0f / 60.0f, false},
        {"j_exit_6, 61 becomes 3", j_exit_6, 61, 2.4f, 1.0f, 3.0f, 0.8f, false},
        {"speed-up at half rate", j_exit_4, 10, 4.0f, 0.5f, 10.0f, 0.5f * 8.0f / 10.0f, false},
        {"more ticks than the blend wait", j_exit_4, 3, 9.0f, 1.0f, 3.0f, -1.0f, false},
        {"under one tick jumps to the end", j_exit_4, 10, 0.5f, 1.0f, 10.0f, 1.0f, true},
        {"a stopped animation takes none left", j_exit_4, 10, 5.0f, 0.0f, 10.0f, 0.0f, true},
        {"a negative rate takes none left", j_exit_6, 10, 5.0f, -1.0f, 10.0f, -1.0f, false},
    };
    for (const exit_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qxproc_code> jumps = run_exit(
            [&] {
                hold_move_at(c.before_end, c.rate);
                plyr_pdata->exit_param_1 = c.blend_param;
                plyr_pdata->exit_param_2 = 0;
                plyr_pdata->exit_param_3 = 0;
                plyr_pdata->exit_param_4 = 0;
            },
            c.exit);
        ASSERT_EQ(p1_proc->code, p_joy_entry);
        EXPECT_TRUE(contains(jumps, j_exit));
        const qxpdata_anim* p = body_player(p1_pdata);
        EXPECT_EQ(p->cur.anim, p1_pdata->styles[0].anims[0]) << "in the stance";
        EXPECT_FLOAT_EQ(p->xfade_rate, 1.0f / c.blend_ticks);
        EXPECT_EQ(p->prev.anim, move_anim);
        if (c.end_rate >= 0.0f || c.rate < 0.0f) {
            EXPECT_NEAR(p->prev.rate, c.end_rate, 1e-5f);
        }
        if (c.at_end) {
            EXPECT_EQ(p->prev.frame, p->prev.hi_frame);
        }
        EXPECT_FALSE(std::isnan(p->prev.frame));
    }
}

// j_exit_6 turns the tick counts of the joystick and block disables into ticks, and both
// exits lock the attacks for exit_param_2 ticks (2 outside 2..60).
TEST_F(Exits, TimedExitDeadlines) {
    u32 start = 0;
    run_exit(
        [&] {
            hold_move_at(2.0f, 1.0f);
            plyr_pdata->exit_param_1 = 3;
            plyr_pdata->exit_param_2 = 61;
            plyr_pdata->exit_param_3 = 1;
            plyr_pdata->joy_disabled_until = 20;
            plyr_pdata->block_disabled_until = 0;
            his_pdata->block_locked = 1;
            start = game_tick_ctr;
        },
        j_exit_6);
    EXPECT_EQ(p1_pdata->attacks_disabled_until, start + 2);
    EXPECT_EQ(p1_pdata->joy_disabled_until, start + 20);
    EXPECT_EQ(p1_pdata->block_disabled_until, 0u);
    EXPECT_EQ(p2_pdata->block_locked, 0u) << "exit_param_3 gives the opponent his block back";
}

// Where j_exit hands the fighter: the control loop, the computer opponent after a full reset,
// or the finishing-move input while its window is open and allowed.
TEST_F(Exits, JExitRouting) {
    struct route_case {
        const char* name;
        u32 computer;
        s32 window;
        u32 allowed;
        qxproc_code via;
        qxproc_code idle;
    };
    const route_case cases[] = {
        {"human", 0, 0, 0, p_joy_entry, p_joy_entry},
        {"computer", 1, 0, 0, drone_entry, drone_entry}, // held there by the joystick wait too
        {"window open, finishing allowed", 0, 480, 1, x_advance_galdreth, x_advance_galdreth},
        {"window open, not allowed", 0, 480, 0, p_joy_entry, p_joy_entry},
        {"computer, window open and allowed", 1, 480, 1, x_advance_galdreth, x_advance_galdreth},
    };
    for (const route_case& c : cases) {
        SCOPED_TRACE(c.name);
        f_galdreth_available = c.allowed;
        const std::vector<qxproc_code> jumps = run_exit(
            [&] {
                plyr_pdata->computer_controlled = c.computer;
                // The computer's own decisions stay out of the routing under test.
                g_DroneAI1.watcher_fn = [](DroneAI*) { return s32(1); };
                plyr_pdata->galdreth_window = c.window;
                set_my_state(ST_ATTACK);
                plyr_pdata->exit_param_1 = 7;
            },
            j_exit);
        EXPECT_TRUE(contains(jumps, c.via));
        EXPECT_EQ(p1_proc->code, c.idle);
        // The computer's route and the control loop's entry settle the move state; the
        // finishing window keeps the exit words in its own state.
        const bool reset = c.via != x_advance_galdreth;
        EXPECT_EQ(p1_pdata->state, reset ? ST_NORMAL : ST_FINISH_WINDOW);
        EXPECT_EQ(p1_pdata->exit_param_1, reset ? 0 : 7);
        p1_pdata->computer_controlled = 0;
        p1_pdata->galdreth_window = 0;
        set_my_state(ST_NORMAL);
    }
}

TEST_F(Exits, BackToNormalUnfreezesAndClearsTheStateWords) {
    run_exit(
        [] {
            qxpdata_plyr* r = plyr_pdata;
            r->plyr_flags |= PLYR_FLAG_FROZEN;
            set_my_state(ST_FROZEN);
            set_my_secondary_state(SEC_SPIN);
            r->damage_multiplier = 0.5f;
            r->exit_float_1 = 4.0f;
            r->combo_hits = 3;
            r->combo_damage = 0.2f;
            plyr_obj->placement_flags |= FOBJ_FACE_OPPONENT;
            back_to_normal();
        },
        j_exit);
    const qxpdata_plyr* r = p1_pdata;
    EXPECT_EQ(r->plyr_flags & PLYR_FLAG_FROZEN, 0);
    EXPECT_EQ(r->state, 0u);
    EXPECT_EQ(r->previous_state, 0u);
    EXPECT_EQ(r->secondary_state, 0u);
    EXPECT_EQ(r->damage_multiplier, 1.0f);
    EXPECT_EQ(r->exit_float_1, 0.0f);
    EXPECT_EQ(r->combo_hits, 0);
    EXPECT_EQ(r->combo_damage, 0.0f);
    EXPECT_EQ(p1_obj->placement_flags & FOBJ_FACE_OPPONENT, 0);
    EXPECT_NE(p1_obj->placement_flags & FOBJ_TIGHTROPE, 0);
}

// A get-up of a fighter without life in a round that is not over gets up at once: it passes
// through the stay-down routine straight to j_exit. (The round flow then sees the empty life
// bar and ends the round, which is not this routine's business.)
TEST_F(Exits, AGetUpWithoutLifeInARoundNotOverGetsUp) {
    xfer_proc(find_qxproc_pid(PID_TOP), p_idle); // the round flow parked: the round goes on
    const std::vector<qxproc_code> jumps = run_exit([] { p1_life = 0.0f; }, j_getup_back_3, 3);
    p1_life = 1.0f;
    const auto at = [&](qxproc_code c) { return std::find(jumps.begin(), jumps.end(), c) - jumps.begin(); };
    ASSERT_TRUE(contains(jumps, j_stay_down_dead));
    ASSERT_TRUE(contains(jumps, j_exit));
    EXPECT_LT(at(j_stay_down_dead), at(j_exit));
    EXPECT_FALSE(contains(jumps, p_blend_to_stance_in_10)) << "no get-up animation";
    EXPECT_EQ(p1_pdata->lying_pose, 3);
}

// The end-of-round decisions of the running fighter, player 1.
TEST_F(Exits, EndOfRoundDecisions) {
    struct round_case {
        const char* name;
        s32 winner;
        u32 game_over, finished, was_done;
        u8 dizzy_flag;
        s32 fighter;
        qxproc_code to; // nullptr: returns
    };
    const round_case cases[] = {
        {"winner, match on", 1, 0, 0, 0, 0, 0, nullptr},
        {"winner, match over, finishing not over", 1, 1, 0, 0, 0, 0, nullptr},
        {"winner, finishing over", 1, 1, 1, 0, 0, 0, victory},
        {"winner, finishing done", 1, 1, 1, 1, 0, 0, nullptr},
        {"loser, match on", 2, 0, 0, 0, 0, 0, fall_dead},
        {"loser boss", 2, 0, 0, 0, 0, 8, uzgrath_dead},
        {"loser, match over", 2, 1, 0, 0, 0, 0, dizzy},
        {"loser, match over, dizzy pose", 2, 1, 0, 0, PLYR_FLAG_DIZZY_POSE, 0, fall_dead},
        {"loser, finishing over", 2, 1, 1, 0, 0, 0, fall_dead},
        {"loser, finishing done", 2, 1, 1, 1, 0, 0, nullptr},
    };
    const s32 own_id = p1_pdata->fighter_id;
    for (const round_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qxproc_code> jumps = run_exit(
            [&] {
                f_round_over = 1;
                f_game_over = c.game_over;
                f_galdreth_finished = c.finished;
                f_galdreth_was_done = c.was_done;
                round_winner = c.winner;
                plyr_pdata->fighter_id = c.fighter;
                plyr_pdata->plyr_flags = u8((plyr_pdata->plyr_flags & ~PLYR_FLAG_DIZZY_POSE) | c.dizzy_flag);
                end_of_round_check();
                f_round_over = 0;
                f_game_over = 0;
                f_galdreth_finished = 0;
                f_galdreth_was_done = 0;
                round_winner = 0;
                plyr_pdata->fighter_id = own_id;
            },
            j_exit, 3);
        for (qxproc_code r : {victory, dizzy, fall_dead, uzgrath_dead})
            EXPECT_EQ(contains(jumps, r), r == c.to);
        if (!c.to) {
            EXPECT_EQ(p1_proc->code, p_joy_entry);
        }
        f_round_over = f_game_over = f_galdreth_finished = f_galdreth_was_done = 0;
        round_winner = 0;
        p1_pdata->fighter_id = own_id;
        p1_pdata->plyr_flags &= u8(~PLYR_FLAG_DIZZY_POSE);
    }
}

} // namespace

namespace {

// A throw holds the opponent: his process stops in 0xC603 with what he was doing kept in his
// previous state, and his own animation fades out while the attacker's fades in.
TEST_F(Exits, TwoPlayerAnimationHoldsTheOpponent) {
    p2_pdata->state = ST_BLOCK;
    run_exit([&] { two_player_animation(move_anim, 0.75f); }, j_exit);
    EXPECT_EQ(p2_pdata->state, ST_HELD_VICTIM);
    EXPECT_EQ(p2_pdata->previous_state, ST_BLOCK);
    EXPECT_EQ(p2_proc->code, p_idle);
    EXPECT_FLOAT_EQ(body_player(p2_pdata)->weight_rate, -0.1f);
    EXPECT_FLOAT_EQ(body_player(p1_pdata)->weight_cap, 1.0f);
    release_other_player();
}

// The slip and electric voices by fighter: the listed ones, the silent pair and the common one.
TEST_F(Exits, VoiceTables) {
    struct voice_case {
        s32 fighter;
        u32 electric, slip; // 0: none
    };
    const voice_case cases[] = {{1, 0x130, 0xCE}, {18, 0x133, 0xD1}, {16, 0x134, 0xD2},
                                {11, 0x131, 0xCF}, {6, 0, 0},        {8, 0, 0},
                                {0, 0x132, 0xD0},  {23, 0x132, 0xD0}};
    const s32 mine = p1_pdata->fighter_id, his = p2_pdata->fighter_id;
    for (const voice_case& c : cases) {
        SCOPED_TRACE(c.fighter);
        fighttest::sounds().clear();
        p1_pdata->fighter_id = c.fighter;
        p2_pdata->fighter_id = c.fighter;
        run_exit([] { slip_voice(); electric_shaky_voice(); }, j_exit);
        for (u32 s : {0xCEu, 0xCFu, 0xD0u, 0xD1u, 0xD2u})
            EXPECT_EQ(fighttest::count_of(s), s == c.slip ? 1 : 0) << std::hex << s;
        for (u32 s : {0x130u, 0x131u, 0x132u, 0x133u, 0x134u})
            EXPECT_EQ(fighttest::count_of(s), s == c.electric ? 1 : 0) << std::hex << s;
    }
    p1_pdata->fighter_id = mine;
    p2_pdata->fighter_id = his;
}

} // namespace

namespace {

// The rate that makes a number of frames last a flight; a gravity that does not bring the
// fighter down takes one tick instead of dividing by it or flying for ever.
TEST_F(Exits, SetupToMatchLandFrame) {
    struct flight_case {
        f32 v, g, frames, rate;
    };
    const flight_case cases[] = {{0.2f, -0.02f, 10.0f, 0.5f}, {0.1f, -0.05f, 8.0f, 2.0f},
                                 {0.2f, 0.0f, 10.0f, 10.0f},  {0.2f, 0.01f, 6.0f, 6.0f},
                                 {0.0f, -0.02f, 4.0f, 4.0f}};
    for (const flight_case& c : cases) {
        SCOPED_TRACE(c.g);
        run_exit([&] {
            setup_to_match_land_frame(c.v, c.g, c.frames);
            EXPECT_FLOAT_EQ(plyr_anim_pdata->cur.rate, c.rate);
            EXPECT_EQ(plyr_obj->vel.y, c.v);
            EXPECT_EQ(plyr_obj->gravity, c.g);
            plyr_obj->vel.y = 0.0f;
            plyr_obj->gravity = 0.0f;
        }, j_exit);
    }
}

// Landing after a two-hit combo of 0.10 shows no combo text but clears the counters, and
// stops the fighter grounded on the fight axis.
TEST_F(Exits, LandChoresCloseTheCombo) {
    fighttest::sounds().clear();
    run_exit([] {
        plyr_pdata->combo_hits = 2;
        plyr_pdata->combo_damage = 0.10f;
        launch_me_up(0.1f, -0.02f);
        land_chores(0x77, 0, 0.0f, 0.0f);
        EXPECT_EQ(plyr_obj->vel.y, 0.0f);
        EXPECT_EQ(plyr_obj->gravity, 0.0f);
        EXPECT_NE(plyr_obj->placement_flags & QXOBJ_GROUNDING, 0);
    }, j_exit);
    EXPECT_EQ(p1_pdata->combo_hits, 0);
    EXPECT_EQ(p1_pdata->combo_damage, 0.0f);
    EXPECT_EQ(fighttest::count_of(0x77), 1);
}

} // namespace

namespace {

// Two disabled-move slots: a third disable evicts the oldest, and a move is free again on the
// tick its until value equals the counter. The fifth attack is refused per slot, never in 2.
TEST_F(Exits, MoveDisablingSlots) {
    run_exit([] {
        plyr_pdata->disabled_moves[0] = plyr_pdata->disabled_moves[1] = {};
        disable_this_move_exec(11, 30);
        disable_this_move_exec(22, 30);
        EXPECT_EQ(is_this_move_disabled_exec(11), 1);
        EXPECT_EQ(is_this_move_disabled_exec(22), 1);
        disable_this_move_exec(33, 30);
        EXPECT_EQ(is_this_move_disabled_exec(11), 0) << "evicted";
        EXPECT_EQ(is_this_move_disabled_exec(22), 1);
        EXPECT_EQ(is_this_move_disabled_exec(33), 1);
        plyr_pdata->disabled_moves[0].until_tick = game_tick_ctr;
        EXPECT_EQ(is_this_move_disabled_exec(33), 0) << "free on the equal tick";
        plyr_pdata->disabled_moves[0].until_tick = game_tick_ctr + 1;
        EXPECT_EQ(is_this_move_disabled_exec(33), 1);

        const s32 slot = plyr_pdata->active_style_slot;
        plyr_pdata->attack5_disabled_until[0] = plyr_pdata->attack5_disabled_until[1] = 0;
        for (s32 s : {0, 1, 2}) {
            plyr_pdata->active_style_slot = s;
            disable_attack5(10 + s);
        }
        EXPECT_EQ(plyr_pdata->attack5_disabled_until[0], game_tick_ctr + 10);
        EXPECT_EQ(plyr_pdata->attack5_disabled_until[1], game_tick_ctr + 11);
        plyr_pdata->active_style_slot = slot;

        plyr_pdata->last_move = 0;
        plyr_pdata->same_move_count = 0;
        for (u32 m : {5u, 5u, 5u, 6u})
            plyr_going_to_attack_with_action(m);
        EXPECT_EQ(plyr_pdata->same_move_count, 0u);
        EXPECT_EQ(plyr_pdata->last_move, 6u);
        plyr_going_to_attack_with_action(6);
        EXPECT_EQ(plyr_pdata->same_move_count, 1u);
    }, j_exit);
}

} // namespace
