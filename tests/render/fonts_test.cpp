// Fonts and text objects: the font table over the disc's sheets, measuring, placement, the
// glyphs drawn, and fonts of sections that go away.
#include "render/fonts.h"

#include "content/font_sheets.h"
#include "content/section_writer.h"
#include "render/gc_font.h"
#include "tests/render/Flat2DFixture.h"

#include <cstdio>
#include <string>

namespace {

using Fonts = Flat2D;

// The compiled-in records are checked against the sheets read from the disc, glyph by glyph. The
// art table supplies the link for each font: its sheet, section and entry.
TEST(FontTable, EveryEntryMatchesTheDiscsSheets) {
    std::string error;
    const std::vector<content::font_sheet>& sheets = content::font_sheets(&error);
    ASSERT_EQ(sheets.size(), 14u) << error;
    const std::vector<content::font_art>& art = content::font_table_art();
    ASSERT_EQ(art.size(), size_t(FONT_TABLE_SIZE));
    const u32 heights[FONT_TABLE_SIZE] = {20, 30, 26, 30, 35, 37, 31, 15, 24, 29, 31,
                                          26, 31, 18, 18, 26, 18, 18, 26, 18, 26, 18};
    for (s32 n = 0; n < FONT_TABLE_SIZE; ++n) {
        const pfxfont_record* r = font_table[n].record;
        // An art id packs the section into the high 16 bits and the entry within it into the low
        // 16.
        EXPECT_EQ(font_table[n].art_id, art[n].section_id << 16 | art[n].entry) << n;
        EXPECT_EQ(r->metrics.line_height, heights[n]) << n;
        EXPECT_EQ(r->gap_rows, 1u) << n;
        const content::font_sheet& s = sheets[art[n].sheet];
        for (s32 g = 0; g < PFXFONT_GLYPHS; ++g) {
            EXPECT_EQ(r->metrics.glyphs[g].width, s.glyphs[g].width) << n << " " << g;
            EXPECT_EQ(r->metrics.glyphs[g].x, s.glyphs[g].x) << n << " " << g;
            // Every glyph lies inside its sheet.
            if (s.glyphs[g].width) {
                EXPECT_LE(s.glyphs[g].x + s.glyphs[g].width, s.width) << n << " " << g;
            }
            // Rows of glyphs are one texel further apart than the line height, after one texel at
            // the top. With height 20, row 2 ends by 3 * 21 + 1 = 64, so a sheet of 61 texels
            // would still pass with the slack of 3.
            EXPECT_LE((s.glyphs[g].row + 1u) * (heights[n] + 1) + 1, s.height + 3) << n;
        }
    }
    // Glyph tables begin at the blank, character 32, so a character's index is its code minus 32.
    // The triples below are row, width and x.
    const pfxfont_glyph* g = font_wexlingray14_data.metrics.glyphs;
    EXPECT_EQ((std::vector<int>{g[' ' - 32].row, g[' ' - 32].width, g[' ' - 32].x}),
              (std::vector<int>{2, 6, 76}));
    EXPECT_EQ((std::vector<int>{g['A' - 32].row, g['A' - 32].width, g['A' - 32].x}),
              (std::vector<int>{0, 15, 1}));
    EXPECT_EQ((std::vector<int>{g['0' - 32].row, g['0' - 32].width, g['0' - 32].x}),
              (std::vector<int>{1, 15, 169}));
    // The bar font has glyphs for the ten digits and nothing else, while myriad-16 leaves out just
    // 127 to 159, the control codes between ASCII and the upper half of Latin-1.
    for (s32 c = 32; c < 256; ++c) {
        const bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(bar_numberfont_data.metrics.glyphs[c - 32].width != 0, digit) << c;
        EXPECT_EQ(font_myriad16.metrics.glyphs[c - 32].width != 0, c < 127 || c >= 160) << c;
    }
}

// The metrics are made by hand, so the results depend on three known widths and no disc data.
// Width is that of the widest line, and height counts one extra row between lines: "ab\nbbb" gives
// max(17, 21) = 21 and 2 * 20 + 1 = 41.
TEST(FontMetrics, WidthsAndHeightsOfLines) {
    pfxfont_metrics m{};
    m.line_height = 20;
    m.glyphs['a' - 32].width = 10;
    m.glyphs['b' - 32].width = 7;
    m.glyphs[0xE9 - 32].width = 9;
    // The literal with \x80 is split because a hex escape takes in every hex digit after it, and
    // the b would become part of the character code.
    struct Case {
        const char* text;
        s32 width, height;
    } cases[] = {
        {"ab\nbbb", 21, 41},
        {"aa\nb", 20, 41},
        {"", 0, 0},
        {"a\x01\x80"
         "b",
         17, 20}, // no glyph: 0
        {"\xE9\xE9", 18, 20},
        {"a\nb\nab", 17, 62},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pfxfont_get_width(&m, c.text), c.width) << c.text;
        EXPECT_EQ(pfxfont_get_height(&m, c.text), c.height) << c.text;
    }
    EXPECT_EQ(pfxfont_get_width(nullptr, "a"), 0);
    EXPECT_EQ(pfxfont_get_width(&m, nullptr), 0);
    EXPECT_EQ(pfxfont_get_height(nullptr, "a"), 0);
    EXPECT_EQ(pfxfont_get_height(&m, nullptr), 0);
    pfxfont_init_metrics(&m);
    // Characters without a width do not count in the average: (10 + 7 + 9) / 3.
    EXPECT_FLOAT_EQ(m.average_advance, 26.0f / 3);
    EXPECT_EQ(nativefont_estimate_geometry_size("abc"), 64u * 3 + 131);
}

TEST_F(Fonts, TextsArePlacedLeftCentredAndRight) {
    load_font(0);
    ASSERT_TRUE(is_font_loaded(0));
    EXPECT_EQ(RwTextureGetFilterMode(font_table[0].record->texture), rwFILTERNEAREST);
    // This is a reference into the record that drawing and measuring share, so the odd width
    // applies at once and must be put back before the later texts are measured.
    pfxfont_glyph& x = font_table[0].record->metrics.glyphs['x' - 32];
    const pfxfont_glyph saved = x;
    x.width = 101;
    string_obj* c = string_center_xy(5, 0, "x", 320, 40);
    // Half of 101 is cut to 50 before it is subtracted, so the text starts at 320 - 50 = 270 and
    // not at 269.5.
    EXPECT_EQ(c->x, 270.0f);
    EXPECT_EQ(c->y, 40.0f);
    x = saved;
    // The longer line "AA" decides the width, 2 * 15 = 30, and right alignment puts the whole
    // block at 300 - 30 = 270.
    const char* two = "AA\nA";
    const s32 w = pfxfont_get_width(&font_table[0].record->metrics, two);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(string_right_xy(5, 0, two, 300, 10)->x, 270.0f);
    EXPECT_EQ(string_left_xy(5, 0, two, 300, 10)->x, 300.0f);
    // A font index outside the table yields no object, so callers have to expect null.
    EXPECT_EQ(string_left_xy(5, 99, two, 300, 10), nullptr);

    string_obj* s = string_left_xy(6, 0, "A", 1, 2);
    EXPECT_EQ(s->string.length, 1u);
    EXPECT_EQ(s->string.texture, font_table[0].record->texture);
    EXPECT_EQ(s->string.colour[3], 255);
    EXPECT_NE(s->string.display_list_size, 0u);
    // The graphics processor takes display lists at addresses that are multiples of 32 bytes.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s->string.display_list) % 32, 0u);
    // Offsets add to the present position: (1, 2) moved by (3, -2) is (4, 0).
    pfx_2d_font_offset_position_by_id(6, 3, -2);
    EXPECT_EQ(s->x, 4.0f);
    EXPECT_EQ(s->y, 0.0f);
    pfx_2d_font_set_alpha_by_id(6, 9);
    EXPECT_EQ(s->string.colour[3], 9);
    hide_or_show_font_obj_by_id(6, 1);
    EXPECT_TRUE(s->flags & STRING_OBJ_HIDDEN);
    // Three objects carry id 5 and all of them have to go. The hidden text with id 6 stays in the
    // list, since hiding does not remove it.
    del_string_obj_by_id(5);
    std::vector<string_obj*> left;
    for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n))
        left.push_back(reinterpret_cast<string_obj*>(n->object));
    EXPECT_EQ(left, (std::vector<string_obj*>{s}));
}

// A message text takes the colour when its id contains all the bits asked for. 0x31 & 0x11 is
// 0x11, so a turns red. 0x12 & 0x11 is just 0x10, so b keeps its colour. An id of 0 asks for no
// bits and so matches both.
TEST_F(Fonts, MessageTextsAreColouredByEveryBitOfTheirId) {
    load_font(0);
    string_obj* a = string_left_xy(0x31, 0, "A", 0, 0);
    string_obj* b = string_left_xy(0x12, 0, "A", 0, 0);
    move_string_obj_to_msg_list(a);
    move_string_obj_to_msg_list(b);
    const u8 red[4] = {255, 0, 0, 128};
    set_msg_string_color_by_id(0x11, red);
    EXPECT_EQ(a->string.colour[1], 0);
    EXPECT_EQ(b->string.colour[1], 255);
    const u8 blue[4] = {0, 0, 255, 255};
    set_msg_string_color_by_id(0, blue);
    EXPECT_EQ(a->string.colour[2], 255);
    EXPECT_EQ(b->string.colour[2], 255);
}

// The alpha of the sheet's texel that pixel (i, j) of a glyph's cell samples: the quad's corners
// lie on pixel centres, so pixel j sits j / h of the way from the first texel row's centre to
// the last one's (h - 1 rows away), nearest sampled.
int sheet_alpha(const content::font_sheet& s, const pfxfont_glyph& g, int i, int j) {
    // The steps are slightly under one texel. With h = 20, pixels 10 and 11 fall at cell + 10.0
    // and cell + 10.95, so both take texel row cell + 10, and the last pixel takes row cell + 18.
    const int h = int(s.line_height);
    const int cell = g.row * (h + 1) + 1;
    const float ty = float(cell) + 0.5f + float(j) * float(h - 1) / float(h);
    const int tx = g.x + i;
    const u8 a = s.rgba[(size_t(int(ty)) * s.width + size_t(tx)) * 4 + 3];
    // Reducing to three bits and widening again moves the value: 200 becomes 6, then 6 * 255 / 7 =
    // 218.
    return a == 255 ? 255 : (a >> 5) * 255 / 7; // as stored: three bits of alpha
}

// The picture is compared with the sheet itself, pixel by pixel. The text is drawn opaque on
// black, so the red channel can stand for the glyph's alpha.
TEST_F(Fonts, Latin1LettersDrawTheirOwnGlyphs) {
    load_font(0);
    const char* text = "\xC0\xC9\xCE\xD5\xDC\xDF\xE7\xF1\xFE\xBF";
    const s32 x0 = 40, y0 = 300; // the text's bottom-left, y up
    string_left_xy(1, 0, text, x0, y0);
    const std::vector<u8> px = Draw();
    const content::font_sheet& sheet = content::font_sheets()[0];
    const int h = 20;
    int pen = 0, mismatches = 0, inked = 0, total = 0;
    // Plain char may be signed, and a code such as 0xC0 would then give a negative glyph index.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        const pfxfont_glyph& g = font_table[0].record->metrics.glyphs[*c - 32];
        ASSERT_GT(g.width, 0) << int(*c);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < g.width; ++i) {
                const int want = sheet_alpha(sheet, g, i, j);
                // Picture rows count down from the top while text positions count up from the
                // bottom. The cell's top row is 480 - 300 - 20 = 160 and its last is 179.
                const int got = R(px, x0 + pen + i, 480 - y0 - h + j);
                // One step of three-bit alpha is about 36, so a tolerance of 40 lets a pixel be
                // off by one step but not by two.
                mismatches += std::abs(got - want) > 40;
                inked += want > 128;
                ++total;
            }
        pen += g.width;
    }
    // Without enough inked texels, an empty screen could match a nearly empty sheet and the test
    // would prove nothing.
    EXPECT_GT(inked, 100);
    EXPECT_LT(mismatches, total / 50) << mismatches << " of " << total;
    // The unaccented letters' glyphs would not do: they differ from what was drawn.
    const char* plain = "AEIOUBcnpq";
    int plain_mismatches = 0;
    pen = 0;
    for (int k = 0; text[k]; ++k) {
        const pfxfont_glyph& drawn = font_table[0].record->metrics.glyphs[u8(text[k]) - 32];
        const pfxfont_glyph& g = font_table[0].record->metrics.glyphs[u8(plain[k]) - 32];
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < std::min(g.width, drawn.width); ++i)
                plain_mismatches += std::abs(R(px, x0 + pen + i, 480 - y0 - h + j) -
                                             sheet_alpha(sheet, g, i, j)) > 40;
        // The pen moves by the width of the glyph that was drawn, not of the plain one, so that
        // the next comparison starts at the right column.
        pen += drawn.width;
    }
    EXPECT_GT(plain_mismatches, total / 10);
    // Nothing drawn past the text.
    for (int x = x0 + pen + 1; x < x0 + pen + 30; ++x)
        EXPECT_EQ(R(px, x, 480 - y0 - h / 2), 0);
}

TEST_F(Fonts, HiddenTextsAndFontsWithoutTexturesDrawNothing) {
    load_font(0);
    string_obj* s = string_left_xy(1, 0, "AAAA", 100, 100);
    // A text can be made before its font's section is present. It gets no texture, and drawing has
    // to pass over it.
    string_obj* none = string_left_xy(1, 13, "AAAA", 100, 200); // its section is not loaded
    EXPECT_EQ(none->string.texture, nullptr);
    std::vector<u8> px = Draw();
    int lit = 0;
    // Four glyphs of 15 pixels reach from x 100 to 159, and a 20-pixel line standing at y 100
    // covers picture rows 360 to 379.
    for (int x = 100; x < 160; ++x)
        for (int y = 480 - 120; y < 480 - 100; ++y)
            lit += R(px, x, y) > 0;
    EXPECT_GT(lit, 0);
    hide_string_obj(s);
    px = Draw();
    // The whole picture is searched, so this also proves that the text without a texture drew
    // nothing.
    for (size_t i = 0; i < px.size(); i += 4)
        ASSERT_EQ(px[i], 0);
}

// Fonts 13 and 14 use one record, font_myriad16, but take their art from different sections. The
// record must drop its texture when the section that supplied it goes, or font 14 would draw from
// freed memory.
TEST_F(Fonts, SharedRecordsForgetTexturesOfUnloadedSections) {
    // Sections 901 (fonts 12, 13) and 591 (font 14) hold myriad-16 sheets.
    auto section = [](u32 id, u32 entries) {
        std::vector<content::section_entry> e;
        for (u32 i = 0; i < entries; ++i) {
            content::texture_desc t;
            char name[32];
            std::snprintf(name, sizeof name, "s%u_%u", id, i);
            t.name = name;
            e.push_back(content::texture_entry(t));
        }
        return content::write_section(id, e);
    };
    auto place = [](u32 slot, const content::bytes& b) {
        section_table_entry& ste = section_slots[slot].ste;
        // The buffer is 16 bytes larger than the data, while length holds the exact number of
        // bytes to process.
        ste.size = u32(b.size()) + 16;
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        std::memcpy(ste.buffer, b.data(), b.size());
        ste.length = u32(b.size());
        return process_section_buffer(&ste, ste.buffer, ste.length);
    };
    ASSERT_EQ(place(3, section(901, 13)), 1);
    // Font 14 uses entry 21, so the section needs 22 entries for that index to exist.
    ASSERT_EQ(place(4, section(591, 22)), 1);
    load_font(13);
    ASSERT_TRUE(is_font_loaded(13));
    RwTexture* first = font_myriad16.texture;
    load_font(14);
    EXPECT_EQ(font_myriad16.texture, first); // the record's texture serves both
    EXPECT_TRUE(is_font_loaded(14));
    destroy_fonts();
    EXPECT_FALSE(is_font_loaded(13));
    EXPECT_FALSE(is_font_loaded(14));

    // This time the texture comes from slot 3, and unloading that slot has to clear it from the
    // shared record, which makes font 14 count as not loaded too.
    load_font(13);
    unload_section(3);
    EXPECT_FALSE(is_font_loaded(14)) << "a texture of an unloaded section";
    load_font(14);
    ASSERT_TRUE(is_font_loaded(14));
    EXPECT_NE(font_myriad16.texture, nullptr);
    // Looking the art up directly shows that the new texture comes from section 591, not from the
    // one that was unloaded.
    EXPECT_EQ(font_myriad16.texture, load_tga(18, 591u << 16 | 21));
    unload_section(4);
}

// When the allocator returns null, the text object itself is still made, but its string has length
// 0 and no block, and a halt message goes to the error stream.
TEST_F(Fonts, OutOfStringMemoryLeavesAnEmptyString) {
    load_font(0);
    pfxfont_system_init([](u32) -> void* { return nullptr; }, [](void*) {});
    testing::internal::CaptureStderr();
    string_obj* s = string_left_xy(1, 0, "AB", 0, 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->string.length, 0u);
    EXPECT_EQ(s->string.allocation, nullptr);
    EXPECT_NE(out.find("PFX HALT:String memory allocation failed"), std::string::npos) << out;
    // The failing allocator would stay in place for later tests, so the font system is set up
    // again.
    init_font_system();
}

} // namespace

namespace {

// The free function below captures nothing, so its count has to live outside the test.
int g_freed = 0;

TEST_F(Fonts, ATextInAnUnloadedFontGivesItsBlockBackToo) {
    pfxfont_system_init(font_memory_alloc, [](void* block) {
        ++g_freed;
        font_memory_free(block);
    });
    string_obj* s = string_left_xy(1, 13, "AB", 0, 0); // section 901 is not loaded
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->string.texture, nullptr);
    EXPECT_NE(s->string.allocation, nullptr);
    // Counting starts here, so that frees made while the text was being built are left out.
    g_freed = 0;
    destroy_string_obj(s);
    // Having no texture must not skip the release of the string's block. A count of 0 would be a
    // leak and 2 a double free.
    EXPECT_EQ(g_freed, 1);
    init_font_system();
}

} // namespace
