// Writes that a crash cannot half-do, and the reset that waits for them.
#include "tests/platform/card/TempCards.h"

#include "kernel/gcutils.h"
#include "persist/mcardmsg.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSTime.h"
#include "platform/os/ResetButton.h"
#include "platform/pad/PadHost.h"
#include "platform/vi/ViRetrace.h"
#include "tests/support/ResetWatch.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

using CardWrite = TempCards;

// The hook is a plain function pointer with no context argument, so what it sees is handed to the
// tests through these globals.
std::string g_temp_seen;
bool g_watch_seen = false;
// Returning false gives up the change before the rename, and the card call then answers IOERROR;
// returning true lets it go on.
bool stop_before_rename(const char* temp) {
    g_temp_seen = temp;
    g_watch_seen = card::write_under_way();
    return false;
}
bool die_before_rename(const char*) {
    // SIGKILL cannot be caught, so no destructor or cleanup runs, just as in a real crash. The
    // return only satisfies the signature.
    raise(SIGKILL);
    return true;
}

std::vector<u8> read_all(CARDFileInfo* info, u32 n) {
    std::vector<u8> bytes(n, 0);
    EXPECT_EQ(CARDRead(info, bytes.data(), s32(n), 0), CARD_RESULT_READY);
    return bytes;
}

TEST_F(CardWrite, AWriteStoppedBeforeTheRenameLeavesTheOldData) {
    insert_and_mount(CARD_SLOT_A);
    CARDFileInfo info = make_file(CARD_SLOT_A, "ZRVX", 1, 0x11);
    const std::vector<u8> fresh(8192, 0x22);
    const auto old_bytes = std::vector<u8>(8192, 0x11);

    // Stopped in this process: the call fails, the temporary file is complete and left.
    card::set_before_rename_hook(stop_before_rename);
    EXPECT_FALSE(card::write_under_way());
    EXPECT_EQ(CARDWrite(&info, fresh.data(), 8192, 0), CARD_RESULT_IOERROR);
    EXPECT_TRUE(g_watch_seen) << "the write watch is up during the write";
    EXPECT_FALSE(card::write_under_way());
    ASSERT_TRUE(fs::exists(g_temp_seen));
    // A rename replaces a file in one step only within one file system, so the temporary file has
    // to lie beside its target.
    EXPECT_EQ(fs::path(g_temp_seen).parent_path(), slot_dir(CARD_SLOT_A));
    // The whole 8192-byte block plus 128 bytes, 8320 in all, is on disk before the hook runs.
    EXPECT_EQ(fs::file_size(g_temp_seen), 128u + 8192u);
    EXPECT_EQ(read_all(&info, 8192), old_bytes);
    card::set_before_rename_hook(nullptr);

    // Killed in another process in the middle of the write.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child has a copy of the mounted card and the open file, so it can write at once. Its
    // hook is set after the fork and leaves the parent's cleared.
    if (pid == 0) {
        card::set_before_rename_hook(die_before_rename);
        CARDWrite(&info, fresh.data(), 8192, 0);
        // Should the kill fail, the child must leave here without running the rest of the test;
        // its normal exit then fails the WIFSIGNALED check.
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(read_all(&info, 8192), old_bytes);

    // The next mount clears what the crashes left; writing then works as ever.
    ASSERT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_READY);
    // With start position 0, rfind looks only at the beginning of the name and gives 0 just for
    // names that start with .tmp-.
    for (const auto& e : fs::directory_iterator(slot_dir(CARD_SLOT_A)))
        EXPECT_NE(e.path().filename().string().rfind(".tmp-", 0), 0u) << e.path();
    ASSERT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &info), CARD_RESULT_READY);
    EXPECT_EQ(read_all(&info, 8192), old_bytes);
    ASSERT_EQ(CARDWrite(&info, fresh.data(), 8192, 0), CARD_RESULT_READY);
    EXPECT_EQ(read_all(&info, 8192), fresh);
}

// Runs each change up to the rename hook, which records whether the watch was up and then stops
// it. Format has to stay last in the table, because even a stopped format leaves the card unusable
// for the others.
TEST_F(CardWrite, EveryChangeOfACardGoesThroughTheWatch) {
    insert_and_mount(CARD_SLOT_A);
    CARDFileInfo info = make_file(CARD_SLOT_A, "ZRVX");
    card::set_before_rename_hook(stop_before_rename);
    CARDStat stat{};
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, info.fileNo, &stat), CARD_RESULT_READY);
    struct Case {
        const char* name;
        s32 (*call)(CARDFileInfo* info, CARDStat* stat);
    };
    const Case cases[] = {
        {"create",
         [](CARDFileInfo*, CARDStat*) {
             CARDFileInfo other;
             return CARDCreate(CARD_SLOT_A, "NEW", 8192, &other);
         }},
        {"set status",
         [](CARDFileInfo* i, CARDStat* s) { return CARDSetStatus(CARD_SLOT_A, i->fileNo, s); }},
        {"set attributes",
         [](CARDFileInfo* i, CARDStat*) { return CARDSetAttributes(CARD_SLOT_A, i->fileNo, 4); }},
        {"format", [](CARDFileInfo*, CARDStat*) { return CARDFormat(CARD_SLOT_A); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the true left by the one before would hide a change that skips
        // the hook.
        g_watch_seen = false;
        EXPECT_EQ(c.call(&info, &stat), CARD_RESULT_IOERROR);
        EXPECT_TRUE(g_watch_seen);
        EXPECT_FALSE(card::write_under_way());
    }
    // The format stopped at its last step leaves an unformatted card, not the old files.
    card::set_before_rename_hook(nullptr);
    ASSERT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_BROKEN);
    // A card that mounts as BROKEN can still be formatted, and the file from before is then gone.
    EXPECT_EQ(CARDFormat(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &info), CARD_RESULT_NOFILE);
}

// The reset watch of the kernel, as its own tests drive it.
class CardResetWatch : public TempCards {
  protected:
    void SetUp() override {
        TempCards::SetUp();
        start_test_reset_watch();
    }
    // Undoes SetUp in reverse: the watch stops before the cards folder is removed.
    void TearDown() override {
        stop_test_reset_watch();
        TempCards::TearDown();
    }
};

// Starts at -1 so that a hook that never ran is not taken for the answer 0.
s32 g_requested_during_write = -1;
// Plays a whole press and release, one period down and four up, while the new data still waits for
// its rename. Returning true then lets the write finish.
bool press_reset_mid_write(const char*) {
    for (const BOOL down : {TRUE, FALSE, FALSE, FALSE, FALSE})
        reset_watch_period(down);
    g_requested_during_write = check_gc_reset();
    return true;
}

TEST_F(CardResetWatch, AResetPressedDuringACardWriteWaitsForIt) {
    insert_and_mount(CARD_SLOT_A);
    CARDFileInfo info = make_file(CARD_SLOT_A, "ZRVX");
    card::set_before_rename_hook(press_reset_mid_write);
    const std::vector<u8> fresh(8192, 0x33);
    ASSERT_EQ(CARDWrite(&info, fresh.data(), 8192, 0), CARD_RESULT_READY);
    EXPECT_EQ(g_requested_during_write, 0) << "no reset while the file is being replaced";
    // One more period with the button up is enough: the press made during the write was held back,
    // not lost.
    reset_watch_period(FALSE);
    EXPECT_EQ(check_gc_reset(), 1) << "the first alarm after the write resets";
    // The watch only raises the request; OSReset is not reached until handle_reset_switch acts on
    // it, which takes the count from 0 to 1.
    EXPECT_EQ(OSResetLastRequest().count, 0u);
    handle_reset_switch();
    EXPECT_EQ(OSResetLastRequest().count, 1u);
}

} // namespace
