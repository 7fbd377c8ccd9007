// The attract mode and the solo forms over the real main loop on the built disc, with scripted
// controllers: the page list and its turns, the title and biography pages' answers and time-outs,
// the solo form's events, playback speed and weapon, and the event list's limit.
#include "frontend/attract.h"

#include "fight/game.h"
#include "fight/qx_cmdscript.h"
#include "frontend/fight_screens.h"
#include "frontend/modeselect.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "platform/card/CardHost.h"
#include "platform/gx/GXMisc.h"
#include "platform/gx/GXVideoOut.h"
#include "platform/vi/ViRetrace.h"
#include "render/fonts.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/RunGame.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- tables ----

TEST(AttractPages, ThePagesRunInTheirTurns) {
    // After power-on: maker logo, intro movie, title, demo fight, title, solo form, title,
    // biography; every even index from 2 to 44 a title; the last page starts the list again.
    const char* const first[] = {"maker logo", "intro movie", "title", "demo fight",
                                 "title",      "solo form",   "title", "biography"};
    for (u32 i = 0; i < std::size(first); ++i) EXPECT_STREQ(atm_page_name(atm_list[i]), first[i]) << i;
    for (u32 i = 2; i <= 44; i += 2) EXPECT_EQ(atm_list[i], atm_list[2]) << i;
    // The odd pages cycle through three, with titles between, hence a period of six: index 13 must
    // match 3 + 10 % 6 = 7, the biography, and index 45 must match 3, the demo fight.
    for (u32 i = 3; i <= 45; i += 2) EXPECT_EQ(atm_list[i], atm_list[3 + (i - 3) % 6]) << i;
    EXPECT_EQ(atm_list[ATM_PAGES - 1], atm_loop);
}

TEST(AttractPages, SoloFormsTakeTurnsAndFormThreeWaitsForItsFighter) {
    struct { bool open; std::vector<s32> want; } cases[] = {
        {false, {0, 1, 2, 0, 1, 2}},
        {true, {0, 1, 2, 3, 0, 1}},
    };
    for (const auto& c : cases) {
        s32 n = 4; // power-on
        std::vector<s32> got;
        // Each result is fed back as the next call's input, so the list is a chain from the
        // power-on value 4, which is no form's number in either case.
        for (size_t i = 0; i < c.want.size(); ++i) got.push_back(n = next_kata_number(n, c.open));
        EXPECT_EQ(got, c.want) << (c.open ? "unlocked" : "locked");
    }
}

TEST(AttractPages, TheBiographyTableCoversEveryFighterButTheBossAndFighter22) {
    for (s32 r = 0; r < NUM_BIO_ROWS; ++r) {
        EXPECT_NE(bio_file_table[r].file, nullptr) << r;
        // Fighters 8 and 22 have no row, so the numbers shift twice: row 7 is fighter 7, row 8 is
        // fighter 9, row 20 is fighter 21 and row 21 is fighter 23.
        EXPECT_EQ(bio_file_table[r].fighter, r < 8 ? r : r < 21 ? r + 1 : 23) << r;
    }
}

// ---- over the main loop ----

std::vector<u32>& sounds() {
    // The recording hooks are lambdas without captures, so the list has to live outside the
    // fixture. It outlasts each test, which is why SetUp empties it.
    static std::vector<u32> s;
    return s;
}

using maintest::top_routine;

class Attract : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        // Emptied after the start-up and before the hook goes in, so a test sees no request made
        // while the game was starting.
        sounds().clear();
        snd_req_set_test_hook([](u32 s) { sounds().push_back(s); });
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        // These globals outlast a test. Putting back the power-on form number and "no biography
        // chosen yet" keeps one test's turn from shifting the next one's.
        kata_number = 4;
        next_bio_screen = -1;
        // The last screen goes as a screen change takes it (its pools with the wave heap).
        gamelogic_jump(0, maintest::p_plain_screen);
        main_loop_pass();
        MainStartup::TearDown();
    }
    // Starts the attract mode at an index of atm_list. The index moves on as a page starts, so
    // while a page plays atm_current_page is already one past it: tests that wait for 4 are
    // waiting for page 3 to run.
    static void go_to_page(u32 page) {
        atm_current_page = page;
        gamelogic_jump(0, p_attract_mode);
        main_loop_pass();
    }
    // Passes until done() holds; the passes made, or -1 when it never held.
    static s32 run_until(const std::function<bool()>& done, s32 passes) {
        // The condition is tested before each pass, so one that already holds gives 0, and once
        // more after the last pass.
        for (s32 i = 0; i < passes; ++i) {
            if (done()) return i;
            main_loop_pass();
        }
        return done() ? passes : -1;
    }
    // Player 1 presses START now (for one frame).
    static void press_start() { ASSERT_TRUE(pad_test_set_script("0 0 START\n0 1 -\n2 0 -\n")); }
    // The animation data of player 1's body, reached through the process its pdata refers to; null
    // while there is no player data or no such process. The solo form tests use the result
    // unchecked because start_form has waited for it.
    static const qxpdata_anim* body() {
        auto* proc = p1_pdata ? reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim)) : nullptr;
        return proc ? reinterpret_cast<const qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
    }
};

TEST_F(Attract, ATitleLeftAloneMovesOnAfter1800Ticks) {
    go_to_page(2);
    // The limit of 2000 lies well past the 1860 allowed below, so a switch that is slightly late
    // fails on its count and not as one that never came.
    const s32 passes = run_until([] { return atm_current_page == 4; }, 2000);
    ASSERT_GE(passes, 0) << "the demo fight never started";
    EXPECT_GE(passes, 1800);
    EXPECT_LT(passes, 1800 + 60) << "the fade and the switch";
}

TEST_F(Attract, StartOnTheTitleGoesToModeSelectAndTheNextAttractBeginsAtTheIntro) {
    go_to_page(2);
    // A condition that never holds turns this into a plain wait of 60 passes. It returns -1, which
    // the bound lets through.
    ASSERT_GE(run_until([] { return false; }, 60), -1);
    press_start();
    const s32 passes = run_until([] { return top_routine() == p_mode_select; }, 200);
    ASSERT_GE(passes, 45) << "the accept sound and 45 ticks first";
    // Index 1 is the intro movie, so the next attract mode leaves out the maker logo at index 0.
    EXPECT_EQ(atm_current_page, 1u);
    EXPECT_EQ(atm_pad, 0);
    EXPECT_EQ(p1_state, 2u);
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), SND_ATTRACT_ACCEPT), 1);
}

TEST_F(Attract, BiographiesRunInOrderFromARandomRowAndStartMovesOnToATitle) {
    // The page's row, told by the fighter's name it plays at tick 45; -1 for none.
    auto shown_row = [] {
        // Looks through the sounds recorded since the last clear, so run_page has to empty the
        // list before it opens a page or the previous fighter's name would be found again.
        for (u32 s : sounds())
            for (s32 r = 0; r < NUM_BIO_ROWS; ++r)
                if (s == u32(bio_file_table[r].name_sound)) return r;
        return -1;
    };
    auto run_page = [&] {
        sounds().clear();
        go_to_page(7);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must
        // return a row. A page that never plays a name yields -1.
        EXPECT_GE(run_until([&] { return shown_row() >= 0; }, 300), 45) << "the name at tick 45";
        return shown_row();
    };
    next_bio_screen = -1;
    const s32 first = run_page();
    ASSERT_GE(first, 0);
    for (s32 k = 0; k < 3; ++k) {
        if (k) {
            // The first page was already opened above, so k = 0 skips this. The remainder wraps
            // the order: if the first row was the last of the table, k = 1 expects row 0.
            EXPECT_EQ(run_page(), (first + k) % NUM_BIO_ROWS) << k;
        }
        // The following row is already stored while this biography is still on screen, before
        // START is pressed.
        EXPECT_EQ(next_bio_screen, (first + k + 1) % NUM_BIO_ROWS) << k;
        press_start();
        // The biography is page 7 and the title after it page 8, so 9 means that the title is
        // running.
        ASSERT_GE(run_until([] { return atm_current_page == 9; }, 200), 45 + 12) << "a title page follows";
        EXPECT_NE(top_routine(), p_mode_select);
    }
    // After the last row the first.
    next_bio_screen = NUM_BIO_ROWS - 1;
    EXPECT_EQ(run_page(), NUM_BIO_ROWS - 1);
    EXPECT_EQ(next_bio_screen, 0);
}

const string_obj* subtitle_string() {
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p)) {
        const auto* o = reinterpret_cast<const string_obj*>(p->object);
        if (o->oid == OID_SUBTITLE) return o;
    }
    return nullptr;
}

TEST_F(Attract, SubtitlesFollowTheMovieTimeAndTheLastFunctionEndsThem) {
    atm_subtitles_init();
    EXPECT_EQ(current_subtitle, nullptr);
    movie_subtitle(0);
    EXPECT_EQ(subtitle_number, 0u) << "not yet past the first end (1 ms)";
    // The script's functions in turn, each at the end of the one before.
    std::vector<std::string> shown;
    u32 last_end = 0;
    // Starts at 2 ms, just past the first end of 1 ms, and steps finely enough to see each
    // function take over. The 60000 limit ends the loop if the script never sets its end to 0.
    for (u32 ms = 2; subtitle_millis_end != 0 && ms < 60000; ms += 50) {
        const u32 number = subtitle_number;
        movie_subtitle(ms);
        if (subtitle_number != number) {
            EXPECT_EQ(subtitle_string(), nullptr) << "the old line goes at " << ms;
            // The last function sets the end to 0 and brings no text, so it is not added to the
            // shown lines: 12 lines, but a subtitle_number of 13.
            if (subtitle_millis_end == 0) break;
            ASSERT_NE(current_subtitle, nullptr);
            EXPECT_GE(subtitle_millis_start, last_end);
            last_end = subtitle_millis_end;
            shown.push_back(current_subtitle);
            // The call that changes functions removes the old line without drawing the new one, so
            // the check of the line on screen waits for the next step.
            continue;
        }
        const string_obj* line = subtitle_string();
        // A line must exist exactly when its start time has been reached and the current function
        // has a text; in the gap before the start there must be none.
        EXPECT_EQ(line != nullptr, ms >= subtitle_millis_start && current_subtitle) << ms;
        if (line) {
            EXPECT_FLOAT_EQ(line->y, 40.0f);
            EXPECT_GT(line->x, 0.0f) << "centred on 320 and within the screen: " << current_subtitle;
            EXPECT_LT(line->x, 320.0f);
        }
    }
    EXPECT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown.front(), "Every hundred years, the ember moon rises.");
    EXPECT_EQ(subtitle_number, 13u);
    EXPECT_EQ(subtitle_millis_end, 0u);
    EXPECT_LE(last_end, 40000u) << "within the 40-second movie";
    movie_subtitle(last_end + 5000);
    EXPECT_EQ(subtitle_number, 13u) << "an end of 0 stops them";
}

// The frame presented while the intro's first subtitle had shown for a while.
struct subtitle_grab {
    u32 presents_with_line = 0;
    std::vector<u8> rgb;
    int w = 0, h = 0;
};
// Global because the present hook is a plain function and has no other way to hand its frame to
// the test.
subtitle_grab g_grab;

void present_and_grab(const void* xfb, BOOL black) {
    gx_present_vi(xfb, black);
    // The order of the tests matters: the counter rises only when no frame is held yet and a
    // subtitle exists, so the 20th such present is the one grabbed and later ones change nothing.
    if (!g_grab.rgb.empty() || !subtitle_string() || ++g_grab.presents_with_line < 20) return;
    GXTakeContext();
    grab_frame("intro_subtitle", &g_grab.rgb, &g_grab.w, &g_grab.h);
    GXGiveContext();
}

TEST_F(Attract, TheIntroMovieShowsItsSubtitlesNearTheBottomUntilSkipped) {
    g_grab = {};
    // The second pad presses START at frame 200 and lets go at 201. It has to be scripted
    // beforehand, since the pass that plays the movie does not return until it ends.
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n200 1 START\n201 1 -\n"));
    vi_set_present_hook(present_and_grab);
    go_to_page(1); // returns once the movie is over
    vi_set_present_hook(gx_present_vi);
    EXPECT_EQ(atm_current_page, 2u);
    EXPECT_EQ(subtitle_string(), nullptr) << "no line outlives the movie";
    ASSERT_EQ(g_grab.w, 640);
    // White letters across the middle of the band 40 pixels above the bottom, none at the sides.
    auto white = [&](int x0, int x1) {
        int n = 0;
        for (int y = g_grab.h - 60; y < g_grab.h - 30; ++y)
            for (int x = x0; x < x1; ++x) {
                // The frame is rows of three-byte pixels, and a pixel counts as white when all
                // three channels exceed 220.
                const u8* p = &g_grab.rgb[(size_t(y) * g_grab.w + x) * 3];
                n += p[0] > 220 && p[1] > 220 && p[2] > 220;
            }
        return n;
    };
    EXPECT_GT(white(200, 440), 100);
}

class SoloForm : public Attract {
  protected:
    // Runs solo form `row` from the attract mode until it plays.
    void start_form(s32 row) {
        // The page steps to the form after kata_number, so the number before the wanted one is
        // stored: 1 for row 2, and -1 for row 0.
        kata_number = row - 1;
        go_to_page(5);
        // Past the stance: the form's own animation plays.
        ASSERT_GE(run_until([] {
                      // f_kata_active alone is not enough, as the stance plays first. The null
                      // check on body() must come before its animation is read.
                      return f_kata_active != 0 && body() &&
                             body()->cur.anim == p1_pdata->own_anims[KATA_ANIM_FORM];
                  }, 600), 0);
    }
};

TEST_F(SoloForm, EventsSharingAFrameFireOnConsecutiveTicks) {
    start_form(0);
    // Ten frames ahead of the current one, so the animation has yet to reach the events when the
    // list is replaced.
    const s32 at = s32(body()->cur.frame) + 10;
    kata_events[0] = {at, KATA_EVENT_SOUND, 1143};
    kata_events[1] = {at, KATA_EVENT_SOUND, 1144};
    kata_events[2] = {at, KATA_EVENT_SOUND, 1145};
    kata_events[3] = {-1, 0, 0};
    // Rewinds the reading position to the first of the new events, after the list and its end mark
    // of -1 are in place.
    event_set = kata_events;
    std::vector<std::pair<u32, u32>> fired; // tick, sound
    snd_req_set_test_hook([](u32 s) { sounds().push_back(s); });
    for (u32 tick = 0; tick < 40; ++tick) {
        // Emptied before each pass, so whatever is found afterwards was requested in this very
        // tick.
        sounds().clear();
        main_loop_pass();
        for (u32 s : sounds())
            if (s >= 1143 && s <= 1145) fired.push_back({tick, s});
    }
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].second, 1143u);
    EXPECT_EQ(fired[1].first, fired[0].first + 1);
    EXPECT_EQ(fired[2].first, fired[0].first + 2);
    EXPECT_EQ(fired[2].second, 1145u);
}

TEST_F(SoloForm, HalfStepHalvesTheFormsSpeedAndStartEndsTheForm) {
    start_form(2);
    for (s32 i = 0; i < 30; ++i) main_loop_pass(); // the fade in over
    // Measures how many animation frames 20 passes cover. The form keeps running between the two
    // measurements, so they compare different stretches of it at the two speeds.
    auto advance = [] {
        const f32 from = body()->cur.frame;
        for (s32 i = 0; i < 20; ++i) main_loop_pass();
        return body()->cur.frame - from;
    };
    const f32 normal = advance();
    ASSERT_GT(normal, 0.0f);
    set_player_anim_step(0, 0.5f);
    EXPECT_NEAR(advance(), normal / 2, 0.01f);
    // START during the form: the attract mode moves on to the next page (a title).
    press_start();
    EXPECT_GE(run_until([] { return atm_current_page == 7; }, 200), 30);
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), SND_ATTRACT_LEAVE_DEMO), 1);
    EXPECT_EQ(f_kata_active, 0);
}

TEST_F(SoloForm, OnlyTheBroadswordFormShowsItsWeapon) {
    for (s32 row : {1, 2}) {
        start_form(row);
        const qxobj* weapon = p1_pdata ? reinterpret_cast<const qxobj*>(qxitem_get(&p1_pdata->weapon1)) : nullptr;
        // A weapon that does not exist and one that exists but is hidden both count as not shown.
        const bool shown = weapon && !(weapon->state_flags & QXOBJ_HIDDEN);
        EXPECT_EQ(shown, row == 1) << "form " << row;
    }
}

TEST_F(SoloForm, TheEventListTakes199EventsAndIgnoresTheRest) {
    start_form(0);
    // The script's events, then more than the list holds.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // 260 events overfill the list whatever the script has put there. Their frames lie far beyond
    // the form's, and each carries its own index, so the place where it landed can be told.
    for (s32 i = 0; i < 260; ++i) add_kata_event(100000 + i, 0, KATA_EVENT_FOOTSTEP);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("add_kata_event: the list holds 199 events"), std::string::npos);
    // The script's 32 events come first, so the event added as i sits in place 32 + i. With 199
    // places the last is 198, which holds i = 166, frame 100166.
    EXPECT_EQ(kata_events[KATA_MAX_EVENTS - 1].frame, 100000 + KATA_MAX_EVENTS - 1 - 32)
        << "the last place holds an event added after the script's 32";
    EXPECT_EQ(kata_events[KATA_MAX_EVENTS].frame, -1) << "the end mark stays";
}

// ---- the game itself ----

TEST(AttractRun, TheSameSeedGivesTheSamePagesAndDemoFighters) {
    std::string templ = (std::filesystem::temp_directory_path() / "attract_seedXXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so the path is taken from templ after
    // the call.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const std::filesystem::path work = templ;
    ASSERT_TRUE(card::format_folder((work / "cards" / "card-a").string()));
    auto pages = [&](const char* name) {
        const auto dir = work / name;
        std::filesystem::create_directories(dir);
        // Both runs get the same seed, frame count and card folder; just the working folder
        // differs, so neither finds files the other left in its own.
        const GameRun run = run_game(dir, {"--headless", "--cards", (work / "cards").string(),
                                           "--frames", "3200", "--seed", "4242"});
        EXPECT_EQ(run.status, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
        // The pages' own lines of the debug output.
        std::string lines;
        std::istringstream in(run.err);
        for (std::string l; std::getline(in, l);)
            for (const char* p : {"attract: page ", "demo fight: ", "biography: ", "solo form "})
                if (l.rfind(p, 0) == 0) lines += l + "\n";
        return lines;
    };
    const std::string a = pages("a"), b = pages("b");
    // Makes sure the runs got as far as a demo fight; two empty outputs would also be equal.
    EXPECT_NE(a.find("demo fight: fighters"), std::string::npos) << a;
    EXPECT_EQ(a, b);
    std::filesystem::remove_all(work);
}

} // namespace
