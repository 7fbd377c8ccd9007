// The display start-up inside the real start-up: the plug-in chain in its order, and a failing
// attachment that stops the start-up with its message.
#include "render/display.h"

#include "platform/kit3d/RwEngine.h"
#include "render/image.h"
#include "tests/kernel/MainFixture.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<int> g_attached;
int g_fail_at = -1;
std::array<RwBool (*)(), DISPLAY_PLUGIN_COUNT> g_original;

template <int I> RwBool recorded_attach() {
    g_attached.push_back(I);
    return I == g_fail_at ? FALSE : g_original[I]();
}

template <int... I> void install(std::integer_sequence<int, I...>) {
    ((g_original[I] = display_plugins[I].attach, display_plugins[I].attach = recorded_attach<I>),
     ...);
}

class DisplayStartup : public maintest::MainStartup {
  protected:
    void SetUp() override {
        maintest::MainStartup::SetUp();
        // The start-up tiles the loading picture in place; the boot display's tests read it.
        std::memcpy(saved_image_, loading_image, sizeof saved_image_);
        g_attached.clear();
        install(std::make_integer_sequence<int, DISPLAY_PLUGIN_COUNT>());
    }
    void TearDown() override {
        for (int i = 0; i < DISPLAY_PLUGIN_COUNT; ++i)
            display_plugins[i].attach = g_original[i];
        g_fail_at = -1;
        maintest::MainStartup::TearDown();
        std::memcpy(loading_image, saved_image_, sizeof saved_image_);
    }
    u8 saved_image_[LOADING_IMAGE_SIZE];
};

const char* const kMessages[] = {
    "RpWorldPluginAttach failed.",
    "RpSkinPluginAttach failed.",
    "RpHAnimPluginAttach failed.",
    "specskin_plugin_attach failed.",
    "RpMatFXPluginAttach failed.",
    "RpMatTexTransformPluginAttach failed.",
    "RpClumpQxobjPluginAttach failed.",
    "RpAtomicQxsobjPluginAttach failed.",
    "RpMaterialQxmaterialPluginAttach failed.",
};

TEST_F(DisplayStartup, ThePlugInsAreAttachedInTheirOrder) {
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(display_plugins[i].message, kMessages[i]);
    ASSERT_EQ(start(), 1) << startup_output_;
    EXPECT_EQ(g_attached, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(DisplayStartup, AFailingAttachmentStopsTheStartUpWithItsMessage) {
    g_fail_at = 1;
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(g_attached, (std::vector<int>{0, 1})); // nothing after the failure
    EXPECT_NE(startup_output_.find("RpSkinPluginAttach failed."), std::string::npos)
        << startup_output_;
    EXPECT_NE(startup_output_.find("start-up failed at step 17: init_display"), std::string::npos)
        << startup_output_;
    RwEngineTerm(); // the failed start-up leaves the kit as the failure found it
}

} // namespace
