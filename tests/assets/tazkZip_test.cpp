/*
 * Exercises archive members read as if they were files of their own. The fixture opens one disc
 * file, registers it with three rows, and hands the archive code a copy of the mode-1 call table
 * through which the archive is read. Reads and seeks are then checked against the archive's bytes
 * at the member's offset, both directly and through g_SysCalls in mode 2. The table has to be
 * filled and set before the archive is registered, and it is taken away again before the fixture
 * ends.
 */
#include "assets/tazkZip.h"

#include "FileLibraryFixture.h"
#include "assets/filemgr.h"
#include "sound/sound.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An archive "pack.arc" of 3 members on the disc, registered as "Pack", read through the mode-1
// calls.
struct TazkZip : FileLibrary {
    // The whole content of the archive; a member's byte n is compared with bytes[offset + n].
    std::vector<unsigned char> bytes;
    tazkFile* archive_file = nullptr;
    // A member of the fixture because the archive code is given its address, which has to stay
    // valid until TearDown. Being a copy, it keeps the mode-1 calls when g_SysCalls is switched to
    // mode 2.
    quibSysCallTable disc_calls{};
    // Name, size and offset, sorted by name for the search. alpha.bin covers archive bytes 2048 to
    // 2147; gamma.bin is empty and sits at the very end.
    const tazkZipEntry rows[3] = {
        {"alpha.bin", 100, 2048}, {"beta.dsp", 3000, 4096}, {"gamma.bin", 0, 8192}};

    void SetUp() override {
        FileLibrary::SetUp();
        ASSERT_EQ(tazkInitializePools(TAZK_POOL_FILES | TAZK_POOL_COMMANDS | TAZK_POOL_QUEUES |
                                      TAZK_POOL_ARCHIVES),
                  1);
        bytes = disc.file("pack.arc", 8192);
        archive_file = tazkOpen("pack.arc", "rb");
        ASSERT_NE(archive_file, nullptr);
        quibSetSysCalls(1);
        disc_calls = g_SysCalls;
        tazkZipSetCallTable(&disc_calls);
        ASSERT_NE(tazkZipRegisterArchive("Pack", archive_file, rows, 3), nullptr);
    }
    void TearDown() override {
        // Drops the pointer to disc_calls before the fixture is destroyed, then puts mode 1 back,
        // since g_SysCalls is shared by the tests.
        tazkZipSetCallTable(nullptr);
        quibSetSysCalls(1);
        FileLibrary::TearDown();
    }
};

TEST_F(TazkZip, NotEnabledByTheFileLibrarysStart) {
    // Starts the library with no pools asked for, so the archive pools requested in SetUp do not
    // count.
    tazkInitializePools(0);
    ASSERT_EQ(tazkFileSystemInit(), 0);
    EXPECT_FALSE(tazkZipPoolsExist());
    EXPECT_EQ(tazkZOpen("alpha.bin", "rb"), nullptr);
    EXPECT_EQ(g_SysCalls.open, &tazkOpen);
}

TEST_F(TazkZip, AMemberReadsSeeksAndEndsInsideItsArchive) {
    // The archive was registered as "Pack" and the row says alpha.bin: both halves of the name
    // match regardless of case.
    tazkFile* m = tazkZOpen("pack:ALPHA.bin", "rb");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->flags & TAZK_FILE_ARCHIVE_MEMBER);
    EXPECT_FALSE(m->flags & TAZK_FILE_DIRECT_OK) << "direct reads only with 'u' in the mode";
    unsigned char buf[256];
    EXPECT_EQ(tazkZRead(buf, 8, 10, m), 10);
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 2048, 80), 0);
    EXPECT_EQ(tazkZTell(m), 80);
    // 20 bytes remain: only whole items that fit before the member's end.
    EXPECT_EQ(tazkZRead(buf, 8, 10, m), 2);
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 2048 + 80, 16), 0);
    // Two items of 8 bytes took the position from 80 to 96, so 4 of the 100 bytes are left.
    EXPECT_EQ(tazkZRead(buf, 1, 100, m), 4);
    EXPECT_TRUE(m->flags & TAZK_FILE_EOF);
    EXPECT_EQ(tazkZRead(buf, 1, 100, m), 0);

    // An offset from the end is subtracted: 10 back from 100 gives 90.
    EXPECT_EQ(tazkZSeek(m, 10, 2), 0);
    EXPECT_EQ(tazkZTell(m), 90);
    // The member is 100 bytes long, so 101 is refused although the archive itself goes on.
    EXPECT_EQ(tazkZSeek(m, 101, 0), -1);
    EXPECT_EQ(tazkZTell(m), 90) << "a refused seek leaves the position";
    EXPECT_EQ(tazkZSeek(m, -5, 1), 0);
    EXPECT_EQ(tazkZRead(buf, 1, 10, m), 10);
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 2048 + 85, 10), 0);
    EXPECT_EQ(tazkZClose(m), 1);
    EXPECT_EQ(tazkZClose(m), 0) << "a record already returned";

    EXPECT_EQ(tazkZSize("beta.dsp"), 3000u);
    EXPECT_EQ(tazkZSize("gamma.bin"), 0u) << "not a sound file: the first archive is skipped";
    // With the archive named, the 0 is the row's own size.
    EXPECT_EQ(tazkZSize("pack:gamma.bin"), 0u);
    EXPECT_EQ(tazkZOpen("pack:delta.bin", "rb"), nullptr);
    // The archive file itself stays open and is not disturbed.
    EXPECT_EQ(tazkTell(archive_file), 0);
}

TEST_F(TazkZip, AsynchronousReadsAndSeeksOfAMember) {
    tazkFile* m = tazkZOpen("beta.dsp", "rbu");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->flags & TAZK_FILE_DIRECT_OK);
    tazkFileCommand* s = tazkZSeekAsync(m, 2900, 0, 10, nullptr, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(tick_until_done(s));
    EXPECT_EQ(s->operand1, 0);
    tazkFreeQ(s);
    // One past the size of 3000. The command still completes and carries the refusal in operand1;
    // the position stays at 2900, where the read below begins.
    tazkFileCommand* bad = tazkZSeekAsync(m, 3001, 0, 10, nullptr, 0);
    ASSERT_TRUE(tick_until_done(bad));
    EXPECT_EQ(bad->operand1, -1);
    tazkFreeQ(bad);

    alignas(32) static unsigned char buf[256];
    tazkFileCommand* r = tazkZReadAsync(buf, 1, 256, m, 10, nullptr, 0);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(tick_until_done(r));
    EXPECT_EQ(m->lastResult, 100);
    EXPECT_EQ(tazkCheckQRead(r), 100) << "the read stops at the member's end";
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 4096 + 2900, 100), 0);
    EXPECT_EQ(tazkZTell(m), 3000);
    tazkFreeQ(r);
    tazkZClose(m);
}

TEST_F(TazkZip, TheSearchFindsEveryRowOfASortedDirectory) {
    std::vector<std::string> names;
    for (int i = 0; i < 37; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%d.bin", 100 + i);
        names.push_back(name);
    }
    // Rows point into the strings of names, so names must be complete first: growing it afterwards
    // could move the characters.
    std::vector<tazkZipEntry> entries;
    for (const std::string& n : names)
        entries.push_back({n.c_str(), 1, 0});
    tazkZipArchive a{};
    a.entries = entries.data();
    // An empty directory, the smallest sizes and a larger odd one, so the halving meets its edge
    // cases. The names m100 to m136 have equal length and are therefore already in order.
    for (u32 count : {0u, 1u, 2u, 3u, 37u}) {
        a.count = count;
        for (u32 i = 0; i < count; ++i)
            EXPECT_EQ(tazkZipArchiveEntrySearch(&a, names[i].c_str()), static_cast<s32>(i));
        EXPECT_EQ(tazkZipArchiveEntrySearch(&a, "M100.BIN"), count ? 0 : -1);
        EXPECT_EQ(tazkZipArchiveEntrySearch(&a, "zzz"), -1);
    }
}

TEST_F(TazkZip, ModeTwoRoutesMembersThroughTheTable) {
    quibSetSysCalls(0);
    quibSetSysCalls(2);
    EXPECT_EQ(g_SysCalls.mode, 2);
    EXPECT_EQ(g_SysCalls.exist, &tazkExist) << "mode 1 filled first";
    EXPECT_EQ(g_SysCalls.open, &tazkZOpen);
    EXPECT_EQ(g_SysCalls.read, &tazkZRead);
    EXPECT_EQ(g_SysCalls.size, &tazkZSize);
    EXPECT_EQ(g_SysCalls.seekAsync, &tazkZSeekAsync);
    EXPECT_EQ(g_SysCalls.eof, &tazkEof);
    tazkFile* m = g_SysCalls.open("pack:alpha.bin", "rb");
    unsigned char buf[4];
    EXPECT_EQ(g_SysCalls.read(buf, 1, 4, m), 4);
    EXPECT_EQ(g_SysCalls.close(m), 1);
}

TEST_F(TazkZip, TheSoundLibrarysStartPublishesTheTable) {
    // Cleared first, so the pointer found afterwards can only have been set by init_sounds.
    FileSystemItf = nullptr;
    init_sounds();
    EXPECT_EQ(FileSystemItf, &g_SysCalls);
}

} // namespace
