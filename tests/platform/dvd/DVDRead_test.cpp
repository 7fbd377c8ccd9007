/*
 * Checks how disc reads are accepted, delivered, cancelled and failed, against a temporary disc
 * holding one 5000-byte file. The fixture opens that file and clears the shared completion record
 * before each test. An asynchronous read is queued first; its data and callback arrive when
 * dvd_deliver_completions runs, while DVDCancel runs the callback itself. on_done records what the
 * callback saw, and the tests compare that record and the buffer with the bytes written to the
 * file. The last test covers the read made at once, which returns its result directly.
 */
#include "platform/dvd/DVDRead.h"

#include "platform/dvd/DVDFs.h"
#include "TempDisc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Completion {
  int calls = 0;
  s32 result = 0;
  s32 status = 0;
};
Completion completion;

void on_done(s32 result, DVDFileInfo* info) {
  ++completion.calls;
  completion.result = result;
  // Sampled inside the callback, so a test checks the status the block had at that moment and not
  // a later one.
  completion.status = DVDGetCommandBlockStatus(&info->cb);
}

struct DVDRead : ::testing::Test {
  TempDisc disc;
  // Needs disc declared above it, because the initialiser writes through it. 5000 is 156 blocks of
  // 32 bytes plus 8, so the file ends inside the block that starts at 4992.
  std::vector<unsigned char> bytes = disc.file("f.bin", 5000);
  DVDFileInfo info{};
  alignas(32) unsigned char buf[8192];

  void SetUp() override {
    completion = {};
    // Marks bytes that no read has touched. The file's byte 0 is 0, so a read delivered from
    // offset 0 would change buf[0].
    std::memset(buf, 0xEE, sizeof buf);
    ASSERT_TRUE(DVDOpen("f.bin", &info));
  }
  void TearDown() override { DVDClose(&info); }
};

TEST_F(DVDRead, CompletesOnlyAtTheFixedPoint) {
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 64, 8, on_done, 2));
  EXPECT_EQ(completion.calls, 0);
  EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_COMMAND_BUSY);
  EXPECT_EQ(buf[0], 0xEE) << "nothing arrives before the completion";
  dvd_deliver_completions();
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.result, 64);
  EXPECT_EQ(completion.status, DVD_COMMAND_END);
  EXPECT_EQ(std::memcmp(buf, bytes.data() + 8, 64), 0);
}

TEST_F(DVDRead, TheDrivesAlignmentRules) {
  // An accepted read may end at most at 5024, the file size rounded up to 32: 4992 + 32 just fits,
  // while 4996 + 32 = 5028 does not. The other refusals come from offset 6, address offset 16,
  // length 48 and a negative offset.
  struct Case {
    std::size_t addr_offset;
    s32 length;
    s32 offset;
    bool accepted;
  } cases[] = {
      {0, 64, 8, true},      {0, 64, 6, false},    {16, 64, 8, false}, {0, 48, 8, false},
      {0, 0, 0, true},       {0, 5024, 0, true},   // the last 24 bytes pad the file to 32
      {0, 5056, 0, false},   {0, 32, 4992, true},  {0, 32, 4996, false}, {0, 32, -4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.addr_offset << " " << c.length << " " << c.offset);
    EXPECT_EQ(DVDReadAsyncPrio(&info, buf + c.addr_offset, c.length, c.offset, on_done, 2),
              c.accepted ? TRUE : FALSE);
    dvd_deliver_completions();
  }
}

TEST_F(DVDRead, BytesPastTheEndReadAsZero) {
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 32, 4992, on_done, 2));
  dvd_deliver_completions();
  EXPECT_EQ(completion.result, 32);
  EXPECT_EQ(std::memcmp(buf, bytes.data() + 4992, 8), 0);
  // SetUp filled these bytes with 0xEE, so zeros here were written by the read.
  for (int i = 8; i < 32; ++i) EXPECT_EQ(buf[i], 0);
}

TEST_F(DVDRead, CancelCompletesBeforeItReturns) {
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 64, 0, on_done, 2));
  EXPECT_EQ(DVDCancel(&info.cb), 0);
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.result, DVD_RESULT_CANCELED);
  EXPECT_EQ(completion.status, DVD_COMMAND_CANCELED);
  dvd_deliver_completions();
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_EQ(DVDCancel(&info.cb), 0) << "cancelling an idle block does nothing";
  EXPECT_EQ(completion.calls, 1);
}

TEST_F(DVDRead, ADriveErrorHoldsTheReadsBack) {
  for (s32 status : {-1, 4, 5, 6, 11}) {
    SCOPED_TRACE(status);
    completion = {};
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 64, 0, on_done, 2));
    // The read is queued while the drive is still good, so the error must hold back a pending
    // completion without dropping it: the callback count stays 0 and reaches 1 once the status is
    // 0 again.
    dvd_test_set_drive_status(status);
    dvd_deliver_completions();
    EXPECT_EQ(completion.calls, 0);
    dvd_test_set_drive_status(0);
    dvd_deliver_completions();
    EXPECT_EQ(completion.calls, 1);
  }
}

TEST_F(DVDRead, InjectedFaults) {
  dvd::disc_fail_read(1, dvd::ReadFault::refuse);
  EXPECT_FALSE(DVDReadAsyncPrio(&info, buf, 64, 0, on_done, 2));
  EXPECT_EQ(dvd::disc_reads_issued(), 0u);

  // The count starts at this call: the next read completes in full and the one after it delivers
  // 40 bytes.
  dvd::disc_fail_read(2, dvd::ReadFault::short_read, 40);
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 64, 0, on_done, 2));
  dvd_deliver_completions();
  EXPECT_EQ(completion.result, 64);
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 64, 0, on_done, 2));
  dvd_deliver_completions();
  EXPECT_EQ(completion.result, 40);
  EXPECT_EQ(info.cb.transferredSize, 40u);

  dvd::disc_fail_read(1, dvd::ReadFault::fail);
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 64, 0, on_done, 2));
  dvd_deliver_completions();
  EXPECT_EQ(completion.result, DVD_RESULT_FATAL);
  EXPECT_EQ(completion.status, DVD_COMMAND_FATAL);
  EXPECT_EQ(DVDGetDriveStatus(), -1) << "a disc that cannot be read leaves the drive fatal";
}

TEST_F(DVDRead, ReadsIssuedByACompletionArriveInTheSamePass) {
  // A lambda without captures converts to the plain callback pointer, so it reaches the file and
  // the buffer through statics.
  static DVDFileInfo* file;
  static unsigned char* second;
  file = &info;
  second = buf + 4096;
  auto chain = +[](s32, DVDFileInfo*) {
    ++completion.calls;
    DVDReadAsyncPrio(file, second, 32, 32, on_done, 2);
  };
  ASSERT_TRUE(DVDReadAsyncPrio(&info, buf, 32, 0, chain, 2));
  dvd_deliver_completions();
  EXPECT_EQ(completion.calls, 2);
  EXPECT_EQ(std::memcmp(buf + 4096, bytes.data() + 32, 32), 0);
}

}  // namespace

namespace {

// The read made at once (the movie kit's): the same rules, the drive's state and the test faults.
TEST_F(DVDRead, AReadMadeAtOnceFollowsTheDrive) {
  EXPECT_EQ(DVDReadPrio(&info, buf, 64, 8, 2), 64);
  EXPECT_EQ(std::memcmp(buf, bytes.data() + 8, 64), 0);
  EXPECT_EQ(completion.calls, 0) << "no completion routine";
  EXPECT_EQ(DVDReadPrio(&info, buf, 5024, 0, 2), 5024) << "the padding reads as zero";
  EXPECT_EQ(buf[5000], 0);
  EXPECT_EQ(DVDReadPrio(&info, buf + 16, 64, 8, 2), DVD_RESULT_FATAL) << "misaligned";
  EXPECT_EQ(DVDReadPrio(&info, buf, 64, 6, 2), DVD_RESULT_FATAL);

  dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
  EXPECT_EQ(DVDReadPrio(&info, buf, 64, 0, 2), DVD_RESULT_FATAL) << "the drive reads nothing";
  dvd_test_set_drive_status(DVD_STATE_END);

  dvd::disc_fail_read(1, dvd::ReadFault::short_read, 32);
  EXPECT_EQ(DVDReadPrio(&info, buf, 64, 0, 2), 32);
  dvd::disc_fail_read(1, dvd::ReadFault::refuse);
  EXPECT_EQ(DVDReadPrio(&info, buf, 64, 0, 2), DVD_RESULT_FATAL);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END) << "a refusal leaves the drive as it is";
  dvd::disc_fail_read(1, dvd::ReadFault::fail);
  EXPECT_EQ(DVDReadPrio(&info, buf, 64, 0, 2), DVD_RESULT_FATAL);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR) << "a host read error";
}

}  // namespace
