#pragma once
// The real start-up over a cards folder in a temporary directory; the message window, the pause
// and the write flag cleared after each test.
#include "content/card_image.h"
#include "kernel/qx_proc.h"
#include "persist/gcmcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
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
    // The game started over a slot-A card holding `profiles` sample profiles, read by the
    // presence scan, with player 1 logged in as the profile in `slot`.
    void start_logged_in(u32 profiles, s32 slot) {
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        init_player_profiles();
        put_card(0, profiles);
        create_qxproc_generic_bigstack(0x303C, 20, []() -> f32 {
            update_storage_status();
            qxproc_die();
        }, 0, nullptr);
        for (s32 i = 0; i < 30; ++i) main_loop_pass();
        ASSERT_EQ(storage_status[0].state, 0);
        p1_profile = storage_status[0].image.profile[slot];
        p1_profile_status = 1;
        p1_profile_device = 0;
        p1_profile_slot = slot;
        mark_profile_as_in_use(0, slot);
    }
    std::filesystem::path root_;
};
