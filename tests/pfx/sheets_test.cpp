// The effects' sheets on the built-in disc: each lands in the section its art id names, as a
// texture of its sheet size, with a picture in every cell a flip-book shows. With
// GAME_TEST_DUMP=<prefix> the sheets are written as <prefix>sheet_<art id>.tga (over grey).
#include "assets/section.h"
#include "content/disc_builder.h"
#include "content/effect_sheets.h"
#include "content/manifest.h"
#include "kernel/jqMemHeap.h"
#include "platform/host/HostScreenshot.h"
#include "platform/kit3d/RwRaster.h"
#include "tests/support/GameHeaps.h"
#include "tests/support/GameArt.h"
#include "tests/support/GameKit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One sheet and the grid of pictures on it. The sheet is square, so one number gives both sides.
// cells counts the pictures shown, which may be fewer than the grid holds: 0x1080014 has room for
// 4 by 4 but shows 12.
struct layout {
    // The upper 16 bits name the section and the lower 16 the entry in it: 0x1080015 is entry 0x15
    // of section 0x108.
    u32 art_id;
    u32 sheet, cell_w, cell_h, cells;
};
// The flip-books the templates play on these sheets; single pictures are one whole cell.
const layout kLayouts[] = {
    {0x10011, 128, 42, 64, 6},   {0x10013, 64, 16, 21, 12},  {0x10075, 64, 16, 16, 16},
    {0xFB0001, 32, 32, 32, 1},   {0xFB0002, 64, 32, 32, 4},  {0x1040005, 128, 42, 64, 6},
    {0x1080015, 128, 32, 32, 16},
    {0x10074, 64, 64, 64, 1}, {0x1030006, 32, 32, 32, 1}, {0x1080013, 256, 64, 85, 12},
    {0x1080014, 256, 64, 64, 12}, {0x1260003, 256, 64, 85, 12}, {0x12b0001, 256, 64, 85, 12},
    {0x12b0002, 256, 64, 85, 12}, {0x10070, 128, 32, 32, 16}, {0x10071, 128, 32, 32, 16},
    {0x10082, 32, 32, 32, 1}, {0x1007C, 64, 16, 16, 16}, {0x1050003, 32, 32, 32, 1},
    {0x1050004, 32, 32, 32, 1}, {0x1060002, 32, 32, 32, 1}, {0x1060003, 32, 32, 32, 1},
    {0x10083, 32, 32, 32, 1},
    {0x1000005, 128, 32, 42, 12},
    {0x1000003, 64, 64, 64, 1}, {0x1000004, 64, 64, 64, 1},
    {0xFF0001, 32, 32, 32, 1},   {0x1040007, 32, 32, 32, 1},  {0x1040006, 128, 42, 64, 6},
    {0xFD0013, 64, 64, 64, 1},   {0x1030004, 64, 64, 64, 1},  {0xFE0015, 32, 32, 32, 1},
    {0x10084, 32, 32, 32, 1},
    {0x10076, 16, 16, 16, 1}, {0x10077, 64, 16, 16, 16}, {0x10078, 32, 32, 32, 1},
    {0x10079, 64, 16, 16, 16}, {0x1007A, 64, 16, 16, 16}, {0x10080, 32, 32, 32, 1},
    {0x10081, 64, 16, 16, 16}, {0x1270009, 64, 64, 64, 1}, {0x1007D, 64, 16, 16, 16},
};
// The projectiles' sheets, in their fighters' shared art.
const layout kProjectileLayouts[] = {
    {0x808C0013, 64, 16, 16, 16}, {0x808C0014, 32, 32, 32, 1}, {0x80960005, 128, 64, 64, 4},
    {0x80B10014, 32, 32, 32, 1},  {0x80B10015, 32, 32, 32, 1}, {0x80B10016, 32, 32, 32, 1},
    {0x80B10017, 32, 32, 32, 1},  {0x80C00014, 32, 32, 32, 1}, {0x80D90005, 32, 32, 32, 1},
    {0x80DE0013, 32, 32, 32, 1},  {0x80DE0015, 32, 32, 32, 1}, {0x80DE0016, 64, 16, 16, 16},
    {0x80E30013, 64, 16, 16, 16}, {0x80E30016, 32, 32, 32, 1}, {0x80E30017, 32, 32, 32, 1},
    {0x80EA000D, 64, 16, 16, 16}, {0x80EA000E, 32, 32, 32, 1}, {0x80ED000D, 64, 16, 16, 16},
    {0x80ED000E, 32, 32, 32, 1},  {0x80820007, 32, 32, 32, 1}, {0x80BB0007, 32, 32, 32, 1},
    {0x808C0015, 32, 32, 32, 1},  {0x808C0016, 32, 32, 32, 1}, {0x80B10018, 64, 16, 16, 16},
    {0x80E30006, 32, 32, 32, 1},  {0x80E30014, 64, 32, 32, 4}, {0x80E30015, 32, 32, 32, 1},
    {0x80820014, 64, 16, 16, 16}, {0x80CA000D, 16, 8, 8, 4},   {0x80D40010, 64, 64, 64, 1},
    {0x80CA000E, 32, 32, 32, 1},  {0x80CF0011, 32, 32, 32, 1},
    {0x80B10019, 64, 16, 16, 16},
    {0xFE000C, 256, 64, 128, 8},  {0xFE000D, 256, 64, 128, 8}, {0x12A0004, 128, 42, 64, 6},
    {0x1030005, 64, 16, 16, 16},  {0x1020004, 128, 32, 42, 12}, {0x1020005, 128, 32, 42, 12},
    {0x1020006, 64, 16, 16, 12},
    {0x80870008, 32, 32, 32, 1},  {0x80870009, 64, 32, 32, 4}, {0x8087000A, 32, 32, 32, 1},
    {0x80A50008, 32, 32, 32, 1},  {0x80A50009, 64, 16, 16, 16}, {0x80AC0005, 32, 32, 32, 1},
    {0x80AC0006, 32, 32, 32, 1},  {0x80AC0012, 64, 16, 16, 16}, {0x80AC0013, 32, 32, 32, 1},
    {0x80AC0014, 64, 16, 16, 16}, {0x80C00013, 32, 32, 32, 1}, {0x80E80011, 32, 32, 32, 1},
    {0x80B60006, 128, 32, 32, 16}, {0x80CF0012, 32, 32, 32, 1}, {0x80CF0013, 32, 32, 32, 1},
    {0x80CF0014, 32, 32, 32, 1},  {0x80CF0015, 128, 32, 42, 12}, {0x80DE0012, 32, 32, 32, 1},
    {0x80DE0014, 128, 32, 42, 12},
    {0x80820015, 64, 16, 16, 16}, {0x80C00015, 32, 32, 32, 1},
    {0x80E80012, 64, 16, 16, 16}, {0x80E80013, 32, 32, 32, 1},
    {0x809B0012, 32, 32, 32, 1},  {0x1007D, 64, 16, 16, 16},   {0x1007E, 32, 32, 32, 1},
    {0x1007F, 32, 32, 32, 1},     {0x80A5001A, 64, 16, 16, 16},
    {0x80B60005, 128, 32, 32, 16},
    {0x80B60007, 128, 32, 32, 16},
    {0x80A7000C, 32, 32, 32, 1},
    {0x80A7000D, 128, 32, 42, 12},
    {0x80A7000E, 128, 128, 128, 1},
    {0x80EA000C, 64, 16, 16, 16},
    {0x80A00008, 64, 16, 16, 16},
    {0x80CA000F, 16, 8, 8, 4},
    {0x80D40011, 64, 16, 16, 16},
    {0x80D40012, 32, 32, 32, 1},
    {0x80D40013, 64, 16, 16, 16},
};

class EffectSheets : public testing::Test {
  protected:
    void SetUp() override {
        // The heaps come first, because section buffers are allocated from them; TearDown resets
        // them last, after the sections and the kit are gone.
        ASSERT_TRUE(start_game_heaps());
        ASSERT_TRUE(start_game_kit());
    }
    void TearDown() override {
        for (s32 slot = 0; slot < 7; ++slot)
            unload_section(u32(slot));
        stop_game_kit();
        jqMemSystemResetForTest();
    }
    // Puts a built section into a slot as if it had been read from disc. Returns false when the
    // heap has no room or the processing does not report 1. The buffer stays with the slot, so the
    // slot should be empty beforehand and is emptied again with unload_section.
    static bool load(s32 slot, const content::bytes& bytes) {
        section_table_entry& ste = section_slots[slot].ste;
        // size is the room allocated, 16 bytes more than the data; length, set below, is the data
        // alone and is what gets processed.
        ste.size = u32(bytes.size()) + 16;
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        if (!ste.buffer) return false;
        std::memcpy(ste.buffer, bytes.data(), bytes.size());
        ste.length = u32(bytes.size());
        return process_section_buffer(&ste, ste.buffer, ste.length) == 1;
    }
};

TEST_F(EffectSheets, EachSheetIsInItsSectionWithAPictureInEveryCell) {
    s32 slot = 0;
    // The sections are loaded side by side in successive slots, so the lookups below can use
    // ANY_SECTION_SLOT and must find each sheet by its id alone.
    for (u32 section : {0x1u, 0xFBu, 0x104u, 0x108u, 0x103u, 0x126u, 0x12Bu, 0x105u, 0x106u, 0x100u, 0xFFu, 0xFDu, 0xFEu, 0x127u}) {
        const content::manifest_member* m = member_of_section(section);
        ASSERT_NE(m, nullptr) << std::hex << section;
        ASSERT_TRUE(load(slot++, content::build_member(*m))) << m->name;
    }
    for (const layout& l : kLayouts) {
        SCOPED_TRACE(l.art_id);
        const sec_texture* t = get_sec_texture(ANY_SECTION_SLOT, l.art_id);
        ASSERT_NE(t, nullptr);
        RwTexture* tex = load_tga(ANY_SECTION_SLOT, l.art_id);
        ASSERT_NE(tex, nullptr);
        // Width and height are both held against the same number, since a sheet is square.
        EXPECT_EQ(u32(tex->raster->width), l.sheet);
        EXPECT_EQ(u32(tex->raster->height), l.sheet);
    }
    // The sparkle carries its alpha itself: row 0x16 of its section is the strength test's.
    EXPECT_EQ(does_artid_have_gcalpha_flag(0x1080015), 0);
    EXPECT_EQ(does_artid_have_gcalpha_flag(0x10011), 0);

    // Every shown cell holds something to see, within the cell (no bleeding over its edges).
    for (const content::effect_sheet& s : content::effect_sheets()) {
        const layout* l = nullptr;
        for (const layout& c : kLayouts)
            if (c.art_id == s.art_id) l = &c;
        // Both tables are searched to the end and the last match counts. 0x1007D stands in both,
        // so its two rows have to agree.
        for (const layout& c : kProjectileLayouts)
            if (c.art_id == s.art_id) l = &c;
        ASSERT_NE(l, nullptr) << std::hex << s.art_id;
        const std::vector<u8>& px = s.texture.rgba;
        // Four bytes a pixel, rows packed without padding; the index sums below depend on it.
        ASSERT_EQ(px.size(), size_t(l->sheet) * l->sheet * 4);
        // Rounds down, so pixels left over at the right belong to no cell: 128 / 42 gives 3
        // columns and 2 spare pixels.
        const u32 columns = l->sheet / l->cell_w;
        for (u32 k = 0; k < l->cells; ++k) {
            // Cells run left to right, then down. For 0x10011, cell 4 is in column 4 % 3 = 1 and
            // row 4 / 3 = 1, so it starts at (42, 64).
            const u32 x0 = (k % columns) * l->cell_w, y0 = (k / columns) * l->cell_h;
            int seen = 0, at_edge = 0;
            for (u32 y = 0; y < l->cell_h; ++y)
                for (u32 x = 0; x < l->cell_w; ++x) {
                    const u8* p = &px[(size_t(y0 + y) * l->sheet + x0 + x) * 4];
                    // Faint pixels, with an alpha of 40 or less, count as empty both for the
                    // picture and for the edge.
                    const bool visible = p[3] > 40;
                    seen += visible;
                    // The outermost ring of pixels in the cell. It has to stay clear, because
                    // texture filtering would otherwise mix in a neighbouring picture.
                    const bool edge = x == 0 || y == 0 || x + 1 == l->cell_w || y + 1 == l->cell_h;
                    at_edge += visible && edge;
                }
            // At least seven visible pixels, so a few stray ones do not pass for a picture.
            EXPECT_GT(seen, 6) << std::hex << s.art_id << " cell " << std::dec << k;
            // This sheet alone may reach the borders of its cells; it must still have a picture in
            // each.
            if (s.art_id != 0x1080015) {
                EXPECT_EQ(at_edge, 0) << std::hex << s.art_id << " " << k;
            }
        }
        // Without the variable no files are written. The prefix is joined to the name as it
        // stands, so a directory needs its closing slash.
        if (const char* dump = std::getenv("GAME_TEST_DUMP")) {
            std::vector<u8> rgb(size_t(l->sheet) * l->sheet * 3);
            for (size_t i = 0; i < rgb.size() / 3; ++i) {
                const u8* p = &px[i * 4];
                // When the alpha comes in a map of its own, the colours are written at full
                // strength instead of being blended.
                const int a = s.texture.alpha_map_follows ? 255 : p[3];
                // Blends over a grey of 96: alpha 0 gives 96, alpha 255 the colour itself, and a
                // colour of 200 at alpha 128 gives (25600 + 12192) / 255 = 148.
                for (int c = 0; c < 3; ++c)
                    rgb[i * 3 + c] = u8((p[c] * a + 96 * (255 - a)) / 255);
            }
            char name[64];
            std::snprintf(name, sizeof name, "sheet_%x.tga", s.art_id);
            host::write_tga_rgb(std::string(dump) + name, int(l->sheet), int(l->sheet),
                                rgb.data());
        }
    }
}


// The projectiles' sheets lie in their fighters' shared art at their entries, as textures of
// their sheet size; fighter 10's art starts with the bolt's four-frame animated ball.
TEST_F(EffectSheets, TheProjectilesSheetsAreInTheirFightersArt) {
    // Each row builds and loads its section afresh into slot 0, so rows of the same section do not
    // depend on one another or on their order.
    for (const layout& l : kProjectileLayouts) {
        SCOPED_TRACE(testing::Message() << std::hex << l.art_id);
        const content::manifest_member* m = member_of_section(l.art_id >> 16);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(load(0, content::build_member(*m)));
        // Asks slot 0 by number, so the texture has to come from the section just loaded.
        RwTexture* tex = load_tga(0, l.art_id);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(u32(tex->raster->width), l.sheet);
        if (l.art_id >> 16 == 0x80B1) {
            // The animated block is looked up at entry 0, the start of the section's art, while
            // the named texture checked after it is entry 0x14.
            sec_anim_texture_block b{};
            ASSERT_EQ(get_anim_texture_block(0, 0x80B10000, &b), 1);
            EXPECT_EQ(b.frames, 4u);
            EXPECT_EQ(std::strcmp(RwTextureGetName(load_tga(0, 0x80B10014)), "electricball"), 0);
        }
        // Frees the slot for the next row, whose load sets a new buffer without looking at the old
        // one. If an assertion leaves the loop early, TearDown unloads slot 0 instead.
        unload_section(0);
    }
}

} // namespace
