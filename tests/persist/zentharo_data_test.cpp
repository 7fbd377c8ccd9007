// The vault data: files refused or read field by field, texts resolved only inside their block,
// the lookups' answers with and without data, and the built-in disc's five language files.
#include "persist/zentharo_data.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "content/keldross_data.h"
#include "kernel/main.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/GameHeaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes v into four existing bytes, highest byte first, the order the parser expects. It
// overwrites and does not grow the vector, so at + 3 must lie inside it. 5000 (0x1388) at offset
// 12 becomes 00 00 13 88 in bytes 12 to 15.
void put_be(std::vector<u8>* f, u32 at, u32 v) {
    (*f)[at] = u8(v >> 24);
    (*f)[at + 1] = u8(v >> 16);
    (*f)[at + 2] = u8(v >> 8);
    (*f)[at + 3] = u8(v);
}

// 676 records; cell 0 a movie (number 9) with its texts at 0 and 4 of the block "abc\0de\0xyz",
// cell 1 a picture whose short text lies past the block, cell 2 a costume of fighter 7 whose
// long text is the block's unterminated last text.
std::vector<u8> fixture() {
    // The vector starts zero-filled, so the records from cell 3 on are all zero. The lookups'
    // "empty record" row depends on that.
    std::vector<u8> f(KELDROSS_RECORDS_BYTES);
    // Word 3 of each row is the picture, word 4 the category, words 5 and 9 the short and long
    // text offsets. 0xFFFFFFF0 sits near the top of u32: a bounds check that added 16 to it would
    // wrap to 0 and let it through.
    const u32 cells[3][10] = {{0, 5, 1, 17, 6, 0, 3, PRIZE_MOVIE, 9, 4},
                              {0, 7, 2, 18, 2, 11, 1, PRIZE_NONE, 0, 0xFFFFFFF0},
                              {1, 9999, 5, 19, 1, 4, 0, PRIZE_COSTUME, 7, 7}};
    for (u32 n = 0; n < 3; ++n)
        for (u32 w = 0; w < 10; ++w) put_be(&f, n * KELDROSS_RECORD_BYTES + 4 * w, cells[n][w]);
    // The explicit length 10 keeps the embedded zeros; without it the string would end at "abc".
    for (char c : std::string("abc\0de\0xyz", 10)) f.push_back(u8(c));
    return f;
}

class KeldrossData : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(start_game_heaps()); }
    // The parsed data is global. Unloading it gives the next test an empty start, which the
    // "absent" rows below need.
    void TearDown() override { unload_keldross_data(); }
};

TEST_F(KeldrossData, FileSizesAndOffsetsAreChecked) {
    std::vector<u8> f = fixture();
    // 676 records of 40 bytes are 27040 bytes, so this is one byte short. The refusal must leave
    // the loaded flag clear and the records unreachable.
    EXPECT_EQ(parse_keldross_data(f.data(), KELDROSS_RECORDS_BYTES - 1), 0) << "27039 bytes";
    EXPECT_EQ(keldross_data_loaded, 0u);
    EXPECT_EQ(get_coffin_record(0), nullptr);

    ASSERT_EQ(parse_keldross_data(f.data(), KELDROSS_RECORDS_BYTES), 1) << "records, no texts";
    EXPECT_EQ(get_prize_category(0), 6u);
    EXPECT_EQ(get_coffin_prize_description(0), nullptr) << "no block, no text";

    // Parsed over the data just loaded, with no unload between, so a second parse must replace the
    // first.
    ASSERT_EQ(parse_keldross_data(f.data(), u32(f.size())), 1);
    const coffin_record* r = get_coffin_record(2);
    ASSERT_NE(r, nullptr);
    // Built in the machine's own byte order, so memcmp shows a field left unswapped: 9999 is
    // stored as 00 00 27 0F and would read as 0x0F270000 on a little-endian machine.
    const coffin_record want = {1, 9999, 5, 19, 1, 4, 0, PRIZE_COSTUME, 7, 7};
    EXPECT_EQ(std::memcmp(r, &want, sizeof want), 0) << "every field big-endian";
    EXPECT_STREQ(get_coffin_prize_description(0), "abc");
    EXPECT_STREQ(get_long_prize_description(0), "de");
    EXPECT_EQ(get_coffin_prize_description(1), nullptr) << "offset 11 past a 10-byte block";
    EXPECT_EQ(get_long_prize_description(1), nullptr);
    EXPECT_STREQ(get_long_prize_description(2), "xyz") << "the block ends in a zero";
    // The index is the size itself, so the buffer must hold at least one byte more than the size.
    // That zero ends "xyz", which has none in the file.
    EXPECT_EQ(prize_description_block[prize_description_size], 0);
}

TEST_F(KeldrossData, LookupsWithAndWithoutData) {
    struct row {
        s32 n;
        u32 category;
        s32 movie;
        s32 character, value, alternate;
        u32 thumb;
    };
    // Without data the movie number is 0, while a loaded cell that holds no movie answers -1. The
    // last valid cell, 675, is asked too.
    const row absent[] = {{0, 0, 0, 0, -5, -5, 0}, {675, 0, 0, 0, -5, -5, 0}};
    // The thumbnail id is 0x3E90000 plus the record's picture: picture 17 gives 0x3E90011. An
    // empty record still counts as a character, with alternate 0 where a costume gives 1.
    const row loaded[] = {
        {0, 6, 9, 0, -5, -5, 0x3E90011},     // a movie
        {1, 2, -1, 0, -5, -5, 0x3E90012},    // a picture
        {2, 1, -1, 1, 7, 1, 0x3E90013},      // a costume
        {3, 0, -1, 1, 0, 0, 0x3E90000},      // an empty record: fighter 0
        {676, 0, 0, 0, -5, -5, 0},           // outside the grid
        {-1, 0, 0, 0, -5, -5, 0}};
    auto check = [](const row& r, const char* when) {
        SCOPED_TRACE(std::string(when) + " cell " + std::to_string(r.n));
        EXPECT_EQ(get_prize_category(r.n), r.category);
        EXPECT_EQ(get_movie_number(r.n), r.movie);
        // Both outputs start at -5, so a row expecting -5 proves the lookup left them untouched
        // when it answered 0.
        s32 value = -5, alternate = -5;
        EXPECT_EQ(is_coffin_character(r.n, &value, &alternate), r.character);
        EXPECT_EQ(value, r.value);
        EXPECT_EQ(alternate, r.alternate);
        EXPECT_EQ(get_artid_for_thumbnail(r.n), r.thumb);
        // In these tables a thumbnail of 0 marks the rows with no record behind them, and those
        // must have no text either.
        if (r.thumb == 0) {
            EXPECT_EQ(get_coffin_prize_description(r.n), nullptr);
        }
    };
    for (const row& r : absent) check(r, "absent");
    std::vector<u8> f = fixture();
    ASSERT_EQ(parse_keldross_data(f.data(), u32(f.size())), 1);
    for (const row& r : loaded) check(r, "loaded");
    EXPECT_EQ(load_section_for_fullscreen_pix(15, 676), 0u);
}

class KeldrossDisc : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    void TearDown() override {
        // Unloads before the base class takes the startup down, the reverse of the order in SetUp.
        // The language goes back to 0 because the test below changes it.
        unload_keldross_data();
        language_setting = 0;
        MainStartup::TearDown();
    }
};

TEST_F(KeldrossDisc, LoadsTheLanguagesFileOnceAndFindsItsPictures) {
    ASSERT_EQ(load_keldross_data(), 1);
    const char* first = get_coffin_prize_description(0);
    ASSERT_NE(first, nullptr);
    // A copy, because the pointer is no use after the unload further down, where the Spanish text
    // is compared with this one.
    const std::string english = first;
    EXPECT_EQ(english, content::keldross_short_text(content::keldross_cells[0], 0));
    EXPECT_EQ(load_keldross_data(), 1) << "a second load";
    EXPECT_EQ(get_coffin_prize_description(0), first) << "the texts are kept where they were";
    for (s32 n = 0; n < KELDROSS_CELLS; ++n) {
        const content::keldross_cell& c = content::keldross_cells[n];
        ASSERT_EQ(get_coffin_record(n)->price, c.price) << n;
        ASSERT_STREQ(get_long_prize_description(n), content::keldross_long_text(c, 0).c_str()) << n;
    }
    // The gold coffin holds fighter 22.
    s32 value = 0, alternate = 1;
    // Row 25, column 12 is cell 662. The outputs start at 0 and 1, so 22 can only come from the
    // lookup.
    EXPECT_EQ(is_coffin_character(25 * 26 + 12, &value, &alternate), 1);
    EXPECT_EQ(value, 22);
    EXPECT_NE(get_coffin_record(25 * 26 + 12)->gold, 0u);

    // A picture of the vault's container, in slot 15, by the cell's picture.
    const u32 art = load_section_for_fullscreen_pix(15, 0);
    const u32 p = get_coffin_record(0)->picture;
    // The high half is the picture plus 1002, the low half picks the image: 1 for the full screen,
    // 0 for the vault's. Picture 17 would give 1019 (0x3FB), so 0x03FB0001.
    EXPECT_EQ(art, (p + 1002) << 16 | 1);
    EXPECT_TRUE(is_section_loading_or_loaded(15, get_qx_file_info_from_current_ssf(p)));
    wait_for_section_load(15);
    EXPECT_TRUE(is_artid_in_section_slot(15, art)) << "the full-screen picture";
    EXPECT_TRUE(is_artid_in_section_slot(15, art & 0xFFFF0000u)) << "the vault's picture";
    // Emptied first, so the check after the refused load can only see what that call itself put in
    // the slot.
    unload_section(15);
    std::vector<u8> f = fixture();
    // Byte 12 is word 3 of cell 0, its picture.
    put_be(&f, 12, 5000);
    ASSERT_EQ(parse_keldross_data(f.data(), u32(f.size())), 1);
    EXPECT_EQ(load_section_for_fullscreen_pix(15, 0), 0u) << "no member 5000";
    EXPECT_FALSE(is_section_loading_or_loaded(15, get_qx_file_info_from_current_ssf(p)));

    // A load with data present keeps what is there, as shown above, so the new language is read
    // only after an unload.
    unload_keldross_data();
    language_setting = 1;
    ASSERT_EQ(load_keldross_data(), 1);
    EXPECT_EQ(std::string(get_coffin_prize_description(0)),
              content::keldross_short_text(content::keldross_cells[0], 1))
        << "the Spanish file, one row after the English";
    EXPECT_NE(std::string(get_coffin_prize_description(0)), english);
}

TEST(KeldrossGenerator, RefusesPricesItCannotLabel) {
    std::vector<content::keldross_cell> cells(content::keldross_cells,
                                              content::keldross_cells + content::kKeldrossCells);
    content::bytes out;
    std::string error;
    // The unchanged cells must pass first, so the refusals below come from the edited values.
    ASSERT_TRUE(content::keldross_data_file(cells.data(), u32(cells.size()), 0, &out, &error)) << error;
    cells[5].price = 10000;
    EXPECT_FALSE(content::keldross_data_file(cells.data(), u32(cells.size()), 0, &out, &error));
    EXPECT_NE(error.find("10000"), std::string::npos) << error;
    // Cell 5 goes back to four digits, which leaves cell 6's price kind as the only edited value
    // that can be refused.
    cells[5].price = 9999;
    cells[6].price_kind = 6;
    EXPECT_FALSE(content::keldross_data_file(cells.data(), u32(cells.size()), 0, &out, &error));
}

} // namespace
