/*
 * Checks chunked streams over memory and over a file by writing known chunks and reading them
 * back. The memory tests share one 40-byte block, which passes from the closed write stream to the
 * test and then backs one or more read streams. Reading moves forward from header to payload, so
 * the order of the calls matters.
 */
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class RwStreamTest : public kittest::KitEngine {};

// Builds a 4-byte chunk 0x44 followed by a 12-byte struct chunk. With two 12-byte headers that
// makes 12 + 4 + 12 + 12 = 40 bytes. The caller owns the returned block and releases it with
// RwFree.
RwMemory write_chunks() {
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    const RwInt32 words[2] = {-7, 0x12345678};
    const RwReal real = 2.5f;
    RwStreamWriteChunkHeader(s, 0x44, 4);
    RwStreamWriteInt32(s, words, 4);
    RwStreamWriteChunkHeader(s, rwID_STRUCT, 12);
    RwStreamWriteInt32(s, words, 8);
    RwStreamWriteReal(s, &real, 4);
    RwMemory m = {};
    // Closing a memory write stream with an RwMemory hands over the block and its length.
    RwStreamClose(s, &m);
    return m;
}

TEST_F(RwStreamTest, MemoryStreamWritesLittleEndianChunksAndFindsThem) {
    RwMemory m = write_chunks();
    ASSERT_EQ(m.length, 12u + 4 + 12 + 12);
    EXPECT_EQ(m.start[12 + 4], rwID_STRUCT); // the type word's low byte first
    EXPECT_EQ(m.start[12 + 4 + 4], 12);

    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
    RwUInt32 length = 0, version = 0;
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_STRUCT, &length, &version)); // skips chunk 0x44
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(version, rwLIBRARYCURRENTVERSION);
    RwInt32 words[2];
    RwReal real;
    // Sizes are in bytes, so 8 reads two words.
    ASSERT_TRUE(RwStreamReadInt32(s, words, 8));
    ASSERT_TRUE(RwStreamReadReal(s, &real, 4));
    EXPECT_EQ(words[0], -7);
    EXPECT_EQ(words[1], 0x12345678);
    EXPECT_EQ(real, 2.5f);
    // Nothing is left: reads come back short and finding fails with the read error.
    EXPECT_EQ(RwStreamRead(s, words, 4), 0u);
    EXPECT_FALSE(RwStreamFindChunk(s, rwID_STRUCT, nullptr, nullptr));
    RwError e;
    EXPECT_EQ(RwErrorGet(&e)->errorCode, E_RW_READ);
    RwStreamClose(s, nullptr);
    RwFree(m.start);
}

TEST_F(RwStreamTest, ReadsStopAtTheChunkLimitAndAtTheEnd) {
    RwMemory m = write_chunks();
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
    RwChunkHeaderInfo h;
    ASSERT_TRUE(RwStreamReadChunkHeaderInfo(s, &h));
    // The push returns the limit that was in force, which the matching pop needs to restore it.
    const RwUInt32 outer = _rwStreamPushLimit(s, h.length);
    RwUInt8 buf[64];
    EXPECT_EQ(RwStreamRead(s, buf, sizeof(buf)), 4u); // the chunk holds 4 bytes
    // 24 bytes still follow in the block, so it is the chunk limit that refuses this byte.
    EXPECT_EQ(RwStreamSkip(s, 1), nullptr);
    _rwStreamPopLimit(s, outer);
    EXPECT_EQ(_rwStreamPushLimit(s, 1000), 0xFFFFFFFEu); // longer than what is left
    // 40 - 16 = 24 bytes are left. The refused skip of 25 must not move the position, or the skip
    // of 24 after it would fail.
    EXPECT_EQ(RwStreamSkip(s, 25), nullptr);
    EXPECT_NE(RwStreamSkip(s, 24), nullptr);
    RwStreamClose(s, nullptr);

    // A chunk header that claims more than the data holds is not found.
    m.start[4] = 0xFF;
    s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
    // The first chunk's length goes from 4 to 255 with 28 bytes behind its header, so the search
    // cannot step over it to the struct chunk.
    EXPECT_FALSE(RwStreamFindChunk(s, rwID_STRUCT, nullptr, nullptr));
    RwStreamClose(s, nullptr);
    RwFree(m.start);
}

TEST_F(RwStreamTest, FileStreamsRoundTrip) {
    const std::string path = ::testing::TempDir() + "kit_stream_test.bin";
    RwStream* w = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
    ASSERT_NE(w, nullptr);
    const RwInt32 v[3] = {1, 2, 3};
    ASSERT_TRUE(RwStreamWriteChunkHeader(w, 0x99, 12) && RwStreamWriteInt32(w, v, 12));
    ASSERT_TRUE(RwStreamClose(w, nullptr));
    RwStream* r = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
    ASSERT_NE(r, nullptr);
    RwUInt32 len = 0;
    ASSERT_TRUE(RwStreamFindChunk(r, 0x99, &len, nullptr));
    RwInt32 got[3] = {};
    ASSERT_TRUE(RwStreamReadInt32(r, got, 12));
    EXPECT_EQ(got[2], 3);
    // The 12 bytes are used up, so a fourth word gives null.
    EXPECT_EQ(RwStreamReadInt32(r, got, 4), nullptr);
    RwStreamClose(r, nullptr);
    std::remove(path.c_str());
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "/nonexistent/dir/x.bin"), nullptr);
    EXPECT_EQ(LeakedBlocks(), 0);
}

} // namespace
