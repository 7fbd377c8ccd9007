/*
 * Checks how a read reaches the disc: straight into the caller's memory when the drive can take
 * it, otherwise through a bounce buffer holding one 2048-byte block of the file. Most read tests
 * open a file, seek, read, and compare the bytes and the position; several also look at the disc's
 * read log, whose counters are reset after the seek so that entry 0 belongs to the read under
 * test. The rest cover seeking, drive faults and the normalising of names that open, exist and
 * size apply before they look on the disc.
 */
#include "assets/tazkPlatform.h"

#include "FileLibraryFixture.h"

#include <cstring>
#include <string>

namespace {

using TazkRead = FileLibrary;

TEST_F(TazkRead, ABounceReadAcrossTwoBlocksThenOneInsideTheBufferedBlock) {
    auto bytes = disc.file("f.bin", 6000);
    tazkFile* f = tazkOpen("f.bin", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(tazkSeek(f, 2040, 0), 0);
    dvd::disc_reset_counters();
    unsigned char buf[100];
    // 2040 + 100 = 2140 crosses the block edge at 2048: 8 bytes come from block 0 and 92 from
    // block 1, hence two disc reads.
    EXPECT_EQ(tazkReadEx(buf, 1, 100, f, 10), 100);
    ASSERT_EQ(dvd::disc_reads_issued(), 2u);
    EXPECT_EQ(dvd::disc_read_log()[0].offset, 0u);
    EXPECT_EQ(dvd::disc_read_log()[1].offset, 2048u);
    EXPECT_EQ(dvd::disc_read_log()[1].length, 2048u);
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 2040, 100), 0);
    EXPECT_EQ(tazkTell(f), 2140);

    unsigned char more[8];
    EXPECT_EQ(tazkReadEx(more, 1, 8, f, 10), 8);
    EXPECT_EQ(dvd::disc_reads_issued(), 2u) << "block 1 is still in the bounce buffer";
    EXPECT_EQ(std::memcmp(more, bytes.data() + 2140, 8), 0);
    tazkClose(f);
}

TEST_F(TazkRead, DirectReadsOnlyWhenTheDriveTakesThemAsTheyAre) {
    auto bytes = disc.file("f.bin", 4096);
    alignas(32) static unsigned char buf[256];
    // A direct read needs a destination aligned to 32 bytes, a size that is a multiple of 32 and a
    // position that is a multiple of 4; each false case breaks one of these. Every request stays
    // inside one block, so the bounce path also issues a single read.
    struct Case {
        std::size_t dest_offset;
        u32 size;
        u32 position;
        bool direct;
    } cases[] = {
        {0, 64, 8, true}, {0, 64, 6, false},   {1, 64, 8, false},    {0, 60, 8, false},
        {0, 96, 0, true}, {0, 64, 2052, true}, {0, 64, 2050, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dest_offset << " " << c.size << " " << c.position);
        tazkFile* f = tazkOpen("f.bin", "rb");
        ASSERT_EQ(tazkSeek(f, static_cast<s32>(c.position), 0), 0);
        dvd::disc_reset_counters();
        std::memset(buf, 0, sizeof buf);
        EXPECT_EQ(tazkReadEx(buf + c.dest_offset, 1, c.size, f, 10), static_cast<s32>(c.size));
        EXPECT_EQ(std::memcmp(buf + c.dest_offset, bytes.data() + c.position, c.size), 0);
        ASSERT_EQ(dvd::disc_reads_issued(), 1u);
        const dvd::ReadRecord r = dvd::disc_read_log()[0];
        if (c.direct) {
            EXPECT_EQ(r.offset, c.position);
            EXPECT_EQ(r.length, c.size);
            EXPECT_EQ(f->bufferedBlock, -1) << "a direct read leaves the bounce buffer alone";
        } else {
            // The whole block is fetched: position 2050 gives 2050 / 2048 * 2048 = 2048, and
            // position 6 gives 0.
            EXPECT_EQ(r.offset, c.position / 2048 * 2048);
            EXPECT_EQ(r.length, 2048u);
        }
        tazkClose(f);
    }
}

// An aligned read asking for more than remains delivers the rest and reaches the end, as a
// read through the bounce buffer does; the next read delivers nothing.
TEST_F(TazkRead, ADirectReadPastTheEndDeliversWhatRemains) {
  struct Case {
    u32 length;
    u32 position;
    bool direct;  // a 4-byte aligned tail that a 32-byte request would carry past the drive's limit
  } cases[] = {{4100, 4000, true}, {4096, 4000, true}, {4096, 4092, false}, {100, 0, true}};
  alignas(32) static unsigned char buf[512];
  // What remains is rounded up to 32 for the drive. With 4100 bytes at 4000, 100 becomes 128 and
  // ends at 4128, which is 4100 rounded up to 32. With 4096 bytes at 4092, 4 becomes 32 and would
  // end at 4124, past a length that is already a multiple of 32, so that case is not direct.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " at " << c.position);
    auto bytes = disc.file("f.bin", c.length);
    tazkFile* f = tazkOpen("f.bin", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(tazkSeek(f, static_cast<s32>(c.position), 0), 0);
    dvd::disc_reset_counters();
    // The rounding may write padding after the delivered bytes, so the check below looks at
    // buf[256], the first byte outside the 256 asked for.
    std::memset(buf, 0xEE, sizeof buf);
    const u32 rest = c.length - c.position;
    EXPECT_EQ(tazkReadEx(buf, 1, 256, f, 10), static_cast<s32>(rest));
    EXPECT_EQ(std::memcmp(buf, bytes.data() + c.position, rest), 0);
    EXPECT_TRUE(f->flags & TAZK_FILE_EOF);
    EXPECT_EQ(tazkTell(f), static_cast<s32>(c.length));
    EXPECT_EQ(buf[256], 0xEE) << "nothing written past the request";
    ASSERT_GE(dvd::disc_reads_issued(), 1u);
    if (c.direct) {
      EXPECT_EQ(dvd::disc_read_log()[0].offset, c.position);
      EXPECT_EQ(dvd::disc_read_log()[0].length, (rest + 31) / 32 * 32);
    }
    EXPECT_EQ(tazkReadEx(buf, 1, 256, f, 10), 0);
    tazkClose(f);
  }
}

TEST_F(TazkRead, TheLastBlockIsReadPaddedAndTheEndStopsTheRead) {
    auto bytes = disc.file("f.bin", 4100);
    tazkFile* f = tazkOpen("f.bin", "rb");
    ASSERT_EQ(tazkSeek(f, 4000, 0), 0);
    dvd::disc_reset_counters();
    unsigned char buf[200];
    // Block 1 gives bytes 4000 to 4095, which is 96, and block 2 the last 4, so 100 of the 200
    // arrive.
    EXPECT_EQ(tazkReadEx(buf, 1, 200, f, 10), 100);
    ASSERT_EQ(dvd::disc_reads_issued(), 2u);
    EXPECT_EQ(dvd::disc_read_log()[1].offset, 4096u);
    EXPECT_EQ(dvd::disc_read_log()[1].length, 32u) << "4 bytes, raised to 32";
    EXPECT_EQ(f->bufferedBytes, 4u) << "the excess is not part of the block";
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 4000, 100), 0);
    EXPECT_TRUE(f->flags & TAZK_FILE_EOF);
    EXPECT_EQ(tazkEof(f), 1);
    EXPECT_EQ(tazkReadEx(buf, 1, 10, f, 10), 0);
    EXPECT_EQ(dvd::disc_reads_issued(), 2u);
    EXPECT_EQ(tazkReadEx(buf, 4, 0, f, 10), 0);
    tazkClose(f);
}

TEST_F(TazkRead, ManyBlocksAndWholeItems) {
    auto bytes = disc.file("f.bin", 10000);
    tazkFile* f = tazkOpen("f.bin", "rb");
    ASSERT_EQ(tazkSeek(f, 3, 0), 0);
    std::vector<unsigned char> buf(9000);
    // The result counts items, not bytes. Starting at 3, 900 items of 10 bytes end before 9003,
    // which leaves 10000 - 9003 = 997 bytes, or 142 whole items of 7.
    EXPECT_EQ(tazkReadEx(buf.data(), 10, 900, f, 10), 900);
    EXPECT_EQ(std::memcmp(buf.data(), bytes.data() + 3, 9000), 0);
    EXPECT_EQ(tazkReadEx(buf.data(), 7, 1000, f, 10), 997 / 7) << "997 bytes remain: whole items";
    tazkClose(f);
}

TEST_F(TazkRead, DriveRefusalAndShortReads) {
    disc.file("f.bin", 8192);
    tazkFile* f = tazkOpen("f.bin", "rb");
    alignas(32) static unsigned char buf[4096];
    // The fault hits the next disc read and is then spent, so it is set again before each failing
    // read.
    dvd::disc_fail_read(1, dvd::ReadFault::refuse);
    EXPECT_EQ(tazkReadEx(buf, 1, 64, f, 10), 0) << "a refused read delivers nothing";
    EXPECT_EQ(f->lastResult, 0);
    EXPECT_EQ(tazkTell(f), 0);

    dvd::disc_fail_read(1, dvd::ReadFault::short_read, 40);
    EXPECT_EQ(tazkReadEx(buf, 1, 64, f, 10), 40) << "direct";
    EXPECT_EQ(tazkTell(f), 40);

    dvd::disc_fail_read(1, dvd::ReadFault::short_read, 100);
    // The position is 40 and block 0 came back with 100 bytes, so 100 - 40 = 60 are delivered and
    // the read stops there.
    EXPECT_EQ(tazkReadEx(buf + 1, 1, 3000, f, 10), 60) << "bounce: block 0 came back short";
    EXPECT_EQ(f->bufferedBlock, -1) << "a short block is read again next time";
    EXPECT_EQ(tazkReadEx(buf + 1, 1, 3000, f, 10), 3000);
    tazkClose(f);
}

TEST_F(TazkRead, SeekOriginsAndRefusedPositions) {
    disc.file("f.bin", 4100);
    tazkFile* f = tazkOpen("f.bin", "rb");
    // Origin 0 counts from the start, 1 from the position, and 2 back from the end, so {10, 2}
    // gives 4100 - 10 = 4090 and {-1, 2} would be 4101, which is refused. The end itself is a
    // valid position and sets the end flag. An unknown origin, such as 5, returns 0 and moves
    // nothing; a refused seek returns -1 and leaves the position at 100.
    struct Case {
        s32 offset, origin, result;
        u32 position;
        bool eof;
    } cases[] = {
        {0, 0, 0, 0, false},        {50, 1, 0, 150, false},    {0, 2, 0, 4100, true},
        {10, 2, 0, 4090, false},    {4100, 0, 0, 4100, true},  {9, 5, 0, 100, false},
        {4101, 0, -1, 100, false},  {-101, 1, -1, 100, false}, {-1, 2, -1, 100, false},
        {-4000, 0, -1, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " " << c.origin);
        // Gives each case the same start and clears an end flag set by the case before.
        ASSERT_EQ(tazkSeek(f, 100, 0), 0);
        EXPECT_EQ(tazkSeek(f, c.offset, c.origin), c.result);
        EXPECT_EQ(static_cast<u32>(tazkTell(f)), c.position);
        EXPECT_EQ((f->flags & TAZK_FILE_EOF) != 0, c.eof);
    }
    // After a refused seek a read goes on from the old position.
    ASSERT_EQ(tazkSeek(f, 0, 2), 0);
    EXPECT_EQ(tazkSeek(f, 20, 1), -1);
    unsigned char buf[8];
    EXPECT_EQ(tazkReadEx(buf, 1, 8, f, 10), 0);
    EXPECT_EQ(dvd::disc_reads_issued(), 0u);
    tazkClose(f);
}

TEST(TazkNames, Normalising) {
    // Blanks at both ends are dropped, those inside become underscores and letters become lower
    // case. In the cases holding .rtd or .pss, everything from the first dot after any leading
    // dots gives way to .gtd or .avi, so "..a.b.RTD" becomes "..a.gtd". A name of blanks alone
    // succeeds and comes out empty.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Data/Bank File.RTD ", "data/bank_file.gtd"},
        {"intro.pss", "intro.avi"},
        {"\t A B\tc \r\n", "a_b_c"},
        {" \t ", ""},
        {"./x.rtd", "./x.gtd"},
        {"..a.b.RTD", "..a.gtd"},
        {"snd/x.rtdpss", "snd/x.gtd"},
        {"movie.PSS.bak", "movie.avi"},
        {"artgc/plain.ssf", "artgc/plain.ssf"},
    };
    char out[TAZK_NAME_SIZE];
    for (const Case& c : cases) {
        EXPECT_EQ(tazkNormaliseName(c.in, out), TRUE) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    std::string longest(255, 'a'), too_long(256, 'a');
    EXPECT_EQ(tazkNormaliseName(longest.c_str(), out), TRUE);
    EXPECT_EQ(tazkNormaliseName(too_long.c_str(), out), FALSE);
    // The limit of 255 characters applies after trimming: these 257 pass, while 256 letters do
    // not.
    EXPECT_EQ(tazkNormaliseName((" " + longest + " ").c_str(), out), TRUE);
}

TEST_F(TazkRead, OpenAndExistSeeTheNormalisedName) {
    disc.file("data/bank_file.gtd", 300);
    tazkFile* f = tazkOpen("Data/Bank File.RTD ", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "data/bank_file.gtd");
    EXPECT_EQ(f->length, 300u);
    tazkClose(f);
    EXPECT_EQ(tazkExist("Data/Bank File.RTD "), 1);
    EXPECT_EQ(tazkExist("data/other.gtd"), 0);
    EXPECT_EQ(tazkSize("DATA/BANK FILE.rtd"), 300u);
    EXPECT_EQ(tazkSize("nothing"), 0u);
    // A name of 305 characters cannot be normalised, and open reports that as null, just as it
    // does a failure to get a command.
    std::string too_long = "data/" + std::string(300, 'x');
    EXPECT_EQ(tazkOpen(too_long.c_str(), "rb"), nullptr);
}

} // namespace
