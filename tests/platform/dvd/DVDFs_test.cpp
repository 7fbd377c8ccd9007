#include "platform/dvd/DVDFs.h"

#include "TempDisc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

TEST(DVDFs, ResolvesPathsInsideTheDiscFolderOnly) {
  TempDisc disc;
  disc.file("artgc/a.ssf", 100);
  disc.file("top.bin", 10);
  disc.file("Mixed/LostTomb.ssf", 10);
  std::ofstream(disc.dir / "outside.bin") << "secret";
  std::filesystem::create_directory_symlink(disc.dir, disc.root() / "up");
  std::filesystem::create_symlink(disc.dir / "outside.bin", disc.root() / "link_out.bin");
  std::filesystem::create_symlink(disc.root() / "top.bin", disc.root() / "link_in.bin");

  const std::string host_path = (disc.dir / "outside.bin").string();
  struct Case {
    const char* path;
    bool found;
  } cases[] = {
      {"artgc/a.ssf", true},
      {"/artgc/a.ssf", true},  // the disc's root
      {"./artgc//a.ssf", true},
      {"artgc/../top.bin", true},
      {"link_in.bin", true},
      {"../outside.bin", false},
      {"artgc/../../outside.bin", false},
      {"/../outside.bin", false},
      {host_path.c_str(), false},  // a host path is a disc path like any other
      {"up/outside.bin", false},
      {"link_out.bin", false},
      {"artgc", false},  // not a file
      {"", false},
      {"missing.bin", false},
      {"ARTGC/A.SSF", true},  // the disc does not tell case apart
      {"artgc/A.SSF/x", false},
      {"mixed/losttomb.ssf", true},  // as the file library asks for it
      {"mixed/losttomb.ss", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DVDConvertPathToEntrynum(c.path) >= 0, c.found);
    DVDFileInfo info{};
    EXPECT_EQ(DVDOpen(c.path, &info), c.found ? TRUE : FALSE);
    if (c.found) DVDClose(&info);
  }
  EXPECT_EQ(DVDConvertPathToEntrynum("artgc/a.ssf"), DVDConvertPathToEntrynum("/artgc/a.ssf"));
}

// An entry looked up before the folder changed is reopened inside the folder or not at all: a
// link put in place of the file or of a folder on its way since then is not followed.
TEST(DVDFs, ReopeningAnEntryFollowsNoLinkMadeSinceTheLookup) {
  namespace fs = std::filesystem;
  struct Case {
    const char* replaced;  // the path turned into a link out of the folder
    const char* target;
  } cases[] = {{"sub/f.bin", "outside/f.bin"}, {"sub", "outside"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replaced);
    TempDisc disc;
    disc.file("sub/f.bin", 64);
    fs::create_directories(disc.dir / "outside");
    std::ofstream(disc.dir / "outside" / "f.bin") << "secret, outside the disc folder";
    const s32 entry = DVDConvertPathToEntrynum("sub/f.bin");
    ASSERT_GE(entry, 0);
    DVDFileInfo info{};
    ASSERT_TRUE(DVDFastOpen(entry, &info));
    ASSERT_TRUE(DVDClose(&info));

    fs::remove_all(disc.root() / c.replaced);
    fs::create_symlink(disc.dir / c.target, disc.root() / c.replaced);
    EXPECT_FALSE(DVDFastOpen(entry, &info));
    EXPECT_EQ(DVDConvertPathToEntrynum("sub/f.bin"), -1) << "and a new lookup refuses it too";
  }
}

TEST(DVDFs, ReopeningAnEntryFindsItsFileAgain) {
  TempDisc disc;
  disc.file("sub/f.bin", 64);
  const s32 entry = DVDConvertPathToEntrynum("sub/f.bin");
  DVDFileInfo info{};
  ASSERT_TRUE(DVDFastOpen(entry, &info));
  ASSERT_TRUE(DVDClose(&info));
  disc.file("sub/f.bin", 96);  // rewritten in place
  ASSERT_TRUE(DVDFastOpen(entry, &info));
  EXPECT_EQ(info.length, 96u);
  EXPECT_TRUE(DVDClose(&info));
}

// The file library asks for lower-cased names; a member found by a folder scan once is found
// again (its bytes, not a neighbour's), a name with no member still fails, and a remembered name
// whose file went away is looked for afresh.
TEST(DVDFs, MixedCaseMembersOpenThroughLowerCasedPathsEveryTime) {
  TempDisc disc;
  const auto ship = disc.file("artgc/Ship.ssf", 200);
  disc.file("artgc/ShipX.ssf", 300);
  auto read_all = [](const char* path) {
    std::vector<unsigned char> bytes;
    DVDFileInfo info{};
    if (!DVDOpen(path, &info)) return bytes;
    bytes.resize(info.length);
    EXPECT_EQ(dvd::disc_read(info.entrynum, bytes.data(), info.length, 0),
              static_cast<s32>(info.length));
    DVDClose(&info);
    return bytes;
  };
  EXPECT_EQ(read_all("artgc/ship.ssf"), ship);
  EXPECT_EQ(read_all("artgc/ship.ssf"), ship);
  EXPECT_TRUE(read_all("artgc/shipy.ssf").empty());
  EXPECT_EQ(DVDConvertPathToEntrynum("artgc/shipy.ssf"), -1);

  std::filesystem::remove(disc.root() / "artgc/Ship.ssf");
  const auto renamed = disc.file("artgc/SHIP.ssf", 64);
  EXPECT_EQ(read_all("artgc/ship.ssf"), renamed);
  std::filesystem::remove(disc.root() / "artgc/SHIP.ssf");
  EXPECT_EQ(DVDConvertPathToEntrynum("artgc/ship.ssf"), -1);
}

TEST(DVDFs, OpenTakesTheLengthAndFastOpenTheEntry) {
  TempDisc disc;
  disc.file("x.bin", 4100);
  DVDFileInfo a{}, b{};
  ASSERT_TRUE(DVDOpen("x.bin", &a));
  EXPECT_EQ(a.length, 4100u);
  ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("x.bin"), &b));
  EXPECT_EQ(b.length, 4100u);
  EXPECT_FALSE(DVDFastOpen(-1, &b));
  EXPECT_TRUE(DVDClose(&a));
  EXPECT_TRUE(DVDClose(&b));
  EXPECT_FALSE(DVDClose(&b));
}

}  // namespace
