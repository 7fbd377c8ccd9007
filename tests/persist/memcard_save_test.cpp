// Reading and writing the cards with messages over the real main loop, with card folders and
// the card seam: each scenario runs one operation in a game process, answers every halting
// message with the next scripted button, and checks the messages shown, the card states, the
// pause and the write flag afterwards.
#include "persist/memcard.h"

#include "content/card_image.h"
#include "kernel/main.h"
#include "persist/gcmcard.h"
#include "persist/gcmcardmsg.h"
#include "persist/mcardmsg.h"
#include "persist/plyrprofile.h"
#include "persist/settings.h"
#include "platform/card/CardHost.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/platform/card/TempCards.h"
#include "tests/support/GameHeaps.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A process entry takes no arguments, so the operation and its result pass through this global. A
// result of -1 with done false means the operation never returned.
struct op_state {
    std::function<s32()> op;
    s32 result = -1;
    bool done = false;
};
op_state OP;

// The done flag must be set before qxproc_die, since control does not come back from there.
f32 op_process() {
    OP.result = OP.op();
    OP.done = true;
    qxproc_die();
}

struct outcome {
    std::vector<u32> shown; // every message raised, in order
    s32 result = -1;
    bool done = false;
    u32 writing_seen = 0; // the write flag while a progress message was up
};

class CardScenario : public CardsOverTheGame {
  protected:
    // One pass lets the boot screen set itself up; clearing the profiles afterwards gives each
    // scenario two players with nothing loaded.
    void SetUp() override {
        CardsOverTheGame::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        init_player_profiles();
    }

    // A blank card is a formatted folder without the game's file, whereas a pulled card has no
    // folder at all. The tests tell these apart as states 2 and 1.
    void blank_card(s32 slot) { ASSERT_TRUE(card::format_folder((root_ / (slot ? "card-b" : "card-a")).string())); }
    void pull_card(s32 slot) { std::filesystem::remove_all(root_ / (slot ? "card-b" : "card-a")); }

    // Runs op in a game process; each halting message gets the next of answers ("0 A": controller
    // and button). Stops when op returned, or when a message waits with no answer left.
    outcome run(std::function<s32()> op, std::vector<const char*> answers, s32 max_frames = 4000) {
        OP = {};
        OP.op = std::move(op);
        outcome out;
        create_qxproc_generic_bigstack(0x303C, 20, op_process, 0, nullptr);
        u32 last = 0;
        size_t next = 0;
        // Far enough in the past that the first halting message can be answered at once: at frame
        // 0 the distance is already 100, above the 10 required.
        s32 pressed_at = -100;
        for (s32 f = 0; f < max_frames && !OP.done; ++f) {
            main_loop_pass();
            const u32 id = mcard_msg_active;
            const bool halting = mcard_hault_msg_active != 0;
            // A halting message still up well after its answer was pressed is a new one.
            const bool again = halting && id == last && f - pressed_at > 10 && pressed_at >= 0;
            // A message is recorded when its id changes, or when the same halting id is still up
            // more than 10 frames after its answer. The second rule lets three refusals in a row
            // show as 29, 29, 29.
            if (id != 0 && (id != last || again)) out.shown.push_back(id);
            if (id != 0 && !halting && f_writing_to_memcard) out.writing_seen = 1;
            last = id;
            // Waiting more than 10 frames after a press lets the scripted button go down at 3 and
            // up at 5, and lets the answered message close, before another answer is used.
            if (halting && (again || pressed_at < 0 || out.shown.size() > 0) && f - pressed_at > 10) {
                // With no answer left the operation would wait for good, so the loop ends here and
                // done stays false.
                if (next == answers.size()) break;
                const std::string a = answers[next++];
                // For "0 A" the port is the first character and the button starts at index 2,
                // giving the script lines "3 0 A" and "5 0 -" after both controllers were set
                // idle.
                const std::string port(a, 0, 1), button = a.substr(2);
                std::string script = "0 0 -\n0 1 -\n3 " + port + " " + button + "\n5 " + port + " -\n";
                EXPECT_TRUE(pad_test_set_script(script));
                pressed_at = f;
            }
        }
        out.done = OP.done;
        out.result = OP.result;
        // A leftover answer means that an expected halting message did not come up.
        EXPECT_EQ(next, answers.size()) << "every scripted answer was used";
        return out;
    }

    // The game as a finished scenario leaves it.
    static void expect_settled() {
        EXPECT_EQ(mcard_msg_active, 0u);
        EXPECT_EQ(mcard_hault_msg_active, 0u);
        EXPECT_EQ(pause_procs, 0u);
        EXPECT_EQ(f_writing_to_memcard, 0u);
    }
    // Needs a card image that has already been read. The profile is copied, so a test can change
    // the player's copy while the image in storage_status keeps the old values. Device, slot and
    // the in-use mark are set as well, since a save looks for its target through them.
    static void load_p1(s32 card, s32 slot) {
        p1_profile = storage_status[card].image.profile[slot];
        p1_profile_status = 1;
        p1_profile_device = card;
        p1_profile_slot = slot;
        mark_profile_as_in_use(card, slot);
    }
    static void load_p2(s32 card, s32 slot) {
        p2_profile = storage_status[card].image.profile[slot];
        p2_profile_status = 1;
        p2_profile_device = card;
        p2_profile_slot = slot;
        mark_profile_as_in_use(card, slot);
    }
    // Reads the card's folder directly and not the game's storage_status, so a test sees what was
    // really written. The checksum must hold too.
    mc_data_image on_card(s32 slot) {
        mc_data_image image{};
        bool ok = false;
        std::string error;
        EXPECT_TRUE(content::read_card_image(root(), slot, &image, &ok, &error)) << error;
        EXPECT_TRUE(ok) << "checksum";
        return image;
    }
};

using ids = std::vector<u32>;

TEST_F(CardScenario, ADamagedFileInsertedIsDeletedAndReadAgain) {
    put_card(0, 3);
    std::string error;
    ASSERT_TRUE(content::damage_card_image(root(), 0, 100, &error)) << error;
    // Only message 5 waits for a button; 6 and 7 pass by themselves, so a single answer is enough.
    const outcome o = run([] { return update_storage_status(); }, {"0 X"});
    ASSERT_TRUE(o.done);
    EXPECT_EQ(o.shown, (ids{5, 6, 7})) << "corrupt data, deleting, deleted";
    EXPECT_EQ(storage_status[0].state, 2) << "read again: no data file, room left";
    EXPECT_EQ(storage_status[0].profile_count, 0);
    EXPECT_EQ(storage_status[1].state, 1);
    expect_settled();
}

TEST_F(CardScenario, AWrongDeviceCountsAsPresentAndAnUnseenSwapIsNoChange) {
    std::filesystem::create_directories(root_);
    {
        // A plain file where the card's folder should be stands for a device that is not a memory
        // card.
        std::ofstream device(root_ / "card-a");
        device << "not a card";
    }
    const outcome o = run([] { return update_storage_status(); }, {"0 A"});
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.shown, (ids{16}));
    EXPECT_EQ(storage_status[0].state, 10);
    gc_quick_card_scan();
    EXPECT_EQ(force_removals, 0u) << "a device that is no card is still there";
    // The exchange takes place between two scans, so the slot is never seen empty and the update
    // reports 0, no change.
    std::filesystem::remove(root_ / "card-a");
    put_card(0, 2);
    EXPECT_EQ(run([] { return update_storage_status(); }, {}).result, 0);
    expect_settled();
}

TEST_F(CardScenario, ACardWithoutTheFileTakesItOnYesAndTheSaveIsRepeated) {
    blank_card(0);
    run([] { return update_storage_status(); }, {});
    ASSERT_EQ(storage_status[0].state, 2);
    // A new profile in slot 0 of the image, as the storage select puts it there.
    plyr_profile& p = storage_status[0].image.profile[0];
    p = content::sample_card_image(1).profile[0];
    // Must follow the assignment above, because the player's profile is copied out of the image.
    load_p1(0, 0);
    // The A answers message 4. The file is then created under message 10 and the save starts
    // again, which is why 9 is shown twice.
    const outcome o = run([] { return save_profile(0, 1); }, {"0 A"});
    ASSERT_TRUE(o.done);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.shown, (ids{9, 4, 10, 9})) << "saving, no file, creating, saving";
    EXPECT_EQ(o.writing_seen, 1u);
    EXPECT_EQ(storage_status[0].state, 0);
    EXPECT_EQ(storage_status[0].profile_count, 1);
    const mc_data_image img = on_card(0);
    EXPECT_TRUE(compare_profiles(&img.profile[0], &p1_profile));
    EXPECT_EQ(img.settings.difficulty, default_game_settings.difficulty);
    EXPECT_EQ(img.settings.rounds_to_win, default_game_settings.rounds_to_win);
    // Creating the file must not fill the other slots: only slot 0 holds a profile.
    for (s32 s = 1; s < PROFILES_PER_CARD; ++s) EXPECT_EQ(img.profile[s].valid, 0u) << s;
    expect_settled();
}

TEST_F(CardScenario, AFileCreatedFromAnUntouchedImageHoldsDefaultsAndNoProfiles) {
    blank_card(1);
    run([] { return update_storage_status(); }, {});
    ASSERT_EQ(storage_status[1].state, 2);
    // Called without any save before it, so nothing but the creation message 10 appears and no
    // answer is needed.
    const outcome o = run([] { return create_new_velk_profile_file(1); }, {});
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.shown, (ids{10}));
    const mc_data_image img = on_card(1);
    EXPECT_EQ(img.settings.round_time, default_game_settings.round_time);
    EXPECT_EQ(img.settings.gore_level, default_game_settings.gore_level);
    for (const plyr_profile& p : img.profile) EXPECT_EQ(p.valid, 0u);
    EXPECT_EQ(storage_status[1].state, 0);
    expect_settled();
}

// One way for a save to fail, with the messages and the card state it must lead to. The fault is a
// function so that it can be applied late: set any earlier, the scans that read the card would
// meet it.
struct failed_save_row {
    const char* what;
    std::function<void()> fault; // after the card was read
    const char* answer;
    ids shown;
    s32 state;
};

// A count of 2 in the injected faults makes both attempts of a save fail; with 1 the second
// attempt could succeed and no message would be due.
TEST_F(CardScenario, AFailedSaveAlwaysSaysSo) {
    const std::vector<failed_save_row> rows = {
        {"card removed during the save", [] { card::test_inject(0, card::Call::mount, CARD_RESULT_NOCARD, 2); },
         "0 A", {9, 12}, 1},
        {"16 KB sectors", [] { card::test_set_sector_size(0, 16384); }, "0 A", {9, 17}, 8},
        {"wrong device while writing", [] { card::test_inject(0, card::Call::mount, CARD_RESULT_WRONGDEVICE, 2); },
         "0 A", {9, 16}, 10},
        {"an input/output error", [] { card::test_inject(0, card::Call::write, CARD_RESULT_IOERROR, 2); },
         "0 A", {9, 15}, 4},
    };
    for (const failed_save_row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts over: faults removed, the card pulled and the slot scanned empty, then
        // a new card inserted and read. A state such as 8 or 10 from the previous row cannot carry
        // over.
        card::test_reset();
        pull_card(0);
        run([] { return update_storage_status(); }, {});
        put_card(0, 3);
        run([] { return update_storage_status(); }, {});
        ASSERT_EQ(storage_status[0].state, 0);
        load_p1(0, 1);
        // Taken before the fault is applied, as the reference for what the failed save must leave
        // in slot 1.
        const mc_data_image before = on_card(0);
        row.fault();
        const outcome o = run([] { return save_profile(0, 1); }, {row.answer});
        ASSERT_TRUE(o.done);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.shown, row.shown);
        EXPECT_EQ(storage_status[0].state, row.state);
        expect_settled();
        // The faults and the sector size are reset before the card is read back, so the comparison
        // concerns the card's contents alone.
        card::test_reset();
        const mc_data_image after = on_card(0);
        EXPECT_TRUE(compare_profiles(&after.profile[1], &before.profile[1])) << "nothing lost";
        init_player_profiles();
    }
}

TEST_F(CardScenario, AResultWithoutAMessageOfItsOwnShowsTheDamagedCardMessage) {
    blank_card(0);
    run([] { return update_storage_status(); }, {});
    ASSERT_EQ(storage_status[0].state, 2);
    // Wrong device at the creation gives 7, which must not fail silently.
    card::test_inject(0, card::Call::create, CARD_RESULT_WRONGDEVICE, 2);
    const outcome o = run([] { return create_new_velk_profile_file(0); }, {"0 A"});
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.shown, (ids{10, 15}));
    expect_settled();
}

TEST_F(CardScenario, ASwappedCardHoldingTheProfileInAnotherSlotTakesTheSave) {
    put_card(0, 3);
    run([] { return update_storage_status(); }, {});
    load_p1(0, 0);
    p1_profile.versus_wins = 41;
    // The card is taken out; another goes in with the same profile in slot 2.
    pull_card(0);
    run([] { return update_storage_status(); }, {});
    mc_data_image other = content::sample_card_image(3);
    std::swap(other.profile[0], other.profile[2]);
    // Swapping the profiles changes the data under the checksum, so it must be computed again or
    // the card would count as damaged.
    set_image_checksum(&other);
    std::string error;
    ASSERT_TRUE(content::write_card_image(root(), 0, other, &error)) << error;
    // No scan follows the exchange, so the save itself has to notice the new card, find the
    // profile in slot 2 and move the player's slot from 0 to 2.
    const outcome o = run([] { return save_profile(0, 2); }, {});
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.shown, (ids{9}));
    EXPECT_EQ(p1_profile_slot, 2);
    EXPECT_EQ(on_card(0).profile[2].versus_wins, 41u);
    expect_settled();
}

TEST_F(CardScenario, SavingBothIsASuccessOnlyWhenEverySaveWas) {
    put_card(0, 3);
    run([] { return update_storage_status(); }, {});
    load_p1(0, 0);
    load_p2(0, 1);
    // Player 1's card answers with an input/output error to both attempts; player 2's save works.
    card::test_inject(0, card::Call::write, CARD_RESULT_IOERROR, 2);
    const outcome o = run([] { return save_both_profiles(2); }, {"0 A"});
    // One failure makes the whole result 0 although player 2's save worked. The second 9 shows
    // that player 2's save was still tried after player 1's error.
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.shown, (ids{9, 15, 9}));
    // Both injected errors are used up by now, so the same call succeeds without any message that
    // waits.
    const outcome both = run([] { return save_both_profiles(2); }, {});
    EXPECT_EQ(both.result, 1);
    init_player_profiles();
    EXPECT_EQ(run([] { return save_both_profiles(2); }, {}).result, 0) << "nothing to save";
    expect_settled();
}

TEST_F(CardScenario, SettingsWithNoCardAskOnEveryRetryThenSayNothingWasSaved) {
    // Each B asks for another try and brings message 29 back; the A gives up, and message 3 then
    // closes without an answer.
    const outcome o = run([] { return save_game_settings(); }, {"0 B", "0 B", "0 A"});
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.shown, (ids{29, 29, 29, 3}));
    expect_settled();
}

TEST_F(CardScenario, SettingsWithOnlyAFullCardSayNothingWasSaved) {
    blank_card(0);
    run([] { return update_storage_status(); }, {});
    // The full card is set up by hand, state 5 with no free blocks, on top of the blank card that
    // was just read.
    storage_status[0].state = 5;
    storage_status[0].free_blocks = 0;
    const outcome o = run([] { return save_game_settings(); }, {});
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.shown, (ids{3}));
    expect_settled();
}

TEST_F(CardScenario, SettingsGoToTheCardThatHoldsTheFile) {
    // Slot 0 stays empty, so the settings must be sent to slot 1 because the file is there, not
    // because it is the first slot.
    put_card(1, 2);
    run([] { return update_storage_status(); }, {});
    game_settings.difficulty = 3;
    const outcome o = run([] { return save_game_settings(); }, {});
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.shown, (ids{9}));
    EXPECT_EQ(on_card(1).settings.difficulty, 3);
    EXPECT_EQ(on_card(1).profile[1].valid, 1u) << "the profiles stay";
    // The settings are global, so the changed difficulty is put back for later tests.
    set_gsettings_to_default(&game_settings);
    expect_settled();
}

TEST_F(CardScenario, TheBackgroundScanSeesACardComeAndGo) {
    start_async_memcard_scan();
    // A second start must not leave two scanners: the single kill at the end has to bring the
    // running check down to 0.
    start_async_memcard_scan();
    EXPECT_EQ(is_memcard_scanner_running(), 1);
    put_card(1, 3);
    // Nothing here asks for an update; 25 passes must be enough for the background scan to notice
    // the change by itself.
    for (s32 i = 0; i < 25; ++i) main_loop_pass();
    EXPECT_EQ(storage_status[1].state, 0);
    EXPECT_EQ(storage_status[1].profile_count, 3);
    EXPECT_EQ(check_for_profiles(), 1);
    pull_card(1);
    for (s32 i = 0; i < 25; ++i) main_loop_pass();
    EXPECT_EQ(storage_status[1].state, 1);
    EXPECT_EQ(check_for_profiles(), 0);
    kill_async_memcard_scan();
    EXPECT_EQ(is_memcard_scanner_running(), 0);
}

TEST_F(CardScenario, LoadingByCodeFindsTheProfileOrSaysThereIsNone) {
    put_card(0, 3);
    run([] { return update_storage_status(); }, {});
    // Static, so the lambda can use it without a capture. It is assigned separately because a
    // static initializer would run only once.
    static plyr_profile wanted;
    wanted = storage_status[0].image.profile[2];
    const outcome o = run([] { return load_profile(1, 1, wanted.code, 0, 0); }, {});
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(p2_profile_status, 1);
    EXPECT_EQ(p2_profile_device, 0);
    EXPECT_EQ(p2_profile_slot, 2);
    EXPECT_TRUE(compare_profiles(&p2_profile, &wanted));
    EXPECT_EQ(storage_status[0].in_use[2], 1u);
    static const u8 nobody[PROFILE_CODE_BYTES] = {12, 12, 12, 12, 12, 12};
    // No profile on the card has this code: the result is 1 and not 2, and player 1 stays unloaded
    // with device -1.
    EXPECT_EQ(run([] { return load_profile(0, 0, nobody, 0, 0); }, {}).result, 1);
    EXPECT_EQ(p1_profile_status, 0);
    EXPECT_EQ(p1_profile_device, -1);
}

} // namespace

// ---- saves killed part-way ----

namespace {

// Both are set in the child process before the hook is installed, so the parent's copies stay at
// zero.
s32 g_kill_at = 0, g_renames = 0;
// Runs before a rename, so the n-th change itself is not made: with 1 the card's files are
// untouched by any rename. Using _exit skips destructors and exit handlers, much as a sudden kill
// would.
bool die_at_nth_rename(const char*) {
    if (++g_renames == g_kill_at) _exit(3);
    return true;
}

// In a child: the image with player 1's changed profile written over the card's file (create
// when asked), killed at the kill_at-th change of the card's files. The exit status: 3 killed,
// 0 the write finished, 1 it failed.
int write_in_child(const std::string& root, s32 kill_at, bool create) {
    // The child has its own copy of the game's globals, so dying in the middle of a save leaves
    // the parent able to read the card. Every path in the child ends in _exit, or it would go on
    // to run the remaining tests a second time.
    const pid_t pid = fork();
    if (pid == 0) {
        // Status 2 is neither finished nor killed, so the callers' check for 3 fails if the heaps
        // could not start.
        if (!start_game_heaps()) _exit(2);
        card::test_reset();
        card::set_root(root);
        g_kill_at = kill_at;
        g_renames = 0;
        card::set_before_rename_hook(die_at_nth_rename);
        mc_data_image image = content::sample_card_image(3);
        // The value 99 marks the new image; the parent uses it to tell a completed save from an
        // old one.
        image.profile[1].versus_wins = 99;
        u8 bytes[MC_IMAGE_BYTES];
        write_data_image(image, bytes);
        u32 blocks = 0, files = 0;
        init_gc_memcard();
        const s32 r = save_to_memcard2(0, 0, create ? 1 : 0, MC_FILE_NAME, bytes, MC_IMAGE_BYTES, &blocks, &files);
        _exit(r == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which the callers do not accept as a planned kill.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class KilledSaves : public TempCards {
  protected:
    void SetUp() override {
        TempCards::SetUp();
        init_gc_memcard();
    }
    // Loads through the game's own card code after resetting the host side. The image is filled
    // only on result 0, so callers must check the result before looking at a profile.
    s32 read_back(mc_data_image* image) {
        card::test_reset();
        card::set_root(root_.string());
        u8 bytes[MC_IMAGE_BYTES];
        u32 blocks = 0, files = 0;
        const s32 r = load_from_memcard2(0, 0, MC_FILE_NAME, bytes, MC_IMAGE_BYTES, &blocks, &files);
        if (r == 0) read_data_image(bytes, MC_IMAGE_BYTES, image);
        return r;
    }
};

TEST_F(KilledSaves, ASaveKilledAtAnyCardChangeLeavesTheOldImageOrTheNew) {
    std::string error;
    ASSERT_TRUE(content::write_card_image(root_.string(), 0, content::sample_card_image(3), &error)) << error;
    // Declared outside the loop because its last value is checked: it is the first kill point the
    // save did not reach. Reaching 3 means that the kills at changes 1 and 2 both took effect.
    s32 k = 1;
    for (; k < 20; ++k) {
        SCOPED_TRACE(k);
        // The card is not rebuilt between rounds, so each save also starts from whatever the
        // previous killed one left behind.
        const int status = write_in_child(root_.string(), k, false);
        mc_data_image image{};
        ASSERT_EQ(read_back(&image), 0) << "the card reads back";
        EXPECT_EQ(image.profile[0].valid, 1u);
        EXPECT_EQ(image.profile[2].valid, 1u) << "nothing earlier is lost";
        const u32 wins = image.profile[1].versus_wins;
        // Either the old count or 99 is correct, depending on whether the kill came before or
        // after the new image took effect; anything else would be a mixture.
        EXPECT_TRUE(wins == 99 || wins == content::sample_card_image(3).profile[1].versus_wins) << wins;
        if (status == 0) break;
        ASSERT_EQ(status, 3);
    }
    EXPECT_GE(k, 3) << "the write and the status change were each cut short once";
}

TEST_F(KilledSaves, AFirstCreationKilledPartWayLeavesNoFileOrOneTheDeleteClears) {
    for (s32 k = 1; k < 20; ++k) {
        SCOPED_TRACE(k);
        // Unlike the overwrite test, the card is formatted afresh for each kill point, since a
        // file surviving from the last round would make this no first creation.
        std::filesystem::remove_all(root_ / "card-a");
        ASSERT_TRUE(card::format_folder((root_ / "card-a").string()));
        const int status = write_in_child(root_.string(), k, true);
        mc_data_image image{};
        const s32 r = read_back(&image);
        if (status == 0) {
            EXPECT_EQ(r, 0);
            break;
        }
        ASSERT_EQ(status, 3);
        // A kill may leave a complete file (0), no file (2) or an unfinished one (6).
        EXPECT_TRUE(r == 0 || r == 2 || r == 6) << r;
        // An unfinished file must not block the card: deleting it has to succeed, and the next
        // read must then report no file, so that creation can be tried again.
        if (r == 6) {
            EXPECT_EQ(gc_delete_file(0, MC_FILE_NAME), 1);
            EXPECT_EQ(read_back(&image), 2);
        }
    }
}

} // namespace
