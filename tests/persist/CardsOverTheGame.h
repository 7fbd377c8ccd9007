#pragma once
// The real start-up over a cards folder in a temporary directory; the message window, the pause
// and the write flag cleared after each test.
#include "content/card_image.h"
#include "persist/mcardmsg.h"
#include "platform/card/CardHost.h"
#include "tests/kernel/MainFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class CardsOverTheGame : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        std::string templ = (std::filesystem::temp_directory_path() / "cardsXXXXXX").string();
        root_ = mkdtemp(templ.data());
        card::test_reset();
        card::set_root(root_.string());
    }
    void TearDown() override {
        clear_msg_list();
        mcard_msg_active = mcard_hault_msg_active = 0;
        pause_procs = 0;
        f_writing_to_memcard = 0;
        MainStartup::TearDown();
        card::test_reset();
        card::set_root("");
        std::filesystem::remove_all(root_);
    }
    std::string root() const { return root_.string(); }
    // The slot's card holds the first `profiles` sample profiles.
    void put_card(s32 slot, u32 profiles) {
        std::string error;
        ASSERT_TRUE(content::write_card_image(root(), slot, content::sample_card_image(profiles), &error)) << error;
    }
    std::filesystem::path root_;
};
