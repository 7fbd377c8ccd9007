// The end of a match on the built-in disc: the victory pose and its waits and cameras, the dizzy
// loser, the finishing-move window's bounded waits and the fall it decides, and the fight's
// timed messages (announcement, win presentation, combo lines, fly-in banners, join-in). The
// top process is parked where a routine of its own is under test, so that only that routine
// moves the fight on.
#include "fight/arm_blade.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "opponent/ai_hit_fx.h"
#include "pfx/fx.h"
#include "fight/fight_banners.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "fight/game.h"
#include "fight/boss.h"
#include "fight/move_primitives.h"
#include "fight/moves_victory.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "render/fonts.h"
#include "render/image.h"
#include "rig/anim_proc.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>

namespace {

using fighttest::count_of;
using fighttest::fight_setup;

std::function<void()> g_body;
bool g_done = false;

// A process that runs the body once, then idles.
f32 p_run_body() {
    g_body();
    g_done = true;
    for (;;) qxproc_sleep(1000.0f);
}

qxpdata_anim* body_player(const qxpdata_plyr* r) {
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

style_slot* active_slot(qxpdata_plyr* r) {
    return active_style_slot_of(r);
}

const qxa_hdr* style_anim_of(qxpdata_plyr* r, u32 n) {
    return static_cast<const qxa_hdr*>(active_slot(r)->anims[n]);
}

string_obj* text_with(const char* text) {
    for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n)) {
        auto* s = reinterpret_cast<string_obj*>(n->object);
        if (std::string(s->string.text) == text) return s;
    }
    return nullptr;
}

std::vector<screen_obj*> screen_objs(u32 oid) {
    std::vector<screen_obj*> v;
    for (qxptr* n = first_qxptr(&screen_obj_list); n; n = next_qxptr(n))
        if (reinterpret_cast<screen_obj*>(n->object)->oid == oid) v.push_back(reinterpret_cast<screen_obj*>(n->object));
    return v;
}

s32 count_screen_objs(u32 oid) {
    return s32(screen_objs(oid).size());
}

f32 p_reversal_then_idle() {
    show_reversal();
    jump_sleep(p_joy_start, 0.0f);
    return 0.0f;
}

class MatchEnd : public fighttest::FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        setup_.round_time = 99;
        start_fight(setup_);
        ASSERT_TRUE(run_until_fighting());
    }
    void TearDown() override {
        g_body = {};
        if (p1_pdata) p1_pdata->fighter_id = setup_.p1_fighter;
        FightFixture::TearDown();
    }
    // The top process parked: its round loop neither ends the round nor runs the clock.
    void park_top() { xfer_proc(find_qxproc_pid(PID_TOP), p_idle); }
    // Starts the body in a process of its own; run passes until it has returned (true) or max.
    bool in_process(std::function<void()> body, s32 max, s32 priority = 27) {
        g_body = std::move(body);
        g_done = false;
        create_qxproc_generic_bigstack(0x7E01, priority, p_run_body, sizeof(qxpdata_generic), nullptr);
        return run_until([] { return g_done; }, max);
    }
    // The match decided for player 1 (winner 0) with the loser already dizzy, or not.
    void decide_for_player_1() {
        park_top();
        winner = 0;
        f_game_over = 1;
        f_galdreth_finished = 0;
        f_galdreth_was_done = 0;
        go_into_twitch_death_please = 0;
        // The loser knocked out, as at a real match's end: the fall stays down.
        p2_life = 0.0f;
        f_round_over = 1;
    }
    fight_setup setup_;
};

// ---- the victory pose ----

// The mend: a victory program outside 0..12 (the boss style's 14) loops at rate 1.0 instead of
// reading past the table.
TEST(VictoryLoopRate, ProgramsOutsideTheTableLoopAtOne) {
    const struct { s32 program; f32 rate; } cases[] = {{0, 1.0f}, {7, 1.0f}, {8, 0.5f}, {12, 0.5f},
                                                        {13, 1.0f}, {14, 1.0f}, {-1, 1.0f}};
    for (const auto& c : cases) EXPECT_EQ(victory_loop_rate(c.program), c.rate) << c.program;
}

TEST_F(MatchEnd, NearTheEdgeTheCameraTurnsThroughTheFightersMidpoint) {
    park_top();
    xfer_proc(find_qxproc_pid(PID_CAMERA), p_idle);
    const f32 edge = arena_radius - 0.2f;
    struct turn_case {
        const char* name;
        f32 winner_x;
        f32 camera_z; // the camera on the +z side looks toward -z
        bool turned;
    };
    const turn_case cases[] = {
        {"near the edge, camera beyond the midpoint", edge, 6.0f, true},
        {"at the centre", 0.5f, 6.0f, false},
        {"near the edge, camera on the near side", edge, -6.0f, false},
    };
    for (const turn_case& c : cases) {
        SCOPED_TRACE(c.name);
        p1_obj->pos = {c.winner_x, 0.0f, 1.0f};
        p2_obj->pos = {c.winner_x - 1.5f, 0.0f, 1.0f};
        camera_obj->pos = {0.3f, 2.0f, c.camera_z};
        camera_obj->ang.y = 0.25f;
        cam_forward_uv = {0.0f, 0.0f, c.camera_z > 0.0f ? -1.0f : 1.0f};
        RwV3d mid;
        ASSERT_TRUE(in_process([&mid] {
            get_players_midpoint(&mid);
            plyr_obj = p1_obj;
            turn_victory_camera_near_edge();
            plyr_obj = nullptr;
        }, 5, 1)); // before the arena bounds move the fighters
        if (c.turned) {
            EXPECT_NEAR(camera_obj->pos.x, 2.0f * mid.x - 0.3f, 1e-4f);
            EXPECT_NEAR(camera_obj->pos.z, 2.0f * mid.z - c.camera_z, 1e-4f);
            EXPECT_NEAR(camera_obj->ang.y, 0.25f + 3.14159265f, 1e-4f);
        } else {
            EXPECT_NEAR(camera_obj->pos.x, 0.3f, 1e-4f);
            EXPECT_NEAR(camera_obj->pos.z, c.camera_z, 1e-4f);
            EXPECT_NEAR(camera_obj->ang.y, 0.25f, 1e-4f);
        }
        EXPECT_FLOAT_EQ(camera_obj->pos.y, 2.0f);
    }
}

// Each of the pose's two waits gives up after 240 ticks: the fighter's own frozen move and the
// opponent's frozen reaction hold the pose back by at most 480 ticks in all.
TEST_F(MatchEnd, VictoryWaitsAtMost240TicksForEachRunningAnimation) {
    park_top();
    f_galdreth_finished = 1; // face the opponent at once: no 20-tick turn
    struct wait_case {
        bool own_frozen, his_frozen;
        s32 min_ticks, max_ticks;
    };
    const wait_case cases[] = {{false, false, 0, 40}, {true, false, 240, 280}, {true, true, 480, 520}};
    for (const wait_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own_frozen << c.his_frozen);
        xfer_proc(p1_proc, p_joy_start);
        xfer_proc(p2_proc, p_joy_start);
        run(2);
        auto freeze = [](qxpdata_plyr* r) {
            qxpdata_anim* p = body_player(r);
            transition_to_anim_script(p, style_anim_of(r, 20), ANIM_MODE_HOLD, 1.0f);
            p->xfade = 1.0f;
            p->cur.frame = 1.0f;
            p->cur.rate = 0.0f;
        };
        if (c.own_frozen) freeze(p1_pdata);
        if (c.his_frozen) {
            freeze(p2_pdata);
            p2_pdata->state = ST_HIT_REACTION;
        } else {
            p2_pdata->state = ST_NORMAL;
        }
        xfer_proc(p1_proc, victory);
        const qxa_hdr* pose = style_anim_of(p1_pdata, STYLE_ANI_VICTORY);
        s32 posed = -1;
        run(c.max_ticks + 10, [&](s32 t) {
            if (body_player(p1_pdata)->cur.anim == pose) posed = t;
            return posed < 0;
        });
        EXPECT_EQ(p1_pdata->state, ST_VICTORY);
        EXPECT_GE(posed, c.min_ticks);
        EXPECT_LE(posed, c.max_ticks);
    }
}

// Program 4 (style 4) kicks the camera at the kick of the pose, frame 146; program 0 (style 5)
// never.
TEST_F(MatchEnd, VictoryProgramFourKicksTheCameraHalfwayThroughThePose) {
    park_top();
    f_galdreth_finished = 1;
    for (u32 style : {5u, 4u}) {
        SCOPED_TRACE(style);
        xfer_proc(p1_proc, p_joy_start);
        p2_pdata->state = ST_NORMAL;
        run(2);
        active_slot(p1_pdata)->style = style;
        xfer_proc(p1_proc, victory);
        f32 kick_frame = -1.0f;
        bool shot = false;
        run(600, [&](s32) {
            const qxproc* cam = find_qxproc_pid(PID_CAMERA);
            shot = shot || cam->code == generic_victory_camera;
            if (kick_frame < 0.0f && cam->code == kick_camera) kick_frame = body_player(p1_pdata)->cur.frame;
            return true;
        });
        EXPECT_TRUE(shot) << "the victory shot runs";
        if (style == 4) {
            EXPECT_GE(kick_frame, 146.0f);
            EXPECT_LE(kick_frame, 150.0f);
            EXPECT_EQ(count_of(0x18B), 1);
        } else {
            EXPECT_LT(kick_frame, 0.0f);
        }
        // The pose ends in its loop, at program 4's and 0's rate 1.0.
        EXPECT_EQ(body_player(p1_pdata)->cur.anim, style_anim_of(p1_pdata, STYLE_ANI_VICTORY_LOOP));
        EXPECT_FLOAT_EQ(body_player(p1_pdata)->cur.rate, 1.0f);
    }
}

// ---- dizzy and the fall ----

TEST_F(MatchEnd, TheDizzyLoserStaysDizzyUntilTheFinishingMoveIsDone) {
    decide_for_player_1();
    xfer_proc(p2_proc, dizzy);
    run(1500);
    EXPECT_EQ(p2_pdata->state, ST_DIZZY);
    EXPECT_TRUE(p2_pdata->plyr_flags & PLYR_FLAG_DIZZY_POSE);
    EXPECT_EQ(body_player(p2_pdata)->cur.anim, shared_ani[SHARED_ANI_DIZZY]);
    EXPECT_FALSE(p1_obj->placement_flags & QXOBJ_HEAD_TRACKING);
    f_galdreth_finished = 1;
    ASSERT_TRUE(run_until([] { return p2_proc->code == j_stay_down_dead; }, 200));
    EXPECT_EQ(p2_pdata->state, ST_LYING);
    EXPECT_EQ(p2_pdata->lying_pose, 1);
    EXPECT_EQ(body_player(p2_pdata)->cur.anim, shared_ani[SHARED_ANI_FALL_DEAD]);
}

// ---- the finishing-move window ----

// Blood off: the prompt still shows and the loser stands dizzy for the whole 300 ticks, but the
// finishing move is never allowed; then the loser falls.
TEST_F(MatchEnd, WithBloodOffThePromptShowsAndTheLoserStandsDizzyFor300Ticks) {
    decide_for_player_1();
    game_settings.gore_level = 0;
    xfer_proc(p2_proc, dizzy);
    s32 dizzy_ticks = 0, prompt_ticks = 0;
    bool allowed = false;
    g_body = [] { ck_do_galdreth(); };
    g_done = false;
    create_qxproc_generic_bigstack(0x7E01, 27, p_run_body, sizeof(qxpdata_generic), nullptr);
    ASSERT_TRUE(run_until([&] {
        allowed = allowed || f_galdreth_available;
        dizzy_ticks += p2_pdata->state == ST_DIZZY;
        prompt_ticks += find_qxproc_pid(PID_FINISH_PROMPT) != nullptr;
        return g_done;
    }, 900));
    EXPECT_FALSE(allowed);
    EXPECT_GE(dizzy_ticks, 299);
    EXPECT_LE(dizzy_ticks, 340);
    EXPECT_GE(prompt_ticks, 16 + 1 + 30) << "zoom, one tick of hold, fade";
    EXPECT_EQ(f_galdreth_finished, 1u);
    ASSERT_TRUE(run_until([] { return p2_proc->code == j_stay_down_dead || p2_proc->code == go_into_twitch_death; },
                          200))
        << "the loser falls";
}

// An ordinary hit takes the loser out of the dizzy state: the window closes at once.
TEST_F(MatchEnd, AHitOnTheDizzyLoserEndsTheWindow) {
    decide_for_player_1();
    game_settings.gore_level = 3;
    xfer_proc(p2_proc, dizzy);
    g_body = [] { ck_do_galdreth(); };
    g_done = false;
    create_qxproc_generic_bigstack(0x7E01, 27, p_run_body, sizeof(qxpdata_generic), nullptr);
    ASSERT_TRUE(run_until([] { return f_galdreth_available != 0 && p2_pdata->state == ST_DIZZY; }, 500));
    run(20);
    EXPECT_EQ(f_galdreth_available, 1u);
    p2_pdata->state = ST_HIT_REACTION;
    run(2);
    EXPECT_EQ(f_galdreth_available, 0u);
    ASSERT_TRUE(run_until([] { return g_done; }, 40)) << "35 ticks later the phase is over";
}

// The twitching fall: always after a boss win, in about three matches of four otherwise.
TEST_F(MatchEnd, TheBossWinAlwaysEndsInTheTwitchingFall) {
    sgenrand(7);
    for (s32 boss : {1, 0}) {
        s32 twitches = 0;
        const s32 runs = 12;
        for (s32 i = 0; i < runs; ++i) {
            decide_for_player_1();
            go_into_twitch_death_please = 0;
            p1_pdata->fighter_id = boss ? FIGHTER_UZGRATH : setup_.p1_fighter;
            xfer_proc(p2_proc, p_idle); // held: only the test moves its state
            p2_pdata->state = ST_DIZZY;
            g_body = [] { ck_do_galdreth(); };
            g_done = false;
            create_qxproc_generic_bigstack(0x7E01, 27, p_run_body, sizeof(qxpdata_generic), nullptr);
            // One known draw sequence per run, whatever came before (a seed's first draws are its
            // own bits: a small seed would draw low numbers).
            sgenrand(0x9E3779B9u * u32(i + 1));
            run(3);
            p2_pdata->state = ST_NORMAL; // out of the window at once
            ASSERT_TRUE(run_until([] { return g_done; }, 60));
            destroy_qxprocs_pid(0x7E01);
            destroy_qxprocs_pid(PID_FINISH_PROMPT);
            twitches += go_into_twitch_death_please;
        }
        if (boss) {
            EXPECT_EQ(twitches, runs);
        } else {
            EXPECT_GT(twitches, runs / 2);
            EXPECT_LT(twitches, runs);
        }
    }
}

// No phase at all: a quest trial the computer won, and a beaten boss (who gets his death
// sequence instead of a prompt).
TEST_F(MatchEnd, NoWindowAfterAComputerWonTrialOrForABeatenBoss) {
    decide_for_player_1();
    const u32 mode = mode_of_play;
    mode_of_play = MODE_QUEST;
    p1_pdata->computer_controlled = 1;
    ASSERT_TRUE(in_process([] { ck_do_galdreth(); }, 2)) << "returns at once";
    EXPECT_EQ(f_galdreth_finished, 1u);
    EXPECT_EQ(find_qxproc_pid(PID_FINISH_PROMPT), nullptr);
    mode_of_play = mode;
    p1_pdata->computer_controlled = 0;

    decide_for_player_1();
    p2_pdata->fighter_id = FIGHTER_UZGRATH;
    xfer_proc(p2_proc, p_idle); // held: only the test moves its state
    g_body = [] { ck_do_galdreth(); };
    g_done = false;
    create_qxproc_generic_bigstack(0x7E01, 27, p_run_body, sizeof(qxpdata_generic), nullptr);
    run(50);
    p2_pdata->state = ST_BOSS_DEFEATED;
    run(100);
    EXPECT_FALSE(g_done) << "waits while the death sequence runs";
    p2_pdata->state = ST_LYING;
    ASSERT_TRUE(run_until([] { return g_done; }, 3));
    EXPECT_EQ(f_galdreth_finished, 1u);
    EXPECT_EQ(f_galdreth_available, 0u);
    EXPECT_EQ(find_qxproc_pid(PID_FINISH_PROMPT), nullptr);
    p2_pdata->fighter_id = setup_.p2_fighter;
}

// ---- the messages ----

// Rounds 1 to 5 are announced with their sound and the fight call 110 ticks later, for 190
// ticks; from round 6 on nothing shows and nothing is heard.
TEST_F(MatchEnd, RoundsAfterTheFifthHaveNoAnnouncement) {
    park_top();
    for (s32 round : {2, 6}) {
        SCOPED_TRACE(round);
        round_number = round;
        fighttest::sounds().clear();
        s32 ticks = 0, pictures = 0;
        g_body = [] { do_fight_effect(); };
        g_done = false;
        create_qxproc_generic_bigstack(0x7E01, 27, p_run_body, sizeof(qxpdata_generic), nullptr);
        ASSERT_TRUE(run_until([&] {
            pictures = std::max(pictures, count_screen_objs(OID_ANNOUNCE));
            ++ticks;
            return g_done;
        }, 400));
        run(120);
        destroy_qxprocs_pid(0x7E01);
        if (round == 6) {
            EXPECT_LE(ticks, 2);
            EXPECT_EQ(pictures, 0);
            EXPECT_EQ(fighttest::sounds().size(), 0u);
        } else {
            EXPECT_NEAR(ticks, 191, 2);
            EXPECT_EQ(pictures, 3);
            EXPECT_EQ(count_of(17), 1);
            EXPECT_EQ(count_of(0), 1);
        }
        EXPECT_EQ(count_screen_objs(OID_ANNOUNCE), 0);
    }
}

// A round won at full life shows the flawless text, also when the loser is at full life too.
TEST_F(MatchEnd, FlawlessShowsWhenBothAreStillAtTheirStartingLife) {
    park_top();
    f_game_over = 0;
    round_winner = 1;
    p1_life = p1_handicap;
    p2_life = p2_handicap;
    bool flawless = false;
    g_body = [] { do_win_effect(); };
    g_done = false;
    create_qxproc_generic_bigstack(0x7E01, 27, p_run_body, sizeof(qxpdata_generic), nullptr);
    ASSERT_TRUE(run_until([&] {
        flawless = flawless || text_with("OMBRELIN VICTORY");
        return g_done;
    }, 600));
    EXPECT_TRUE(flawless);
    EXPECT_EQ(count_of(13), 1);
    EXPECT_EQ(text_with("OMBRELIN VICTORY"), nullptr) << "gone at the end";
}

// The damage line sits size + 5 below the hits line, the size growing with the hits uncapped.
TEST_F(MatchEnd, TheComboDamageLineLiesFartherDownTheLongerTheCombo) {
    park_top();
    const struct { s32 hits; f32 damage_y; } cases[] = {{2, 328.0f}, {10, 312.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hits);
        show_damage_text(1, c.hits, 40);
        run(1);
        const string_obj* hits = text_with((std::to_string(c.hits) + " HITS").c_str());
        const string_obj* damage = text_with("40% DAMAGE");
        ASSERT_TRUE(hits && damage);
        EXPECT_FLOAT_EQ(hits->y, 345.0f);
        EXPECT_FLOAT_EQ(damage->y, c.damage_y);
        EXPECT_LE(hits->x, 7.0f) << "player 1's lines come in from the left edge";
        run(100);
        EXPECT_EQ(text_with("40% DAMAGE"), nullptr);
    }
}

// Player 2's reversal banner flies in from the right edge, holds and leaves toward it, ending
// 10 units short of where it started.
TEST_F(MatchEnd, PlayerTwosReversalFliesInFromTheRight) {
    park_top();
    xfer_proc(p2_proc, p_reversal_then_idle);
    std::vector<s32> xs;
    run(60, [&](s32) {
        for (const screen_obj* o : screen_objs(OID_FLY_IN_BANNER)) xs.push_back(o->x);
        return true;
    });
    ASSERT_FALSE(xs.empty());
    EXPECT_GT(xs.front(), 560);
    EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 640 - 218);
    EXPECT_EQ(xs.back(), 630);
    EXPECT_EQ(count_screen_objs(OID_FLY_IN_BANNER), 0);
}

// A second player's START joins in: during the intro through the monitor, during the round
// through the START button; the message shows over the paused fight, then player select.
class JoinIn : public fighttest::FightFixture {};

TEST_F(JoinIn, DuringTheIntroAndDuringTheRound) {
    for (bool in_round : {false, true}) {
        SCOPED_TRACE(in_round ? "during the round" : "during the intro");
        fighttest::reset_fight_globals();
        fight_setup s;
        s.humans = 1;
        start_fight(s);
        if (in_round) {
            ASSERT_TRUE(run_until_fighting());
        } else {
            ASSERT_TRUE(run_until([] { return f_load_finished && !f_load_meter_active && p1_obj; }, 3000));
            run(30);
            ASSERT_EQ(fight_on, 0u);
        }
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n2 1 START\n4 1 -\n"));
        ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_JOIN_IN; }, 30));
        EXPECT_EQ(pause_procs, 1u);
        EXPECT_NE(text_with("PLAYER 2"), nullptr);
        EXPECT_NE(text_with("HAS ENTERED"), nullptr);
        EXPECT_EQ(count_of(466), 1);
        ASSERT_TRUE(run_until([] { return top_routine() == p_pselect; }, 200));
        EXPECT_EQ(pause_procs, 0u);
        EXPECT_EQ(p1_state, 2u);
        EXPECT_EQ(p2_state, 2u);
    }
}

} // namespace
