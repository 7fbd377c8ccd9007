// Processing a section makes its texture entries kit textures at once, their pixels used in
// place; unloading it destroys them.
#include "AssetsTestUtil.h"
#include "content/section_writer.h"
#include "platform/gx/GXEnum.h"
#include "platform/gx/GXTexDecode.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

s32 g_destroyed = 0;
void* count_ctor(void* o, RwInt32, RwInt32) {
    return o;
}
void* count_dtor(void* o, RwInt32, RwInt32) {
    ++g_destroyed;
    return o;
}

class SectionTextures : public AssetsTest {
  protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // The kit again, with a texture plug-in that counts the textures destroyed.
        stop_game_kit();
        ASSERT_TRUE(RwEngineInit(&fuzz::kCountingKitMemory, 0, 0x100000));
        ASSERT_GE(RwTextureRegisterPlugin(4, 0x7E57, count_ctor, count_dtor, nullptr), 0);
        ASSERT_TRUE(RwEngineOpen(nullptr));
        ASSERT_TRUE(RwEngineStart());
        g_destroyed = 0;
    }

    // The section's bytes in slot 15's table entry, not processed yet.
    static section_table_entry& put(const content::bytes& s) {
        section_table_entry& ste = section_slots[15].ste;
        ste.size = ste.length = static_cast<u32>(s.size());
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        std::memcpy(ste.buffer, s.data(), s.size());
        return ste;
    }
};

TEST_F(SectionTextures, MadeAtProcessingAndDestroyedAtUnload) {
    content::texture_desc a, b;
    a.name = "first";
    a.original_width = 640;
    a.original_height = 480;
    b.name = "second";
    b.width = b.original_width = 16;
    const content::bytes s =
        content::write_section(0x31, {content::raw_entry({1, 2, 3, 4}), content::texture_entry(a),
                                      content::texture_entry(b)});
    section_table_entry& ste = put(s);
    ASSERT_EQ(process_section_buffer(&ste, ste.buffer, ste.length), 1);

    RwTexture* t = ste.directory[1].texture ? ste.directory[1].texture->rwtexture : nullptr;
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(RwTextureGetName(t), "first");
    EXPECT_EQ(RwTextureGetFilterMode(t), rwFILTERLINEAR);
    EXPECT_EQ(RwTextureGetAddressingU(t), rwTEXTUREADDRESSWRAP);
    RwRaster* r = RwTextureGetRaster(t);
    EXPECT_EQ(r->width, 8);
    EXPECT_EQ(r->originalWidth, 640);
    EXPECT_EQ(r->originalHeight, 480);
    // The pixels are the section's.
    EXPECT_EQ(r->cpPixels, ste.directory[1].texture->pixels);
    EXPECT_GE(r->cpPixels, ste.buffer);
    EXPECT_LE(r->cpPixels + r->pixelBytes, ste.buffer + ste.length);
    // The lookups hand out the kit's textures.
    EXPECT_EQ(load_tga(15, 0x31 << 16 | 1), t);
    EXPECT_EQ(t->refCount, 2);
    RwTexture* second = load_tga(ANY_SECTION_SLOT, 0x31 << 16 | 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RwTextureGetRaster(second)->originalWidth, 16);
    EXPECT_EQ(load_tga(15, 0x31 << 16 | 0), nullptr);

    unload_section(15);
    EXPECT_EQ(g_destroyed, 2);
}

// A texture entry whose raster type byte says camera texture is refused before the kit makes
// the raster: a camera texture's pixels would stay in the kit's reuse store after it went.
TEST_F(SectionTextures, ACameraTextureTypeIsRefusedBeforeTheRasterIsMade) {
    content::texture_desc a;
    a.name = "camera";
    content::bytes s = content::write_section(0x33, {content::texture_entry(a)});
    const u32 at = u32(s[SEC_OFFSET_DIRECTORY + 4]) << 24 | u32(s[SEC_OFFSET_DIRECTORY + 5]) << 16 |
                   u32(s[SEC_OFFSET_DIRECTORY + 6]) << 8 | s[SEC_OFFSET_DIRECTORY + 7];
    // Name length and name, original sides, chunk header, then the raster type at 86 in the body.
    const u32 type_at = at + 1 + s[at] + 8 + RW_CHUNK_HEADER_SIZE + 86;
    ASSERT_EQ(s[type_at], rwRASTERTYPETEXTURE);
    s[type_at] = rwRASTERTYPECAMERATEXTURE;
    const long blocks = fuzz::kit_blocks().live;
    section_table_entry& ste = put(s);
    testing::internal::CaptureStderr();
    ASSERT_EQ(process_section_buffer(&ste, ste.buffer, ste.length), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused by the kit"), std::string::npos);
    ASSERT_NE(ste.directory[0].texture, nullptr);
    EXPECT_EQ(ste.directory[0].texture->rwtexture, nullptr);
    EXPECT_EQ(fuzz::kit_blocks().live, blocks);
    unload_section(15);
    EXPECT_EQ(fuzz::kit_blocks().live, blocks);
}

// Only texture-typed rows become kit textures: a row typed as data whose bytes would parse as a
// texture (a damaged section) stays data, and the unload leaves nothing of the kit's behind.
TEST_F(SectionTextures, OnlyTextureTypedRowsBecomeKitTextures) {
    content::texture_desc a, b;
    a.name = "kept";
    b.name = "retyped";
    content::bytes s =
        content::write_section(0x32, {content::texture_entry(a), content::texture_entry(b)});
    s[SEC_OFFSET_DIRECTORY + SEC_DIRECTORY_ROW_SIZE + 3] = SEC_TYPE_RAW_DATA; // row 1: 3 -> 5
    const long blocks = fuzz::kit_blocks().live;
    section_table_entry& ste = put(s);
    ASSERT_EQ(process_section_buffer(&ste, ste.buffer, ste.length), 1);
    ASSERT_NE(ste.directory[0].texture, nullptr);
    EXPECT_NE(ste.directory[0].texture->rwtexture, nullptr);
    EXPECT_EQ(ste.directory[1].texture, nullptr);
    EXPECT_EQ(load_tga(15, 0x32 << 16 | 1), nullptr);
    unload_section(15);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(fuzz::kit_blocks().live, blocks);
}

} // namespace

// A picture whose sides are not whole tiles: the encoder pads each tile with the picture's edge and
// the decoder gives back every texel of the picture.
TEST(TextureEncoding, PicturesOfAnySizeRoundTrip) {
    for (auto [w, h] : {std::pair<u32, u32>{5, 3}, {1, 1}, {8, 4}, {7, 9}}) {
        std::vector<u8> rgba(size_t(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = u8(i * 8), rgba[i + 1] = u8(255 - i * 4), rgba[i + 2] = u8(i * 16);
            rgba[i + 3] = (i / 4) % 3 ? 255 : 0x60;
        }
        const content::bytes tiles = content::encode_rgb5a3_image(w, h, rgba);
        ASSERT_EQ(tiles.size(), gx::tex_level_size(GX_TF_RGB5A3, w, h)) << w << "x" << h;
        std::vector<u8> back(rgba.size());
        ASSERT_TRUE(gx::decode_texture(GX_TF_RGB5A3, tiles.data(), u32(tiles.size()), w, h, nullptr,
                                       0, 0, back.data()));
        for (size_t i = 0; i < rgba.size(); ++i)
            EXPECT_NEAR(back[i], rgba[i], rgba[i | 3] == 255 ? 8 : 32) << w << "x" << h << " byte " << i;
    }
    EXPECT_TRUE(content::encode_rgb5a3_image(4, 4, std::vector<u8>(8)).empty()) << "short picture";
}
