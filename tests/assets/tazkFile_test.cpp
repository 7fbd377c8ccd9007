/*
 * Takes the file library's commands through their life: taken from a pool of sixteen, queued,
 * moved on by the tick, reported through a callback and given back with tazkFreeQ. The synchronous
 * calls draw on the same pool and queue, so they fail when the pool is empty or no queue is set.
 * Other tests cover drive errors, cancelling, a second start, reading lines and the sound
 * library's table of calls. The callbacks write to globals shared by the tests, so a test resets
 * them before counting.
 */
#include "assets/tazkFile.h"

#include "FileLibraryFixture.h"
#include "assets/filemgr.h"
#include "assets/quibSysCalls.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// What one completion callback was given. The result is unsigned, so a failure of -1 arrives as
// 0xFFFFFFFF; the argument is the value handed over with the command and tells the commands apart.
struct Call {
    u32 result;
    std::uintptr_t argument;
};
std::vector<Call> calls;
void record(u32 result, std::uintptr_t argument) {
    calls.push_back({result, argument});
}

int tick_errors = 0;
void count_tick_error() {
    ++tick_errors;
}

using TazkFile = FileLibrary;

TEST_F(TazkFile, PoolEmptyFailsEveryCallWithItsValueAndSaysSo) {
    std::vector<tazkFileCommand*> held;
    for (int i = 0; i < 16; ++i) {
        // A command stays out of the pool until tazkFreeQ, finished or not, so sixteen unfreed
        // opens empty it.
        tazkFileCommand* c = tazkOpenAsync("missing", "rb", nullptr, 0);
        ASSERT_NE(c, nullptr);
        held.push_back(c);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(tazkExist("x"), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "tazkFileCommandAlloc: Unable to allocate file command, pool empty.\n");
    testing::internal::CaptureStderr();
    unsigned char buf[4];
    EXPECT_EQ(tazkOpen("x", "rb"), nullptr);
    EXPECT_EQ(tazkClose(nullptr), 0);
    EXPECT_EQ(tazkReadEx(buf, 1, 4, nullptr, 10), -1);
    EXPECT_EQ(tazkSeek(nullptr, 0, 0), -1);
    EXPECT_EQ(tazkTell(nullptr), -1);
    EXPECT_EQ(tazkEof(nullptr), -1);
    EXPECT_EQ(tazkSize("x"), 0u);
    EXPECT_EQ(tazkOpenAsync("x", "rb", nullptr, 0), nullptr);
    testing::internal::GetCapturedStderr();
    tazkFreeQ(held.back());
    // One free command is enough for a synchronous call: the answer is now 0, no such file, where
    // the empty pool gave -1.
    EXPECT_EQ(tazkExist("x"), 0);
    for (tazkFileCommand* c : held)
        tazkFreeQ(c);
}

TEST_F(TazkFile, SixteenFilesAtMost) {
    disc.file("f.bin", 10);
    std::vector<tazkFile*> open;
    for (int i = 0; i < 16; ++i)
        open.push_back(tazkOpen("f.bin", "rb"));
    for (tazkFile* f : open)
        ASSERT_NE(f, nullptr);
    EXPECT_EQ(tazkOpen("f.bin", "rb"), nullptr);
    tazkClose(open[3]);
    tazkFile* again = tazkOpen("f.bin", "rb");
    // The closed slot is handed out again, so the loop below, which closes open[3], closes the new
    // file as well.
    EXPECT_EQ(again, open[3]);
    for (tazkFile* f : open)
        tazkClose(f);
}

TEST_F(TazkFile, ADriveErrorStopsTheTickUntilTheDriveIsGood) {
    auto bytes = disc.file("f.bin", 4096);
    tazkSetTickErrorCallback(count_tick_error);
    tick_errors = 0;
    tazkFile* f = tazkOpen("f.bin", "rb");
    alignas(32) static unsigned char buf[128];
    dvd_test_set_drive_status(5);
    tazkFileCommand* read = tazkReadAsync(buf, 128, 1, f, 10, nullptr, 0);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(tazkTick(), 1);
    EXPECT_EQ(tazkGetDiscErrorStatus(), 5);
    // Three ticks give four callbacks because queueing a read tries to start it at once, which
    // meets the bad drive too: 1 + 3 = 4.
    EXPECT_EQ(tick_errors, 4);
    EXPECT_EQ(read->state, TAZK_STATE_QUEUED);
    dvd_test_set_drive_status(7); // not an error
    EXPECT_EQ(tazkTick(), 0);
    EXPECT_EQ(tazkGetDiscErrorStatus(), 0);
    EXPECT_TRUE(tick_until_done(read));
    EXPECT_EQ(read->delivered, 128);
    EXPECT_EQ(std::memcmp(buf, bytes.data(), 128), 0);
    tazkFreeQ(read);

    // A read already in the drive waits there while the cover is open.
    read = tazkReadAsync(buf, 128, 1, f, 10, nullptr, 0);
    // With a good drive the call itself starts the read, with no tick between, so the error set
    // next finds it already in the drive.
    ASSERT_EQ(read->state, TAZK_STATE_IN_PROGRESS);
    dvd_test_set_drive_status(5);
    EXPECT_EQ(tazkTick(), 1);
    EXPECT_EQ(read->state, TAZK_STATE_IN_PROGRESS);
    dvd_test_set_drive_status(0);
    EXPECT_TRUE(tick_until_done(read));
    EXPECT_EQ(read->delivered, 128);
    tazkFreeQ(read);
    tazkClose(f);
}

TEST_F(TazkFile, CancellingTheReadInTheDriveLeavesTheQueueWhole) {
    auto bytes = disc.file("f.bin", 8192);
    tazkFile* f = tazkOpen("f.bin", "rb");
    // A second handle on the same file has its own position, so the read into b starts at byte 0
    // whatever becomes of the cancelled read on f.
    tazkFile* g = tazkOpen("f.bin", "rb");
    alignas(32) static unsigned char a[256], b[256], c[256];
    calls.clear();
    tazkFileCommand* head = tazkReadAsync(a, 256, 1, f, 10, record, 1);
    tazkFileCommand* next = tazkReadAsync(b, 256, 1, g, 10, record, 2);
    tazkFileCommand* queued = tazkReadAsync(c, 1, 100, f, 10, record, 3);
    ASSERT_EQ(head->state, TAZK_STATE_IN_PROGRESS);

    tazkCancelQ(head);
    EXPECT_TRUE(tazkCheckQ(head)) << "the drive's cancel completes before the call returns";
    EXPECT_EQ(tazkCheckQRead(head), -1);
    EXPECT_EQ(f->lastResult, -1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result, static_cast<u32>(-1));
    // The cancelled command has left the queue though the test still holds it: three commands
    // become two and the waiting read moves up to the head.
    EXPECT_EQ(tazkQueueGetCurrent()->head, next);
    EXPECT_EQ(tazkQueueGetCurrent()->count, 2);

    tazkCancelQ(queued); // not started: it never runs
    EXPECT_EQ(queued->state, TAZK_STATE_CANCELLED);
    EXPECT_TRUE(tazkCheckQ(queued));
    EXPECT_EQ(tazkQueueGetCurrent()->count, 1);

    ASSERT_TRUE(tick_until_done(next));
    EXPECT_EQ(next->delivered, 256);
    EXPECT_EQ(std::memcmp(b, bytes.data(), 256), 0);
    // One call for the cancelled head and one for next; the command cancelled before it started
    // made none.
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(tazkQueueGetCurrent()->count, 0);
    for (tazkFileCommand* cmd : {head, next, queued})
        tazkFreeQ(cmd);
    EXPECT_EQ(tazkReadEx(a, 1, 16, f, 10), 16) << "the cancelled file reads again";
    tazkClose(f);
    tazkClose(g);
}

TEST_F(TazkFile, AsyncProgressAndFreeWhenDone) {
    disc.file("f.bin", 8192);
    tazkFile* f = tazkOpen("f.bin", "rb");
    std::vector<unsigned char> buf(5000);
    calls.clear();
    // The odd address rules out a direct read, so the 4000 bytes go through the bounce buffer,
    // from blocks 0 and 1.
    tazkFileCommand* read = tazkReadAsync(buf.data() + 1, 1, 4000, f, 10, record, 7);
    EXPECT_EQ(tazkCheckQ(read), 0);
    EXPECT_EQ(tazkCheckQRead(read), 0);
    // Freeing an unfinished command does not cancel it: the read runs on and the callback still
    // gets its 4000. The pointer must not be used after this.
    tazkFreeQ(read); // given up before it is done
    tazkTick();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result, 4000u);
    EXPECT_EQ(calls[0].argument, 7u);
    EXPECT_EQ(tazkCheckQ(nullptr), 1);
    EXPECT_EQ(tazkCheckQRead(nullptr), 0);
    // The command went back to the pool: all 16 can be taken again.
    std::vector<tazkFileCommand*> all;
    for (int i = 0; i < 16; ++i)
        all.push_back(tazkSeekAsync(f, 0, 0, 10, nullptr, 0));
    for (tazkFileCommand* c : all)
        EXPECT_NE(c, nullptr);
    for (tazkFileCommand* c : all)
        tazkFreeQ(c);
    tazkClose(f);
}

// The sound library starts the file library each time it is started: a second start keeps the
// open file and the read under way, and later opens and reads complete. Without a queue no
// command is made at all (a synchronous call would wait for it for ever).
TEST_F(TazkFile, ASecondStartKeepsFilesAndCommandsAndLaterCallsComplete) {
    const auto bytes = disc.file("f.bin", 8192);
    disc.file("g.bin", 100);
    tazkFile* f = tazkOpen("f.bin", "rb");
    ASSERT_NE(f, nullptr);
    alignas(32) static unsigned char buf[4096];
    tazkFileCommand* read = tazkReadAsync(buf, 1, 4096, f, 10, nullptr, 0);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(tazkFileSystemInit(), 0);
    ASSERT_TRUE(tick_until_done(read));
    EXPECT_EQ(tazkCheckQRead(read), 4096);
    EXPECT_EQ(std::memcmp(buf, bytes.data(), 4096), 0);
    tazkFreeQ(read);
    tazkFileCommand* open = tazkOpenAsync("g.bin", "rb", nullptr, 0);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(tick_until_done(open));
    tazkFile* g = open->file;
    tazkFreeQ(open);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(tazkReadEx(buf, 1, 100, g, 10), 100);
    // f has read 4096 bytes by now, so these 16 come from offset 4096: its position outlived the
    // second start.
    EXPECT_EQ(tazkReadEx(buf, 1, 16, f, 10), 16);
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 4096, 16), 0);
    tazkClose(g);
    tazkClose(f);

    tazkQueueSetCurrent(nullptr);
    EXPECT_EQ(tazkOpen("g.bin", "rb"), nullptr);
    EXPECT_EQ(tazkExist("g.bin"), -1);
    EXPECT_EQ(tazkOpenAsync("g.bin", "rb", nullptr, 0), nullptr);
}

TEST_F(TazkFile, GetSStopsAfterTheFirstLineFeed) {
    auto path = disc.root() / "t.txt";
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("first line\nsecond\n", out);
    std::fclose(out);
    tazkFile* f = tazkOpen("t.txt", "rb");
    char line[64];
    EXPECT_STREQ(tazkGetS(line, sizeof line, f), "first line\n");
    // The line feed is kept in the text and counted: ten characters and the feed make 11.
    EXPECT_EQ(tazkTell(f), 11);
    EXPECT_STREQ(tazkGetS(line, sizeof line, f), "second\n");
    EXPECT_EQ(tazkGetS(line, sizeof line, f), nullptr);
    tazkClose(f);
}

TEST_F(TazkFile, TheSoundLibrarysTable) {
    EXPECT_EQ(filemgr_init(), 1);
    EXPECT_EQ(FileSystemItf, &g_SysCalls);
    EXPECT_EQ(g_SysCalls.mode, 1);
    EXPECT_EQ(g_SysCalls.read, &tazkReadFromVORQ);
    EXPECT_EQ(g_SysCalls.seek, &tazkSeekFromVORQ);
    EXPECT_EQ(g_SysCalls.exist, &tazkExist);
    EXPECT_EQ(g_SysCalls.freeQ, &tazkFreeQ);
    quibSetSysCalls(0);
    EXPECT_EQ(g_SysCalls.mode, 0);
    EXPECT_EQ(g_SysCalls.open, &tazkOpen);
    // The table is global, so mode 1, which filemgr_init left, is put back.
    quibSetSysCalls(1);
}

} // namespace
