// The sound options screen's editing on the built-in disc's shell banks.
#include "DiscBankFixture.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/sound_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives the screen's editing functions directly, one tick of scripted switches at a time, against
// real sound banks but with no main loop and no real save. Each test calls soptions_begin to load
// the group volumes into the edited table, sends ticks, then checks the tick result, the table,
// game_settings and the sounds requested. A hook collects those requests and a fake save stands in
// for the card, both through file-level state that the fixture and the tick helper reset.
std::vector<u32> g_requests;
// The music's re-volume checks its row too: only plays are recorded.
void record(u32 n) {
    if (n != u32(SOPTIONS_MUSIC)) g_requests.push_back(n);
}
// What the fake save returns: 1 for success, 0 to act out a failed save.
s32 g_save_result = 1;
u32 g_saves = 0;
u32 g_card_mark_at_save = 0;
s32 fake_save() {
    ++g_saves;
    // Copied during the call, because soptions_keep has cleared the mark again by the time a test
    // could read it.
    g_card_mark_at_save = f_writing_to_memcard;
    return g_save_result;
}

class SoundOptions : public vorqtest::DiscBankTest {
  protected:
    void SetUp() override {
        DiscBankTest::SetUp();
        load_general_sbanks();
        setup_sound_banks(1);
        soptions_set_test_save(fake_save);
        g_saves = 0;
        g_save_result = 1;
        // The banks must be in place before this request. It also comes before the hook, so the
        // lists start with the tests' own sounds.
        soptions_music = snd_req(SOPTIONS_MUSIC);
        snd_req_set_test_hook(record);
    }
    void TearDown() override {
        snd_stop(soptions_music);
        soptions_music = nullptr;
        soptions_set_test_save(nullptr);
        DiscBankTest::TearDown();
    }
    // One tick with switches held (and the ones in `pressed` newly pressed): its result and
    // the sounds it requested.
    static soptions_result tick(std::initializer_list<s32> held, std::initializer_list<s32> pressed = {},
                                bool back = false) {
        soptions_input in{0, 0, back};
        for (s32 s : held) in.held |= 1u << s;
        // A new press also counts as held, as on a real controller: the bit goes into pressed
        // first, then into held.
        for (s32 s : pressed) in.held |= in.pressed |= 1u << s;
        // Cleared before each tick, so the list holds that tick's sounds plus those of direct
        // calls made after it.
        g_requests.clear();
        return soptions_tick(in);
    }
    // The playing volume in the kit's units.
    static f32 level(vorqSoundHandle h) {
        vorqSound* s = vorqSoundFromHandle(h);
        // -1 marks a handle with no sound behind it, which keeps it apart from a sound playing at
        // volume 0.
        return s ? f32(s->vol) : -1.0f;
    }
    // The volume as asked for, before conversion to the kit's units, so exact zero and exact
    // halves can be compared.
    static f32 requested(vorqSoundHandle h) {
        vorqSound* s = vorqSoundFromHandle(h);
        return s ? s->requestedVol : -1.0f;
    }
};

using list = std::vector<u32>;

TEST_F(SoundOptions, EntryValuesRoundInSinglePrecisionToMultiplesOfFive) {
    struct { f32 v; s32 shown; } cases[] = {
        {0.87f, 85}, {0.88f, 90}, {0.9f, 90}, {0.0f, 0}, {1.0f, 100}, {0.51f, 50}, {0.53f, 50}, {0.54f, 55}};
    for (const auto& c : cases) { EXPECT_EQ(soptions_value_of(c.v), c.shown) << c.v; }
    game_settings.music_volume = 0.88f;
    game_settings.speech_volume = 0.87f;
    soptions_begin();
    EXPECT_EQ(tmp_soption_data_table[0], 90);
    EXPECT_EQ(tmp_soption_data_table[4], 85);
    // The entry volume is kept unrounded, 0.88 and not 0.90, so discarding can give back exactly
    // what was there.
    EXPECT_EQ(old_group_volume[0], 0.88f);
}

TEST_F(SoundOptions, TheCursorWrapsBothWaysWithAClick) {
    soptions_begin();
    EXPECT_EQ(tick({}, {SW_LUP}), SOPTIONS_CHANGED);
    EXPECT_EQ(soptions_cursor, SOPTIONS_DONE_ITEM) << "up from the first item";
    EXPECT_EQ(g_requests, list{u32(SOPTIONS_CLICK)});
    EXPECT_EQ(tick({}, {SW_LDN}), SOPTIONS_CHANGED);
    EXPECT_EQ(soptions_cursor, 0) << "down from the confirmation";
    EXPECT_EQ(tick({SW_LUP}), SOPTIONS_IDLE) << "a held direction moves once";
}

TEST_F(SoundOptions, ValuesStepByFiveAndClampWithoutAClick) {
    ASSERT_NE(soptions_music, nullptr) << "the shell music plays";
    soptions_begin();
    // Music from 90: two steps right reach 100 with clicks, the third stays without one.
    const f32 at90 = level(soptions_music);
    EXPECT_EQ(tick({SW_LRT}), SOPTIONS_CHANGED);
    EXPECT_EQ(g_requests, list{u32(SOPTIONS_CLICK)});
    EXPECT_GT(level(soptions_music), at90) << "the music follows its value";
    tick({SW_LRT});
    EXPECT_EQ(tmp_soption_data_table[0], 100);
    EXPECT_EQ(game_settings.music_volume, 1.0f);
    // A step against the clamp still reports a change; only the click is left out.
    EXPECT_EQ(tick({SW_LRT}), SOPTIONS_CHANGED);
    EXPECT_EQ(tmp_soption_data_table[0], 100);
    EXPECT_EQ(g_requests, list{}) << "no click at 100";
    // Effects from 5: left gives 0 with a click, then 0 without.
    soptions_cursor = 3;
    // Only the table is set here; the setting follows when the next tick steps 5 down to 0.
    tmp_soption_data_table[3] = 5;
    tick({SW_LLT});
    EXPECT_EQ(tmp_soption_data_table[3], 0);
    EXPECT_EQ(game_settings.effects_volume, 0.0f);
    EXPECT_EQ(g_requests, list{u32(SOPTIONS_CLICK)});
    tick({SW_LLT});
    EXPECT_EQ(tmp_soption_data_table[3], 0);
    EXPECT_EQ(g_requests, list{});
    // The click plays through the edited group: at group 3 of 0 it is silent, at 100 full.
    tmp_soption_data_table[3] = 95;
    g_requests.clear();
    // The table says 95 while the setting is still 0, so silence here shows that the request reads
    // game_settings and not the table. A null handle would give -1 and fail.
    EXPECT_EQ(requested(snd_req_group_vol(SOPTIONS_CLICK, 3)), 0.0f) << "effects at 0";
    game_settings.effects_volume = 1.0f;
    const f32 full = requested(snd_req_group_vol(SOPTIONS_CLICK, 3));
    EXPECT_GT(full, 0.0f);
    game_settings.effects_volume = 0.5f;
    EXPECT_FLOAT_EQ(requested(snd_req_group_vol(SOPTIONS_CLICK, 3)), full * 0.5f);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Groups run from 0 to 4, so 5 is the first bad one: no sound is made and the message names
    // both the group and the request.
    EXPECT_EQ(snd_req_group_vol(SOPTIONS_CLICK, 5), nullptr);
    const std::string said = testing::internal::GetCapturedStdout() +
                             testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("bad volume group (= 5) in sound request number ( = 1139 ) passed to "
                        "snd_req_group_vol()\n"),
              std::string::npos);
}

TEST_F(SoundOptions, ResetGivesNinetyAndClicksOnlyOnANewPress) {
    game_settings.music_volume = 0.2f;
    game_settings.announcer_volume = 1.0f;
    soptions_begin();
    soptions_cursor = SOPTIONS_RESET_ITEM;
    EXPECT_EQ(tick({}, {SW_RDN}), SOPTIONS_CHANGED);
    EXPECT_EQ(g_requests, list{u32(SOPTIONS_CLICK)});
    for (u32 g = 0; g < SOPTIONS_GROUPS; ++g) {
        EXPECT_EQ(tmp_soption_data_table[g], 90);
        EXPECT_EQ(*snd_group_volume(g), 0.9f);
    }
    EXPECT_EQ(tick({SW_START}), SOPTIONS_CHANGED);
    EXPECT_EQ(g_requests, list{}) << "held, no click";
    // With the cursor on the reset, accept and back in the same tick reset the values and do not
    // leave the screen.
    EXPECT_EQ(tick({}, {SW_RDN}, true), SOPTIONS_CHANGED) << "the reset comes before back";
}

TEST_F(SoundOptions, KeepSavesAndConfirmsOnlyASaveAndDiscardRestoresTheMusic) {
    soptions_begin();
    const f32 entry_level = level(soptions_music);
    tick({SW_LLT});
    tick({SW_LLT});
    EXPECT_LT(level(soptions_music), entry_level);

    // Discard: the entry volumes back, the cancel sound, the music at its entry level.
    EXPECT_EQ(tick({}, {}, true), SOPTIONS_DISCARD);
    // Called outside tick, so its cancel sound joins the list of the tick before, which had
    // requested nothing.
    soptions_discard();
    EXPECT_EQ(g_requests, list{u32(SOPTIONS_CANCEL)});
    EXPECT_EQ(game_settings.music_volume, 0.9f);
    EXPECT_FLOAT_EQ(level(soptions_music), entry_level);
    EXPECT_EQ(g_saves, 0u);

    // Keep: the card mark during the save, the values kept, the confirmation after it.
    soptions_begin();
    tick({SW_LLT});
    soptions_cursor = SOPTIONS_DONE_ITEM;
    EXPECT_EQ(tick({SW_RDN}), SOPTIONS_IDLE) << "a held accept does not leave";
    EXPECT_EQ(tick({}, {SW_START}), SOPTIONS_KEEP);
    g_requests.clear();
    EXPECT_EQ(soptions_keep(), 1);
    EXPECT_EQ(g_saves, 1u);
    EXPECT_EQ(g_card_mark_at_save, 1u);
    EXPECT_EQ(f_writing_to_memcard, 0u);
    // Written as the same product the setting is made with: 85 times 0.01f comes out one float
    // step below 0.85f, so comparing with that literal would fail.
    EXPECT_EQ(game_settings.music_volume, f32(85) * 0.01f);
    EXPECT_EQ(g_requests, list{u32(SOPTIONS_CONFIRM)});

    // A failed save says so on the debug output and plays no confirmation.
    g_save_result = 0;
    g_requests.clear();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(soptions_keep(), 0);
    const std::string said = testing::internal::GetCapturedStdout() +
                             testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("not saved"), std::string::npos);
    EXPECT_EQ(g_requests, list{});
    // The card mark is cleared after a failed save too.
    EXPECT_EQ(f_writing_to_memcard, 0u);
}

} // namespace
