// The champion screen, the endings and the credits over the real main loop on the built disc:
// the whole flow to mode select, who may skip, the replay from the gallery, the pictures'
// places, the credit lines, and the stages' failure paths. With GAME_TEST_DUMP=<prefix> it
// writes the champion screen, an ending's two pictures and the credits as <prefix>ending_*.tga.
#include "frontend/ending.h"

#include "fight/game.h"
#include "frontend/medralt.h"
#include "frontend/modeselect.h"
#include "frontend/textwindow.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using maintest::run;
using maintest::run_until;
using maintest::top_routine;

std::vector<u32> g_sounds;

void dump(const char* name) {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    grab_frame(name, &rgb, &w, &h);
}

std::vector<screen_obj*> pictures(u32 oid) {
    std::vector<screen_obj*> out;
    for (qxlist* list : {&screen_obj_list, &fade_obj_list})
        for (qxptr* p = first_qxptr(list); p; p = next_qxptr(p))
            if (reinterpret_cast<screen_obj*>(p->object)->oid == oid) out.push_back(reinterpret_cast<screen_obj*>(p->object));
    return out;
}

std::vector<string_obj*> credit_lines() {
    std::vector<string_obj*> out;
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<string_obj*>(p->object)->oid == OID_CREDIT_LINE) out.push_back(reinterpret_cast<string_obj*>(p->object));
    return out;
}

// A press of the button on the port, two frames long, after both pads were idle.
std::string press(s32 port, const char* button) {
    return "0 0 -\n0 1 -\n2 " + std::to_string(port) + " " + button + "\n4 " + std::to_string(port) + " -\n";
}

class Ending : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        g_sounds.clear();
        snd_req_set_test_hook([](u32 sound) { g_sounds.push_back(sound); });
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        set_mode_of_play(MODE_ARCADE);
    }
    void TearDown() override {
        // The stage's script pool goes with the screen change, as in the game.
        gamelogic_jump(0, maintest::p_plain_screen);
        main_loop_pass();
        snd_req_set_test_hook(nullptr);
        ending_test_fail_pool = ending_test_fail_kata = 0;
        ending_called_from_medralt = 0;
        unload_player_profiles();
        MainStartup::TearDown();
    }
    static void begin(qxproc_code stage, s32 fighter, s32 winner) {
        char_for_ending = fighter;
        winner_for_ending = winner;
        gamelogic_jump(0, stage);
    }
};

// Champion, ending, credits, mode select; on the way the winner's presses are the only ones
// heard, and each stage's skip lands on the next one.
TEST_F(Ending, TheWinnerSkipsEachStageAndTheLoserCannot) {
    begin(p_champion_screen, 12, 1);
    ASSERT_TRUE(run_until([] { return champion_skip_enable == 1; }, 200));
    EXPECT_EQ(game_state, GAME_STATE_ENDING);
    EXPECT_EQ(std::count(g_sounds.begin(), g_sounds.end(), SND_CHAMPION), 1);
    EXPECT_EQ(pictures(OID_ENDING_PICTURE).size() + pictures(OID_ENDING_PICTURE + 1).size(), 2u);
    dump("ending_champion");

    ASSERT_TRUE(pad_test_set_script(press(0, "START")));
    run(60);
    EXPECT_EQ(top_routine(), p_champion_screen) << "the loser's START does nothing";
    EXPECT_EQ(champion_skip_enable, 1);

    ASSERT_TRUE(pad_test_set_script(press(1, "A")));
    ASSERT_TRUE(run_until([] { return top_routine() == p_character_ending_sequence; }, 60));
    ASSERT_TRUE(run_until([] { return ending_skip_enable == 1; }, 200));
    EXPECT_NE(find_qxproc_pid(PID_TEXT_WINDOW), nullptr) << "the script's first caption";
    run(30);
    dump("ending_first");
    ASSERT_TRUE(pad_test_set_script(press(0, "A")));
    run(60);
    EXPECT_EQ(top_routine(), p_character_ending_sequence);
    ASSERT_TRUE(pad_test_set_script(press(1, "START")));
    ASSERT_TRUE(run_until([] { return top_routine() == p_credits_screen; }, 60));

    ASSERT_TRUE(run_until([] { return credits_skip_enable == 1; }, 600));
    ASSERT_TRUE(run_until([] { return credit_lines().size() >= 6; }, 600));
    dump("ending_credits");
    ASSERT_TRUE(pad_test_set_script(press(1, "A")));
    ASSERT_TRUE(run_until([] { return top_routine() == p_mode_select; }, 60));
}

// Unskipped: the ending's script shows both pictures and its captions and fades out; the
// credits' lines then climb 0.65 pixel a tick, headings in yellow.
TEST_F(Ending, AnEndingPlaysItsScriptAndTheCreditLinesClimb) {
    begin(p_character_ending_sequence, 3, 0);
    bool second = false;
    s32 windows = 0;
    bool window_before = false;
    ASSERT_TRUE(run_until([&] {
        const bool window = find_qxproc_pid(PID_TEXT_WINDOW) != nullptr;
        if (window && !window_before) ++windows;
        window_before = window;
        const std::vector<screen_obj*> two = pictures(OID_ENDING_PICTURE + 2);
        if (!second && !two.empty() && !(two[0]->flags & SCREEN_OBJ_HIDDEN)) {
            second = true;
            run(40);
            dump("ending_second");
        }
        return top_routine() == p_credits_screen;
    }, 4000));
    EXPECT_TRUE(second) << "the cross-fade showed the second picture";
    EXPECT_EQ(windows, 5) << "the story's five captions";

    ASSERT_TRUE(run_until([] { return credit_lines().size() >= 8; }, 1000));
    bool yellow = false, white = false;
    for (string_obj* s : credit_lines()) (s->string.colour[2] == 0 ? yellow : white) = true;
    EXPECT_TRUE(yellow && white) << "headings in yellow, lines in white";
    string_obj* first = credit_lines().back();
    const f32 y0 = first->y;
    run(200);
    EXPECT_NEAR(first->y - y0, 200 * 0.65f, 1.0f);
    ASSERT_TRUE(pad_test_set_script(press(0, "START")));
    ASSERT_TRUE(run_until([] { return top_routine() == p_mode_select; }, 60));
}

// From the gallery, the ending's skip goes back to the gallery, not on to the credits.
TEST_F(Ending, ASkipDuringAReplayFromTheGalleryReturnsToTheGallery) {
    set_profile_to_default(&p1_profile);
    p1_profile_status = 1;
    set_mode_of_play(MODE_CONTENT);
    set_gallery_filter(1);
    begin(p_character_ending_sequence, 6, 0);
    ASSERT_TRUE(run_until([] { return ending_skip_enable == 1; }, 120)) << "a replay waits 1 tick, not 30";
    EXPECT_EQ(ending_called_from_medralt, 1);
    ASSERT_TRUE(pad_test_set_script(press(0, "A")));
    ASSERT_TRUE(run_until([] { return top_routine() == p_medralt_gallery; }, 60));
    EXPECT_EQ(ending_called_from_medralt, 0);
}

TEST_F(Ending, FighterFourteensSecondPictureStandsAtTheTopEveryOtherAt42) {
    for (const s32 fighter : {14, 3}) {
        SCOPED_TRACE(fighter);
        begin(p_character_ending_sequence, fighter, 0);
        ASSERT_TRUE(run_until([] { return pictures(OID_ENDING_PICTURE + 3).size() == 1; }, 120));
        const s32 y = fighter == 14 ? 0 : 42;
        EXPECT_EQ(pictures(OID_ENDING_PICTURE + 2)[0]->y, y);
        EXPECT_EQ(pictures(OID_ENDING_PICTURE + 3)[0]->y, y);
        EXPECT_EQ(pictures(OID_ENDING_PICTURE)[0]->y, 42);
        EXPECT_EQ(pictures(OID_ENDING_PICTURE + 3)[0]->x, 512);
    }
}

// A top process adding one credit line.
std::string g_line;
s32 g_highlight = 0;
f32 p_one_line() {
    load_font(10);
    add_scrolling_text_line(g_line.c_str(), g_highlight);
    for (;;) qxproc_sleep(1.0f);
}

TEST_F(Ending, ACreditLineIsCutTo127CapitalsAndAHighlightShowsYellow) {
    g_line = "the free libraries: " + std::string(180, 'x');
    g_highlight = 1;
    gamelogic_jump(0, p_one_line);
    ASSERT_TRUE(run_until([] { return credit_lines().size() == 1; }, 30));
    string_obj* s = credit_lines()[0];
    const std::string shown = s->string.text;
    EXPECT_EQ(s->string.count, 127u);
    EXPECT_EQ(shown.substr(0, 22), "THE FREE LIBRARIES: XX");
    EXPECT_EQ(s->y, -29.0f);
    EXPECT_EQ(s->string.colour[2], 0) << "yellow";
    EXPECT_EQ(s->string.colour[0], 255);
}

// A script pool that cannot be had: the ending shows nothing and the flow goes on. A
// demonstration that cannot start: no veil, no fade and no line, straight to mode select.
TEST_F(Ending, WithoutAPoolTheEndingShowsNothingAndWithoutTheFormTheCreditsEndAtOnce) {
    ending_test_fail_pool = 1;
    begin(p_character_ending_sequence, 3, 0);
    bool window = false;
    ASSERT_TRUE(run_until([&] {
        window = window || find_qxproc_pid(PID_TEXT_WINDOW) != nullptr;
        return top_routine() == p_credits_screen;
    }, 120));
    EXPECT_FALSE(window);
    ending_test_fail_pool = 0;
    ending_test_fail_kata = 1;
    bool faded = false;
    size_t lines = 0;
    s32 frames = 0;
    ASSERT_TRUE(run_until([&] {
        ++frames;
        faded = faded || !pictures(OID_ENDING_FADE).empty();
        lines = std::max(lines, credit_lines().size());
        return top_routine() == p_mode_select;
    }, 200));
    EXPECT_FALSE(faded);
    EXPECT_EQ(lines, 0u);
    EXPECT_LT(frames, 120) << "the arena and the fighter load, then nothing waits";
}

} // namespace
