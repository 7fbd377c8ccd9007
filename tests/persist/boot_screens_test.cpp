// The boot screens over the real main loop from power-on, with card folders: the loaded-profiles
// screen's boxes and countdown, making the data file from there, and the storage location select
// run as a top process with a prepared name, icon and code.
#include "persist/plyrprofile.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "content/card_image.h"
#include "frontend/attract.h"
#include "kernel/main.h"
#include "persist/gcmcardmsg.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile_nameentry.h"
#include "persist/plyrprofile_zavrit.h"
#include "platform/card/CardHost.h"
#include "render/image.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using maintest::top_routine;

// Walks the screen object list and counts the entries with this id; the tests only ask whether the
// count is zero, which tells them if a screen's boxes are up or gone.
s32 objects_with_oid(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<const screen_obj*>(p->object)->oid == oid) ++n;
    return n;
}

// Adds to the card folder fixture a bounded wait on a condition. Tests run the main loop through
// it, so a screen that never arrives fails the test and does not hang it.
class BootScreens : public CardsOverTheGame {
  protected:
    // Passes until done() holds; false when it never did.
    static bool run_until(const std::function<bool()>& done, s32 frames) {
        // The condition is tested before each pass, so one that already holds costs no pass.
        // Callers rely on being asked once per pass to count passes or to latch a message that is
        // up only briefly.
        for (s32 i = 0; i < frames; ++i) {
            if (done()) return true;
            main_loop_pass();
        }
        // The last pass may have made it true, so it is asked once more: up to frames passes,
        // frames + 1 checks.
        return done();
    }
    // The boxes alone are not enough: once the attract mode is the top process the screen counts
    // as left, even if an object with this id were still listed.
    static bool on_loaded_screen() { return objects_with_oid(12375) > 0 && top_routine() != p_attract_mode; }
};

TEST_F(BootScreens, AUsableCardMovesOnToTheTitleAfterTheCountdown) {
    put_card(0, 3);
    ASSERT_EQ(start_with_boot_screens(), 1) << startup_output_;
    ASSERT_TRUE(run_until(on_loaded_screen, 700)) << "the boot picture, then the loaded profiles";
    EXPECT_EQ(storage_status[0].state, 0);
    EXPECT_EQ(storage_status[0].profile_count, 3);
    // State 1 is an empty slot: only slot A was given a card.
    EXPECT_EQ(storage_status[1].state, 1);
    // 600 counted ticks, then 50 and the fade out.
    s32 frames = 0;
    // The condition counts its own calls, one before each pass, so frames ends one above the
    // passes run. The limit of 900 leaves 250 for the fade after 600 + 50.
    ASSERT_TRUE(run_until([&] { ++frames; return top_routine() == p_attract_mode; }, 900));
    EXPECT_GE(frames, 600);
    EXPECT_EQ(ppwls_input_done, 1u);
    EXPECT_EQ(objects_with_oid(12375), 0) << "the boxes went with the screen";
}

TEST_F(BootScreens, Switch4MakesTheDataFileOnCardA) {
    // A formatted card without the data file in slot A.
    ASSERT_TRUE(card::format_folder((root_ / "card-a").string()));
    ASSERT_EQ(start_with_boot_screens(), 1) << startup_output_;
    ASSERT_TRUE(run_until(on_loaded_screen, 700));
    // State 2 is a card that can be used but lacks the data file; it turns to 0 once the file is
    // made.
    EXPECT_EQ(storage_status[0].state, 2);
    EXPECT_EQ(get_card_category(0), 3) << "the box asking to create the file";
    // Switch 4 (Y).
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n60 0 Y\n62 0 -\n"));
    ASSERT_TRUE(run_until([] { return storage_status[0].state == 0; }, 400));
    EXPECT_EQ(storage_status[0].profile_count, 0);
    // Read back from the host folder, since the status record in memory could say 0 without a file
    // having been written. ok receives the checksum's verdict.
    mc_data_image image{};
    bool ok = false;
    std::string error;
    ASSERT_TRUE(content::read_card_image(root_.string(), 0, &image, &ok, &error)) << error;
    EXPECT_TRUE(ok);
    // Now usable: the countdown runs out.
    ASSERT_TRUE(run_until([] { return top_routine() == p_attract_mode; }, 900));
}

// Drives the countdown process by itself, with card states and the active message set by hand, and
// shows that passes without a usable card or under a message add nothing to the count.
TEST_F(BootScreens, TheCountdownCountsOnlyWithoutAMessageAndWithAUsableCard) {
    ASSERT_EQ(start(), 1) << startup_output_;
    storage_status[0].state = 1;
    storage_status[1].state = 1;
    reset_ppwls_timeout();
    // 700 passes exceed the 600 ticks of the countdown, so a count that wrongly ran would have set
    // the flag by now.
    for (s32 i = 0; i < 700; ++i) main_loop_pass();
    EXPECT_EQ(ppwls_input_done, 0u) << "no usable card";
    storage_status[1].state = 0;
    mcard_msg_active = 9; // a progress message stops the count
    for (s32 i = 0; i < 700; ++i) main_loop_pass();
    EXPECT_EQ(ppwls_input_done, 0u);
    mcard_msg_active = 0;
    // 590 passes stay just short of 600 and the next 20 bring the total to 610. Had any of the
    // 1400 earlier passes been counted, the flag would already be set here.
    for (s32 i = 0; i < 590; ++i) main_loop_pass();
    EXPECT_EQ(ppwls_input_done, 0u);
    for (s32 i = 0; i < 20; ++i) main_loop_pass();
    EXPECT_EQ(ppwls_input_done, 1u);
    // The countdown process ends itself when it has set the flag.
    EXPECT_EQ(find_qxproc_pid(PID_PPWLS_TIMEOUT), nullptr);
    reset_ppwls_timeout();
    EXPECT_EQ(ppwls_input_done, 0u) << "a restart clears the flag";
    // The restart above made a new countdown process; it is removed so that it does not run on.
    destroy_qxprocs_pid(PID_PPWLS_TIMEOUT);
}

class StorageSelect : public BootScreens {
  protected:
    // Prepares what the earlier name, icon and code screens would have left behind, because the
    // select is entered directly. The card is put in before the start and read by the direct
    // status update, which must find it usable.
    void SetUp() override {
        BootScreens::SetUp();
        put_card(0, 3);
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        load_ssf(ssf_dir_nameentryart);
        load_section_language(17, &sec_nameentryart);
        update_storage_status();
        ASSERT_EQ(storage_status[0].state, 0);
        copy_profile_name(player_name, "WREN");
        player_icon = 5;
        static const u8 code[6] = {3, 1, 4, 1, 5, 9};
        std::memcpy(player_zavrit, code, 6);
        pprofile_pad = 0;
    }
    // Puts the select in place of whatever is the top process, under the same pid and priority, so
    // top_routine() follows it. The script is set first; its times count from there.
    void start_select(const char* presses) {
        ASSERT_TRUE(pad_test_set_script(presses));
        destroy_qxprocs_pid(PID_TOP);
        create_qxproc_generic_bigstack(PID_TOP, PRIORITY_TOP, p_player_profile_select_storage_location, 0, nullptr);
    }
    // Reads the card from its host folder, so a test can tell what was stored from what is only in
    // storage_status.
    mc_data_image on_card() {
        mc_data_image image{};
        bool ok = false;
        std::string error;
        EXPECT_TRUE(content::read_card_image(root_.string(), 0, &image, &ok, &error)) << error;
        return image;
    }
};

TEST_F(StorageSelect, AcceptStoresTheProfileInTheFirstFreeSlot) {
    start_select("0 0 -\n0 1 -\n40 0 A\n42 0 -\n");
    ASSERT_TRUE(run_until([] { return top_routine() == p_player_zavrit_remember; }, 800));
    EXPECT_EQ(ppwssl_chosen_device_index, 0);
    // The sample card fills slots 0 to 2, so 3 is the first free one and the count goes from 3 to
    // 4.
    EXPECT_EQ(ppwssl_chosen_slot, 3);
    const mc_data_image image = on_card();
    EXPECT_EQ(image.profile[3].valid, 1u);
    EXPECT_STREQ(image.profile[3].name, "WREN");
    EXPECT_EQ(image.profile[3].icon, 5);
    EXPECT_EQ(image.profile[3].code[5], 9);
    EXPECT_EQ(storage_status[0].profile_count, 4);
    EXPECT_EQ(f_writing_to_memcard, 0u);
    EXPECT_EQ(pause_procs, 0u);
}

TEST_F(StorageSelect, ANameTakenMeanwhileSendsThePlayerBackToTheNameEntry) {
    // Takes the name of a profile already on the card, so the accept at 40 runs into a duplicate;
    // the A at 80 answers message 27.
    copy_profile_name(player_name, storage_status[0].image.profile[1].name);
    start_select("0 0 -\n0 1 -\n40 0 A\n42 0 -\n80 0 A\n82 0 -\n");
    bool saw27 = false;
    // Message 27 is gone by the time the name entry is on top, so it is latched while the passes
    // run.
    ASSERT_TRUE(run_until([&] { saw27 |= mcard_msg_active == 27; return top_routine() == p_player_name_entry; }, 800));
    EXPECT_TRUE(saw27);
    EXPECT_EQ(storage_status[0].profile_count, 3);
    EXPECT_EQ(storage_status[0].image.profile[3].valid, 0u);
    EXPECT_EQ(mcard_msg_active, 0u);
    EXPECT_EQ(pause_procs, 0u);
}

TEST_F(StorageSelect, AFailedWriteLeavesNoAbandonedProfileInTheImage) {
    // Both write attempts fail; continue without saving, then cancel the save.
    card::test_inject(0, card::Call::write, CARD_RESULT_IOERROR, 2);
    // The 260 passes between the first A and the second leave time for both failed writes before
    // the message is answered.
    start_select("0 0 -\n0 1 -\n40 0 A\n42 0 -\n300 0 A\n302 0 -\n340 0 B\n342 0 -\n380 0 A\n382 0 -\n");
    bool saw15 = false, saw26 = false;
    ASSERT_TRUE(run_until([&] {
        saw15 |= mcard_msg_active == 15;
        saw26 |= mcard_msg_active == 26;
        return top_routine() == p_main_profile_menu;
    }, 900));
    EXPECT_TRUE(saw15);
    EXPECT_TRUE(saw26);
    EXPECT_EQ(storage_status[0].image.profile[3].valid, 0u) << "slot 3 back to the default profile";
    EXPECT_EQ(storage_status[0].profile_count, 3);
    EXPECT_EQ(ppwssl_chosen_slot, -1);
    // A later write of the card carries nothing of it.
    card::test_reset();
    // Saves the whole image in memory, as any later save would: a profile left in slot 3 would
    // reach the card here. The buffer is static because its pointer is used after the lambda has
    // returned.
    ASSERT_EQ(save_to_memcard2(0, 0, 0, MC_FILE_NAME, [] {
        static u8 bytes[MC_IMAGE_BYTES];
        write_data_image(storage_status[0].image, bytes);
        return bytes;
    }(), MC_IMAGE_BYTES, &storage_status[0].free_blocks, &storage_status[0].free_files), 0);
    EXPECT_EQ(on_card().profile[3].valid, 0u);
}

} // namespace
