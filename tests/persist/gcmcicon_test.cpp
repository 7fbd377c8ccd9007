/*
 * Follows the memory-card icon from the title container into the buffer written to the card. Each
 * test loads a container, then the icon, then builds the write buffer from an image filled with
 * 0x5A and compares its regions. The icon's picture belongs in bytes 64 to 2111 and the image
 * starts at byte 2112. An icon of the wrong length may blank the picture but must not move the
 * image.
 */
#include "persist/gcmcicon.h"

#include "../assets/AssetsTestUtil.h"
#include "content/card_icon.h"
#include "persist/memcard.h"
#include "platform/gx/GXEnum.h"
#include "platform/gx/GXTexDecode.h"
#include "platform/host/HostScreenshot.h"

#include <cstdlib>

namespace {

class CardIcon : public AssetsTest {
  protected:
    void TearDown() override {
        unload_memorycard_write_buffer();
        AssetsTest::TearDown();
    }
};

TEST_F(CardIcon, TheDiscIconIsReadWholeAndLandsInTheCardFile) {
    load_ssf(sec_title.home);
    load_icon_data();
    ASSERT_EQ(icon_length, 2112u);
    const content::bytes tpl = content::card_icon_tpl();
    ASSERT_EQ(tpl.size(), 2112u);
    EXPECT_TRUE(std::equal(tpl.begin(), tpl.end(), icon_buffer));
    EXPECT_EQ(icon_buffer[0], 0x00);
    EXPECT_EQ(icon_buffer[3], 0x30);
    // The picture follows a 64-byte header: 2112 - 64 = 2048 bytes, which is 32 x 32 texels at two
    // bytes each.
    ASSERT_EQ(card_icon_picture(), icon_buffer + 64);

    // The picture decodes to the emblem: clear corners, an opaque middle.
    std::vector<u8> rgba(32 * 32 * 4);
    ASSERT_TRUE(gx::decode_texture(GX_TF_RGB5A3, icon_buffer + 64, 2048, 32, 32, nullptr, 0, 0, rgba.data()));
    EXPECT_EQ(rgba[3], 0);
    EXPECT_EQ(rgba[(16 * 32 + 16) * 4 + 3], 255);
    if (const char* dump = std::getenv("GAME_TEST_DUMP")) {
        std::vector<u8> rgb(32 * 32 * 3);
        // The TGA has no alpha channel, so each colour is scaled by its alpha and clear texels
        // come out black.
        for (u32 i = 0; i < 32 * 32; ++i)
            for (u32 c = 0; c < 3; ++c)
                rgb[i * 3 + c] = u8(rgba[i * 4 + c] * rgba[i * 4 + 3] / 255);
        host::write_tga_rgb(std::string(dump) + "card_icon.tga", 32, 32, rgb.data());
    }

    const std::vector<u8> image(MC_IMAGE_BYTES, 0x5A);
    ASSERT_EQ(create_memorycard_write_buffer(image.data(), MC_IMAGE_BYTES), 1);
    EXPECT_TRUE(std::equal(tpl.begin() + 64, tpl.end(), mc_data_buffer + 64));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), mc_data_buffer + 2112));
}

TEST_F(CardIcon, AnIconOfAnotherLengthOrNoneGivesABlankIconNeverAMovedImage) {
    load_ssf(sec_title.home);
    load_icon_data();
    const std::vector<u8> image(MC_IMAGE_BYTES, 0x5A);
    struct {
        const char* what;
        void (*arrange)();
    } cases[] = {
        {"a shorter icon file", [] { icon_length = 1800; }},
        {"a longer icon file", [] { icon_length = 4000; }},
        {"no icon file in the container", [] {
             // The container must be swapped before the icon is loaded again. This case runs last,
             // and the length check after the loop relies on that.
             unload_current_ssf();
             load_ssf(qx_catalogue_find_directory("gameart.ssf"));
             load_icon_data();
         }},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_EQ(card_icon_picture(), nullptr) << c.what;
        ASSERT_EQ(create_memorycard_write_buffer(image.data(), MC_IMAGE_BYTES), 1);
        EXPECT_EQ(mc_data_buffer_size, 8192u);
        EXPECT_TRUE(std::all_of(mc_data_buffer + 64, mc_data_buffer + 2112, [](u8 v) { return !v; }))
            << c.what;
        EXPECT_TRUE(std::equal(image.begin(), image.end(), mc_data_buffer + 2112)) << c.what;
    }
    EXPECT_EQ(icon_length, 0u);
}

} // namespace
