/*
 * Builds the font into a buffer and checks its header, glyph cells, widths and text lookups. The
 * helpers ask for a character's cell the way a caller would and then decode the sheet's texels, so
 * a wrong cell position and a wrong texel layout both show up as missing or stray lit texels.
 * Accented letters are also compared with their base letters in the 12-row source glyphs, before
 * any sheet is involved.
 */
#include "platform/os/OSFont.h"

#include "platform/os/RomFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class RomFont : public testing::Test {
protected:
    void SetUp() override {
        // The fill is not zero, so texels the initialisation fails to write read as lit and spoil
        // the checks for blank characters.
        buffer_.assign(OS_FONT_SIZE_ANSI, 0xEE);
        font_ = reinterpret_cast<OSFontHeader*>(buffer_.data());
        ASSERT_TRUE(OSInitFont(font_));
    }
    // The sheet texel (s, t) of an I4 sheet: 8 x 8 tiles, high nibble first.
    int texel(const void* sheet, u32 s, u32 t) const {
        const u8* p = static_cast<const u8*>(sheet);
        // A tile is 64 texels of 4 bits, so 32 bytes. For s = 13, t = 9 the index inside the tile
        // is 1*8 + 5 = 13: byte 6, low nibble.
        const u32 tile = (t / 8) * (font_->sheet_width / 8) + s / 8;
        const u32 i = (t % 8) * 8 + s % 8;
        const u8 b = p[tile * 32 + i / 2];
        return (i & 1) ? (b & 15) : (b >> 4);
    }
    // Counts the nonzero texels in the cell of one character; 0 means the cell is blank.
    int lit_texels(u32 code) {
        const char text[2] = {char(code), 0};
        void* sheet = nullptr;
        s32 s = 0, t = 0, w = 0;
        OSGetFontTexture(text, &sheet, &s, &t, &w);
        int n = 0;
        for (u32 y = 0; y < font_->cell_height; ++y)
            for (u32 x = 0; x < font_->cell_width; ++x) n += texel(sheet, u32(s) + x, u32(t) + y) != 0;
        return n;
    }
    std::vector<u8> buffer_;
    OSFontHeader* font_ = nullptr;
};

TEST_F(RomFont, EveryLatin1PrintableCodeHasAGlyphInsideTheBuffer) {
    EXPECT_EQ(OSGetFontEncode(), OS_FONT_ENCODE_ANSI);
    EXPECT_EQ(font_->first_char, 32);
    EXPECT_EQ(font_->last_char, 255);
    EXPECT_EQ(font_->ascent + font_->descent, font_->cell_height);
    // The last sheet must end inside the size that callers are told to allocate.
    EXPECT_LE(font_->sheet_offset + font_->sheet_count * font_->sheet_size, OS_FONT_SIZE_ANSI);
    EXPECT_EQ(font_->sheet_offset % 32, 0u);
    for (u32 c = 33; c <= 255; ++c) {
        if (c >= 128 && c <= 0xA0) continue; // no glyphs of their own, and the no-break space
        EXPECT_GT(lit_texels(c), 0) << "code " << c;
        EXPECT_GT(font_->width[c], 0) << "code " << c;
    }
    EXPECT_EQ(lit_texels(' '), 0);
    // The no-break space is skipped in the loop above because its cell has to be blank, like the
    // space.
    EXPECT_EQ(lit_texels(0xA0), 0);
}

TEST_F(RomFont, AccentedLettersAreTheirBaseWithAMark) {
    const struct {
        u32 accented, base;
    } pairs[] = {{0xC0, 'A'}, {0xC9, 'E'}, {0xD1, 'N'}, {0xDC, 'U'}, {0xE0, 'a'}, {0xE9, 'e'}, {0xF1, 'n'},
                 {0xF6, 'o'}, {0xFC, 'u'}, {0xFF, 'y'}, {0xC7, 'C'}, {0xE7, 'c'}};
    for (const auto& p : pairs) {
        u8 a[12], b[12];
        ASSERT_TRUE(os::romfont::glyph_rows(p.accented, a));
        ASSERT_TRUE(os::romfont::glyph_rows(p.base, b));
        EXPECT_NE(std::memcmp(a, b, 12), 0) << p.accented;
        // The letter itself is unchanged: each of its rows is kept under the mark.
        for (int r = 0; r < 12; ++r) EXPECT_EQ(a[r] & b[r], b[r]) << p.accented << " row " << r;
        // A mark must not change the spacing of the letter.
        EXPECT_EQ(font_->width[p.accented], font_->width[p.base]) << p.accented;
    }
}

TEST_F(RomFont, LookUpsGiveCellsWidthsAndTheNextCharacter) {
    const char* text = "Wi\n\x85";
    void* sheet = nullptr;
    s32 s = -1, t = -1, w = -1;
    const char* next = OSGetFontTexture(text, &sheet, &s, &t, &w);
    EXPECT_EQ(next, text + 1);
    EXPECT_EQ(sheet, buffer_.data() + font_->sheet_offset);
    // 'W' is 87, so its index is 55: column 7, row 3, giving s = 84 and t = 72 with cells of 12 by
    // 24.
    EXPECT_EQ(s, s32((('W' - 32) % 16) * 12));
    EXPECT_EQ(t, s32((('W' - 32) / 16) * 24));
    EXPECT_GT(w, font_->width['i']);
    s32 width = -1;
    // Even with no width, the newline is consumed, so a caller stepping through text still moves
    // on.
    EXPECT_EQ(OSGetFontWidth(text + 2, &width), text + 3);
    EXPECT_EQ(width, 0) << "control codes have no width";
    // A code without a glyph shows the invalid character's cell; later codes use the second sheet.
    void* box_sheet = nullptr;
    s32 bs = 0, bt = 0;
    OSGetFontTexture(text + 3, &box_sheet, &bs, &bt, &w);
    void* del_sheet = nullptr;
    s32 ds = 0, dt = 0;
    // The width pointer may be null; further down, the position pointers are null as well.
    OSGetFontTexture("\x7F", &del_sheet, &ds, &dt, nullptr);
    EXPECT_EQ(box_sheet, del_sheet);
    EXPECT_EQ(bs, ds);
    EXPECT_EQ(bt, dt);
    void* last_sheet = nullptr;
    OSGetFontTexture("\xFF", &last_sheet, nullptr, nullptr, nullptr);
    // The last character lies on the second sheet, exactly one sheet size after the first.
    EXPECT_EQ(last_sheet, buffer_.data() + font_->sheet_offset + font_->sheet_size);
    const char* empty = "";
    // Returning the same pointer at the terminator keeps a caller from walking past the string.
    EXPECT_EQ(OSGetFontTexture(empty, &sheet, &s, &t, &w), empty) << "the end stays the end";
}

} // namespace
