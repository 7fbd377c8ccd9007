// The road from power-on through player select into the fight, headless on the built-in disc
// with one scripted pad file per road (tests/frontend/data/road_*.pad). With GAME_TEST_DUMP set,
// a screenshot every 120 frames (<prefix>road_<name>_<frame>.tga, the pad file's base name).
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/fight_screens.h"
#include "frontend/ladder.h"
#include "stage/bgnd.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "persist/plyrprofile.h"
#include "render/fonts.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/settings.h"
#include "platform/pad/PadHost.h"
#include "rig/plyr.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string pad_file(const char* name) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/tests/frontend/data/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Road : public maintest::MainStartup {
  protected:
    // A road may stop mid-fight: the screen's objects go as at a screen switch first.
    void TearDown() override {
        get_clean_system();
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
        MainStartup::TearDown();
    }
    static qxproc_code top_routine() {
        qxproc* p = find_qxproc_pid(PID_TOP);
        return p ? p->code : nullptr;
    }
    // Runs from power-on with the pad file until done holds (or max frames), noting each screen
    // the top process runs, once per visit.
    std::vector<qxproc_code> drive(const char* name, s32 max, bool (*done)(const std::vector<qxproc_code>&),
                                   void (*each)(qxproc_code top) = nullptr) {
        const std::string script = pad_file(name);
        EXPECT_FALSE(script.empty()) << name;
        EXPECT_TRUE(pad_test_set_script(script));
        EXPECT_EQ(start_with_boot_screens(), 1) << startup_output_;
        std::vector<qxproc_code> screens;
        bool struck = false;
        for (s32 frame = 1; frame <= max; ++frame) {
            main_loop_pass();
            const qxproc_code top = top_routine();
            if (top && (screens.empty() || screens.back() != top)) screens.push_back(top);
            if (each) each(top);
            // A short match: one round of 20 seconds.
            if (top == p_pselect) {
                game_settings.round_time = 20;
                game_settings.rounds_to_win = 1;
                struck = false;
            }
            // The pads do not steer the fighters yet: the round is shortened and player 2 has
            // taken a blow (an untouched match goes back to the attract mode).
            if (fight_on == 1 && !struck) {
                struck = true;
                p2_life = 0.5f;
                game_time_sec = 3;
            }
            if (frame % 120 == 0) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                const std::string base(name);
                grab_frame(base.substr(0, base.rfind('.')) + "_" + std::to_string(frame), &rgb, &w, &h);
            }
            if (done(screens)) break;
        }
        return screens;
    }
    static std::vector<qxproc_code> in_order(const std::vector<qxproc_code>& screens,
                                             const std::vector<qxproc_code>& wanted) {
        std::vector<qxproc_code> found;
        for (qxproc_code s : screens)
            if (found.size() < wanted.size() && s == wanted[found.size()]) found.push_back(s);
        return found;
    }
};

TEST_F(Road, VersusFromPowerOnThroughTheFightBackToPlayerSelect) {
    const std::vector<qxproc_code> wanted = {p_attract_mode, p_mode_select, p_pselect, p_gamelogic,
                                             p_pselect};
    static std::vector<qxproc_code> want;
    want = wanted;
    const auto screens = drive("road_versus.pad", 6000, [](const std::vector<qxproc_code>& s) {
        return in_order(s, want).size() == want.size();
    });
    EXPECT_EQ(in_order(screens, wanted), wanted);
    for (s32 i = 0; i < 120 && !f_psel_initialized; ++i) main_loop_pass();
    EXPECT_EQ(p1_state, 2u) << "back on player select, choosing again";
    EXPECT_EQ(p2_state, 2u);
}

// The first rung's arena (12) and opponent (1) are locked: their fallbacks, arena 7 and the
// human's own fighter, stand in on the ladder screen and in the fight, the computer's fighter in
// the second colours.
ladder_rung g_locked_ladder[NUM_LADDER_RUNGS];
u32 g_ladder_flags[2];
const qx_file_info* g_screen_mini = nullptr;

TEST_F(Road, ArcadeThroughTheLadderIntoAFight) {
    for (ladder_rung& r : g_locked_ladder) r = {12, 7, 1, char_data_tbl[0].fighter};
    g_screen_mini = nullptr;
    const auto screens = drive("road_arcade.pad", 3000, [](const std::vector<qxproc_code>&) {
        return fight_on == 1;
    }, [](qxproc_code top) {
        if (top == p_pselect) current_ladder_tbl = g_locked_ladder;
        if (top == p_ladder_select) {
            g_ladder_flags[0] = p1_select_flags;
            g_ladder_flags[1] = p2_select_flags;
            // The current rung's miniature, in the first miniature slot on rung 0, as the screen
            // leaves it.
            g_screen_mini = section_slots[14].file;
        }
    });
    const std::vector<qxproc_code> wanted = {p_attract_mode, p_mode_select, p_pselect,
                                             p_ladder_select, p_gamelogic};
    EXPECT_EQ(in_order(screens, wanted), wanted);
    EXPECT_EQ(fight_on, 1);
    EXPECT_EQ(num_plyrs, 1);
    EXPECT_EQ(p1_char, char_data_tbl[0].fighter);
    EXPECT_EQ(p2_char, char_data_tbl[0].fighter) << "the locked opponent's fallback";
    EXPECT_EQ(g_screen_mini, ladder_data_tbl[7].section) << "the fallback arena's miniature";
    EXPECT_EQ(current_bgnd, 7) << "the fight takes the fallback arena too";
    EXPECT_EQ(g_ladder_flags[0] & SEL_MIRROR_COLOURS, 0u);
    EXPECT_NE(g_ladder_flags[1] & SEL_MIRROR_COLOURS, 0u) << "only the computer's fighter";
}

// A logged-in player climbs: the ladder screen of rung 0 shows a coin, the fight is won, the
// award panel pays that coin's kind the rung's amount, and the ladder screen of rung 1 follows.
struct climb_log {
    u32 shown_coin = 0;       // on rung 0's screen
    u32 coins_before[6] = {};
    s32 ladder_visits = 0;
    s32 frames_on_second = 0;
    bool panel_seen = false;
    qxproc_code last = nullptr;
};
climb_log g_climb;

TEST_F(Road, ArcadeLadderPaysTheCoinItShowedAndClimbsARung) {
    g_climb = {};
    game_settings.difficulty = 2;
    const auto screens = drive("road_arcade.pad", 9000, [](const std::vector<qxproc_code>&) {
        return g_climb.frames_on_second > 400;
    }, [](qxproc_code top) {
        if (top == p_pselect && p1_profile_status == 0) {
            p1_profile_status = 1; // logged in, with no card to save to
            std::copy(std::begin(p1_profile.coins), std::end(p1_profile.coins), g_climb.coins_before);
        }
        if (top == p_ladder_select && g_climb.last != top) ++g_climb.ladder_visits;
        if (top == p_ladder_select && g_climb.ladder_visits == 1 && random_coin.rung == 0)
            g_climb.shown_coin = random_coin.artid;
        if (top == p_ladder_select && g_climb.ladder_visits == 2) ++g_climb.frames_on_second;
        for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n))
            if (reinterpret_cast<string_obj*>(n->object)->oid == 0x9007) g_climb.panel_seen = true;
        g_climb.last = top;
    });
    const std::vector<qxproc_code> wanted = {p_mode_select, p_pselect, p_ladder_select, p_gamelogic,
                                             p_ladder_select};
    EXPECT_EQ(in_order(screens, wanted), wanted);
    EXPECT_EQ(curr_ladder_pos, 1);
    EXPECT_TRUE(g_climb.panel_seen) << "the award panel";
    s32 kind = -1;
    for (const coin_offset_row& c : coin_offset_tbl)
        if (c.artid == g_climb.shown_coin) kind = c.kind;
    ASSERT_GE(kind, 2) << "rung 0's screen drew a ladder coin";
    for (s32 k = 0; k < 6; ++k)
        EXPECT_EQ(p1_profile.coins[k] - g_climb.coins_before[k], k == kind ? 100u : 0u) << "kind " << k;
}

} // namespace
