/*
 * Checks the read-only virtual files: which modes open, how seeks move the position, and how the
 * fixed set of slots is handed out. Files come from the fixture's disc folder, and the bytes
 * returned by reads are compared with those written there. A refused seek must leave the position
 * as it was, so tests ask for it again after a failure.
 */
#include "assets/vfile.h"

#include "AsyncFixture.h"

#include <cstring>
#include <filesystem>

namespace {

using VFile = AsyncReads;

TEST_F(VFile, ReadOnlyModes) {
    disc.file("f.bin", 10);
    struct Case {
        const char* mode;
        bool opens;
    } cases[] = {{"rb", true}, {"r", true},  {"r+", false}, {"wb", false},
                 {"a", false}, {"W", false}, {"A", false},  {"rb+", false}};
    for (const Case& c : cases) {
        vfile* f = vfile_open("f.bin", c.mode);
        EXPECT_EQ(f != nullptr, c.opens) << c.mode;
        // Refused modes pass null here, which vfile_close has to accept.
        vfile_close(f);
    }
}

TEST_F(VFile, SeekTellAndSequentialReads) {
    auto bytes = disc.file("f.bin", 4096);
    vfile* f = vfile_open("f.bin", "rb");
    ASSERT_NE(f, nullptr);
    // Offsets from the end are added: 4096 - 16 is 4080.
    EXPECT_EQ(vfile_seek(f, -16, 2), 4080);
    EXPECT_EQ(vfile_tell(f), 4080);
    // 4080 - 5000 would be negative, which is refused; the unknown origin 7 below is refused too.
    EXPECT_EQ(vfile_seek(f, -5000, 1), -1);
    EXPECT_EQ(vfile_tell(f), 4080) << "a refused seek leaves the position";
    EXPECT_EQ(vfile_seek(f, 3, 7), -1);
    EXPECT_EQ(vfile_seek(f, 5000, 0), 5000) << "no upper bound";
    EXPECT_EQ(vfile_seek(f, 100, 0), 100);
    EXPECT_EQ(vfile_seek(f, 20, 1), 120);

    unsigned char buf[300];
    EXPECT_EQ(vfile_read(f, buf, 300), 300);
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 120, 300), 0);
    EXPECT_EQ(vfile_read(f, buf, 300), 300);
    EXPECT_EQ(std::memcmp(buf, bytes.data() + 420, 300), 0);
    EXPECT_EQ(vfile_tell(f), 720);
    vfile_seek(f, -10, 2);
    // Only 10 bytes remain before the end.
    EXPECT_EQ(vfile_read(f, buf, 300), -1) << "fewer bytes than asked";
    EXPECT_EQ(vfile_tell(nullptr), -1);
    vfile_close(f);
}

TEST_F(VFile, SeekFromAnEndThatCannotBeFetchedIsRefused) {
  disc.file("gone.bin", 4096);
  vfile* f = vfile_open("gone.bin", "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(vfile_seek(f, 100, 0), 100);
  // Removed after the open succeeded, so the failure arises in the seek, which needs the file's
  // end.
  std::filesystem::remove(disc.root() / "gone.bin");
  for (s32 offset : {0, 16, -16}) {
    EXPECT_EQ(vfile_seek(f, offset, 2), -1) << offset;
    EXPECT_EQ(vfile_tell(f), 100);
  }
  vfile_close(f);
}

TEST_F(VFile, SlotsRotateAndRunOut) {
    disc.file("f.bin", 10);
    vfile* a = vfile_open("f.bin", "rb");
    vfile_close(a);
    vfile* b = vfile_open("f.bin", "rb");
    EXPECT_EQ(b, a + 1) << "the search starts after the slot taken last";
    vfile_close(b);
    std::vector<vfile*> open;
    // Taking VFILE_COUNT slots from wherever the search now starts makes it go round the whole
    // array.
    for (u32 i = 0; i < VFILE_COUNT; ++i)
        open.push_back(vfile_open("f.bin", "rb"));
    for (vfile* f : open)
        ASSERT_NE(f, nullptr);
    EXPECT_EQ(vfile_open("f.bin", "rb"), nullptr);
    for (vfile* f : open)
        vfile_close(f);
}

} // namespace
