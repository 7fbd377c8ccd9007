// Mutation runs over the graphics layer's readers of game data: the texel decoders, seeded from
// the built disc's textures and from texels of every format, and display lists, seeded from lists
// recorded through the public calls in the text layer's glyph format (the disc holds no lists yet).
// What a reader accepts is checked: a level decodes exactly when its whole tiles are there, the
// 16-bit texel formats agree with the table formats of the same layout, and an accepted list's
// vertices lie inside it.
#include "GXTestUtil.h"

#include "assets/section.h"
#include "assets/section_format.h"
#include "content/effect_sheets.h"
#include "content/font_sheets.h"
#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXTexDecode.h"
#include "tests/support/Fuzz.h"
#include "tests/support/GameHeaps.h"

#include <cstring>

using namespace gxtest;

namespace {

using fuzz::bytes;
using fuzz::ExactBuffer;

u32 gx_format_of(u32 raster_format) {
    switch (raster_format & SEC_RASTER_FORMAT_PAL_MASK) {
    case SEC_RASTER_FORMAT_PAL8:
        return GX_TF_C8;
    case SEC_RASTER_FORMAT_PAL4:
        return GX_TF_C4;
    default:
        break;
    }
    switch (raster_format & SEC_RASTER_FORMAT_MASK) {
    case SEC_RASTER_FORMAT_565:
        return GX_TF_RGB565;
    case SEC_RASTER_FORMAT_8888:
        return GX_TF_RGBA8;
    default:
        return GX_TF_RGB5A3;
    }
}

const u32 kFormats[] = {GX_TF_I4,     GX_TF_I8,    GX_TF_IA4, GX_TF_IA8, GX_TF_RGB565,
                        GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_C4,  GX_TF_C8,  GX_TF_C14X2,
                        GX_TF_CMPR,   0x7,         0xF};

TEST(FuzzGXReaders, TexelDecodersSeededFromTheDiscsTextures) {
    ASSERT_TRUE(start_game_heaps());
    const bytes art = fuzz::disc_member("gameart.ssf", "gameart.sec");
    ExactBuffer section(art);
    section_table_entry ste{};
    ASSERT_EQ(process_section_buffer(&ste, section.data(), u32(section.size)), 1);
    struct Seed {
        u32 fmt, w, h;
        bytes texels, tlut;
    };
    std::vector<Seed> seeds;
    for (u32 i = 0; i < ste.count; ++i) {
        const sec_texture* t = ste.directory[i].texture;
        if (!t) continue;
        Seed s{gx_format_of(t->raster_format),
               t->width,
               t->height,
               bytes(t->pixels, t->pixels + t->pixel_size),
               {}};
        if (t->palette) s.tlut.assign(t->palette, t->palette + t->palette_size);
        // The disc's textures are a colour in 2 x 2 checks of it and its half: every texel decodes
        // to the first texel of its kind.
        std::vector<u8> rgba(size_t(s.w) * s.h * 4);
        ASSERT_TRUE(gx::decode_texture(s.fmt, s.texels.data(), u32(s.texels.size()), s.w, s.h,
                                       s.tlut.empty() ? nullptr : s.tlut.data(), GX_TL_RGB5A3,
                                       u32(s.tlut.size() / 2), rgba.data()))
            << t->name;
        ASSERT_GE(s.w, 4u);
        const content::font_sheet* font = nullptr;
        for (const content::font_sheet& f : content::font_sheets())
            if (f.record == t->name) font = &f;
        // The effects' sheets, the fire's frames, the ladder backdrop's textures and the move
        // list's font (its glyphs are coloured button pictures) are pictures, seeded as they are.
        const std::string name = t->name;
        bool painted = name.rfind("fire", 0) == 0 || name.rfind("ladder_", 0) == 0 || name == "font_movelist";
        for (const content::effect_sheet& e : content::effect_sheets())
            painted = painted || e.texture.name == t->name;
        if (painted) {
            seeds.push_back(std::move(s));
            continue;
        }
        if (font) { // glyph sheets: white, their alpha the glyphs' coverage, but button pictures
            // (the quest's font also pictures its other button glyphs)
            const std::string pictured = name == "font_journey" ? "+={}<|[&@" : "+={";
            auto in_button = [&](u32 x, u32 y) {
                for (u32 code : pictured) {
                    const content::font_glyph& g = font->glyphs[code - 32];
                    const u32 top = g.row * (font->line_height + 1) + 1;
                    if (x >= g.x && x < g.x + g.width && y >= top && y < top + font->line_height) return true;
                }
                return false;
            };
            for (u32 y = 0; y < s.h; ++y)
                for (u32 x = 0; x < s.w; ++x) {
                    const u8* p = &rgba[(size_t(y) * s.w + x) * 4];
                    if (!in_button(x, y)) {
                        ASSERT_EQ(p[0] + p[1] + p[2], 3 * 255) << t->name;
                    }
                }
            seeds.push_back(std::move(s));
            continue;
        }
        if (std::string(t->name).rfind("mc_", 0) == 0) { // the message window's drawn pictures
            seeds.push_back(std::move(s));
            continue;
        }
        // The fight's furniture is drawn, not checked: a seed as it is.
        if (std::string(t->name).rfind("gameart_", 0) != 0 && t->name != std::string("SHADOWBOX") &&
            t->name != std::string("fadebox")) {
            seeds.push_back(std::move(s));
            continue;
        }
        for (u32 y = 0; y < s.h; ++y)
            for (u32 x = 0; x < s.w; ++x) {
                const bool dark = (x / 2 + y / 2) % 2 == 1;
                ASSERT_EQ(std::memcmp(&rgba[(size_t(y) * s.w + x) * 4], &rgba[dark ? 8 : 0], 4), 0)
                    << t->name << " texel " << x << ", " << y;
            }
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgba[8 + c], rgba[c] / 2, 8) << t->name;
        seeds.push_back(std::move(s));
    }
    unload_section_at_tbl_entry(&ste);
    ASSERT_GT(seeds.size(), 100u);

    fuzz::Mutator m(0x7E7);
    u32 decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        Seed s = seeds[m.below(u32(seeds.size()))];
        if (m.chance(60)) s.fmt = kFormats[m.below(sizeof kFormats / sizeof *kFormats)];
        if (m.chance(50)) s.w = 1 + m.below(m.chance(20) ? 300 : 24);
        if (m.chance(50)) s.h = 1 + m.below(m.chance(20) ? 300 : 24);
        if (m.chance(40)) s.texels.resize(m.below(u32(s.texels.size()) * 3 + 64), 0x5A);
        m.mutate(&s.texels, 6);
        const u32 entries = m.below(300);
        s.tlut.resize(entries * 2);
        for (u8& b : s.tlut)
            b = u8(m.rng()());
        const u32 tlut_fmt = m.below(3);
        ExactBuffer texels(s.texels, 32), tlut(s.tlut, 32);
        std::vector<u8> out(size_t(s.w) * s.h * 4);
        ExactBuffer rgba(out, 4);
        const bool ok =
            gx::decode_texture(s.fmt, texels.data(), u32(texels.size), s.w, s.h,
                               entries ? tlut.data() : nullptr, tlut_fmt, entries, rgba.data());
        const u32 level = gx::tex_level_size(s.fmt, s.w, s.h);
        const bool known = gx::tile_shape(s.fmt).bytes != 0;
        ASSERT_EQ(ok, known && level > 0 && level <= texels.size)
            << "format " << s.fmt << " " << s.w << "x" << s.h << " from " << texels.size;
        decoded += ok;
    }
    EXPECT_GT(decoded, 500u);
    jqMemSystemResetForTest();
}

// The 16-bit texel formats hold what the table formats of the same layout hold; 8-bit colour
// indices look their texel up in the table; 32-bit texels come back as stored.
TEST(FuzzGXReaders, TexelsOfEveryFormatRoundTrip) {
    fuzz::Mutator m(0x16);
    for (int round = 0; round < 40; ++round) {
        const u32 w = 1 + m.below(20), h = 1 + m.below(20);
        std::vector<u32> values(size_t(w) * h);
        for (u32& v : values)
            v = m.rng()();
        auto value = [&](u32 x, u32 y) { return values[size_t(y) * w + x]; };
        struct Pair {
            u32 fmt, tlut_fmt;
        } pairs[] = {
            {GX_TF_IA8, GX_TL_IA8}, {GX_TF_RGB565, GX_TL_RGB565}, {GX_TF_RGB5A3, GX_TL_RGB5A3}};
        std::vector<u8> rgba(size_t(w) * h * 4);
        for (const Pair& p : pairs) {
            const bytes texels =
                encode_tiled(p.fmt, w, h, [&](u32 x, u32 y) { return value(x, y) & 0xFFFF; });
            ASSERT_TRUE(gx::decode_texture(p.fmt, texels.data(), u32(texels.size()), w, h, nullptr,
                                           0, 0, rgba.data()));
            for (u32 y = 0; y < h; ++y)
                for (u32 x = 0; x < w; ++x) {
                    u8 want[4];
                    gx::decode_tlut_entry(p.tlut_fmt, u16(value(x, y)), want);
                    ASSERT_EQ(std::memcmp(&rgba[(size_t(y) * w + x) * 4], want, 4), 0)
                        << "format " << p.fmt << " texel " << x << ", " << y;
                }
        }
        const bytes rgba8 = encode_tiled(GX_TF_RGBA8, w, h, value);
        ASSERT_TRUE(gx::decode_texture(GX_TF_RGBA8, rgba8.data(), u32(rgba8.size()), w, h, nullptr,
                                       0, 0, rgba.data()));
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                const u32 v = value(x, y);
                const u8 want[4] = {u8(v >> 16), u8(v >> 8), u8(v), u8(v >> 24)};
                ASSERT_EQ(std::memcmp(&rgba[(size_t(y) * w + x) * 4], want, 4), 0)
                    << x << ", " << y;
            }
        bytes table(256 * 2);
        for (u8& b : table)
            b = u8(m.rng()());
        const u32 entries = 1 + m.below(256);
        const bytes c8 =
            encode_tiled(GX_TF_C8, w, h, [&](u32 x, u32 y) { return value(x, y) & 0xFF; });
        ASSERT_TRUE(gx::decode_texture(GX_TF_C8, c8.data(), u32(c8.size()), w, h, table.data(),
                                       GX_TL_RGB565, entries, rgba.data()));
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                const u32 index = value(x, y) & 0xFF;
                u8 want[4] = {0, 0, 0, 0};
                if (index < entries)
                    gx::decode_tlut_entry(GX_TL_RGB565,
                                          u16(table[index * 2] << 8 | table[index * 2 + 1]), want);
                ASSERT_EQ(std::memcmp(&rgba[(size_t(y) * w + x) * 4], want, 4), 0)
                    << x << ", " << y;
            }
    }
}

bytes record_glyphs(u32 n) {
    alignas(32) static u8 list[4096];
    GXBeginDisplayList(list, sizeof list);
    for (u32 i = 0; i < n; ++i)
        glyph(int(10 * i), 20, int(10 * i + 8), 32);
    const u32 size = GXEndDisplayList();
    EXPECT_GT(size, 0u);
    return bytes(list, list + size);
}

TEST(FuzzGXReaders, DisplayListsRecordedThroughThePublicCalls) {
    setup_2d();
    glyph_format();
    const std::vector<bytes> seeds = {record_glyphs(1), record_glyphs(5), record_glyphs(40)};
    for (size_t k = 0; k < seeds.size(); ++k) {
        std::vector<gx::Primitive> prims;
        ASSERT_TRUE(gx::parse_stream(seeds[k].data(), u32(seeds[k].size()), &prims));
        ASSERT_EQ(prims.size(), k == 0 ? 1u : k == 1 ? 5u : 40u);
        for (const gx::Primitive& p : prims) {
            EXPECT_EQ(p.prim, GX_QUADS);
            EXPECT_EQ(p.count, 4);
        }
        const u32 refused = gx::stream_stats().refused_lists;
        GXCallDisplayList(seeds[k].data(), u32(seeds[k].size()));
        EXPECT_EQ(gx::stream_stats().refused_lists, refused);
    }

    fuzz::Mutator m(0xD1);
    u32 accepted = 0, drawn = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 1500; ++round) {
        bytes list = seeds[m.below(u32(seeds.size()))];
        m.mutate(&list, 4);
        ExactBuffer buf(list, 32);
        std::vector<gx::Primitive> prims;
        if (gx::parse_stream(buf.data(), u32(buf.size), &prims)) {
            ++accepted;
            for (const gx::Primitive& p : prims) {
                ASSERT_TRUE(p.count == 0 || buf.holds(p.vertices)) << "round " << round;
                if (p.vtxfmt == GX_VTXFMT0) {
                    ASSERT_TRUE(buf.holds(p.vertices, size_t(p.count) * kGlyphVertexSize))
                        << "round " << round;
                }
            }
        }
        // Drawing is slower: a share of the lists goes on to the draw, accepted or not.
        if (round % 5 == 0) {
            GXCallDisplayList(buf.data(), u32(buf.size));
            ++drawn;
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(accepted, 100u);
    EXPECT_GT(drawn, 200u);
}

} // namespace
