// The sound options screen over the real main loop on the built disc, driven by scripted
// controllers: the values it shows, the cursor, held steps repeating every 7 ticks, the clamps
// and their clicks, the reset, keeping against discarding, the shell music in the capture
// following the music value, and the way back to mode select. With GAME_TEST_DUMP=<prefix> it
// writes the screen as <prefix>soptions_*.tga.
#include "../kernel/MainFixture.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "kernel/qx_proc.h"
#include "persist/settings.h"
#include "platform/audio/AudioOut.h"
#include "render/fonts.h"
#include "sound/snd_req.h"
#include "sound/sound_options.h"
#include "sound/vorqMusyX.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<u32> g_sounds;
u32 g_saves = 0;
s32 fake_save() {
    ++g_saves;
    return 1;
}

s32 count(u32 sound) {
    return s32(std::count(g_sounds.begin(), g_sounds.end(), sound));
}

// The frame presented last, written out with GAME_TEST_DUMP.
void dump(const char* name) {
    if (!std::getenv("GAME_TEST_DUMP")) return;
    std::vector<u8> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(grab_frame(name, &rgb, &w, &h));
}

using maintest::top_routine;

// The five value texts as shown, top row first.
std::vector<std::string> shown_values() {
    std::vector<std::pair<f32, std::string>> rows;
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p)) {
        const string_obj* s = reinterpret_cast<const string_obj*>(p->object);
        if (s->oid == OID_SOPTIONS_VALUES) rows.push_back({-s->y, s->string.text});
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.second);
    return out;
}

class SoundOptionsScreen : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        g_sounds.clear();
        g_saves = 0;
        soptions_set_test_save(fake_save);
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
    }
    void TearDown() override {
        audio::capture_record(false);
        snd_req_set_test_hook(nullptr);
        soptions_set_test_save(nullptr);
        MainStartup::TearDown();
    }

    // The screen opened from player 1's menu with the given group volumes, ready for input.
    void open(const f32 (&volumes)[5]) {
        f32* g[5] = {&game_settings.music_volume, &game_settings.environment_volume,
                     &game_settings.announcer_volume, &game_settings.effects_volume,
                     &game_settings.speech_volume};
        for (int i = 0; i < 5; ++i) *g[i] = volumes[i];
        menu_pad = 0;
        gamelogic_jump(0, p_sound_options_entry_point);
        for (int i = 0; i < 300 && shown_values().size() != 5; ++i) main_loop_pass();
        ASSERT_EQ(shown_values().size(), 5u);
        ASSERT_EQ(game_state, GAME_STATE_SOUND_OPTIONS);
        main_loop_pass();
        snd_req_set_test_hook([](u32 n) {
            if (n != u32(SOPTIONS_MUSIC)) g_sounds.push_back(n);
        });
    }
    // Presses (or holds, for `hold` passes) one button on controller 1, then lets go and runs
    // until the screen reads switches again.
    void press(const char* button, int hold = 1) {
        const std::string s = "0 0 -\n0 1 -\n1 0 " + std::string(button) + "\n" +
                              std::to_string(1 + hold) + " 0 -\n";
        ASSERT_TRUE(pad_test_set_script(s));
        for (int i = 0; i < hold + 10; ++i) main_loop_pass();
    }
    // The kit's playing volume of the music.
    static f32 music_level() {
        vorqSound* s = vorqSoundFromHandle(soptions_music);
        return s ? f32(s->vol) : -1.0f;
    }
};

TEST_F(SoundOptionsScreen, ShowsRoundedValuesMovesTheCursorAndStepsWithClampsAndClicks) {
    open({0.87f, 0.88f, 0.9f, 0.05f, 1.0f});
    EXPECT_EQ(shown_values(), (std::vector<std::string>{"  85", "  90", "  90", "   5", " 100"}));
    dump("soptions_open");

    // The cursor wraps both ways, with a click.
    press("UP");
    EXPECT_EQ(soptions_cursor, SOPTIONS_DONE_ITEM);
    press("DOWN");
    EXPECT_EQ(soptions_cursor, 0);
    EXPECT_EQ(count(SOPTIONS_CLICK), 2);

    // Right held on the music's 85: a step every 7 ticks to 100, each with a click, then no
    // more clicks at 100.
    g_sounds.clear();
    std::vector<u32> step_at;
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 0 RIGHT\n40 0 -\n"));
    s32 last = tmp_soption_data_table[0];
    for (u32 pass = 0; pass < 50; ++pass) {
        main_loop_pass();
        if (tmp_soption_data_table[0] != last) step_at.push_back(pass);
        last = tmp_soption_data_table[0];
    }
    ASSERT_EQ(step_at.size(), 3u);
    EXPECT_EQ(step_at[1] - step_at[0], 7u);
    EXPECT_EQ(step_at[2] - step_at[1], 7u);
    EXPECT_EQ(tmp_soption_data_table[0], 100);
    EXPECT_EQ(count(SOPTIONS_CLICK), 3) << "the held steps at 100 are silent";
    EXPECT_EQ(game_settings.music_volume, 1.0f);
    EXPECT_EQ(shown_values()[0], " 100");

    // From 5, left gives 0 with a click, then 0 without.
    press("DOWN");
    press("DOWN");
    press("DOWN");
    ASSERT_EQ(soptions_cursor, 3);
    g_sounds.clear();
    press("LEFT");
    EXPECT_EQ(tmp_soption_data_table[3], 0);
    EXPECT_EQ(count(SOPTIONS_CLICK), 1);
    press("LEFT");
    EXPECT_EQ(tmp_soption_data_table[3], 0);
    EXPECT_EQ(count(SOPTIONS_CLICK), 1);
    EXPECT_EQ(shown_values()[3], "   0");

    // The reset: every value 90, one click for the press however long it is held.
    press("DOWN");
    press("DOWN");
    ASSERT_EQ(soptions_cursor, SOPTIONS_RESET_ITEM);
    g_sounds.clear();
    press("A", 20);
    EXPECT_EQ(shown_values(), (std::vector<std::string>(5, "  90")));
    EXPECT_EQ(game_settings.effects_volume, 0.9f);
    EXPECT_EQ(count(SOPTIONS_CLICK), 1);
    dump("soptions_reset");

    // Keep: the save, the confirmation, and back to mode select.
    press("DOWN");
    ASSERT_EQ(soptions_cursor, SOPTIONS_DONE_ITEM);
    press("A");
    EXPECT_EQ(g_saves, 1u);
    EXPECT_EQ(count(SOPTIONS_CONFIRM), 1);
    EXPECT_EQ(count(SOPTIONS_CANCEL), 0);
    EXPECT_EQ(game_settings.music_volume, 0.9f);
    for (int i = 0; i < 200 && top_routine() != p_mode_select; ++i) main_loop_pass();
    EXPECT_EQ(top_routine(), p_mode_select);
}

// The shell music streams while the screen is open; its level follows the music value down to
// silence at 0, and discarding restores the volumes and the music's level.
TEST_F(SoundOptionsScreen, TheMusicFollowsItsValueAndDiscardRestoresIt) {
    open({0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
    const f32 entry_level = music_level();
    ASSERT_GT(entry_level, 0.0f);
    audio::capture_take();
    audio::capture_record(true);
    // 90 for a second, then left held to 0 (18 steps of 7 ticks), then a second at 0.
    auto rms = [](const std::vector<s16>& c) {
        double e = 0;
        for (s16 v : c) e += double(v) * v;
        return c.empty() ? 0.0 : std::sqrt(e / double(c.size()));
    };
    auto listen = [&](int passes) {
        audio::capture_take();
        for (int i = 0; i < passes; ++i) main_loop_pass();
        return rms(audio::capture_take());
    };
    const double at_90 = listen(60);
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 0 LEFT\n64 0 -\n"));
    for (int i = 0; i < 70; ++i) main_loop_pass(); // 90 down to 45
    ASSERT_EQ(tmp_soption_data_table[0], 45);
    const double at_45 = listen(60);
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 0 LEFT\n64 0 -\n"));
    for (int i = 0; i < 70; ++i) main_loop_pass(); // 45 down to 0
    ASSERT_EQ(tmp_soption_data_table[0], 0);
    const double at_0 = listen(60);
    EXPECT_GT(at_90, 300.0) << "the shell music plays";
    EXPECT_LT(at_45, 0.8 * at_90);
    EXPECT_GT(at_45, 0.2 * at_90);
    EXPECT_LT(at_0, 0.02 * at_90);
    EXPECT_EQ(game_settings.music_volume, 0.0f);

    // Back: the entry volumes, the cancel sound, the music at its entry level again.
    g_sounds.clear();
    press("B");
    EXPECT_EQ(game_settings.music_volume, 0.9f);
    EXPECT_EQ(count(SOPTIONS_CANCEL), 1);
    EXPECT_EQ(count(SOPTIONS_CONFIRM), 0);
    EXPECT_EQ(g_saves, 0u);
    EXPECT_FLOAT_EQ(music_level(), entry_level);
    EXPECT_GT(listen(20), 0.5 * at_90);
    for (int i = 0; i < 200 && top_routine() != p_mode_select; ++i) main_loop_pass();
    EXPECT_EQ(top_routine(), p_mode_select);
}

// The menu's controller is neither the first nor the second: the screen is never shown.
TEST_F(SoundOptionsScreen, AnotherMenuControllerGoesStraightBackToModeSelect) {
    menu_pad = 2;
    gamelogic_jump(0, p_sound_options_entry_point);
    bool shown = false;
    for (int i = 0; i < 300 && top_routine() != p_mode_select; ++i) {
        main_loop_pass();
        shown = shown || !shown_values().empty();
    }
    EXPECT_EQ(top_routine(), p_mode_select);
    EXPECT_FALSE(shown);
}

} // namespace
