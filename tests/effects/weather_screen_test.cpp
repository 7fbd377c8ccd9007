// The quest map's weathers and the vault's fog on the built-in disc, started by a top process as
// their screens will: the map shows a full sky of rain, snow or hail on its first frame, and the
// vault's fog parts round an opened coffin and settles again. With GAME_TEST_DUMP the frames are
// written as weather_map_<n>.tga and vault_fog_<n>.tga.
#include "effects/yzu_weather.h"
#include "effects/zyp.h"
#include "effects/zyp_fog.h"
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/stage/BgndFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using bgndtest::BgndScreen;

constexpr s32 kJourneyMap = 18;
constexpr s32 kVault = 19;

class WeatherScreen : public BgndScreen {
  protected:
    void TearDown() override {
        unload_section(BGND_SECTION_SLOT);
        BgndScreen::TearDown();
    }
    void load(s32 arena, RwV3d from, RwV3d at, void (*start)()) {
        run_top([=] {
            sgenrand(3);
            crt_srand(3);
            current_bgnd = arena;
            load_background(arena);
            camera_mode = 0;
            view(from, at);
            if (start) start();
        });
    }
};

TEST_F(WeatherScreen, TheQuestMapShowsAFullSkyOnItsFirstFrame) {
    const RwV3d from = {0.0f, 600.0f, -900.0f}, at = {0.0f, 0.0f, 0.0f};
    load(kJourneyMap, from, at, nullptr);
    const std::vector<u8> clear = frame("weather_map_clear");
    struct Case {
        void (*start)();
        const char* name;
    } cases[] = {{start_journey_rain, "rain"}, {start_journey_snow, "snow"}, {start_journey_hail, "hail"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(kJourneyMap, from, at, c.start);
        const std::vector<u8> first = frame((std::string("weather_map_") + c.name).c_str());
        // Drops all over the view, not a trickle from the top.
        const s32 w = 640, h = 480;
        s32 rows_hit[4] = {0, 0, 0, 0};
        for (s32 y = 0; y < h; ++y)
            for (s32 x = 0; x < w; ++x) {
                const size_t i = (size_t(y) * w + x) * 3;
                const s32 d = std::abs(first[i] - clear[i]) + std::abs(first[i + 1] - clear[i + 1]) +
                              std::abs(first[i + 2] - clear[i + 2]);
                rows_hit[y * 4 / h] += d > 24;
            }
        for (s32 q = 0; q < 4; ++q) EXPECT_GT(rows_hit[q], 200) << "quarter " << q << " of the view";
        unload_section(BGND_SECTION_SLOT);
    }
}

TEST_F(WeatherScreen, TheVaultsFogPartsRoundAnOpenedCoffinAndSettles) {
    // The fog box reaches 15 units ahead of the camera, looking toward -z over the crypt.
    const RwV3d from = {0.0f, 3.0f, 7.0f}, at = {0.0f, 0.0f, -3.0f};
    load(kVault, from, at, start_pfx_fog_coffin_tomb);
    pfx* e = zyp_record(fog_pfx);
    ASSERT_NE(e, nullptr);
    for (s32 i = 0; i < 60; ++i) main_loop_pass();
    const std::vector<u8> before = frame("vault_fog_before");
    // The coffin at the crypt's centre opens: its position + (0, -0.2, 1).
    const RwV3d coffin = {0.0f, -0.2f, 1.0f};
    set_fog_spread_origin(&coffin);
    main_loop_pass();
    const auto pushed = [&] {
        s32 n = 0;
        u8* s = e->instance.prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY];
        for (s32 i = 0; i < e->instance.live_count; ++i) {
            const f32* v = pfx_f32_at(s, e->instance.prop_stride, i);
            n += v[0] != 0.0f || v[2] != 0.0f;
        }
        return n;
    };
    ASSERT_EQ(zyp_record(fog_pfx), e);
    EXPECT_GT(pushed(), 20);
    for (s32 i = 0; i < 20; ++i) main_loop_pass();
    const std::vector<u8> parting = frame("vault_fog_parting");
    EXPECT_GT(changed(before, parting), 500);
    for (s32 i = 0; i < 200; ++i) main_loop_pass();
    frame("vault_fog_settled");
    EXPECT_EQ(pushed(), 0) << "settled";
    EXPECT_EQ(e->instance.live_count, 1000);
}

} // namespace
