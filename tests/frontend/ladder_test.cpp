// The arcade ladder's tables and calls: the coins a rung pays, the percentage shown, the ten
// ladders' data, the climb over eleven fights, the fallbacks for locked arenas and opponents,
// and the coin kind paid after a win being the one the ladder screen drew.
#include "frontend/ladder.h"

#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "persist/plyrprofile.h"
#include "persist/settings.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from one known state: no unlock bits beyond the built-in defaults, nobody
// joined or logged in, and a fixed seed. The settings are the one global saved and put back, since
// the tests overwrite the difficulty.
class Ladder : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_settings_ = game_settings;
        gp_data[0] = gp_data[1] = gp_data[2] = 0;
        p1_state = p2_state = 0;
        p1_profile_status = p2_profile_status = 0;
        // The first field is the rung the coin was drawn for. No rung is -1, so a coin left by an
        // earlier test cannot be taken for this one's.
        random_coin = {-1, 0x10017};
        sgenrand(7);
        one_player_ladder_init();
    }
    void TearDown() override {
        game_settings = saved_settings_;
        gp_data[0] = gp_data[1] = gp_data[2] = 0;
        p1_state = p2_state = 0;
        p1_profile_status = p2_profile_status = 0;
    }
    game_settings_rec saved_settings_{};
};

TEST_F(Ladder, TheCoinsOfARungScaleWithTheDifficulty) {
    struct row {
        s32 difficulty, rung, coins;
    };
    // At difficulty 2 a rung pays 100 plus 50 per rung, and the last pays 1000. Other difficulties
    // scale that and drop the fraction: difficulty 1 at rung 3 gives 250 * 0.75 = 187.5, paid as
    // 187. Rungs outside 0 to 10 pay nothing; a difficulty outside 0 to 4 pays the unscaled
    // amount.
    const row rows[] = {
        {0, 0, 50},   {2, 0, 100},  {2, 1, 150},  {2, 2, 200},  {2, 3, 250}, {2, 4, 300},
        {2, 5, 350},  {2, 6, 400},  {2, 7, 450},  {2, 8, 500},  {2, 9, 550}, {2, 10, 1000},
        {4, 10, 1250}, {3, 1, 165}, {1, 3, 187}, {2, 11, 0},   {2, -1, 0},  {4, 11, 0},
        {7, 4, 300},  {-1, 4, 300},
    };
    for (const row& r : rows) {
        game_settings.difficulty = r.difficulty;
        EXPECT_EQ(get_ladder_coin_award(r.rung), r.coins) << "difficulty " << r.difficulty << " rung " << r.rung;
    }
}

TEST_F(Ladder, ThePercentageIsRoundedHalfUp) {
    game_settings.difficulty = 2;
    EXPECT_EQ(ladder_difficulty_percentage(0), 25);
    // The step is 3.5 a rung, so 25 + 3.5 = 28.5 shows as 29 and rung 10 lands on exactly 60.
    EXPECT_EQ(ladder_difficulty_percentage(1), 29); // 28.5
    EXPECT_EQ(ladder_difficulty_percentage(10), 60);
    game_settings.difficulty = 9; // clamped to 4
    EXPECT_EQ(ladder_difficulty_percentage(5), 90);
}

TEST_F(Ladder, TheDataFileHoldsTenSoundLadders) {
    for (s32 n = 0; n < NUM_LADDERS; ++n) {
        SCOPED_TRACE("ladder " + std::to_string(n + 1));
        const ladder_rung* t = ladder_data_table_list[n];
        for (s32 r = 0; r < NUM_LADDER_RUNGS; ++r) {
            const ladder_rung& g = t[r];
            EXPECT_TRUE(g.bgnd >= 0 && g.bgnd < 25 && ladder_data_tbl[g.bgnd].section) << "rung " << r;
            EXPECT_TRUE(g.opp >= 0 && g.opp < 24) << "rung " << r;
            // A fallback that differs from the first choice must be unlocked by default, or a
            // fresh profile would be sent to something still locked.
            if (g.bgnd_locked != g.bgnd) {
                EXPECT_TRUE(default_bgnd_bits >> g.bgnd_locked & 1) << "rung " << r << " arena fallback";
            }
            if (g.opp_locked != g.opp) {
                EXPECT_TRUE(default_char_bits >> g.opp_locked & 1) << "rung " << r << " opponent fallback";
            }
        }
        EXPECT_EQ(t[8].bgnd, 24);
        EXPECT_EQ(t[8].opp, 8);
        // The last two rungs come in two variants, and this picks which one a ladder uses; rung 8
        // is the same in all ten.
        const bool forward = n == 0 || n == 4 || n == 7 || n == 9 || n == 2;
        EXPECT_EQ(t[9].bgnd, forward ? 5 : 13);
        EXPECT_EQ(t[10].opp, forward ? 2 : 12);
        EXPECT_EQ(t[9].opp_locked, n == 2 ? 0 : t[9].opp);
    }
}

TEST_F(Ladder, TheEleventhWinCountsALadderInEveryJoinedLoggedInProfile) {
    p1_state = 3;
    p2_state = 2;
    p1_profile_status = p2_profile_status = 1;
    p1_profile.ladders_completed = 4;
    p2_profile.ladders_completed = 0;
    for (s32 i = 1; i <= 10; ++i) {
        EXPECT_EQ(advance_ladder_position(), 0);
        EXPECT_EQ(curr_ladder_pos, i);
    }
    // Seeding twice with the same value lets the test take the draw first, then check that the
    // eleventh win uses that same draw to choose the next ladder.
    sgenrand(11);
    const u32 expected = randu0(NUM_LADDERS);
    sgenrand(11);
    EXPECT_EQ(advance_ladder_position(), 1);
    EXPECT_EQ(curr_ladder_pos, 0);
    EXPECT_EQ(p1_profile.ladders_completed, 5u);
    EXPECT_EQ(p2_profile.ladders_completed, 1u);
    EXPECT_EQ(ladder_data_tbl_offset, s32(expected));
    EXPECT_EQ(current_ladder_tbl, ladder_data_table_list[expected]);
    // A player who is out, or one with no profile, counts nothing.
    p2_state = 0;
    p1_profile_status = 0;
    // Eleven more wins complete a second ladder, with player 1 joined but without a profile and
    // player 2 logged in but out.
    for (s32 i = 0; i < 11; ++i) advance_ladder_position();
    EXPECT_EQ(p1_profile.ladders_completed, 5u);
    EXPECT_EQ(p2_profile.ladders_completed, 1u);
}

TEST_F(Ladder, ALockedArenaOrOpponentGivesWayToTheRungsFallback) {
    // Ladder 2, rung 5: arena 12 (locked by default) falls back to 7; rung 1's opponent 1 to 4.
    current_ladder_tbl = ladder_data_table2;
    curr_ladder_pos = 5;
    EXPECT_EQ(ladder_get_current_bgnd(), 7);
    EXPECT_EQ(ladder_get_bgnd(5), 7);
    EXPECT_EQ(ladder_get_opponent(1), 4);
    // Arena unlocks are bits of gp_data[2] and opponent unlocks bits of gp_data[0], each indexed
    // by the arena or opponent number.
    gp_data[2] = 1u << 12; // a profile unlocked arena 12
    gp_data[0] = 1u << 1;
    EXPECT_EQ(ladder_get_current_bgnd(), 12);
    EXPECT_EQ(ladder_get_opponent(1), 1);
}

TEST_F(Ladder, TheCoinPaidAfterTheWinIsTheOneTheScreenShowed) {
    for (u32 seed = 1; seed <= 12; ++seed) {
        sgenrand(seed);
        one_player_ladder_init();
        for (s32 rung = 0; rung < NUM_LADDER_RUNGS; ++rung) {
            ASSERT_EQ(curr_ladder_pos, rung);
            const u32 shown = get_ladder_dukral_artid(curr_ladder_pos);
            EXPECT_EQ(get_ladder_dukral_artid(curr_ladder_pos), shown) << "drawn once per rung";
            const s32 finished = advance_ladder_position();
            // The win has already moved the position on, so the rung just won is one back. After
            // the eleventh win the position is 0 again, and rung 10 must be named outright.
            const s32 kind = get_ladder_coin_type(finished ? 10 : curr_ladder_pos - 1);
            // Stays -1 if the picture is not in the table, which the range check below then
            // rejects.
            s32 shown_kind = -1;
            for (const coin_offset_row& c : coin_offset_tbl)
                if (c.artid == shown) shown_kind = c.kind;
            EXPECT_EQ(kind, shown_kind) << "seed " << seed << " rung " << rung;
            EXPECT_TRUE(kind >= 2 && kind <= 5);
        }
    }
    random_coin = {3, 0x10099}; // not a coin picture
    EXPECT_EQ(get_ladder_coin_type(3), -1);
}

TEST(LadderSway, TheSwayTurnsAtItsLimitsAndNeverStopsMoving) {
    f32 dir = 1.0f, a = 0.0f, lo = 0.0f, hi = 0.0f;
    for (s32 i = 0; i < 2000; ++i) {
        a = sway_step(a, 0.08f, &dir);
        // The angle is kept in 0 to 2 pi, so a swing to the left reads as just under 2 pi; this
        // turns 6.2032 back into about -0.08.
        const f32 s = a > 3.1415927f ? a - 6.2831855f : a;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
        ASSERT_GE(a, 0.0f);
        ASSERT_LT(a, 6.2831855f);
    }
    // The sway may overshoot its limit before turning, but by less than 0.0015 on either side.
    EXPECT_GT(hi, 0.08f);
    EXPECT_LT(hi, 0.0815f);
    EXPECT_LT(lo, -0.08f);
    EXPECT_GT(lo, -0.0815f);
}

} // namespace
