// The strength test: its rules on their own (might, strike kinds, levels, sounds, the timer, the
// loading meter), and whole games on the built-in disc driven by scripted pads.
#include "frontend/hagvornek.h"
#include "frontend/loadscreen.h"

#include "content/card_image.h"
#include "content/fighter_anims.h"
#include "persist/gcmcard.h"
#include "platform/card/CardHost.h"
#include "kernel/mtRand2.h"
#include "kernel/switch.h"
#include "rig/anim_record.h"
#include "rig/plyr.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <cmath>
#include <set>
#include <vector>

namespace {

// ---- rules ----

TEST(HagvornRules, MightGrowsByPressesCappedAndDecaysWhileInputIsOn) {
    hgv_player p{};
    p.input_on = 1;
    for (s32 i = 0; i < 30; ++i) hgv_add_might(&p);
    EXPECT_FLOAT_EQ(p.might, 1.0f);
    // Each tick 2.7 % of itself, never below 0; with input off it holds.
    hgv_step_might(&p);
    EXPECT_FLOAT_EQ(p.might, 1.0f - 0.027f);
    p.input_on = 0;
    const f32 held = p.might;
    hgv_step_might(&p);
    EXPECT_FLOAT_EQ(p.might, held);
    // At the diamond's 0.9 one press every other tick does not hold it; one every tick does.
    for (s32 every : {2, 1}) {
        hgv_player q{};
        q.input_on = 1;
        f32 top = 0.0f;
        for (s32 t = 0; t < 600; ++t) {
            if (t % every == 0) hgv_add_might(&q);
            hgv_step_might(&q);
            top = std::max(top, q.might);
        }
        EXPECT_EQ(top >= 0.9f, every == 1) << every;
    }
}

TEST(HagvornRules, TheShownMightStepsByAHundredthAndReportsEachChange) {
    const struct {
        f32 might, shown, shown_after;
        s32 changed;
    } cases[] = {
        {0.5f, 0.0f, 0.01f, 1}, {0.5f, 0.495f, 0.5f, 1}, {0.2f, 0.5f, 0.49f, 1}, {0.3f, 0.3f, 0.3f, 0},
    };
    for (const auto& c : cases) {
        hgv_player p{};
        p.might = c.might;
        p.shown_might = c.shown;
        EXPECT_EQ(hgv_step_might(&p), c.changed) << c.might << " " << c.shown;
        EXPECT_FLOAT_EQ(p.shown_might, c.shown_after);
    }
}

TEST(HagvornRules, FrameCountsChooseTheStrikeKinds) {
    const struct {
        u32 frames;
        s32 success, failure;
    } cases[] = {
        {111, HGV_HEAD, -1},   {121, HGV_ELBOW, -1},   {130, HGV_2HFIST, -1}, {131, HGV_CHOP, -1},
        {133, HGV_HEEL, -1},   {139, HGV_CHOP, -1},    {180, HGV_1HFIST, -1}, {181, HGV_CHOP, -1},
        {207, -1, HGV_CHOP},   {374, -1, HGV_CHOP},    {569, -1, HGV_CHOP},   {265, -1, HGV_1HFIST},
        {460, -1, HGV_1HFIST}, {298, -1, HGV_2HFIST},  {422, -1, HGV_2HFIST}, {463, -1, HGV_HEAD},
        {592, -1, HGV_HEAD},   {385, -1, HGV_ELBOW},   {524, -1, HGV_ELBOW},  {414, -1, HGV_HEEL},
        {100, -1, -1},         {0, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hgv_success_kind(c.frames), c.success) << c.frames;
        EXPECT_EQ(hgv_failure_kind(c.frames), c.failure) << c.frames;
        // The disc's check refuses exactly the counts that name no strike.
        EXPECT_EQ(content::strength_test_count_ok(HGV_ANIM_SUCCESS, c.frames), c.success >= 0);
        EXPECT_EQ(content::strength_test_count_ok(HGV_ANIM_FAIL, c.frames), c.failure >= 0);
    }
    const struct {
        s32 kind;
        u32 frames;
        f32 success, failure;
    } contacts[] = {
        {HGV_CHOP, 139, 30, 26},  {HGV_CHOP, 181, 35, 26},  {HGV_CHOP, 131, 25, 26},
        {HGV_CHOP, 207, 25, 24},  {HGV_CHOP, 374, 25, 28},  {HGV_1HFIST, 265, 28, 28},
        {HGV_1HFIST, 460, 28, 31}, {HGV_2HFIST, 298, 48, 23}, {HGV_2HFIST, 422, 48, 30},
        {HGV_HEAD, 463, 32, 35},  {HGV_HEAD, 592, 32, 32},  {HGV_ELBOW, 385, 34, 33},
        {HGV_ELBOW, 524, 34, 32}, {HGV_HEEL, 414, 55, 33},
    };
    for (const auto& c : contacts) {
        EXPECT_EQ(hgv_success_contact_frame(c.kind, c.frames), c.success) << c.frames;
        EXPECT_EQ(hgv_failure_contact_frame(c.kind, c.frames), c.failure) << c.frames;
    }
}

TEST(HagvornRules, LevelsMoveByResultAndStayOnTheTable) {
    const struct {
        s32 level, result, next;
    } cases[] = {
        {7, HGV_SUCCESS, 0},      {0, HGV_FAILURE, 0},      {3, HGV_SUCCESS, 4}, {3, HGV_FAILURE, 2},
        {3, HGV_NOT_PLAYING, 2},  {8, HGV_SUCCESS, 0},      {9, HGV_FAILURE, 6}, {-4, HGV_SUCCESS, 1},
        {255, HGV_SUCCESS, 0},
    };
    for (const auto& c : cases) {
        const s32 next = hgv_next_level(c.level, c.result);
        EXPECT_EQ(next, c.next) << c.level << " " << c.result;
        EXPECT_GE(next, 0);
        EXPECT_LT(next, HGV_LEVELS);
    }
    // A stored 9 or a quest level of 8 plays the diamond.
    EXPECT_EQ(hgv_clamp_level(9), 7);
    EXPECT_EQ(hgv_clamp_level(8), 7);
    EXPECT_EQ(hgv_clamp_level(-1), 0);
}

TEST(HagvornRules, AResultSoundIsNotRepeatedBeforeTheOtherPlayed) {
    for (u32 seed = 1; seed <= 40; ++seed) {
        sgenrand(seed);
        hgv_sound_row rows[2] = {{1293, 0}, {1294, 0}};
        const s32 a = hgv_pick_sound(rows);
        const s32 b = hgv_pick_sound(rows);
        EXPECT_NE(a, b) << seed;
        EXPECT_TRUE(rows[0].used && rows[1].used);
    }
}

TEST(HagvornRules, AStrikeWithExactlyTheThresholdBreaksTheObject) {
    for (s32 level = 0; level < HGV_LEVELS; ++level) {
        const f32 t = hgv_obj_data_table[level].threshold;
        EXPECT_TRUE(hgv_strike_succeeds(t, level)) << level;
        EXPECT_FALSE(hgv_strike_succeeds(std::nextafter(t, 0.0f), level)) << level;
    }
    // A level off the table plays the diamond's threshold.
    EXPECT_FALSE(hgv_strike_succeeds(0.85f, 8));
    EXPECT_TRUE(hgv_strike_succeeds(0.9f, 8));
}

TEST(HagvornRules, OffsetsAreFoundByFighterAndNoneForTheBoss) {
    ASSERT_NE(hgv_offsets_of(12), nullptr);
    EXPECT_FLOAT_EQ(hgv_offsets_of(12)->floor[HGV_2HFIST], -0.08f);
    EXPECT_FLOAT_EQ(hgv_offsets_of(1)->depth[HGV_ELBOW], -0.2f);
    EXPECT_EQ(hgv_offsets_of(8), nullptr);
    EXPECT_EQ(hgv_offsets_of(24), nullptr);
}

// A fighter record whose mini-game table holds animation headers of the given frame counts.
struct fake_fighter {
    std::array<std::array<u8, 64>, HGV_ANIM_COUNT> anims{};
    qxpdata_plyr record{};
    fake_fighter(s32 player, const std::array<u32, HGV_ANIM_COUNT>& frames) {
        record.player_number = player;
        for (u32 i = 0; i < HGV_ANIM_COUNT; ++i) {
            for (s32 b = 0; b < 4; ++b) anims[i][QXA_OFFSET_FRAME_COUNT + b] = u8(frames[i] >> (24 - 8 * b));
            record.minigame_anims[i] = anims[i].data();
        }
    }
    u32 frames_of(const qxa_hdr* a) const { return a ? qxa_frame_count(a) : 0; }
};

TEST(HagvornRules, TheFailureAnimationDependsOnItsCountTheLevelAndTheDraws) {
    const std::array<u32, HGV_ANIM_COUNT> elbow = {120, 300, 280, 640, 660, 121, 111, 385, 524, 524,
                                                   524, 385, 385, 90, 90};
    const std::array<u32, HGV_ANIM_COUNT> chop = {120, 300, 280, 640, 660, 131, 139, 207, 374, 569,
                                                  374, 207, 569, 90, 90};
    hgv.two_players = 0;
    const struct {
        const std::array<u32, HGV_ANIM_COUNT>* frames;
        s32 level;
        std::set<u32> seen; // over many draws
    } cases[] = {
        {&elbow, 0, {385}},            // r is always 0: the main one
        {&elbow, 7, {385, 524}},       // r of 3 or more takes the first variant
        {&chop, 2, {207, 374}},        // r below 3: the first variant half of the time
        {&chop, 7, {207, 374, 569}},   // r of 3 or more: the second variant
    };
    for (const auto& c : cases) {
        fake_fighter f(0, *c.frames);
        std::set<u32> seen;
        for (u32 seed = 1; seed <= 200; ++seed) {
            sgenrand(seed);
            seen.insert(f.frames_of(hgv_determine_fail_type(&f.record, c.level)));
        }
        EXPECT_EQ(seen, c.seen) << c.level;
    }
    // The second of two fighters whose main success strikes match takes its alternatives.
    fake_fighter one(0, chop), two(1, chop);
    qxpdata_plyr* saved = p1_pdata;
    p1_pdata = &one.record;
    hgv.two_players = 1;
    sgenrand(3);
    EXPECT_EQ(two.frames_of(hgv_main_or_alt(&two.record, HGV_ANIM_SUCCESS, HGV_ANIM_SUCCESS_ALT,
                                            HGV_ANIM_SUCCESS)),
              139u);
    EXPECT_EQ(two.frames_of(hgv_determine_fail_type(&two.record, 0)), 374u);
    EXPECT_EQ(one.frames_of(hgv_determine_fail_type(&one.record, 0)), 207u);
    fake_fighter other(1, elbow);
    EXPECT_EQ(other.frames_of(hgv_main_or_alt(&other.record, HGV_ANIM_SUCCESS, HGV_ANIM_SUCCESS_ALT,
                                              HGV_ANIM_SUCCESS)),
              121u);
    p1_pdata = saved;
    hgv.two_players = 0;
}

// The fighter stands at the floor height and depth of his strike kind; a count that strikes
// nothing stands as a chop.
TEST(HagvornRules, TheFighterIsPlacedForHisStrikeKind) {
    const struct {
        u32 success_frames;
        f32 floor, depth;
    } cases[] = {{100, 0.13f, 0.05f}, {131, 0.13f, 0.05f}, {130, 0.0f, 0.0f}, {121, 0.14f, -0.17f}};
    qxpdata_plyr* saved_r = plyr_pdata;
    qxobj* saved_o = plyr_obj;
    for (const auto& c : cases) {
        std::array<u32, HGV_ANIM_COUNT> frames{};
        frames[HGV_ANIM_SUCCESS] = c.success_frames;
        fake_fighter f(0, frames);
        f.record.fighter_id = 13;
        qxobj o{};
        o.pos = {0.0f, 1.2f, 0.0f};
        plyr_pdata = &f.record;
        plyr_obj = &o;
        hgv_fix_player_y_position();
        EXPECT_FLOAT_EQ(o.floor_height, c.floor) << c.success_frames;
        EXPECT_FLOAT_EQ(o.pos.z, c.depth) << c.success_frames;
    }
    plyr_pdata = saved_r;
    plyr_obj = saved_o;
}

TEST(HagvornRules, TheDiscsStrengthAnimationsCarryStrikeCounts) {
    std::set<s32> kinds;
    for (const char* name : {"hgv_vezhrak_anims", "hgv_hexmor_anims", "hgv_ulvent_anims",
                             "hgv_zogmar_anims", "hgv_vrego_anims", "hgv_pelskor_anims"}) {
        const std::vector<content::bytes> recs = content::generated_anims(
            content::anim_set::strength_test, content::kStrengthTestAnims, name);
        ASSERT_EQ(recs.size(), content::kStrengthTestAnims) << name;
        auto frames = [&](u32 i) { return qxa_frame_count(reinterpret_cast<const qxa_hdr*>(recs[i].data())); };
        EXPECT_GE(hgv_success_kind(frames(HGV_ANIM_SUCCESS)), 0) << name;
        EXPECT_GE(hgv_success_kind(frames(HGV_ANIM_SUCCESS_ALT)), 0) << name;
        EXPECT_NE(frames(HGV_ANIM_SUCCESS), frames(HGV_ANIM_SUCCESS_ALT)) << name;
        EXPECT_NE(frames(HGV_ANIM_WARMUP), frames(HGV_ANIM_WARMUP_ALT)) << name;
        EXPECT_NE(frames(HGV_ANIM_FAIL), frames(HGV_ANIM_FAIL_ALT)) << name;
        for (u32 i = HGV_ANIM_FAIL; i <= HGV_ANIM_FAIL_ALT_V2; ++i)
            EXPECT_GE(hgv_failure_kind(frames(i)), 0) << name << " " << i;
        // The warm-up outlasts the get-ready cue 180 frames before its end.
        EXPECT_GT(frames(HGV_ANIM_WARMUP), 200u);
        kinds.insert(hgv_success_kind(frames(HGV_ANIM_SUCCESS)));
    }
    EXPECT_GE(kinds.size(), 3u); // the kinds are spread over the fighters
}

TEST(HagvornRules, TheLoadMeterGrowsWithFilesAndOverrunsItsFinishedWidth) {
    const struct {
        s32 finished;
        u32 files;
        f32 width;
    } cases[] = {{0, 0, 0.0f}, {0, 15, 91.5f}, {0, 30, 183.0f}, {1, 30, 91.5f}, {1, 3, 91.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(load_meter_width(c.finished, c.files, 15.0f), c.width) << c.files;
}

TEST(HagvornRules, TheTimerCountsSecondsOfSixtyTicksAndThenRunsOut) {
    hgv_shutdown_game_timer();
    EXPECT_EQ(hgv_update_game_timer(), 0); // no timer
    hgv_init_game_timer(2);
    s32 ticks = 0;
    while (hgv_update_game_timer() && ticks < 1000) ++ticks;
    EXPECT_EQ(ticks, 2 * 61 + 60);
    EXPECT_EQ(hgv_timer.seconds, 0);
    hgv_shutdown_game_timer();
}

// ---- whole games ----

class HagvornGame : public fighttest::FightFixture {
  protected:
    // Player 1 mashes A every other frame from the start; player 2 touches nothing.
    static std::string mashing_pads(u32 frames) {
        std::string s;
        for (u32 f = 0; f < frames; f += 2) {
            s += std::to_string(f) + " 0 A\n" + std::to_string(f) + " 1 -\n";
            s += std::to_string(f + 1) + " 0 -\n";
        }
        return s;
    }
    // Runs until pred holds, then a few passes more, and grabs the frame (dumped with
    // GAME_TEST_DUMP); true when pred held.
    bool grab_when(const char* name, const std::function<bool()>& pred, s32 max, s32 after = 0) {
        if (!run_until(pred, max)) return false;
        run(after);
        std::vector<u8> rgb;
        int w = 0, h = 0;
        grab_frame(name, &rgb, &w, &h);
        return true;
    }
    void log_in(plyr_profile* p, s32* status, const char* name) {
        *p = p_default_profile;
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->valid = 1;
        *status = 1;
    }
};

// The third versus match with the option at 3 leads into the strength test: the masher breaks
// the bamboo and is paid in the coin his item bar shows, the idle one fails and stays on it; both
// profiles' levels change and the flow goes back to the fight.
TEST_F(HagvornGame, TwoPlayersOneBreaksOneFailsAndTheFlowReturns) {
    log_in(&p1_profile, &p1_profile_status, "ANNA");
    log_in(&p2_profile, &p2_profile_status, "BORIS");
    p1_profile.strength_level = 0;
    p2_profile.strength_level = 3;
    const u32 coins_before[2] = {p1_profile.coins[0] + p1_profile.coins[1],
                                 p2_profile.coins[0] + p2_profile.coins[1]};
    fighttest::fight_setup s;
    s.pads = mashing_pads(6000);
    game_settings.mini_game_interval = 3;
    mode_loop_count = 3;
    start_fight(s);
    game_settings.mini_game_interval = 3;
    ASSERT_TRUE(run_until([] { return hagvorn_game == 1u; }, 50));
    EXPECT_TRUE(grab_when("hgv_loading", [] { return qxitem_get(&load_progress_item) != nullptr; }, 200, 2));
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_HAGVORN; }, 1500));
    EXPECT_EQ(p1_pedistal_obj_num, 0);
    EXPECT_EQ(p2_pedistal_obj_num, 3);
    EXPECT_TRUE(grab_when("hgv_bars", [] { return hgv_timer.active && hgv_timer.seconds == 5; }, 2500));
    EXPECT_TRUE(grab_when("hgv_break", [] { return find_qxproc_pid(PID_HGV_BREAK) != nullptr; }, 1500, 12));
    ASSERT_TRUE(run_until([] { return hgv.p[0].result != HGV_OPEN && hgv.p[1].result != HGV_OPEN; }, 2500));
    EXPECT_TRUE(grab_when("hgv_award", [] { return find_qxproc_pid(PID_HGV_AWARD) != nullptr; }, 2500, 60));
    EXPECT_EQ(hgv.p[0].result, HGV_SUCCESS);
    EXPECT_EQ(hgv.p[1].result, HGV_FAILURE);
    ASSERT_TRUE(run_until([] { return top_routine() == p_gamelogic || hagvorn_game == 0u; }, 3000));
    EXPECT_EQ(hagvorn_game, 0u);
    EXPECT_EQ(p1_profile.strength_level, 1);
    EXPECT_EQ(p2_profile.strength_level, 2);
    EXPECT_EQ(p1_profile.coins[0] + p1_profile.coins[1], coins_before[0] + 100u);
    EXPECT_EQ(p2_profile.coins[0] + p2_profile.coins[1], coins_before[1]);
    EXPECT_GE(fighttest::count_of(1288), 1); // the bamboo's break
    EXPECT_GE(fighttest::count_of(1289) + fighttest::count_of(1291), 1);
}

// One player with no fighter in play: no game, back to the fight flow rather than a dead screen.
TEST_F(HagvornGame, OnePlayerWithoutAFighterInPlayGoesBackToTheFight) {
    num_plyrs = 1;
    p1_state = p2_state = 0;
    set_mode_of_play(MODE_ARCADE);
    gamelogic_jump(0, p_hagvorn_gamelogic);
    ASSERT_TRUE(run_until([] { return top_routine() == p_gamelogic; }, 400));
    EXPECT_EQ(hagvorn_game, 0u);
}

// An arcade player who is not logged in: the object breaks and his level rises in the profile
// record, but no coins are paid; the face presses skip the intro and the sign at once.
TEST_F(HagvornGame, OnePlayerArcadeWithoutAProfileRisesUnpaid) {
    p1_profile_status = p2_profile_status = 0;
    p1_profile.strength_level = 0;
    const u32 coins_before = p1_profile.coins[0] + p1_profile.coins[1];
    fighttest::fight_setup s;
    s.humans = 1;
    s.mode = MODE_ARCADE;
    s.pads = mashing_pads(6000);
    p1_char = s.p1_fighter;
    p2_char = s.p2_fighter;
    ASSERT_TRUE(pad_test_set_script(s.pads.c_str()));
    set_mode_of_play(MODE_ARCADE);
    num_plyrs = 1;
    p1_state = 3;
    p2_state = 0;
    gamelogic_jump(0, p_hagvorn_gamelogic);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_HAGVORN; }, 1500));
    EXPECT_EQ(p1_pedistal_obj_num, 0);
    EXPECT_EQ(hgv.p[1].result, HGV_NOT_PLAYING);
    EXPECT_TRUE(run_until([] { return hagvorn_intro_done() != 0; }, 10));
    EXPECT_TRUE(run_until([] { return hgv.bars_present != 0; }, 80));
    EXPECT_EQ(hgv.sign_on, 0);
    ASSERT_TRUE(run_until([] { return hgv.p[0].result != HGV_OPEN; }, 2500));
    EXPECT_EQ(hgv.p[0].result, HGV_SUCCESS);
    ASSERT_TRUE(run_until([] { return hagvorn_game == 0u; }, 3000));
    EXPECT_EQ(p1_profile.strength_level, 1);
    EXPECT_EQ(p1_profile.coins[0] + p1_profile.coins[1], coins_before);
    EXPECT_TRUE(run_until([] { return top_routine() == p_gamelogic; }, 100));
}

// A quest trial flagged as the strength test goes straight in from the fight flow; the quest's
// passive level 8 plays the diamond, the stored level stays on the table, and the flow goes on
// to the quest's fight-over routine.
TEST_F(HagvornGame, AQuestStrengthTrialPlaysTheDiamondAndReturnsToTheQuest) {
    log_in(&p1_profile, &p1_profile_status, "QUESTER");
    journey_data.quest_profile = &p1_profile;
    journey_data.quest_side = journey_data.quest_port = 0;
    journey_data.quest_fighter = 0;
    journey_data.trial_flags = JOURNEY_STRENGTH_TEST;
    journey_data.opponent_level = 8;
    journey_data.success_function = journey_data.failure_function = JOURNEY_NO_FUNCTION;
    fighttest::fight_setup s;
    s.humans = 1;
    s.mode = MODE_QUEST;
    s.pads = mashing_pads(6000);
    start_fight(s);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_HAGVORN; }, 1500));
    EXPECT_EQ(p1_pedistal_obj_num, 7);
    ASSERT_TRUE(run_until([] { return hgv.p[0].result != HGV_OPEN; }, 2500));
    EXPECT_EQ(hgv.p[0].result, HGV_FAILURE); // one press every other frame cannot hold 0.9
    ASSERT_TRUE(run_until([] { return hagvorn_game == 0u; }, 3000));
    EXPECT_EQ(p1_profile.strength_level, 6);
    EXPECT_TRUE(run_until([] { return top_routine() != p_hagvorn_game_loop && top_routine() != p_gamelogic; }, 100));
    EXPECT_NE(top_routine(), p_gamelogic);
}


// The quest's strength-test trial from the disc: fighter trial 4's briefing names the game and
// its object, the fight flow goes straight into it, the masher breaks the coal and the success
// counts as the fighter's trial while byte 500 follows the result.
TEST_F(HagvornGame, TheDiscsStrengthTrialIsPlayedFromTheQuestRoad) {
    log_in(&p1_profile, &p1_profile_status, "QUESTER");
    p1_profile.quest_training = 8;
    p1_profile.quest_trials[0] = 3;
    p1_profile.strength_level = 5;
    journey_data.quest_profile = &p1_profile;
    journey_data.quest_side = journey_data.quest_port = 0;
    journey_data.quest_fighter = 0;
    journey_data.current_trial = 12;
    journey_data.trials_done = 11;
    journey_load_trial_script();
    ASSERT_GT(journey_data.trial_script.function_count, 1u);
    journey_run_setup_script(0); // no process to wait in: the briefing's window answers at once
    EXPECT_EQ(journey_data.trial_flags, JOURNEY_STRENGTH_TEST);
    EXPECT_EQ(journey_data.opponent_level, 1);

    fighttest::fight_setup s;
    s.humans = 1;
    s.mode = MODE_QUEST;
    s.pads = mashing_pads(6000);
    start_fight(s);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_HAGVORN; }, 1500));
    EXPECT_EQ(p1_pedistal_obj_num, 1);
    ASSERT_TRUE(run_until([] { return hgv.p[0].result != HGV_OPEN; }, 2500));
    EXPECT_EQ(hgv.p[0].result, HGV_SUCCESS);
    ASSERT_TRUE(run_until([] { return hagvorn_game == 0u; }, 3000));
    EXPECT_EQ(p1_profile.quest_trials[0], 4);
    EXPECT_EQ(p1_profile.strength_level, 2);
    EXPECT_TRUE(run_until([] { return top_routine() != p_hagvorn_game_loop && top_routine() != p_gamelogic; }, 100));
}

// The level a strength test leaves in the profile reaches byte 500 of its record on the card
// with the save the fight flow owes after the game.
class HagvornOnCard : public HagvornGame {
  protected:
    void SetUp() override {
        HagvornGame::SetUp();
        std::string templ = (std::filesystem::temp_directory_path() / "hgvcardXXXXXX").string();
        root_ = mkdtemp(templ.data());
        card::test_reset();
        card::set_root(root_.string());
    }
    void TearDown() override {
        HagvornGame::TearDown();
        card::test_reset();
        card::set_root("");
        std::filesystem::remove_all(root_);
    }
    // Runs op in a game process until it returns.
    void in_process(std::function<void()> op) {
        op_ = std::move(op);
        done_ = false;
        create_qxproc_generic_bigstack(0x303C, 20, [] () -> f32 {
            op_();
            done_ = true;
            qxproc_die();
        }, 0, nullptr);
        ASSERT_TRUE(run_until([] { return done_; }, 600));
    }
    std::filesystem::path root_;
    static inline std::function<void()> op_;
    static inline bool done_ = false;
};

TEST_F(HagvornOnCard, TheNewLevelReachesByte500OnTheCard) {
    std::string error;
    ASSERT_TRUE(content::write_card_image(root_.string(), 0, content::sample_card_image(1), &error)) << error;
    in_process([] { update_storage_status(); });
    p1_profile = storage_status[0].image.profile[0];
    p1_profile_status = 1;
    p1_profile_device = 0;
    p1_profile_slot = 0;
    mark_profile_as_in_use(0, 0);
    p1_profile.strength_level = 0;

    fighttest::fight_setup s;
    s.humans = 1;
    s.mode = MODE_ARCADE;
    s.pads = mashing_pads(6000);
    p1_char = s.p1_fighter;
    p2_char = s.p2_fighter;
    ASSERT_TRUE(pad_test_set_script(s.pads.c_str()));
    set_mode_of_play(MODE_ARCADE);
    num_plyrs = 1;
    p1_state = 3;
    p2_state = 0;
    game_save_loop_count = 0;
    gamelogic_jump(0, p_hagvorn_gamelogic);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_HAGVORN; }, 1500));
    ASSERT_TRUE(run_until([] { return hagvorn_game == 0u; }, 6000));
    EXPECT_EQ(hgv.p[0].result, HGV_SUCCESS);
    EXPECT_EQ(p1_profile.strength_level, 1);
    EXPECT_EQ(game_save_loop_count, 1) << "the fight flow owes a save";

    in_process([] { save_both_profiles(2); });
    mc_data_image image{};
    bool checksum_ok = false;
    ASSERT_TRUE(content::read_card_image(root_.string(), 0, &image, &checksum_ok, &error)) << error;
    EXPECT_TRUE(checksum_ok);
    u8 record[PLYR_PROFILE_BYTES];
    write_plyr_profile(image.profile[0], record);
    EXPECT_EQ(record[500], 1);
}

// Both players break their objects: each is paid his own level's award in the coin his item
// bar shows, into his own profile, and the save the fight flow owes carries both to the card.
TEST_F(HagvornOnCard, BothBreakAndBothArePaidInTheirOwnCoinOnTheCard) {
    std::string error;
    ASSERT_TRUE(content::write_card_image(root_.string(), 0, content::sample_card_image(2), &error)) << error;
    in_process([] { update_storage_status(); });
    p1_profile = storage_status[0].image.profile[0];
    p2_profile = storage_status[0].image.profile[1];
    p1_profile_status = p2_profile_status = 1;
    p1_profile_device = p2_profile_device = 0;
    p1_profile_slot = 0;
    p2_profile_slot = 1;
    mark_profile_as_in_use(0, 0);
    mark_profile_as_in_use(0, 1);
    p1_profile.strength_level = 0; // bamboo, 100
    p2_profile.strength_level = 2; // board, 200
    const plyr_profile before[2] = {p1_profile, p2_profile};

    std::string pads;
    for (u32 f = 0; f < 6000; f += 2)
        pads += std::to_string(f) + " 0 A\n" + std::to_string(f) + " 1 A\n" + std::to_string(f + 1) +
                " 0 -\n" + std::to_string(f + 1) + " 1 -\n";
    ASSERT_TRUE(pad_test_set_script(pads.c_str()));
    p1_char = 0;
    p2_char = 1;
    set_mode_of_play(MODE_VERSUS);
    num_plyrs = 2;
    p1_state = p2_state = 3;
    game_save_loop_count = 0;
    gamelogic_jump(0, p_hagvorn_gamelogic);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_HAGVORN; }, 1500));
    ASSERT_TRUE(run_until([] { return hagvorn_game == 0u; }, 6000));
    ASSERT_EQ(hgv.p[0].result, HGV_SUCCESS);
    ASSERT_EQ(hgv.p[1].result, HGV_SUCCESS);
    EXPECT_EQ(game_save_loop_count, 1) << "the fight flow owes a save";

    const plyr_profile* now[2] = {&p1_profile, &p2_profile};
    const u32 award[2] = {100, 200};
    u32 paid_kinds[2] = {};
    for (s32 n = 0; n < 2; ++n) {
        const s32 kind = hagvorn_dukral_colors[hgv_dukral_index(n) & 1].coin_kind;
        paid_kinds[n] = u32(kind);
        for (s32 k = 0; k < NUM_COIN_KINDS; ++k) {
            const u32 paid = k == kind ? award[n] : 0u;
            EXPECT_EQ(now[n]->coins[k], before[n].coins[k] + paid) << "player " << n + 1 << ", kind " << k;
            EXPECT_EQ(now[n]->coins_earned[k], before[n].coins_earned[k] + paid)
                << "player " << n + 1 << ", kind " << k;
        }
    }

    in_process([] { save_both_profiles(2); });
    mc_data_image image{};
    bool checksum_ok = false;
    ASSERT_TRUE(content::read_card_image(root_.string(), 0, &image, &checksum_ok, &error)) << error;
    EXPECT_TRUE(checksum_ok);
    for (s32 n = 0; n < 2; ++n) {
        const plyr_profile& card = image.profile[n];
        EXPECT_EQ(card.coins[paid_kinds[n]], before[n].coins[paid_kinds[n]] + award[n]) << "player " << n + 1;
        EXPECT_EQ(card.strength_level, now[n]->strength_level) << "player " << n + 1;
    }
    EXPECT_EQ(image.profile[0].strength_level, 1u);
    EXPECT_EQ(image.profile[1].strength_level, 3u);
}

} // namespace
