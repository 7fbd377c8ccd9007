/*
 * Checks how profiles and settings become card bytes, how the records in storage_status react to
 * resets and card states, and how the finished image lies in a card file. The early tests work on
 * an image in memory or on storage_status, which put() fills with profiles. MemcardHeap adds the
 * game heaps around the write buffer, and MemcardCards goes through the card library on a folder.
 * An image is serialised to 4116 bytes, placed at offset 2112 of an 8192-byte file, and read back
 * with its checksum judged apart from the read itself.
 */
#include "persist/memcard.h"

#include "../platform/card/TempCards.h"
#include "ProfileFixture.h"
#include "content/card_image.h"
#include "frontend/controller.h"
#include "persist/gcmcard.h"
#include "tests/support/GameHeaps.h"

#include <vector>

namespace {

using Memcard = ProfileTest;

std::vector<u8> image_bytes(const mc_data_image& image) {
    return card_bytes(image, MC_IMAGE_BYTES, write_data_image);
}

TEST_F(Memcard, ChecksumCheckValues) {
    // The letters alone add up to 0x61 + 0x62 + 0x63 = 0x126. The remaining 0x80 is a bit ORed
    // into one of them before adding; the bits ORed into the other two were already set and change
    // nothing.
    EXPECT_EQ(mc_checksum(reinterpret_cast<const u8*>("abc"), 3), 0x000001A6u);
    const std::vector<u8> zeros(4112, 0);
    // Zero bytes leave just the ORed bits: 4112 bytes are 514 groups of eight, and each group adds
    // 255, which gives 131070 or 0x1FFFE.
    EXPECT_EQ(mc_checksum(zeros.data(), u32(zeros.size())), 0x0001FFFEu);
    // The arrays a and c part company in the last byte, so a comparison that stopped early would
    // call them equal.
    const u8 a[4] = {0, 1, 0xFE, 0xA6}, b[4] = {0, 1, 0xFE, 0xA6}, c[4] = {0, 1, 0xFE, 0xA7};
    EXPECT_EQ(compare_checksums(a, b), 1);
    EXPECT_EQ(compare_checksums(a, c), 0);
}

TEST_F(Memcard, ImageLayoutAndChecksum) {
    // Eight profiles fill every slot, so the last one, slot 7, has real data for the offset check
    // below.
    mc_data_image image = content::sample_card_image(8);
    std::vector<u8> bytes = image_bytes(image);
    // Settings first, then the profiles at 48 + 508 k, then the big-endian checksum.
    u8 settings[GAME_SETTINGS_BYTES], profile[PLYR_PROFILE_BYTES];
    write_game_settings(image.settings, settings);
    write_plyr_profile(image.profile[7], profile);
    EXPECT_TRUE(std::equal(settings, settings + 48, bytes.begin()));
    EXPECT_TRUE(std::equal(profile, profile + 508, bytes.begin() + 48 + 7 * 508));
    const u32 sum = mc_checksum(bytes.data(), 4112);
    EXPECT_EQ(bytes[4112], u8(sum >> 24));
    EXPECT_EQ(bytes[4115], u8(sum));
    EXPECT_EQ(image_checksum_ok(bytes.data()), 1);

    mc_data_image back;
    // A buffer one byte short of the 4116 is refused outright instead of being read in part.
    EXPECT_FALSE(read_data_image(bytes.data(), MC_IMAGE_BYTES - 1, &back));
    ASSERT_TRUE(read_data_image(bytes.data(), MC_IMAGE_BYTES, &back));
    EXPECT_EQ(image_bytes(back), bytes);

    // Any changed byte fails, except in the one bit the sum ORs in at that position.
    for (u32 at : {0u, 47u, 48u, 555u, 4111u}) {
        std::vector<u8> damaged = bytes;
        // The offsets are the edges of the layout: 0 and 47 bound the settings, 48 and 555 bound
        // profile 0 (48 + 508 - 1), and 4111 is the last summed byte. Flipping all eight bits must
        // change the sum, because seven of them still count and the highest of those outweighs the
        // others together.
        damaged[at] ^= 0xFF;
        EXPECT_EQ(image_checksum_ok(damaged.data()), 0) << "byte " << at;
    }
}

TEST_F(Memcard, StatusResetsAndRecount) {
    storage_status_rec& st = storage_status[1];
    put(1, 0, "A");
    put(1, 5, "B");
    st.image.profile[3].valid = 9; // any non-zero valid word counts
    storage_status_change_calculations(1);
    // Slots 0, 3 and 5 count. The test here is for a non-zero valid word, while the profile
    // searches accept exactly 1.
    EXPECT_EQ(st.profile_count, 3);
    mark_profile_as_in_use(1, 5);
    st.image.settings.round_time = 90;
    st.free_blocks = 3;
    // put() hands back the stored record itself, so the unlock word lands in slot 1 of the card.
    put(1, 1, "C").unlocked_fighters = 0x10;
    summarize_unlocked_items();
    EXPECT_EQ(gp_data[0], 0x10u);

    reset_sg_status(&st, 5);
    EXPECT_EQ(st.in_use[5], 0u);
    EXPECT_STREQ(st.image.profile[5].name, "EMPTY");
    EXPECT_EQ(st.image.profile[0].valid, 1u) << "one slot only";

    reset_storage_device_status_structure(1);
    EXPECT_EQ(st.state, -1);
    EXPECT_EQ(st.profile_count, 0);
    EXPECT_EQ(st.free_blocks, 3u) << "free blocks stay";
    EXPECT_EQ(st.image.settings.round_time, 60);
    // compare_profiles looks at code, name and identifier but not at the valid word, which
    // therefore needs its own test.
    for (const plyr_profile& p : st.image.profile)
        EXPECT_EQ(compare_profiles(&p, &p_default_profile) && p.valid == 0, true);
    EXPECT_EQ(gp_data[0], 0u) << "the summary is rebuilt";
    reset_storage_device_status_structure(2); // ignored
}

TEST_F(Memcard, NameAndCodeMovesCopyEveryByte) {
    // The Z bytes stand behind the terminator. A string copy would stop at the third byte, but all
    // eleven must arrive, since profile comparison covers the whole name field. The '#' after them
    // shows that a twelfth is not written.
    const char name[11] = {'A', 'B', 0, 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 0};
    char dest[12];
    std::memset(dest, '#', sizeof dest);
    move_player_name(name, dest);
    EXPECT_EQ(std::memcmp(dest, name, 11), 0);
    EXPECT_EQ(dest[11], '#');
    u8 code[7] = {9, 9, 9, 9, 9, 9, 9};
    move_player_pin(kCode, code);
    EXPECT_EQ(std::memcmp(code, kCode, 6), 0);
    EXPECT_EQ(code[6], 9);
}

TEST_F(Memcard, StatePredicates) {
    // Present means state 0 or 2 to 7. Within that range 3, 4 and 6 are errors, 5 is full, and 7
    // is both an error and unformatted.
    struct {
        s32 state;
        s32 present, error, full, unformatted;
    } cases[] = {{-1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 1, 0, 0, 0},
                 {3, 1, 1, 0, 0},  {4, 1, 1, 0, 0}, {5, 1, 0, 1, 0}, {6, 1, 1, 0, 0},
                 {7, 1, 1, 0, 1},  {8, 0, 0, 0, 0}, {9, 0, 0, 0, 0}, {11, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        storage_status[0].state = c.state;
        EXPECT_EQ(is_device_present(0), c.present) << c.state;
        EXPECT_EQ(is_device_error(0), c.error) << c.state;
        EXPECT_EQ(is_device_full(0), c.full) << c.state;
        EXPECT_EQ(is_device_unformatted(0), c.unformatted) << c.state;
    }
    EXPECT_EQ(is_device_present(2), 0);
    storage_status[0].state = 4;
    storage_status[1].state = 2;
    EXPECT_EQ(is_any_usable_card_available(), 1);
    // State 2 made the pair usable a moment ago; a full card beside a failed one does not.
    storage_status[1].state = 5;
    EXPECT_EQ(is_any_usable_card_available(), 0);
}

TEST_F(Memcard, RoomForANewProfile) {
    // In state 0 room means fewer than eight profiles, whatever the free blocks say. In state 2 a
    // new file is needed, so one free block and one free directory entry must both be there.
    // States 7 and 9 count as room even with nothing free.
    struct {
        s32 state;
        u8 profiles;
        u32 blocks, files;
        s32 room;
    } cases[] = {{0, 7, 0, 0, 1}, {0, 8, 5, 5, 0}, {2, 0, 1, 1, 1}, {2, 0, 0, 1, 0},
                 {2, 0, 1, 0, 0}, {7, 0, 0, 0, 1}, {9, 0, 0, 0, 1},  {5, 0, 9, 9, 0},
                 {11, 0, 9, 9, 0}, {1, 0, 0, 0, 0}};
    // Card 1 stays in a state without room, so each answer comes from card 0 alone.
    storage_status[1].state = 1;
    for (const auto& c : cases) {
        storage_status[0].state = c.state;
        storage_status[0].profile_count = c.profiles;
        storage_status[0].free_blocks = c.blocks;
        storage_status[0].free_files = c.files;
        EXPECT_EQ(is_empty_profile_slot_available(), c.room) << c.state << " " << int(c.profiles);
    }
}

TEST_F(Memcard, StartUpResetsTheSlotsAndStoresPlayerOnesMap) {
    pad1_array[3].mask = 1u << 7; // a remapped live map
    pad1_array[7].mask = 1u << 3;
    // Clearing an entry first proves that init_memcard fills the stored map, since entry 0 must
    // hold a function again below.
    p_default_profile.pad_map[0] = {};
    gcmcard_test_set_init_result(0);
    EXPECT_EQ(init_memcard(), 0);
    EXPECT_EQ(storage_status[0].state, 0) << "a failed start leaves the records";
    EXPECT_EQ(p_default_profile.pad_map[3].mask, 1u << 7) << "the map is stored in every case";
    gcmcard_test_set_init_result(1);
    EXPECT_EQ(init_memcard(), 1);
    for (const storage_status_rec& st : storage_status)
        EXPECT_EQ(st.state, 1);
    for (s32 n = 0; n < NUM_SWITCHES; ++n) {
        EXPECT_EQ(p_default_profile.pad_map[n].function, u32(n));
        // pad1_array is global and was remapped above, so each entry gets its default back before
        // the controller settings are saved.
        pad1_array[n] = default_pad_table[n];
    }
    save_controller_settings(0, 3);
}

class MemcardHeap : public ProfileTest {
  protected:
    void SetUp() override {
        ProfileTest::SetUp();
        ASSERT_TRUE(start_game_heaps());
    }
    void TearDown() override {
        // The buffer has to go before the memory system beneath it is reset. A test may have
        // unloaded it already, so unloading twice must be harmless.
        unload_memorycard_write_buffer();
        jqMemSystemResetForTest();
        ProfileTest::TearDown();
    }
};

TEST_F(MemcardHeap, WriteBlockLayout) {
    // The pattern runs from 1 to 251 and contains no zero, so image bytes cannot pass for padding.
    // Its period of 251 also exposes a copy shifted by a power of two.
    std::vector<u8> image(MC_IMAGE_BYTES);
    for (u32 i = 0; i < image.size(); ++i)
        image[i] = u8(i % 251 + 1);
    ASSERT_EQ(create_memorycard_write_buffer(image.data(), MC_IMAGE_BYTES), 1);
    ASSERT_NE(mc_data_buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mc_data_buffer) % 32, 0u);
    ASSERT_EQ(mc_data_buffer_size, 8192u);
    const u8* b = mc_data_buffer;
    EXPECT_STREQ(reinterpret_cast<const char*>(b), "QX Vellmire");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 32), "profiles and game settings");
    EXPECT_TRUE(std::all_of(b + 11, b + 32, [](u8 v) { return v == 0; }));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), b + 2112));
    // The image ends at 2112 + 4116 = 6228, and the rest of the block is cleared so that no old
    // heap contents reach the card.
    EXPECT_TRUE(std::all_of(b + 6228, b + 8192, [](u8 v) { return v == 0; }));
    unload_memorycard_write_buffer();
    EXPECT_EQ(mc_data_buffer, nullptr);
    EXPECT_EQ(mc_data_buffer_size, 0u);
}

class MemcardCards : public TempCards {
  protected:
    std::string cards() const { return root_.string(); }
};

TEST_F(MemcardCards, FileStatusAsTheGameKeepsIt) {
    insert_and_mount(CARD_SLOT_A);
    CARDFileInfo file = make_file(CARD_SLOT_A, "ZRVX");
    CARDStat stat;
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, file.fileNo, &stat), CARD_RESULT_READY);
    // Each of these settings differs from what the game wants, so the expectations below hold only
    // if the update really replaces them.
    stat.icon_addr = CARD_NO_ADDRESS;
    stat.comment_addr = 512;
    CARDSetBannerFormat(&stat, CARD_STAT_BANNER_RGB5A3);
    CARDSetIconAnim(&stat, CARD_STAT_ANIM_BOUNCE);
    CARDSetIconFormat(&stat, 3, CARD_STAT_ICON_C8); // another icon's bits are kept
    ASSERT_EQ(CARDSetStatus(CARD_SLOT_A, file.fileNo, &stat), CARD_RESULT_READY);

    ASSERT_EQ(update_memory_card_status(&file), 1);
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, file.fileNo, &stat), CARD_RESULT_READY);
    EXPECT_EQ(stat.icon_addr, 64u);
    EXPECT_EQ(stat.comment_addr, 0u);
    EXPECT_EQ(CARDGetBannerFormat(&stat), CARD_STAT_BANNER_NONE);
    EXPECT_EQ(CARDGetIconFormat(&stat, 0), CARD_STAT_ICON_RGB5A3);
    EXPECT_EQ(CARDGetIconSpeed(&stat, 0), CARD_STAT_SPEED_SLOW);
    // An END speed on the second icon closes the animation after a single frame.
    EXPECT_EQ(CARDGetIconSpeed(&stat, 1), CARD_STAT_SPEED_END);
    EXPECT_EQ(CARDGetIconAnim(&stat), CARD_STAT_ANIM_LOOP);
    EXPECT_EQ(CARDGetIconFormat(&stat, 3), CARD_STAT_ICON_C8);
    // The icon starts at 64 and takes 32 * 32 pixels of two bytes, 2048 in all; with no banner the
    // data follows at 2112.
    EXPECT_EQ(stat.offset_data, MC_DATA_OFFSET) << "the card library puts the data at 2112";
    CARDClose(&file);

    CARDFileInfo closed;
    EXPECT_EQ(update_memory_card_status(&closed), 0);
    EXPECT_EQ(update_memory_card_status(nullptr), 0);
}

TEST_F(MemcardCards, CardImageToolMakesReadsAndDamagesTheFile) {
    // The three rounds write to the same slot, so a card that already has a file must be replaced
    // cleanly. The last round leaves eight profiles for the checks after the loop.
    for (u32 profiles : {0u, 3u, 8u}) {
        std::string error;
        const mc_data_image made = content::sample_card_image(profiles);
        ASSERT_TRUE(content::write_card_image(cards(), CARD_SLOT_B, made, &error)) << error;
        mc_data_image read;
        // It starts out as the wrong answer, here and in the damage check below, so the read has
        // to set it.
        bool sum_ok = false;
        ASSERT_TRUE(content::read_card_image(cards(), CARD_SLOT_B, &read, &sum_ok, &error)) << error;
        EXPECT_TRUE(sum_ok);
        EXPECT_EQ(image_bytes(read), image_bytes(made));
        u32 valid = 0;
        for (const plyr_profile& p : read.profile)
            valid += p.valid;
        EXPECT_EQ(valid, profiles);
    }

    // The whole file as the game lays it out.
    ASSERT_EQ(CARDMount(CARD_SLOT_B, work_, nullptr), CARD_RESULT_READY);
    CARDFileInfo file;
    ASSERT_EQ(CARDOpen(CARD_SLOT_B, "ZRVX", &file), CARD_RESULT_READY);
    std::vector<u8> bytes(8192);
    ASSERT_EQ(CARDRead(&file, bytes.data(), 8192, 0), CARD_RESULT_READY);
    CARDStat stat;
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_B, file.fileNo, &stat), CARD_RESULT_READY);
    EXPECT_EQ(stat.offset_data, 2112u);
    EXPECT_EQ(stat.length, 8192u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "QX Vellmire");
    EXPECT_TRUE(std::any_of(bytes.begin() + 64, bytes.begin() + 2112, [](u8 v) { return v; }))
        << "the icon is drawn";
    EXPECT_TRUE(std::all_of(bytes.begin() + 6228, bytes.end(), [](u8 v) { return v == 0; }));
    EXPECT_EQ(image_checksum_ok(bytes.data() + 2112), 1);
    CARDClose(&file);
    // The slot is released before the content functions work on the same card again.
    CARDUnmount(CARD_SLOT_B);

    std::string error;
    mc_data_image read;
    bool sum_ok = true;
    // Offsets count from the start of the image: 700 falls in profile 1, which covers 556 to 1063.
    ASSERT_TRUE(content::damage_card_image(cards(), CARD_SLOT_B, 700, &error)) << error;
    ASSERT_TRUE(content::read_card_image(cards(), CARD_SLOT_B, &read, &sum_ok, &error));
    EXPECT_FALSE(sum_ok) << "one bad byte fails the checksum, not the card";
    ASSERT_TRUE(content::rechecksum_card_image(cards(), CARD_SLOT_B, &error)) << error;
    ASSERT_TRUE(content::read_card_image(cards(), CARD_SLOT_B, &read, &sum_ok, &error));
    EXPECT_TRUE(sum_ok);
    // The valid offsets end at MC_IMAGE_BYTES - 1, so the first one past the image is refused.
    EXPECT_FALSE(content::damage_card_image(cards(), CARD_SLOT_B, MC_IMAGE_BYTES, &error));
    EXPECT_FALSE(content::read_card_image(cards(), CARD_SLOT_A, &read, &sum_ok, &error))
        << "no card in slot A";
    EXPECT_FALSE(error.empty());
}

} // namespace
