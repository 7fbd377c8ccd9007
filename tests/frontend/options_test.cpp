// The game options and the screen adjust over the real main loop on the built disc, reached from
// mode select's options list with scripted pads, over a cards folder whose "ZRVX" file is read
// back after the screen. With GAME_TEST_DUMP=<prefix> it writes the two screens as
// <prefix>options_*.tga.
#include "frontend/modeselect_options.h"

#include "content/card_image.h"
#include "effects/blood.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "kernel/gcutils.h"
#include "persist/settings.h"
#include "platform/vi/ViRetrace.h"
#include "render/fonts.h"
#include "sound/snd_req.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<u32> g_sounds;

using maintest::top_routine;
using maintest::run_until;
using maintest::run;

// The texts of one object id, in list order.
std::vector<std::string> texts(u32 oid) {
    std::vector<std::string> out;
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p)) {
        const auto* s = reinterpret_cast<const string_obj*>(p->object);
        if (s->oid == oid) out.emplace_back(s->string.text);
    }
    return out;
}

std::string text(u32 oid) {
    const std::vector<std::string> t = texts(oid);
    if (t.size() == 1) return t[0];
    std::string n = std::to_string(t.size());
    n += " texts";
    return n;
}

// Port 0 holds the buttons from frame `from` to `to` of the script; one line per change.
struct press {
    s32 from, to;
    const char* buttons;
};
std::string script(const std::vector<press>& presses) {
    std::string s = "0 0 -\n0 1 -\n";
    for (const press& p : presses)
        s += std::to_string(p.from) + " 0 " + p.buttons + "\n" + std::to_string(p.to) + " 0 -\n";
    return s;
}

// The frame presented last, written out with GAME_TEST_DUMP.
void dump_frame(const char* name) {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    grab_frame(name, &rgb, &w, &h);
}

class GameOptions : public CardsOverTheGame {
  protected:
    void SetUp() override {
        CardsOverTheGame::SetUp();
        put_card(0, 0);
        g_sounds.clear();
        snd_req_set_test_hook([](u32 sound) { g_sounds.push_back(sound); });
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        adjust_display_offset(0, 0, 1);
        active_msel_menu = MSEL_MODES;
        vi_host_set_console_format(VI_NTSC);
        CardsOverTheGame::TearDown();
    }
    static s32 count_sound(u32 sound) { return s32(std::count(g_sounds.begin(), g_sounds.end(), sound)); }

    // Mode select's options list, then its row chosen with A; ready for input on the screen.
    void open_row(s32 row, qxproc_code screen) {
        active_msel_menu = MSEL_OPTIONS;
        gamelogic_jump(0, p_mode_select);
        ASSERT_TRUE(run_until([] { return get_active_menu_id() == MENU_OPTIONS; }, 300));
        run(60);
        std::vector<press> moves;
        s32 f = 1;
        for (s32 i = 0; i < row; ++i, f += 4) moves.push_back({f, f + 2, "DOWN"});
        moves.push_back({f, f + 2, "A"});
        ASSERT_TRUE(pad_test_set_script(script(moves)));
        ASSERT_TRUE(run_until([&] { return top_routine() == screen && game_state == GAME_STATE_OPTIONS; }, 400));
        run(20);
        g_sounds.clear();
    }
    bool back_in_options_list() {
        return run_until([] { return top_routine() == p_mode_select && get_active_menu_id() == MENU_OPTIONS; },
                         600);
    }
    game_settings_rec card_settings() {
        mc_data_image image{};
        bool ok = false;
        std::string error;
        EXPECT_TRUE(content::read_card_image(root(), 0, &image, &ok, &error)) << error;
        return image.settings;
    }
};

// Held right from OFF the round time climbs 20 ... 90, a step every 13 ticks, and stays at 90;
// left brings it down to OFF; confirm saves the settings to the card and returns to the list.
TEST_F(GameOptions, RoundTimeHeldStepsEveryThirteenTicksAndConfirmSavesToTheCard) {
    game_settings.round_time = 0;
    open_row(0, p_game_options);
    dump_frame("options_game");
    EXPECT_EQ(text(OID_GOPTIONS_ROUND_TIME), "OFF");
    EXPECT_EQ(text(OID_GOPTIONS_DIFFICULTY), "MEDIUM");

    ASSERT_TRUE(pad_test_set_script(script({{1, 3, "DOWN"}, {12, 14, "DOWN"}, {30, 180, "RIGHT"}})));
    std::vector<std::pair<s32, s32>> steps; // (frame, value)
    for (s32 frame = 0; frame < 200; ++frame) {
        const s32 before = tmp_round_time;
        main_loop_pass();
        if (tmp_round_time != before) steps.emplace_back(frame, tmp_round_time);
    }
    ASSERT_EQ(cursor_position, 2);
    ASSERT_EQ(steps.size(), 8u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].second, 20 + 10 * s32(i));
        if (i) {
            EXPECT_EQ(steps[i].first - steps[i - 1].first, 13) << "step " << i;
        }
    }
    EXPECT_EQ(text(OID_GOPTIONS_ROUND_TIME), "90");

    ASSERT_TRUE(pad_test_set_script(script({{1, 120, "LEFT"}})));
    run(130);
    EXPECT_EQ(tmp_round_time, 0);
    EXPECT_EQ(text(OID_GOPTIONS_ROUND_TIME), "OFF");

    // One step right (20), then down to the confirm button and A; every change now waits 12.
    ASSERT_TRUE(pad_test_set_script(script({{1, 3, "RIGHT"}, {20, 22, "DOWN"}, {40, 42, "DOWN"},
                                            {60, 62, "DOWN"}, {80, 82, "DOWN"}, {100, 102, "A"}})));
    ASSERT_TRUE(back_in_options_list());
    EXPECT_EQ(count_sound(SND_OPTIONS_CONFIRM), 1);
    EXPECT_EQ(game_settings.round_time, 20);
    EXPECT_EQ(card_settings().round_time, 20);
    EXPECT_EQ(card_settings().difficulty, game_settings.difficulty);
    EXPECT_EQ(f_writing_to_memcard, 0u);
}

// The defaults button shows 2, 2, 60, 5, 3; B afterwards keeps the settings and the card as they
// were.
TEST_F(GameOptions, DefaultsThenBackLeavesSettingsAndCardUnchanged) {
    game_settings.difficulty = 4;
    game_settings.rounds_to_win = 3;
    game_settings.round_time = 30;
    game_settings.mini_game_interval = 11;
    game_settings.gore_level = 0;
    const game_settings_rec card_before = card_settings();
    open_row(0, p_game_options);
    EXPECT_EQ(text(OID_GOPTIONS_MINI_GAME), "OFF");
    EXPECT_EQ(text(OID_GOPTIONS_BLOOD), "OFF");

    // Up twice from row 0 reaches the defaults button.
    ASSERT_TRUE(pad_test_set_script(script({{1, 3, "UP"}, {12, 14, "UP"}, {24, 26, "A"}})));
    run(40);
    ASSERT_EQ(cursor_position, GOPTIONS_DEFAULTS_ROW);
    EXPECT_EQ(tmp_cpu_diff, 2);
    EXPECT_EQ(tmp_rounds_to_win, 2);
    EXPECT_EQ(tmp_round_time, 60);
    EXPECT_EQ(tmp_hgv_lvk_adj, 5);
    EXPECT_EQ(tmp_blood_level_adj, 3);
    EXPECT_EQ(text(OID_GOPTIONS_DIFFICULTY), "MEDIUM");
    EXPECT_EQ(text(OID_GOPTIONS_ROUND_TIME), "60");
    EXPECT_EQ(text(OID_GOPTIONS_BLOOD), "MAX");

    ASSERT_TRUE(pad_test_set_script(script({{1, 3, "B"}})));
    ASSERT_TRUE(back_in_options_list());
    EXPECT_EQ(count_sound(SND_MSEL_BACK), 1);
    EXPECT_EQ(count_sound(SND_OPTIONS_CONFIRM), 0);
    EXPECT_EQ(game_settings.difficulty, 4);
    EXPECT_EQ(game_settings.round_time, 30);
    const game_settings_rec card_after = card_settings();
    u8 a[GAME_SETTINGS_BYTES], b[GAME_SETTINGS_BYTES];
    write_game_settings(card_before, a);
    write_game_settings(card_after, b);
    EXPECT_TRUE(std::equal(a, a + GAME_SETTINGS_BYTES, b));
}

// Each row's raise and lower at and next to its limits; a click only when the value changed.
TEST_F(GameOptions, RowsWrapOrStopAtTheirLimits) {
    struct step_case {
        const char* what;
        s32* value;
        s32 start;
        void (*step)();
        s32 expected;
        u32 oid;
        const char* shown;
    } cases[] = {
        {"difficulty right from MAX", &tmp_cpu_diff, 4, adj_difficulty_up, 0, OID_GOPTIONS_DIFFICULTY, "NOVICE"},
        {"difficulty left from NOVICE", &tmp_cpu_diff, 0, adj_difficulty_down, 4, OID_GOPTIONS_DIFFICULTY, "MAX"},
        {"rounds right from 3", &tmp_rounds_to_win, 3, adj_rtw_up, 3, 0, nullptr},
        {"rounds left from 3", &tmp_rounds_to_win, 3, adj_rtw_down, 2, OID_GOPTIONS_ROUNDS, "2"},
        {"round time left from OFF", &tmp_round_time, 0, adj_round_time_down, 0, 0, nullptr},
        {"round time right from 90", &tmp_round_time, 90, adj_round_time_up, 90, 0, nullptr},
        {"mini game right from 10", &tmp_hgv_lvk_adj, 10, adj_mini_game_up, 11, OID_GOPTIONS_MINI_GAME, "OFF"},
        {"mini game left from 3", &tmp_hgv_lvk_adj, 3, adj_mini_game_down, 3, 0, nullptr},
        {"blood right from OFF", &tmp_blood_level_adj, 0, adj_blood_level_up, 1, OID_GOPTIONS_BLOOD, "LOW"},
        {"blood right from MAX", &tmp_blood_level_adj, 3, adj_blood_level_up, 3, 0, nullptr},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        *c.value = c.start;
        g_sounds.clear();
        c.step();
        EXPECT_EQ(*c.value, c.expected);
        EXPECT_EQ(count_sound(SND_OPTIONS_CLICK), c.oid ? 1 : 0);
        if (c.oid) {
            EXPECT_EQ(text(c.oid), c.shown);
        }
    }
}

// Y and down held 300 ticks show the version for 120 ticks, with " PAL" at 50 Hz.
TEST_F(GameOptions, TheVersionShowsAfterYAndDownHeld) {
    for (const bool pal : {false, true}) {
        SCOPED_TRACE(pal);
        vi_host_set_console_format(pal ? VI_PAL : VI_NTSC);
        VIInit();
        ASSERT_EQ(refresh_rate(), pal ? 50 : 60);
        open_row(0, p_game_options);
        ASSERT_TRUE(pad_test_set_script(script({{1, 400, "Y+DOWN"}})));
        ASSERT_TRUE(run_until([] { return !texts(OID_VERSION).empty(); }, 340));
        EXPECT_EQ(text(OID_VERSION), pal ? "0.243G PAL" : "0.243G");
        run(110);
        EXPECT_FALSE(texts(OID_VERSION).empty());
        run(15);
        EXPECT_TRUE(texts(OID_VERSION).empty());
        ASSERT_TRUE(pad_test_set_script(script({{1, 3, "B"}})));
        ASSERT_TRUE(back_in_options_list());
    }
}

// The screen adjust shifts the picture one pixel a press, at most 12 each way; B centres it;
// A returns to the options list.
TEST_F(GameOptions, ScreenAdjustStopsAtTwelvePixelsAndBCentres) {
    open_row(3, p_adjust_screen);
    dump_frame("options_screen_adjust");
    struct direction {
        const char* button;
        s32 dx, dy;
    } directions[] = {{"RIGHT", 12, 0}, {"LEFT", -12, 0}, {"DOWN", 0, 12}, {"UP", 0, -12}};
    for (const direction& d : directions) {
        SCOPED_TRACE(d.button);
        std::vector<press> presses;
        for (s32 i = 0; i < 15; ++i) presses.push_back({1 + 4 * i, 3 + 4 * i, d.button});
        presses.push_back({70, 72, "B"});
        ASSERT_TRUE(pad_test_set_script(script(presses)));
        run(66);
        EXPECT_EQ(display_offset_x, d.dx);
        EXPECT_EQ(display_offset_y, d.dy);
        run(10);
        EXPECT_EQ(display_offset_x, 0);
        EXPECT_EQ(display_offset_y, 0);
    }
    ASSERT_TRUE(pad_test_set_script(script({{1, 3, "RIGHT"}, {10, 12, "A"}})));
    ASSERT_TRUE(back_in_options_list());
    EXPECT_EQ(display_offset_x, 1) << "the shift lasts past the screen";
    EXPECT_EQ(count_sound(SND_OPTIONS_CONFIRM), 1);
}

} // namespace
