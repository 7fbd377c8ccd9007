// The memory-card library over a temporary cards folder.
#include "tests/platform/card/TempCards.h"

#include "platform/card/CardFormat.h"

#include <algorithm>
#include <cstring>

namespace {
namespace fs = std::filesystem;

using Cards = TempCards;

// The bytes wrap at 256. Since 7 is odd, 256 bytes in a row are all different, so data read from a
// wrong offset shows up unless the error is a multiple of 256.
std::vector<u8> pattern(size_t n, u8 seed) {
    std::vector<u8> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = u8(seed + i * 7);
    return bytes;
}

// The status the game leaves on its file: comments at 0, one RGB5A3 icon at 64, no banner.
CARDStat game_status(s32 chan, s32 fileNo) {
    // Starts from the status the card reports, so the fields not set below go back as they were.
    CARDStat stat{};
    EXPECT_EQ(CARDGetStatus(chan, fileNo, &stat), CARD_RESULT_READY);
    stat.icon_addr = 64;
    stat.comment_addr = 0;
    CARDSetBannerFormat(&stat, CARD_STAT_BANNER_NONE);
    CARDSetIconAnim(&stat, CARD_STAT_ANIM_LOOP);
    CARDSetIconFormat(&stat, 0, CARD_STAT_ICON_RGB5A3);
    CARDSetIconSpeed(&stat, 0, CARD_STAT_SPEED_SLOW);
    // The end speed on icon 1 closes the animation, leaving icon 0 as the only one with data.
    CARDSetIconSpeed(&stat, 1, CARD_STAT_SPEED_END);
    return stat;
}

TEST_F(Cards, CreateWriteReadStatusDeleteAndFormat) {
    insert_and_mount(CARD_SLOT_A);
    s32 mem = 0, sector = 0;
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &mem, &sector), CARD_RESULT_READY);
    // The size is in megabits: 4 is 512 KB, or 64 sectors of 8192 bytes.
    EXPECT_EQ(mem, 4);
    EXPECT_EQ(sector, 8192);

    CARDFileInfo info;
    ASSERT_EQ(CARDCreate(CARD_SLOT_A, "ZRVX", 8192, &info), CARD_RESULT_READY);
    // The refused create must leave info alone, as the write below still goes through it.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "ZRVX", 8192, &info), CARD_RESULT_EXIST);
    ASSERT_EQ(CARDSetAttributes(CARD_SLOT_A, info.fileNo, 0x0C), CARD_RESULT_READY);
    const std::vector<u8> block = pattern(8192, 3);
    ASSERT_EQ(CARDWrite(&info, block.data(), 8192, 0), CARD_RESULT_READY); // still open
    CARDStat stat = game_status(CARD_SLOT_A, info.fileNo);
    ASSERT_EQ(CARDSetStatus(CARD_SLOT_A, info.fileNo, &stat), CARD_RESULT_READY);
    ASSERT_EQ(CARDClose(&info), CARD_RESULT_READY);
    // The unmount and fresh mount make the reads below show what was stored on the card, not what
    // the first mount still held.
    ASSERT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);

    // As the game loads it: mount, open, status, read the whole length.
    ASSERT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_READY);
    CARDFileInfo again;
    ASSERT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &again), CARD_RESULT_READY);
    CARDStat back{};
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, again.fileNo, &back), CARD_RESULT_READY);
    EXPECT_STREQ(back.file_name, "ZRVX");
    EXPECT_EQ(back.length, 8192u);
    EXPECT_EQ(back.icon_addr, 64u);
    EXPECT_EQ(back.comment_addr, 0u);
    EXPECT_EQ(CARDGetBannerFormat(&back), CARD_STAT_BANNER_NONE);
    EXPECT_EQ(CARDGetIconAnim(&back), CARD_STAT_ANIM_LOOP);
    EXPECT_EQ(CARDGetIconFormat(&back, 0), CARD_STAT_ICON_RGB5A3);
    EXPECT_EQ(CARDGetIconSpeed(&back, 0), CARD_STAT_SPEED_SLOW);
    EXPECT_EQ(CARDGetIconSpeed(&back, 1), CARD_STAT_SPEED_END);
    EXPECT_EQ(back.offset_icon[0], 64u);
    EXPECT_EQ(back.offset_icon[1], CARD_NO_ADDRESS);
    // The icon is 32 by 32 at two bytes a pixel, so it ends at 64 + 2048 = 2112. That is past the
    // comments, which end at 64, and the game's own data starts there.
    EXPECT_EQ(back.offset_data, 2112u);
    EXPECT_EQ(std::memcmp(back.game_name, "VRSS", 4), 0);
    std::vector<u8> read(8192, 0);
    ASSERT_EQ(CARDRead(&again, read.data(), s32(back.length), 0), CARD_RESULT_READY);
    EXPECT_EQ(read, block);
    std::vector<u8> part(100, 0);
    // A short read from the middle of the file, so neither the offset nor the length has to be a
    // whole sector.
    ASSERT_EQ(CARDRead(&again, part.data(), 100, 2112), CARD_RESULT_READY);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), block.begin() + 2112));
    // 8150 + 100 is 8250, past the file's 8192 bytes.
    EXPECT_EQ(CARDRead(&again, part.data(), 100, 8150), CARD_RESULT_LIMIT);
    EXPECT_EQ(CARDClose(&again), CARD_RESULT_READY);

    ASSERT_EQ(CARDDelete(CARD_SLOT_A, "ZRVX"), CARD_RESULT_READY);
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &again), CARD_RESULT_NOFILE);
    EXPECT_EQ(CARDDelete(CARD_SLOT_A, "ZRVX"), CARD_RESULT_NOFILE);

    make_file(CARD_SLOT_A, "ONE");
    make_file(CARD_SLOT_A, "TWO", 2);
    // Formats the card while it is mounted; the same mount then sees an empty card.
    ASSERT_EQ(CARDFormat(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "ONE", &again), CARD_RESULT_NOFILE);
    s32 bytes = 0, files = 0;
    ASSERT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    // 5 of the 64 sectors are kept for the card's own use, which leaves 59.
    EXPECT_EQ(bytes, 59 * 8192);
    EXPECT_EQ(files, 127);
    EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_NOCARD) << "not mounted any more";
}

TEST_F(Cards, FreeBlocksCountDownToNoSpaceAndNoEntry) {
    insert_and_mount(CARD_SLOT_A);
    s32 bytes = 0, files = 0;
    ASSERT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(bytes, 59 * 8192);
    CARDFileInfo info;
    ASSERT_EQ(CARDCreate(CARD_SLOT_A, "BIG", 50 * 8192, &info), CARD_RESULT_READY);
    ASSERT_EQ(CARDCreate(CARD_SLOT_A, "ZRVX", 8192, &info), CARD_RESULT_READY);
    ASSERT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    // The two files take 50 and 1 blocks: 59 - 51 = 8 free, and 127 - 2 = 125 entries.
    EXPECT_EQ(bytes, 8 * 8192);
    EXPECT_EQ(files, 125);
    // One block more than is left is refused, and the next create fits exactly, which pins the
    // limit from both sides.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "MORE", 9 * 8192, &info), CARD_RESULT_INSSPACE);
    ASSERT_EQ(CARDCreate(CARD_SLOT_A, "MORE", 8 * 8192, &info), CARD_RESULT_READY);
    ASSERT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "LAST", 8192, &info), CARD_RESULT_INSSPACE);
    // A size that is not a whole number of sectors is a caller's error. It is reported as such
    // even with the card full, where a valid size gives INSSPACE.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "ODD", 100, &info), CARD_RESULT_FATAL_ERROR);

    // The directory runs out before the blocks on a larger card.
    insert_and_mount(CARD_SLOT_B, 16);
    // Files of one block each use up all 127 entries while the card still has space.
    for (int i = 0; i < 127; ++i)
        ASSERT_EQ(CARDCreate(CARD_SLOT_B, std::to_string(i).c_str(), 8192, &info),
                  CARD_RESULT_READY)
            << i;
    ASSERT_EQ(CARDFreeBlocks(CARD_SLOT_B, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(files, 0);
    // 16 megabits are 256 sectors; less the 5 reserved that is 251, and 127 of them are now in
    // use.
    EXPECT_EQ(bytes, (251 - 127) * 8192);
    EXPECT_EQ(CARDCreate(CARD_SLOT_B, "X", 8192, &info), CARD_RESULT_NOENT);
    // A freed entry number is handed out again.
    ASSERT_EQ(CARDDelete(CARD_SLOT_B, "40"), CARD_RESULT_READY);
    ASSERT_EQ(CARDCreate(CARD_SLOT_B, "X", 8192, &info), CARD_RESULT_READY);
    // The names were created in order from 0, so the file named 40 had entry 40, and its place is
    // the only free one.
    EXPECT_EQ(info.fileNo, 40);
}

int g_detached = 0;
s32 g_detach_result = 0;
void on_detach(s32 chan, s32 result) {
    // Adds 1 for slot A and 2 for slot B, so a sum of 1 can only mean a single detach of slot A.
    g_detached += chan + 1;
    g_detach_result = result;
}

TEST_F(Cards, ACardTakenOutBetweenCallsGivesNoCard) {
    struct Case {
        const char* name;
        void (*between)(const fs::path& dir);
    };
    // Three ways to lose the card between two calls. A valid new card in the same place counts as
    // a loss too, because the mount belongs to the card it was made on.
    const Case cases[] = {
        {"taken out", [](const fs::path& dir) { fs::remove_all(dir); }},
        {"swapped for another card",
         [](const fs::path& dir) {
             fs::remove_all(dir);
             ASSERT_TRUE(card::format_folder(dir.string()));
         }},
        {"swapped for another device",
         [](const fs::path& dir) {
             fs::remove_all(dir);
             // A plain file where the folder should be stands for a device that is not a memory
             // card.
             std::ofstream(dir) << "not a card";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the last case left behind, folder or plain file, is removed before a new card
        // is made.
        fs::remove_all(slot_dir(CARD_SLOT_A));
        ASSERT_TRUE(card::format_folder(slot_dir(CARD_SLOT_A).string()));
        g_detached = 0;
        ASSERT_EQ(CARDMount(CARD_SLOT_A, work_, on_detach), CARD_RESULT_READY);
        CARDFileInfo info = make_file(CARD_SLOT_A, "ZRVX");
        c.between(slot_dir(CARD_SLOT_A));
        u8 buffer[16];
        // The first call after the change notices it, runs the detach callback and drops the
        // mount. The calls after it find nothing mounted and give the same result without a second
        // callback.
        EXPECT_EQ(CARDRead(&info, buffer, 16, 0), CARD_RESULT_NOCARD);
        EXPECT_EQ(g_detached, 1) << "slot A detached once";
        EXPECT_EQ(g_detach_result, CARD_RESULT_NOCARD);
        EXPECT_EQ(CARDCreate(CARD_SLOT_A, "NEW", 8192, &info), CARD_RESULT_NOCARD);
        // Null is accepted for both counts when only the result is wanted.
        EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_NOCARD);
        EXPECT_EQ(CARDClose(&info), CARD_RESULT_NOCARD);
        EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_NOCARD);
        EXPECT_EQ(g_detached, 1);
    }
    // A file info does not outlive its mount, even on the same card.
    fs::remove_all(slot_dir(CARD_SLOT_A));
    insert_and_mount(CARD_SLOT_A);
    CARDFileInfo info = make_file(CARD_SLOT_A, "ZRVX");
    ASSERT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_READY);
    u8 buffer[16];
    // Same card and same file, but the info was made under the earlier mount, so it has to be
    // opened again.
    EXPECT_EQ(CARDRead(&info, buffer, 16, 0), CARD_RESULT_NOCARD);

    // The probes follow the folder; the quick probe counts any device as something in the slot.
    s32 mem = -1, sector = -1;
    fs::remove_all(slot_dir(CARD_SLOT_B));
    EXPECT_EQ(CARDProbe(CARD_SLOT_B), 0);
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_B, &mem, &sector), CARD_RESULT_NOCARD);
    EXPECT_EQ(CARDMount(CARD_SLOT_B, work_, nullptr), CARD_RESULT_NOCARD);
    std::ofstream(slot_dir(CARD_SLOT_B)) << "x";
    // The quick probe only tells whether something is there; CARDProbeEx and CARDMount go on to
    // tell a card from another device.
    EXPECT_NE(CARDProbe(CARD_SLOT_B), 0);
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_B, &mem, &sector), CARD_RESULT_WRONGDEVICE);
    EXPECT_EQ(CARDMount(CARD_SLOT_B, work_, nullptr), CARD_RESULT_WRONGDEVICE);
    fs::remove(slot_dir(CARD_SLOT_B));
    fs::create_directory(slot_dir(CARD_SLOT_B));
    // A bare folder without a header counts as present as well.
    EXPECT_NE(CARDProbe(CARD_SLOT_B), 0);
}

TEST_F(Cards, WhatAMountFindsOnTheCard) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& dir);
        // The first two are what the probe should report; the others are the results of the mount
        // and of the check after it.
        s32 mem, sector, mount, check;
    };
    // Cards without a usable header still probe as 4 megabits with 8192 byte sectors, even the one
    // formatted with size 5, whose own header is turned down. A header that is sound but made for
    // the other market gives ENCODING, not BROKEN.
    const Case cases[] = {
        {"formatted", [](const fs::path& d) { card::format_folder(d.string()); }, 4, 8192,
         CARD_RESULT_READY, CARD_RESULT_READY},
        {"16 KB sectors", [](const fs::path& d) { card::format_folder(d.string(), 32, 16384); }, 32,
         16384, CARD_RESULT_READY, CARD_RESULT_READY},
        {"another market", [](const fs::path& d) { card::format_folder(d.string(), 4, 8192, 1); },
         4, 8192, CARD_RESULT_ENCODING, CARD_RESULT_ENCODING},
        {"unformatted (an empty folder)", [](const fs::path& d) { fs::create_directories(d); }, 4,
         8192, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN},
        {"header garbled",
         [](const fs::path& d) {
             card::format_folder(d.string());
             std::fstream f(d / "card.header", std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites a single byte and leaves the file's length as it was, so the damage has
             // to be found in the contents.
             f.seekp(13);
             f.put('\x7F');
         },
         4, 8192, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN},
        {"header cut short",
         [](const fs::path& d) {
             card::format_folder(d.string());
             fs::resize_file(d / "card.header", 40);
         },
         4, 8192, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN},
        {"header of a size no card has",
         [](const fs::path& d) { card::format_folder(d.string(), 5, 8192); }, 4, 8192,
         CARD_RESULT_BROKEN, CARD_RESULT_BROKEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the mount state of the case before, so the new folder is not taken for a swapped
        // card.
        card::test_reset();
        fs::remove_all(slot_dir(CARD_SLOT_A));
        c.prepare(slot_dir(CARD_SLOT_A));
        s32 mem = 0, sector = 0;
        // Probing does not judge the contents: it is ready for broken and foreign cards alike.
        EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &mem, &sector), CARD_RESULT_READY);
        EXPECT_EQ(mem, c.mem);
        EXPECT_EQ(sector, c.sector);
        // A mount that ends in BROKEN or ENCODING keeps the card attached. That is why the check,
        // the open and the format below can work on it without another mount.
        EXPECT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), c.mount);
        EXPECT_EQ(CARDCheck(CARD_SLOT_A), c.check);
        CARDFileInfo info;
        // On a sound but empty card the name is simply not found; otherwise the card's own fault
        // is what comes back.
        EXPECT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &info),
                  c.check == CARD_RESULT_READY ? CARD_RESULT_NOFILE : c.check);
        // Formatting makes any of them a usable card of the console's market.
        ASSERT_EQ(CARDFormat(CARD_SLOT_A), CARD_RESULT_READY);
        EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);
        // File sizes go by the card's sector, so this asks for 16384 bytes on the card with 16 KB
        // sectors.
        EXPECT_EQ(CARDCreate(CARD_SLOT_A, "ZRVX", u32(c.sector), &info), CARD_RESULT_READY);
        EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
        EXPECT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_READY) << "stays formatted";
        EXPECT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &info), CARD_RESULT_READY);
        EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
    }
    // A missing work area and a slot number outside the two slots are caller's errors, whatever
    // card is in.
    EXPECT_EQ(CARDMount(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_FATAL_ERROR) << "no work area";
    EXPECT_EQ(CARDMount(2, work_, nullptr), CARD_RESULT_FATAL_ERROR);
    EXPECT_EQ(CARDProbe(-1), 0);
}

// The game's format: a mount that unmounts again a card it found broken or of another market,
// the format, then the unmount that must be ready.
TEST_F(Cards, AFormatAfterTheMountGaveUpMendsTheCard) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& dir);
        s32 mount, format;
    };
    // Broken and foreign cards can be mended by a format. With no card, or with another device in
    // the slot, the format gives the same result as the mount.
    const Case cases[] = {
        {"unformatted", [](const fs::path& d) { fs::create_directories(d); }, CARD_RESULT_BROKEN,
         CARD_RESULT_READY},
        {"another market", [](const fs::path& d) { card::format_folder(d.string(), 4, 8192, 1); },
         CARD_RESULT_ENCODING, CARD_RESULT_READY},
        {"header cut short",
         [](const fs::path& d) {
             card::format_folder(d.string());
             fs::resize_file(d / "card.header", 40);
         },
         CARD_RESULT_BROKEN, CARD_RESULT_READY},
        {"no card", [](const fs::path&) {}, CARD_RESULT_NOCARD, CARD_RESULT_NOCARD},
        {"another device", [](const fs::path& d) { write_host(d, "not a card"); },
         CARD_RESULT_WRONGDEVICE, CARD_RESULT_WRONGDEVICE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card::test_reset();
        fs::remove_all(slot_dir(CARD_SLOT_A));
        c.prepare(slot_dir(CARD_SLOT_A));
        s32 result = CARDMount(CARD_SLOT_A, work_, nullptr);
        // Only BROKEN goes on to the check; a card of another market keeps the mount's own answer.
        if (result == CARD_RESULT_BROKEN) result = CARDCheck(CARD_SLOT_A);
        EXPECT_EQ(result, c.mount);
        if (result == CARD_RESULT_BROKEN || result == CARD_RESULT_ENCODING) {
            // The failed mount left the card attached, so the unmount succeeds, and the format
            // below starts with nothing mounted.
            EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
        }
        ASSERT_EQ(CARDFormat(CARD_SLOT_A), c.format);
        if (c.format != CARD_RESULT_READY) {
            EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_NOCARD) << "nothing was attached";
            continue;
        }
        // The format attaches the card by itself, which is why this unmount is ready and not
        // NOCARD.
        EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
        EXPECT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_READY);
        EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);
        s32 bytes = 0, files = 0;
        EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
        EXPECT_EQ(bytes, 59 * 8192);
        EXPECT_EQ(files, 127);
        EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
    }

    // A mounted card swapped for another is not formatted in its place.
    card::test_reset();
    fs::remove_all(slot_dir(CARD_SLOT_A));
    insert_and_mount(CARD_SLOT_A);
    fs::remove_all(slot_dir(CARD_SLOT_A));
    ASSERT_TRUE(card::format_folder(slot_dir(CARD_SLOT_A).string()));
    // The header is read before the attempt, so any write to the new card would show in the
    // comparison.
    const std::string header = read_host(slot_dir(CARD_SLOT_A) / "card.header");
    EXPECT_EQ(CARDFormat(CARD_SLOT_A), CARD_RESULT_NOCARD);
    EXPECT_EQ(read_host(slot_dir(CARD_SLOT_A) / "card.header"), header);
}

// Flips one bit of one byte, for example 0x5A to 0x4A, so the byte is sure to change whatever it
// held. Going back with seekp undoes the step made by get, and a stream also needs a seek between
// reading and writing.
void poke(const fs::path& file, std::streamoff at) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(at);
    const int c = f.get();
    f.seekp(at);
    f.put(char(c ^ 0x10));
}

TEST_F(Cards, DamagedFilesAreRefusedNotRead) {
    struct Case {
        const char* name;
        void (*damage)(const fs::path& file);
    };
    // A stored file is a 128 byte entry followed by its data, 8192 bytes here. Offsets below 128
    // therefore damage the entry and those above it the data. The lengths cover both sides of the
    // right one, from nothing at all to 64 MB.
    const Case cases[] = {
        {"cut short in the data", [](const fs::path& f) { fs::resize_file(f, 128 + 4000); }},
        {"cut short in the entry", [](const fs::path& f) { fs::resize_file(f, 60); }},
        {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"longer than its entry says",
         [](const fs::path& f) { fs::resize_file(f, 128 + 8192 + 1); }},
        {"a data byte changed", [](const fs::path& f) { poke(f, 128 + 5000); }},
        {"an entry byte changed", [](const fs::path& f) { poke(f, 20); }},
        {"the length word changed", [](const fs::path& f) { poke(f, 73); }},
        {"another file's bytes under this name",
         [](const fs::path& f) {
             // The copied bytes are sound in themselves; what is wrong is that the entry inside
             // names another file.
             fs::copy_file(f.parent_path() / "VRSS-PC-OTHER.file", f,
                           fs::copy_options::overwrite_existing);
         }},
        {"bigger than any card", [](const fs::path& f) { fs::resize_file(f, 64 * 1024 * 1024); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card::test_reset();
        fs::remove_all(slot_dir(CARD_SLOT_A));
        insert_and_mount(CARD_SLOT_A);
        // A sound neighbour, used below to show that one damaged file holds up the whole card and
        // that the neighbour itself comes through unharmed.
        make_file(CARD_SLOT_A, "OTHER");
        CARDFileInfo open = make_file(CARD_SLOT_A, "ZRVX");
        CARDStat stat{};
        // Shows that the file was in order before the damage is done.
        ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, open.fileNo, &stat), CARD_RESULT_READY);
        c.damage(file_path(CARD_SLOT_A, "ZRVX"));

        // make_file fills files with 0x5A, so 0xEE tells apart a buffer that was not written from
        // one that received data.
        std::vector<u8> buffer(8192, 0xEE);
        const s32 read = CARDRead(&open, buffer.data(), 8192, 0);
        // Both results are accepted, as the damage may leave a file that is found broken or one
        // that no longer counts as the open file.
        EXPECT_TRUE(read == CARD_RESULT_BROKEN || read == CARD_RESULT_NOFILE) << read;
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](u8 b) { return b == 0xEE; }));
        // Writing is refused with the same result as reading, so a damaged file is not patched
        // through an old info.
        EXPECT_EQ(CARDWrite(&open, buffer.data(), 8192, 0), read);
        CARDFileInfo info;
        EXPECT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &info), CARD_RESULT_BROKEN);
        // The name stays taken: a create does not replace the damaged file.
        EXPECT_EQ(CARDCreate(CARD_SLOT_A, "ZRVX", 8192, &info), CARD_RESULT_EXIST);
        // A damaged file is a damaged directory: the check finds it, and the card is broken
        // (for a format to mend) until the file is gone.
        EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_BROKEN);
        EXPECT_EQ(CARDOpen(CARD_SLOT_A, "OTHER", &info), CARD_RESULT_BROKEN);
        EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_BROKEN);
        ASSERT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
        // A new mount finds the damage as well, yet stays attached, so the unmount below is ready.
        EXPECT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_BROKEN);
        ASSERT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
        // Removed through the host's file system, since the card calls refuse to work while the
        // card is broken.
        fs::remove(file_path(CARD_SLOT_A, "ZRVX"));
        EXPECT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_READY);
        EXPECT_EQ(CARDOpen(CARD_SLOT_A, "OTHER", &info), CARD_RESULT_READY) << "the rest is fine";
        EXPECT_EQ(CARDRead(&info, buffer.data(), 8192, 0), CARD_RESULT_READY);
        EXPECT_EQ(buffer[0], 0x5A);
    }
}

TEST_F(Cards, NamesStayInsideTheCardFolder) {
    insert_and_mount(CARD_SLOT_A);
    // Paths, dot names, the name of the header file, a leading dot, bytes outside ASCII and the
    // full 32 characters. A slash and a ready-made %2F are both there so that an escaped name
    // cannot run into a literal one.
    const std::string names[] = {"../escape",
                                 "/abs",
                                 "a/b",
                                 "a%2Fb",
                                 "..",
                                 ".",
                                 "card.header",
                                 ".tmp-x",
                                 "\xE9t\xE9",
                                 "x.file",
                                 std::string(32, 'n')};
    s32 n = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The counter becomes the fill byte, giving each name its own contents: 0 for the first,
        // 10 for the last.
        CARDFileInfo info = make_file(CARD_SLOT_A, name.c_str(), 1, u8(n++));
        CARDStat stat{};
        ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, info.fileNo, &stat), CARD_RESULT_READY);
        // A name of 32 characters fills the field and leaves no room for a terminator, so the
        // length has to be bounded.
        EXPECT_EQ(std::string(stat.file_name, strnlen(stat.file_name, 32)), name);
    }
    // Each name is its own file, directly in the folder, and the header is untouched.
    n = 0;
    // Runs only after all the files exist, so a name that had overwritten an earlier one would
    // show up as a wrong first byte.
    for (const std::string& name : names) {
        CARDFileInfo info;
        ASSERT_EQ(CARDOpen(CARD_SLOT_A, name.c_str(), &info), CARD_RESULT_READY) << name;
        u8 first = 0;
        ASSERT_EQ(CARDRead(&info, &first, 1, 0), CARD_RESULT_READY);
        EXPECT_EQ(first, u8(n++)) << name;
    }
    size_t in_folder = 0;
    // Walks the whole root and not only the slot's folder, so a file that climbed out with ../
    // would be found.
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
        if (e.is_directory()) {
            EXPECT_EQ(e.path(), slot_dir(CARD_SLOT_A));
            continue;
        }
        EXPECT_EQ(e.path().parent_path(), slot_dir(CARD_SLOT_A)) << e.path();
        ++in_folder;
    }
    // One file per name, plus the header.
    EXPECT_EQ(in_folder, std::size(names) + 1);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);

    CARDFileInfo info;
    // 33 characters is one over the limit; the 32 above were still accepted.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, std::string(33, 'n').c_str(), 8192, &info),
              CARD_RESULT_NAMETOOLONG);
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, std::string(33, 'n').c_str(), &info), CARD_RESULT_NAMETOOLONG);
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "", &info), CARD_RESULT_NOFILE);
}

TEST_F(Cards, OtherGamesFilesTakeRoomButCannotBeOpened) {
    insert_and_mount(CARD_SLOT_A);
    card::Entry other;
    // Takes entry 0, so the next file created has to move on to entry 1.
    other.number = 0;
    other.name = "ZRVX";
    std::memcpy(other.game, "ABCD", 4);
    std::memcpy(other.company, "01", 2);
    other.length = 3 * 8192;
    const std::vector<u8> data(other.length, 1);
    // Written straight into the folder while the card is mounted; the calls below see it without a
    // new mount.
    write_host(slot_dir(CARD_SLOT_A) / "ABCD-01-ZRVX.file", card::write_file(other, data));

    CARDFileInfo info;
    // The open matches game and company as well as name, so the same name under another game's
    // codes is not found, and the create below does not clash with it.
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &info), CARD_RESULT_NOFILE);
    s32 bytes = 0, files = 0;
    ASSERT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    // Three blocks and one entry are gone: 59 - 3 = 56 and 127 - 1 = 126.
    EXPECT_EQ(bytes, 56 * 8192);
    EXPECT_EQ(files, 126);
    ASSERT_EQ(CARDCreate(CARD_SLOT_A, "ZRVX", 8192, &info), CARD_RESULT_READY);
    EXPECT_EQ(info.fileNo, 1) << "entry 0 is taken";
    CARDStat stat{};
    // Status goes by entry number, so it reads another game's file too, although that file cannot
    // be opened.
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, 0, &stat), CARD_RESULT_READY);
    EXPECT_EQ(std::memcmp(stat.game_name, "ABCD", 4), 0);
    // Entry 5 is valid but empty, while 127 is past the last entry, 126, and so a caller's error.
    EXPECT_EQ(CARDGetStatus(CARD_SLOT_A, 5, &stat), CARD_RESULT_NOFILE);
    EXPECT_EQ(CARDGetStatus(CARD_SLOT_A, 127, &stat), CARD_RESULT_FATAL_ERROR);
}

TEST_F(Cards, StatusOffsetsAndPlacement) {
    insert_and_mount(CARD_SLOT_A);
    // Two blocks make the file 16384 bytes long, the limit for the placements below.
    CARDFileInfo info = make_file(CARD_SLOT_A, "ZRVX", 2);
    CARDStat fresh{};
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, info.fileNo, &fresh), CARD_RESULT_READY);
    EXPECT_EQ(fresh.icon_addr, CARD_NO_ADDRESS);
    EXPECT_EQ(fresh.comment_addr, CARD_NO_ADDRESS);
    // With neither comments nor pictures placed, the data starts at the very beginning.
    EXPECT_EQ(fresh.offset_data, 0u);

    struct Case {
        const char* name;
        u32 icon_addr, comment_addr;
        u32 banner;
        std::vector<std::pair<u32, u32>> icons; // format, speed
        s32 result;
        u32 offset_banner, offset_icon0, offset_icon1, offset_icon_tlut, offset_data;
    };
    const u32 none = CARD_NO_ADDRESS;
    // A banner takes 6144 bytes, an RGB5A3 icon 2048, a C8 icon 1024 and the comments 64. In the
    // second case icon 1 starts at 64 + 6144 + 2048 = 8256 and the data at 10304. With C8 icons
    // the comments at 4000 end later than the pictures, so the data starts at 4064. Comments at
    // 16384 - 63 end at 16385, one byte too far, and an icon at 16000 would end at 18048.
    const Case cases[] = {
        {"comments only", none, 0, 0, {}, CARD_RESULT_READY, none, none, none, none, 64},
        {"RGB5A3 banner and two icons",
         64,
         0,
         CARD_STAT_BANNER_RGB5A3,
         {{CARD_STAT_ICON_RGB5A3, CARD_STAT_SPEED_FAST},
          {CARD_STAT_ICON_RGB5A3, CARD_STAT_SPEED_FAST}},
         CARD_RESULT_READY,
         64,
         64 + 6144,
         64 + 6144 + 2048,
         none,
         64 + 6144 + 4096},
        {"C8 icons share a colour table",
         0,
         4000,
         0,
         {{CARD_STAT_ICON_C8, CARD_STAT_SPEED_SLOW}, {CARD_STAT_ICON_C8, CARD_STAT_SPEED_SLOW}},
         CARD_RESULT_READY,
         none,
         0,
         1024,
         2048,
         4064},
        {"comments past the end", none, 16384 - 63, 0, {}, CARD_RESULT_FATAL_ERROR, 0, 0, 0, 0, 0},
        {"icons past the end",
         16000,
         0,
         0,
         {{CARD_STAT_ICON_RGB5A3, CARD_STAT_SPEED_SLOW}},
         CARD_RESULT_FATAL_ERROR,
         0,
         0,
         0,
         0,
         0},
        {"icon address past the end", 16384, 0, 0, {}, CARD_RESULT_FATAL_ERROR, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins from the untouched status, so nothing placed by the case before carries
        // over.
        CARDStat stat = fresh;
        stat.icon_addr = c.icon_addr;
        stat.comment_addr = c.comment_addr;
        stat.icon_format = stat.icon_speed = 0;
        CARDSetBannerFormat(&stat, c.banner);
        for (u32 n = 0; n < c.icons.size(); ++n) {
            CARDSetIconFormat(&stat, n, c.icons[n].first);
            CARDSetIconSpeed(&stat, n, c.icons[n].second);
        }
        ASSERT_EQ(CARDSetStatus(CARD_SLOT_A, info.fileNo, &stat), c.result);
        // A refused status has no offsets to compare; the zeros in those rows are only there to
        // fill them.
        if (c.result != CARD_RESULT_READY) continue;
        CARDStat back{};
        ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, info.fileNo, &back), CARD_RESULT_READY);
        EXPECT_EQ(back.offset_banner, c.offset_banner);
        EXPECT_EQ(back.offset_icon[0], c.offset_icon0);
        EXPECT_EQ(back.offset_icon[1], c.offset_icon1);
        // None of the cases sets a third icon, so its offset stays empty.
        EXPECT_EQ(back.offset_icon[2], none);
        EXPECT_EQ(back.offset_icon_tlut, c.offset_icon_tlut);
        EXPECT_EQ(back.offset_data, c.offset_data);
    }
    // Status changes leave the data alone.
    std::vector<u8> data(16384, 0);
    ASSERT_EQ(CARDRead(&info, data.data(), 16384, 0), CARD_RESULT_READY);
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](u8 b) { return b == 0x5A; }));
}

} // namespace
