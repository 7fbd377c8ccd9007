// The card access layer over the card library's host folders: the load and save outcomes with
// injected results per call and slot, the card images the game writes, the delete, the slot
// watch, and the format with its messages over the real main loop.
#include "persist/gcmcard.h"

#include "../platform/card/TempCards.h"
#include "content/card_image.h"
#include "persist/gcmcardmsg.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "platform/card/CardSlots.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/GameHeaps.h"

#include <cstring>
#include <vector>

namespace {

using card::Call;

// A result to be returned by one card library call in place of its own. times is how many calls
// get it, and 0 means every call, as the "busy for ever" rows use it.
struct inject {
    Call call;
    s32 result;
    u32 times = 1;
};

// What prepare() puts in a slot before a row runs.
enum class slot_holds { nothing, device, empty_card, card_with_file, card_16k };

// Fixture for the card layer without the main loop. The helpers in its public parts are there for
// the damage functions of the image test, which are plain function pointers and reach the fixture
// only through the pointer they are given.
class CardLayer : public TempCards {
  public:
    std::string cards() const { return root_.string(); }

  protected:
    // The heaps are started before the card layer; TearDown goes the other way and gives up the
    // write buffer before the heaps are reset.
    void SetUp() override {
        TempCards::SetUp();
        ASSERT_TRUE(start_game_heaps());
        init_gc_memcard();
    }
    void TearDown() override {
        unload_memorycard_write_buffer();
        jqMemSystemResetForTest();
        TempCards::TearDown();
    }

    // Fills an empty slot; profiles matters only for card_with_file. Callers remove the slot's
    // folder first when a row before may have left one.
    void prepare(s32 chan, slot_holds what, u32 profiles = 3) {
        switch (what) {
        case slot_holds::nothing:
            break;
        case slot_holds::device:
            // Text written at the slot's own path, where a card has its folder: something is in
            // the slot, but it is no card.
            write_host(slot_dir(chan), "not a card");
            break;
        case slot_holds::empty_card:
            ASSERT_TRUE(card::format_folder(slot_dir(chan).string()));
            break;
        case slot_holds::card_with_file:
            write_image(chan, content::sample_card_image(profiles));
            break;
        case slot_holds::card_16k:
            // Formats with 16384-byte sectors, which the card layer turns down with result 8.
            ASSERT_TRUE(card::format_folder(slot_dir(chan).string(), 4, 16384));
            break;
        }
    }
  public:
    // Writes through the host folder and not through the card library, so the root is set again
    // before the library is next used.
    void write_image(s32 chan, const mc_data_image& image) {
        std::string error;
        ASSERT_TRUE(content::write_card_image(root_.string(), chan, image, &error)) << error;
        card::set_root(root_.string());
    }
    // The bytes the game itself would write for an image, checksum included, for comparing with
    // what a load returns.
    static std::vector<u8> bytes_of(const mc_data_image& image) {
        std::vector<u8> out(MC_IMAGE_BYTES);
        write_data_image(image, out.data());
        return out;
    }
    // Changes the file's status on the card as a damaged or foreign file could hold it.
    void change_status(s32 chan, void (*change)(CARDStat*)) {
        // Goes through the card library's own calls, so only the status is altered and the data
        // keeps a good checksum. The card is unmounted again because the load under test has to do
        // its own mount.
        ASSERT_EQ(CARDMount(chan, work_, nullptr), CARD_RESULT_READY);
        CARDFileInfo file;
        ASSERT_EQ(CARDOpen(chan, MC_FILE_NAME, &file), CARD_RESULT_READY);
        CARDStat stat;
        ASSERT_EQ(CARDGetStatus(chan, file.fileNo, &stat), CARD_RESULT_READY);
        change(&stat);
        ASSERT_EQ(CARDSetStatus(chan, file.fileNo, &stat), CARD_RESULT_READY);
        CARDClose(&file);
        CARDUnmount(chan);
    }
  protected:
    // The destination starts as 0xEE and the counts as 77, so a test can tell a value the load
    // wrote, even a 0, from one it left alone.
    s32 load(s32 chan, std::vector<u8>* out = nullptr) {
        std::vector<u8> dest(MC_IMAGE_BYTES, 0xEE);
        blocks_ = files_ = 77;
        const s32 r = load_from_memcard2(chan, 0, MC_FILE_NAME, dest.data(), MC_IMAGE_BYTES, &blocks_, &files_);
        if (out) *out = dest;
        return r;
    }
    u32 blocks_ = 0, files_ = 0;
};

// One row of the load table: the slot's content, the injected results and the code the load must
// return.
struct outcome {
    const char* what;
    slot_holds holds;
    std::vector<inject> injections;
    s32 result;
    // The Part leaves the mount alone after a check that finds no card; an injected unmount
    // does not happen.
    bool unmounted = true;
};

// Fails each library call of a load in turn. No card gives 1 wherever it shows up, a missing file
// 2, and errors without a code of their own 4. A busy result is tried again, but not without
// limit: two busy answers still end in 0, endless ones in 4.
TEST_F(CardLayer, LoadOutcomes) {
    const outcome rows[] = {
        {"a card holding the file", slot_holds::card_with_file, {}, 0},
        {"no card", slot_holds::nothing, {}, 1},
        {"no card at the probe", slot_holds::card_with_file, {{Call::probe_ex, CARD_RESULT_NOCARD}}, 1},
        {"no card at the mount", slot_holds::card_with_file, {{Call::mount, CARD_RESULT_NOCARD}}, 1},
        {"no card at the check", slot_holds::card_with_file, {{Call::check, CARD_RESULT_NOCARD}}, 1, false},
        {"no card at the free count", slot_holds::card_with_file, {{Call::free_blocks, CARD_RESULT_NOCARD}}, 1},
        {"no card at the open", slot_holds::card_with_file, {{Call::open, CARD_RESULT_NOCARD}}, 1},
        {"no card at the status", slot_holds::card_with_file, {{Call::get_status, CARD_RESULT_NOCARD}}, 1},
        {"no card at the read", slot_holds::card_with_file, {{Call::read, CARD_RESULT_NOCARD}}, 1},
        {"no card at the close", slot_holds::card_with_file, {{Call::close, CARD_RESULT_NOCARD}}, 1},
        {"no card at the unmount", slot_holds::card_with_file, {{Call::unmount, CARD_RESULT_NOCARD}}, 1, false},
        {"a device that is no card", slot_holds::device, {}, 10},
        {"wrong device at the mount", slot_holds::card_with_file, {{Call::mount, CARD_RESULT_WRONGDEVICE}}, 10},
        {"broken at the check", slot_holds::card_with_file, {{Call::check, CARD_RESULT_BROKEN}}, 11},
        {"another market's encoding", slot_holds::card_with_file, {{Call::mount, CARD_RESULT_ENCODING}}, 9},
        {"16 KB sectors", slot_holds::card_16k, {}, 8},
        {"no file", slot_holds::empty_card, {}, 2},
        {"no file at the read", slot_holds::card_with_file, {{Call::read, CARD_RESULT_NOFILE}}, 2},
        {"free count fails otherwise", slot_holds::card_with_file, {{Call::free_blocks, CARD_RESULT_BROKEN}}, 4},
        {"input/output error at the read", slot_holds::card_with_file, {{Call::read, CARD_RESULT_IOERROR}}, 4},
        {"busy twice, then ready", slot_holds::card_with_file, {{Call::mount, CARD_RESULT_BUSY, 2}, {Call::read, CARD_RESULT_BUSY, 2}}, 0},
        {"busy for ever at the open", slot_holds::card_with_file, {{Call::open, CARD_RESULT_BUSY, 0}}, 4},
        {"busy for ever at the mount", slot_holds::card_with_file, {{Call::mount, CARD_RESULT_BUSY, 0}}, 4},
    };
    for (const outcome& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the injections and the folder of the row before. The new injections go in only
        // after prepare(), so that they meet the load and not the setup.
        card::test_reset();
        std::filesystem::remove_all(slot_dir(0));
        prepare(0, row.holds);
        for (const inject& i : row.injections) card::test_inject(0, i.call, i.result, i.times);
        EXPECT_EQ(load(0), row.result);
        // Looked at before the reset below, so it is the mount as the load left it.
        EXPECT_EQ(card::slot(0).mounted, !row.unmounted);
        card::test_reset();
        if (row.result == 0) {
            // An empty card has 59 free blocks and the 8192-byte file takes one, which leaves 58;
            // it also takes one directory entry.
            EXPECT_EQ(blocks_, 58u) << "59 blocks less the file";
            EXPECT_EQ(files_, CARD_MAX_FILE - 1);
        } else if (row.holds == slot_holds::empty_card) {
            // The load returns 2 here, yet the counts are filled in: the free space is known
            // before the open fails.
            EXPECT_EQ(blocks_, 59u) << "the counts of a card without the file";
            EXPECT_EQ(files_, CARD_MAX_FILE);
        } else if (row.injections.empty()) {
            // With no card, a wrong device or 16 KB sectors the counts become 0 and do not stay at
            // 77. Rows with injected failures are left out, as their counts depend on how far the
            // load got.
            EXPECT_EQ(blocks_, 0u);
            EXPECT_EQ(files_, 0u);
        }
    }
    // A card index outside 0..1 or a mode other than 0.
    std::vector<u8> dest(MC_IMAGE_BYTES);
    // Bad arguments give 4, the same code as a general failure.
    EXPECT_EQ(load_from_memcard2(2, 0, MC_FILE_NAME, dest.data(), MC_IMAGE_BYTES, &blocks_, &files_), 4);
    EXPECT_EQ(load_from_memcard2(0, 1, MC_FILE_NAME, dest.data(), MC_IMAGE_BYTES, &blocks_, &files_), 4);
}

// Loads intact images and compares them byte for byte, then damages the checksum or the file's
// status in one way per row. All of those must end in 6, with the card unmounted.
TEST_F(CardLayer, TheImagesTheGameWritesReadBack) {
    struct fixture {
        const char* what;
        u32 profiles;
        void (*damage)(CardLayer*);
        s32 result;
    };
    const fixture rows[] = {
        {"an empty card image", 0, nullptr, 0},
        {"three profiles", 3, nullptr, 0},
        {"eight profiles", 8, nullptr, 0},
        {"a bad checksum", 3,
         [](CardLayer* t) {
             std::string error;
             ASSERT_TRUE(content::damage_card_image(t->cards(), 0, 600, &error)) << error;
             card::set_root(t->cards());
         },
         6},
        {"a comment address of 1", 3, [](CardLayer* t) { t->change_status(0, [](CARDStat* s) { s->comment_addr = 1; }); }, 6},
        {"an icon address other than 64", 3, [](CardLayer* t) { t->change_status(0, [](CARDStat* s) { s->icon_addr = 128; }); }, 6},
        // Two icons put the data at 4160: the image would run past the file's 8192 bytes.
        {"a data offset too near the end", 3,
         [](CardLayer* t) {
             // The icons start at 64 and an RGB5A3 icon of 32 by 32 takes 2048 bytes, so a second
             // icon moves the data from 64 + 2048 = 2112 to 64 + 4096 = 4160.
             t->change_status(0, [](CARDStat* s) {
                 CARDSetIconFormat(s, 1, CARD_STAT_ICON_RGB5A3);
                 CARDSetIconSpeed(s, 1, CARD_STAT_SPEED_SLOW);
             });
         },
         6},
    };
    for (const fixture& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(slot_dir(0));
        const mc_data_image image = content::sample_card_image(row.profiles);
        write_image(0, image);
        if (row.damage) row.damage(this);
        std::vector<u8> got;
        ASSERT_EQ(load(0, &got), row.result);
        if (row.result == 0) {
            EXPECT_EQ(got, bytes_of(image));
            mc_data_image back;
            ASSERT_TRUE(read_data_image(got.data(), MC_IMAGE_BYTES, &back));
            u32 valid = 0;
            // Adds 1 for each profile whose valid word is exactly 1; the total must match the
            // number of profiles the sample was made with.
            for (const plyr_profile& p : back.profile) valid += p.valid == 1;
            EXPECT_EQ(valid, row.profiles);
        }
        EXPECT_FALSE(card::slot(0).mounted);
    }
}

// The save counterpart of the load table, with more checked after each row: whatever the result,
// the checksum is in the caller's bytes, the card is unmounted and the write block is freed.
TEST_F(CardLayer, SaveOutcomes) {
    struct save_row {
        const char* what;
        slot_holds holds;
        // 1 makes the file and fails with 4 if it is already there; 0 opens an existing one and
        // fails with 2 if it is not.
        s32 create;
        std::vector<inject> injections;
        s32 result;
    };
    // Some codes differ from the load's: a broken card at the free count gives 11 here but 4
    // there, and a wrong device during the creation gives 7 where one met at the start gives 10.
    const save_row rows[] = {
        {"creating the file", slot_holds::empty_card, 1, {}, 0},
        {"over the file", slot_holds::card_with_file, 0, {}, 0},
        {"no card", slot_holds::nothing, 1, {}, 1},
        {"no card at the free count", slot_holds::empty_card, 1, {{Call::free_blocks, CARD_RESULT_NOCARD}}, 1},
        {"card gone before the creation", slot_holds::empty_card, 1, {{Call::create, CARD_RESULT_NOCARD}}, 1},
        {"no card at the write", slot_holds::card_with_file, 0, {{Call::write, CARD_RESULT_NOCARD}}, 1},
        {"no card at the close", slot_holds::card_with_file, 0, {{Call::close, CARD_RESULT_NOCARD}}, 1},
        {"no file to open", slot_holds::empty_card, 0, {}, 2},
        {"no file at the attributes", slot_holds::empty_card, 1, {{Call::set_attributes, CARD_RESULT_NOFILE}}, 2},
        {"wrong device while creating", slot_holds::empty_card, 1, {{Call::create, CARD_RESULT_WRONGDEVICE}}, 7},
        {"a device that is no card", slot_holds::device, 1, {}, 10},
        {"no directory entry", slot_holds::empty_card, 1, {{Call::create, CARD_RESULT_NOENT}}, 5},
        {"insufficient space", slot_holds::empty_card, 1, {{Call::create, CARD_RESULT_INSSPACE}}, 5},
        {"the file exists", slot_holds::card_with_file, 1, {}, 4},
        {"input/output error at the write", slot_holds::card_with_file, 0, {{Call::write, CARD_RESULT_IOERROR}}, 4},
        {"the status cannot be set", slot_holds::card_with_file, 0, {{Call::set_status, CARD_RESULT_IOERROR}}, 4},
        {"broken at the free count", slot_holds::card_with_file, 0, {{Call::free_blocks, CARD_RESULT_BROKEN}}, 11},
        {"broken at the check", slot_holds::card_with_file, 0, {{Call::check, CARD_RESULT_BROKEN}}, 11},
        {"another market's encoding", slot_holds::card_with_file, 0, {{Call::mount, CARD_RESULT_ENCODING}}, 9},
        {"16 KB sectors", slot_holds::card_16k, 1, {}, 8},
        {"busy twice, then ready", slot_holds::card_with_file, 0, {{Call::write, CARD_RESULT_BUSY, 2}}, 0},
        {"busy for ever at the write", slot_holds::card_with_file, 0, {{Call::write, CARD_RESULT_BUSY, 0}}, 4},
    };
    // Five profiles, while prepare() puts only one on the card, so reading back this image proves
    // that the old data was replaced.
    const mc_data_image image = content::sample_card_image(5);
    for (const save_row& row : rows) {
        SCOPED_TRACE(row.what);
        card::test_reset();
        std::filesystem::remove_all(slot_dir(0));
        prepare(0, row.holds, 1);
        for (const inject& i : row.injections) card::test_inject(0, i.call, i.result, i.times);
        std::vector<u8> bytes = bytes_of(image);
        // Wiped so that the check after the save can pass only if the save itself has put the
        // checksum into these bytes.
        std::memset(bytes.data() + MC_CHECKSUM_OFFSET, 0, 4);
        u32 blocks = 77, files = 77;
        EXPECT_EQ(save_to_memcard2(0, 0, row.create, MC_FILE_NAME, bytes.data(), MC_IMAGE_BYTES, &blocks, &files),
                  row.result);
        EXPECT_EQ(image_checksum_ok(bytes.data()), 1) << "the checksum is written first, whatever follows";
        EXPECT_FALSE(card::slot(0).mounted) << "left unmounted";
        EXPECT_EQ(mc_data_buffer, nullptr) << "the write block is freed";
        card::test_reset();
        if (row.result != 0) continue;
        // 58 in both successful cases: a new file takes one of 59 blocks, and writing over the old
        // file takes no more.
        EXPECT_EQ(blocks, 58u);
        EXPECT_EQ(files, CARD_MAX_FILE - 1);
        std::vector<u8> got;
        ASSERT_EQ(load(0, &got), 0);
        EXPECT_EQ(got, bytes_of(image));
        mc_data_image back;
        bool sum_ok = false;
        std::string error;
        // A second reading, from the host folder and without the game's loader, so that a fault
        // shared by save and load would not go unseen.
        ASSERT_TRUE(content::read_card_image(root_.string(), 0, &back, &sum_ok, &error)) << error;
        card::set_root(root_.string());
        EXPECT_TRUE(sum_ok);
    }
    std::vector<u8> bytes = bytes_of(image);
    u32 blocks, files;
    // A card index below 0 and, in the next call, a mode of 2 are turned down with 4, as the load
    // does with its own bad arguments.
    EXPECT_EQ(save_to_memcard2(-1, 0, 1, MC_FILE_NAME, bytes.data(), MC_IMAGE_BYTES, &blocks, &files), 4);
    EXPECT_EQ(save_to_memcard2(1, 2, 1, MC_FILE_NAME, bytes.data(), MC_IMAGE_BYTES, &blocks, &files), 4);
}

// The delete returns 1 only when every step worked, the unmount included. A 0 therefore does not
// mean that the file is still there, as the last case shows.
TEST_F(CardLayer, DeletingTheFile) {
    prepare(0, slot_holds::card_with_file);
    EXPECT_EQ(gc_delete_file(0, MC_FILE_NAME), 1);
    // 2 and not 1: the card is still in the slot, only its file is missing.
    EXPECT_EQ(load(0), 2) << "gone";
    EXPECT_EQ(gc_delete_file(0, MC_FILE_NAME), 0) << "nothing to delete";
    EXPECT_FALSE(card::slot(0).mounted);
    EXPECT_EQ(gc_delete_file(1, MC_FILE_NAME), 0) << "no card";
    prepare(0, slot_holds::card_with_file);
    card::test_inject(0, Call::unmount, CARD_RESULT_IOERROR);
    EXPECT_EQ(gc_delete_file(0, MC_FILE_NAME), 0) << "deleted, but the unmount failed";
}

// Follows slot B through a card put in and pulled out. The update returns 1 when it handled a
// change and 0 otherwise, and the quick scan only notes a removal for the next update to deal
// with.
TEST_F(CardLayer, TheSlotWatchSeesCardsComeAndGo) {
    reset_all_storage_devices_status_structure();
    // Both slots start as known to be empty, which matches the folders, so the first update has
    // nothing to report.
    for (storage_status_rec& st : storage_status) st.state = 1;
    EXPECT_EQ(update_storage_status(), 0);
    EXPECT_EQ(last_card_state, 0u);

    // A card put in is read at the next presence scan.
    prepare(1, slot_holds::card_with_file, 3);
    EXPECT_EQ(update_storage_status(), 1);
    // One bit per slot: slot 1 is 1 << 1 = 2. force_removals below is built the same way.
    EXPECT_EQ(last_card_state, 2u);
    EXPECT_EQ(storage_status[1].state, 0);
    EXPECT_EQ(storage_status[1].profile_count, 3);
    EXPECT_EQ(storage_status[0].state, 1);
    EXPECT_EQ(update_storage_status(), 0) << "nothing new";

    // Pulled out: the quick scan marks it, the next presence scan handles it.
    std::filesystem::remove_all(slot_dir(1));
    gc_quick_card_scan();
    EXPECT_EQ(force_removals, 2u);
    // The quick scan has already dropped the slot's bit here, so the pending removal is known only
    // from force_removals until the update clears it and sets the slot to state 1.
    EXPECT_EQ(last_card_state, 0u);
    EXPECT_EQ(update_storage_status(), 1);
    EXPECT_EQ(force_removals, 0u);
    EXPECT_EQ(storage_status[1].state, 1);
    EXPECT_EQ(storage_status[1].profile_count, 0);
    // A wrong device, read with its message, is a scenario over the running game
    // (memcard_save_test.cpp).
}

// ---- the format, with its messages, over the running game ----

s32 g_format_result = -1;
// The format waits for the player's answers over many passes, so it needs a process of its own.
// The result goes to a global for the test to poll, and the process then sleeps for good and never
// returns.
f32 formatter() {
    g_format_result = gc_format_procedure(0);
    for (;;) qxproc_sleep(1000.0f);
}

// Runs the real start-up, because the format's messages are shown and answered through the main
// loop and the pad.
class Format : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        std::string templ = (std::filesystem::temp_directory_path() / "cardsXXXXXX").string();
        root_ = mkdtemp(templ.data());
        card::test_reset();
        card::set_root(root_.string());
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
    }
    void TearDown() override {
        // Messages and flags are globals and would carry over into the next test. The root is
        // cleared before the folder is removed, so the library is not left pointing at a folder
        // that is gone.
        clear_msg_list();
        mcard_msg_active = mcard_hault_msg_active = 0;
        f_writing_to_memcard = 0;
        card::test_reset();
        card::set_root("");
        std::filesystem::remove_all(root_);
        MainStartup::TearDown();
    }
    std::filesystem::path root_;
};

// The state at the end of one pass: the message shown, the write flag and whether slot A is
// mounted.
struct format_pass {
    u32 active, writing;
    bool mounted;
};

TEST_F(Format, AFailedFormatUnmountsBeforeAskingAndARetryFormats) {
    ASSERT_TRUE(card::format_folder((root_ / "card-a").string()));
    std::string error;
    ASSERT_TRUE(content::write_card_image(root_.string(), 0, content::sample_card_image(2), &error)) << error;
    card::set_root(root_.string());
    // Given once, so the first format fails and the retry goes through.
    card::test_inject(0, Call::format, CARD_RESULT_IOERROR);
    // A: yes to the format; A again: retry after the failure.
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n10 0 A\n12 0 -\n120 0 A\n122 0 -\n"));
    g_format_result = -1;
    create_qxproc_generic_bigstack(0x303C, 20, formatter, 0, nullptr);
    std::vector<format_pass> seen;
    // Stops at the first pass that leaves a result; the limit of 400 lies well past the second
    // press at 120.
    for (s32 i = 0; i < 400 && g_format_result < 0; ++i) {
        main_loop_pass();
        seen.push_back({mcard_msg_active, f_writing_to_memcard, card::slot(0).mounted});
    }
    ASSERT_EQ(g_format_result, 1);
    std::vector<u32> order;
    for (const format_pass& p : seen) {
        // Keeps a message only when it differs from the one before, so a run such as 19, 19, 20,
        // 20 becomes 19, 20.
        if (order.empty() || order.back() != p.active) order.push_back(p.active);
        if (p.active == 22) {
            EXPECT_FALSE(p.mounted) << "unmounted while the failure is shown";
        }
        if (p.active == 20) {
            EXPECT_EQ(p.writing, 1u);
        }
    }
    // The question, the work, the failure, the work again and the success. A pass without a
    // message between two of them would show up as a 0 and fail the comparison.
    EXPECT_EQ(order, (std::vector<u32>{19, 20, 22, 20, 21}));
    EXPECT_FALSE(card::slot(0).mounted);
    u32 blocks, files;
    u8 dest[MC_IMAGE_BYTES];
    // The card held a file with two profiles before; result 2 and all 59 blocks free show that the
    // format removed it.
    EXPECT_EQ(load_from_memcard2(0, 0, MC_FILE_NAME, dest, MC_IMAGE_BYTES, &blocks, &files), 2) << "formatted";
    EXPECT_EQ(blocks, 59u);
}

} // namespace
