/*
 * Exercises textures, their dictionaries, the rasters under them and the images that pixels travel
 * through. A texture made here takes its raster along when its last reference goes, while bare
 * rasters and images are destroyed by the test itself. Several tests end by counting leaked
 * blocks, so what they create has to be released before that check.
 */
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwTexture.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <vector>

namespace {

class RwTextureTest : public kittest::KitEngine {};

// Returns a texture holding one reference over a fresh 4 x 4 raster; destroying the texture also
// destroys the raster.
RwTexture* named(const char* name) {
    RwTexture* t = RwTextureCreate(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    RwTextureSetName(t, name);
    return t;
}

TEST_F(RwTextureTest, DictionaryFindsByNameAndHoldsItsTextures) {
    // The current dictionary is shared state, so it is kept here and put back before the test's
    // own dictionary is destroyed.
    RwTexDictionary* saved = RwTexDictionaryGetCurrent();
    ASSERT_NE(saved, nullptr);
    RwTexDictionary* dict = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(dict);
    RwTexture* a = named("Face_Skin");
    RwTexture* b = named("eyes");
    RwTexDictionaryAddTexture(dict, a);
    RwTexDictionaryAddTexture(dict, b);
    // The lookup ignores case: "face_skin" finds "Face_Skin".
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(RwTexDictionaryGetCurrent(), "face_skin"), a);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "mouth"), nullptr);

    // Taking every texture out from inside the walk, as a loader empties a dictionary.
    RwTextureAddRef(a);
    // The callback unlinks the very texture the walk stands on, so the walk must not depend on
    // that texture's link afterwards.
    RwTexDictionaryForAllTextures(dict, [](RwTexture* t, void*) { return RwTexDictionaryRemoveTexture(t); }, nullptr);
    EXPECT_EQ(a->dict, nullptr);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "eyes"), nullptr);
    // Removing and adding leave the counts alone: a still has two references and b has one.
    RwTexDictionaryAddTexture(dict, a);
    RwTexDictionaryAddTexture(dict, b);
    // Destroying the dictionary drops its reference to each: a keeps the one taken above.
    RwTexDictionarySetCurrent(saved);
    RwTexDictionaryDestroy(dict);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(a->dict, nullptr);
    // The game writes the count directly; the last reference destroys texture and raster.
    a->refCount = 1;
    EXPECT_TRUE(RwTextureDestroy(a));
    // The dictionary held the last reference to b, so b has to be gone as well for the count to be
    // 0.
    EXPECT_EQ(LeakedBlocks(), 0);
}

TEST_F(RwTextureTest, FilterAndAddressingShareOneWord) {
    RwTexture* t = named("x");
    EXPECT_EQ(RwTextureGetFilterMode(t), rwFILTERNEAREST);
    RwTextureSetFilterMode(t, rwFILTERLINEAR);
    RwTextureSetAddressingU(t, rwTEXTUREADDRESSCLAMP);
    RwTextureSetAddressingV(t, rwTEXTUREADDRESSMIRROR);
    // The low byte is the filter (2, linear), the next four bits are U (3, clamp) and the top four
    // are V (2, mirror), which gives 0x2302.
    EXPECT_EQ(t->filterAddressing, 0x2302u);
    EXPECT_EQ(RwTextureGetAddressingU(t), rwTEXTUREADDRESSCLAMP);
    RwTextureDestroy(t);
}

TEST_F(RwTextureTest, RasterKeepsNominalSizeAndImagesRoundTrip) {
    RwRaster* r = RwRasterCreate(8, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->originalWidth, 8);
    EXPECT_EQ(r->depth, 32);
    EXPECT_TRUE(r->gcFlags & rwGCRASTERALPHA);
    // The nominal size is a separate field: changing it must leave the real width of the raster at
    // 8.
    r->originalWidth = 640; // the snapshot's picture size
    EXPECT_EQ(r->width, 8);

    RwImage* im = RwImageCreate(8, 4, 32);
    RwImageAllocatePixels(im);
    // The largest products are 31 * 7 = 217 and 31 * 8 = 248, so nothing wraps in a byte and the
    // 32 texels all differ. A swapped channel or a misplaced texel would therefore show.
    for (int i = 0; i < 32; ++i) {
        im->cpPixels[i * 4] = RwUInt8(i * 7);
        im->cpPixels[i * 4 + 1] = RwUInt8(255 - i);
        im->cpPixels[i * 4 + 2] = RwUInt8(i);
        im->cpPixels[i * 4 + 3] = RwUInt8(i * 8);
    }
    ASSERT_NE(RwRasterSetFromImage(r, im), nullptr);
    RwImage* back = RwImageCreate(8, 4, 32);
    RwImageAllocatePixels(back);
    ASSERT_NE(RwImageSetFromRaster(back, r), nullptr);
    // 8 x 4 texels of 4 bytes are 128 bytes, and the 8888 format has to return them unchanged.
    EXPECT_EQ(std::vector<RwUInt8>(back->cpPixels, back->cpPixels + 128), std::vector<RwUInt8>(im->cpPixels, im->cpPixels + 128));
    // A smaller raster of another format: 565 keeps the top bits.
    RwRaster* r565 = RwRasterCreate(4, 4, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT565);
    EXPECT_EQ(RwRasterSetFromImage(r565, back), r565);
    EXPECT_EQ(RwImageSetFromRaster(back, r565), back);
    // Texel 1 had red 7. Five bits keep 7 & 0xF8 = 0, and the refilled low bits are 7 >> 5 = 0, so
    // red comes back as 0.
    EXPECT_EQ(back->cpPixels[4 * 1], RwUInt8((7 & 0xF8) | (7 >> 5)));
    // Texel 0 went in with alpha 0, but 565 stores no alpha and reads back opaque.
    EXPECT_EQ(back->cpPixels[3], 255);
    // Too small an image for the raster is refused.
    RwImage* tiny = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(tiny);
    EXPECT_EQ(RwRasterSetFromImage(r, tiny), nullptr);
    RwImageDestroy(tiny);
    RwImageDestroy(im);
    RwImageDestroy(back);
    RwRasterDestroy(r);
    RwRasterDestroy(r565);
    // A width of 0 and a width of 2048 are both refused with null, and the leak count below covers
    // these failed calls too.
    EXPECT_EQ(RwRasterCreate(0, 4, 32, rwRASTERTYPETEXTURE), nullptr);
    EXPECT_EQ(RwRasterCreate(2048, 4, 32, rwRASTERTYPETEXTURE), nullptr);
    EXPECT_EQ(LeakedBlocks(), 0);
}

TEST_F(RwTextureTest, PixelsInPlaceReplaceTheKitsOwn) {
    // A loader frees the kit's pixels and points the raster at texels in its own buffer.
    RwRaster* r = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ASSERT_EQ(_rwRasterFreePixels(r), r);
    EXPECT_EQ(r->cpPixels, nullptr);
    // The byte size stays readable in the raster after its pixels are freed, so the replacement
    // buffer can be sized from it.
    std::vector<RwUInt8> buffer(r->pixelBytes, 0);
    buffer[0] = 0xFF; // texel 0: alpha 255, red 0x40
    buffer[1] = 0x40;
    r->cpPixels = buffer.data();
    RwImage* im = RwImageCreate(4, 4, 32);
    RwImageAllocatePixels(im);
    ASSERT_NE(RwImageSetFromRaster(im, r), nullptr);
    // The raster's texel has alpha before red, while the image has red first and alpha fourth.
    EXPECT_EQ(im->cpPixels[0], 0x40);
    EXPECT_EQ(im->cpPixels[3], 0xFF);
    RwImageDestroy(im);
    RwRasterDestroy(r); // the buffer is the loader's
    // Without allocation the raster has no texels, yet its palette can still be locked for
    // writing.
    RwRaster* bare = RwRasterCreate(16, 16, 8, rwRASTERTYPETEXTURE | rwRASTERFORMATPAL8 | rwRASTERDONTALLOCATE);
    EXPECT_EQ(bare->cpPixels, nullptr);
    EXPECT_NE(RwRasterLockPalette(bare, rwRASTERLOCKWRITE), nullptr);
    RwRasterUnlockPalette(bare);
    RwRasterDestroy(bare);
    EXPECT_EQ(LeakedBlocks(), 0);
}

RwImage* g_written = nullptr;
// Records the image and returns it, which RwImageWrite passes on as success. No file is written.
RwImage* write_tga(RwImage* image, const RwChar*) { return g_written = image; }

TEST_F(RwTextureTest, ImageWriteChoosesTheFormatByExtension) {
    // The format is registered in lower case and still has to match "001.TGA". The null leaves it
    // without a reader.
    ASSERT_TRUE(RwImageRegisterImageFormat("tga", nullptr, write_tga));
    RwImage* im = RwImageCreate(2, 2, 32);
    EXPECT_EQ(RwImageWrite(im, "001.TGA"), im);
    EXPECT_EQ(g_written, im);
    EXPECT_EQ(RwImageWrite(im, "001.bmp"), nullptr);
    EXPECT_EQ(RwImageWrite(im, "noextension"), nullptr);
    RwImageDestroy(im);
}

} // namespace
