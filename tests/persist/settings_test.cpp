/*
 * Checks the game settings in three forms: the live record, its card bytes, and the copy inside a
 * card's storage image. The first test fixes the byte layout in both directions. The others move
 * settings between the global record and storage_status, where the card's state decides whether a
 * load or save is accepted. Loading also changes the blood level and the device and status
 * globals, so the tests call init_gsettings before relying on them.
 */
#include "persist/settings.h"

#include "ProfileFixture.h"
#include "effects/blood.h"

#include <vector>

namespace {

using Settings = ProfileTest;

std::vector<u8> bytes_of(const game_settings_rec& s) {
    return card_bytes(s, GAME_SETTINGS_BYTES, write_game_settings);
}

TEST_F(Settings, DefaultBytesAndRoundTrip) {
    const std::vector<u8> want = {
        0x3F, 0x66, 0x66, 0x66, 0x3F, 0x66, 0x66, 0x66, 0x3F, 0x66, 0x66, 0x66, 0x3F, 0x66, 0x66, 0x66,
        0x3F, 0x66, 0x66, 0x66, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 60,
        0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes_of(default_game_settings), want);

    std::vector<u8> in(GAME_SETTINGS_BYTES);
    // Every byte differs, so a skipped or swapped field cannot go unnoticed. The last four, at
    // indexes 44 to 47, are 0x31 + 44 = 0x5D up to 0x60, which must read back into spare with the
    // highest byte first.
    for (u32 i = 0; i < in.size(); ++i)
        in[i] = u8(0x31 + i);
    game_settings_rec s;
    read_game_settings(in.data(), &s);
    EXPECT_EQ(bytes_of(s), in);
    EXPECT_EQ(s.spare, 0x5D5E5F60);
}

TEST_F(Settings, LoadAndSaveBetweenRecordAndCardImage) {
    init_gsettings();
    EXPECT_EQ(game_settings_device, -1);
    EXPECT_EQ(game_settings_status, 0);
    storage_status[1].image.settings.gore_level = 1;
    storage_status[1].image.settings.round_time = 0;
    storage_status[1].state = 1; // no card
    EXPECT_EQ(load_gsettings(1), 0);
    EXPECT_EQ(game_settings.round_time, 60);
    storage_status[1].state = 5; // full but present
    // Set to a value that differs from the card's 1, so the later check proves that the load wrote
    // it.
    blood_type_level = 4;
    EXPECT_EQ(load_gsettings(1), 1);
    EXPECT_EQ(game_settings.round_time, 0);
    EXPECT_EQ(game_settings_device, 1);
    EXPECT_EQ(game_settings_status, 1);
    EXPECT_EQ(blood_type_level, 1) << "the gore level reaches the blood system";
    EXPECT_EQ(load_gsettings(2), 0);

    game_settings.difficulty = 4;
    EXPECT_EQ(save_gsettings(1), 0) << "only a card in state 0";
    EXPECT_EQ(save_gsettings(0), 1);
    EXPECT_EQ(storage_status[0].image.settings.difficulty, 4);

    set_gsettings_to_default(&storage_status[0].image.settings);
    EXPECT_EQ(bytes_of(storage_status[0].image.settings), bytes_of(default_game_settings));
}

TEST_F(Settings, BootLoadTakesTheFirstUsableCard) {
    init_gsettings();
    // State 2 rules out the first card, so the load has to move on to the second.
    storage_status[0].state = 2;
    storage_status[1].image.settings.mini_game_interval = 11;
    storage_status[1].image.settings.gore_level = 0;
    EXPECT_EQ(load_game_settings(), 1);
    EXPECT_EQ(game_settings.mini_game_interval, 11);
    EXPECT_EQ(game_settings_device, 1);
    EXPECT_EQ(blood_type_level, 0);

    init_gsettings();
    storage_status[1].state = 6;
    EXPECT_EQ(load_game_settings(), 0);
    EXPECT_EQ(game_settings.mini_game_interval, 5) << "the record is unchanged";
    // The record and its device are globals, so they are put back for the tests that follow.
    init_gsettings();
}

} // namespace
