/*
 * Exercises bounded reading and writing of bytes in both byte orders. Each cursor moves along a
 * fixed buffer, so the expected value of one call depends on how far the earlier calls moved it.
 * An access that does not fit fails as a whole, leaves the position alone and sets a failure flag
 * that refuses later accesses too. That is why most failure checks start from a fresh cursor.
 */
#include "platform/os/ByteCursor.h"

#include <gtest/gtest.h>

#include <array>

using os::ByteReader;
using os::ByteWriter;

TEST(ByteReader, ReadsBothByteOrders) {
  const u8 data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F};
  ByteReader r(data, sizeof data);
  EXPECT_EQ(r.be16(), 0x1234);
  // Continues at offset 2, where the bytes 0x56, 0x78 read low byte first give 0x7856.
  EXPECT_EQ(r.le16(), 0x7856);
  EXPECT_EQ(r.be32(), 0x9ABCDEF0u);
  EXPECT_EQ(r.bef32(), 1.0f);
  EXPECT_EQ(r.lef32(), 1.0f);
  EXPECT_TRUE(r.atEnd());
  EXPECT_TRUE(r.ok());

  ByteReader s(data, sizeof data);
  EXPECT_EQ(s.be64(), 0x123456789ABCDEF0ull);
  EXPECT_EQ(s.u8(), 0x3F);
  // Offset 9 holds 0x80, which is -128 as a signed byte.
  EXPECT_EQ(s.s8(), -128);
  EXPECT_TRUE(s.seek(0));
  EXPECT_EQ(s.le32(), 0x78563412u);
  EXPECT_EQ(s.bes16(), static_cast<s16>(0x9ABC));
}

// Every read that does not fit: 0, position kept, the flag set and sticky, output untouched.
TEST(ByteReader, RefusesReadsPastTheEnd) {
  const u8 data[] = {1, 2, 3};
  struct Case {
    const char* name;
    int (*read)(ByteReader&);
  };
  const Case cases[] = {
      {"be32", [](ByteReader& r) { return static_cast<int>(r.be32()); }},
      {"le32", [](ByteReader& r) { return static_cast<int>(r.le32()); }},
      {"bef32", [](ByteReader& r) { return static_cast<int>(r.bef32()); }},
      {"be64", [](ByteReader& r) { return static_cast<int>(r.be64()); }},
  };
  for (const Case& c : cases) {
    ByteReader r(data, sizeof data);
    EXPECT_EQ(c.read(r), 0) << c.name;
    EXPECT_TRUE(r.failed()) << c.name;
    EXPECT_EQ(r.pos(), 0u) << c.name;
    EXPECT_EQ(r.u8(), 0) << c.name << ": the failure is sticky";
  }
  ByteReader r(data, sizeof data);
  EXPECT_EQ(r.be16(), 0x0102);
  // One byte is left, so a two-byte read fails and the position stays at 2.
  EXPECT_EQ(r.be16(), 0);
  EXPECT_EQ(r.pos(), 2u);
  u8 out[4] = {9, 9, 9, 9};
  ByteReader b(data, sizeof data);
  EXPECT_FALSE(b.bytes(out, 4));
  EXPECT_EQ(out[0], 9);
  ByteReader k(data, sizeof data);
  EXPECT_FALSE(k.skip(4));
  ByteReader e(data, sizeof data);
  // The end itself is a valid position; one past it is not.
  EXPECT_TRUE(e.seek(3));
  EXPECT_FALSE(e.seek(4));
  ByteReader h(data, sizeof data);
  EXPECT_FALSE(h.skip(static_cast<std::size_t>(-1)));  // no wrap-around of pos + n
  EXPECT_TRUE(ByteReader(data, 3).view(4).empty());
}

TEST(ByteReader, SubReaderIsBoundedToItsSlice) {
  const u8 data[] = {0, 0, 0, 5, 0xAA, 0xBB, 0xCC};
  ByteReader r(data, sizeof data);
  // The length field says 5, but only three bytes follow it.
  u32 n = r.be32();
  ByteReader sub = r.sub(n);
  EXPECT_TRUE(sub.failed()) << "a slice longer than what is left fails";
  ByteReader r2(data, sizeof data);
  r2.skip(4);
  // Taking the slice moves the parent past it, so r2 goes on at 0xCC even though the slice itself
  // later fails.
  ByteReader part = r2.sub(2);
  EXPECT_EQ(part.be16(), 0xAABB);
  EXPECT_EQ(part.u8(), 0);
  EXPECT_TRUE(part.failed());
  EXPECT_EQ(r2.u8(), 0xCC);
}

TEST(ByteWriter, WritesBothByteOrders) {
  std::array<u8, 18> buf{};
  ByteWriter w(buf.data(), buf.size());
  w.be16(0x1234);
  w.le16(0x1234);
  w.be32(0xA1B2C3D4);
  w.bef32(-2.0f);
  w.lef32(1.0f);
  w.u8(7);
  w.s8(-1);
  EXPECT_TRUE(w.ok());
  // -2.0f is 0xC0000000 and 1.0f is 0x3F800000, the latter stored low byte first.
  const std::array<u8, 18> want = {0x12, 0x34, 0x34, 0x12, 0xA1, 0xB2, 0xC3, 0xD4, 0xC0,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 7,    0xFF};
  EXPECT_EQ(buf, want);
  ByteReader r(buf.data(), buf.size());
  r.skip(8);
  EXPECT_EQ(r.bef32(), -2.0f);
}

TEST(ByteWriter, WritesNothingPastTheEnd) {
  std::array<u8, 8> mem;
  mem.fill(0xEE);
  ByteWriter w(mem.data(), 3);  // the last five bytes stand for memory beyond the buffer
  EXPECT_TRUE(w.u8(1));
  EXPECT_FALSE(w.be32(0x11223344));
  EXPECT_EQ(w.pos(), 1u);
  // Two bytes are still free, so this write would fit; only the earlier failure refuses it.
  EXPECT_FALSE(w.be16(0x5566)) << "sticky";
  const u8 src[4] = {1, 2, 3, 4};
  ByteWriter b(mem.data(), 3);
  EXPECT_FALSE(b.bytes(src, 4));
  EXPECT_FALSE(ByteWriter(mem.data(), 3).be64(1));
  EXPECT_FALSE(ByteWriter(mem.data(), 3).fill(0, 4));
  EXPECT_FALSE(ByteWriter(mem.data(), 3).seek(4));
  // Just the single accepted byte has changed; the refused writes left no partial data behind.
  EXPECT_EQ(mem[0], 1);
  EXPECT_EQ(mem[1], 0xEE);
  EXPECT_EQ(mem[2], 0xEE);
  for (std::size_t i = 3; i < mem.size(); ++i) EXPECT_EQ(mem[i], 0xEE) << i;
}
