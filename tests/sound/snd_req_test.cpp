// Sound requests and bank sets on the built-in disc's banks.
#include "BankFixture.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "sound/snd_req.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::filesystem::path kDisc = std::filesystem::path(GAME_BUILD_DIR) / "disc";

class SndReq : public vorqtest::BankTest {
  protected:
    void SetUp() override {
        BankTest::SetUp();
        dvd::disc_set_root(kDisc.string());
        ::msi = msi;
        game_settings = default_game_settings;
        load_sbank(3, 3); // fightfx1
    }
    void TearDown() override {
        for (u32 s = NUM_SOUND_SLOTS; s-- > 0;) release_sbank(s);
        current_sound_shuffle_state = 0;
        ::msi = nullptr;
        BankTest::TearDown();
    }
    static f32 requested(vorqSoundHandle h) {
        vorqSound* s = vorqSoundFromHandle(h);
        return s ? s->requestedVol : -1.0f;
    }
};

// The first fight-effect sound: bank 3, volume subgroup 4 (0.8, group 3).
constexpr s32 kHit = 376;

TEST_F(SndReq, VolumeIsGroupTimesRowTimesSubgroupClampedAndFactorsClampedPerVariant) {
    const qx_sound_row& row = qx_sound_table[kHit];
    ASSERT_EQ(row.bank, 3u);
    const f32 sg = subgroup_volume[row.subgroup].volume;
    struct { const char* what; vorqSoundHandle h; f32 want; } cases[] = {
        {"plain", snd_req(kHit), 0.9f * (row.volume * sg)},
        {"factor 2 is 1", snd_req_vol(kHit, 2.0f), 0.9f * ((1.0f * row.volume) * sg)},
        {"factor -1 is 0", snd_req_vol(kHit, -1.0f), 0.0f},
        {"factor 0.5", pan_vol_pitch_snd_req(kHit, 0.0f, 0.5f, 1.0f), 0.9f * ((0.5f * row.volume) * sg)},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.h, vorqSoundHandle(0)) << c.what;
        EXPECT_FLOAT_EQ(requested(c.h), c.want) << c.what;
    }
    game_settings.effects_volume = 0.0f;
    const vorqSoundHandle silent = snd_req(kHit);
    EXPECT_NE(silent, vorqSoundHandle(0)) << "group 0 still plays";
    EXPECT_FLOAT_EQ(requested(silent), 0.0f);
    snd_stop(silent);
    EXPECT_FALSE(vorqSoundIsValid(silent));
    snd_stop(silent); // ended: nothing
    snd_stop(nullptr);
}

TEST_F(SndReq, BadNumbersAreReportedAndUnloadedBanksAreSilent) {
    struct { s32 n; const char* message; } cases[] = {
        {1410, "bad sound request number ( = 1410 ) passed to snd_req()\n"},
        {-1, "bad sound request number ( = -1 ) passed to snd_req()\n"},
        {0, ""}, // the announcer's bank is not loaded here
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(snd_req(c.n), vorqSoundHandle(0)) << c.n;
        const std::string said =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.message) << c.n;
    }
}

TEST_F(SndReq, MuteTwiceUnmuteOnceAndOutOfRangeGameVolumeIsIgnored) {
    mute_all_game_sounds();
    mute_all_game_sounds();
    EXPECT_EQ(sounds_muted, 1u);
    unmute_all_game_sounds();
    EXPECT_EQ(sounds_muted, 0u);
    snd_set_game_vol(0.5f);
    snd_set_game_vol(1.2f);
    EXPECT_FLOAT_EQ(snd_get_game_vol(), 0.5f);
    snd_set_game_vol(1.0f);
}

TEST_F(SndReq, BankSetsReleaseInReverseAndReloadOnlyWithTheFlag) {
    setup_sound_banks(1);
    vorqBank* shell = loaded_sbanks[9];
    ASSERT_NE(shell, nullptr);
    setup_sound_banks(1);
    EXPECT_EQ(loaded_sbanks[9], shell) << "state 1 again keeps the shell bank";
    setup_sound_banks(4);
    EXPECT_NE(loaded_sbanks[0], nullptr);
    setup_sound_banks(1);
    EXPECT_EQ(loaded_sbanks[0], nullptr) << "the gallery's music went";
    EXPECT_NE(loaded_sbanks[9], nullptr);
    EXPECT_EQ(sbank_status[8], nullptr);
    setup_sound_banks(11);
    EXPECT_EQ(current_sound_shuffle_state, 1);
    setup_sound_banks(0);
    EXPECT_EQ(loaded_sbanks[9], nullptr);
    EXPECT_EQ(sbank_status[0], nullptr);
}

} // namespace
