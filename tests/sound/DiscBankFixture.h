#pragma once
// The game's sound system over the built-in disc's banks: the fixture's system is the game's,
// the settings are the defaults, and every slot is released at the end.
#include "BankFixture.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "sound/snd_req.h"
#include "sound/sound.h"

#include <filesystem>

namespace vorqtest {

class DiscBankTest : public BankTest {
  protected:
    void SetUp() override {
        BankTest::SetUp();
        dvd::disc_set_root((std::filesystem::path(GAME_BUILD_DIR) / "disc").string());
        ::msi = msi;
        game_settings = default_game_settings;
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        for (u32 s = NUM_SOUND_SLOTS; s-- > 0;) release_sbank(s);
        current_sound_shuffle_state = 0;
        ::msi = nullptr;
        game_settings = default_game_settings;
        BankTest::TearDown();
    }
};

} // namespace vorqtest
