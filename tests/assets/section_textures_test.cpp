// Processing a section makes its texture entries kit textures at once, their pixels used in
// place; unloading it destroys them.
#include "AssetsTestUtil.h"
#include "content/section_writer.h"

#include <cstring>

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
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0x100000));
        ASSERT_GE(RwTextureRegisterPlugin(4, 0x7E57, count_ctor, count_dtor, nullptr), 0);
        ASSERT_TRUE(RwEngineOpen(nullptr));
        ASSERT_TRUE(RwEngineStart());
        g_destroyed = 0;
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
    section_table_entry& ste = section_slots[15].ste;
    ste.size = ste.length = static_cast<u32>(s.size());
    ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
    std::memcpy(ste.buffer, s.data(), s.size());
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

} // namespace
