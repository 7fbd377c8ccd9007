// The controller-removed screen drawn by the real frame render after the real start-up: the
// translucent black box over the frame and its texts on top.
#include "platform/gx/GXFrame.h"
#include "render/image.h"

#include "render/tga.h"
#include "tests/kernel/MainFixture.h"

#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

namespace {

std::vector<u8> g_frame;
int g_w = 0, g_h = 0;

void keep_frame(const void*, BOOL) {
    gx_read_frame_rgb(&g_frame, &g_w, &g_h);
}

using RemovedScreen = maintest::MainStartup;

TEST_F(RemovedScreen, PullingControllerOneShowsTheBoxAndItsTexts) {
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n6 0 - err=-1\n"));
    ASSERT_EQ(start(), 1) << startup_output_;
    main_loop_pass(); // the boot screen sets its own state first
    game_state = 5;
    p1_state = p2_state = 3;
    vi_set_present_hook(keep_frame);
    for (int i = 0; i < 12; ++i)
        main_loop_pass();
    ASSERT_EQ(g_w, 640);
    ASSERT_EQ(g_h, 480);
    auto at = [](int x, int y_down) { return &g_frame[(size_t(y_down) * 640 + x) * 3]; };
    // The box: the boot screen's background (24, 32, 56) under black at alpha 165.
    for (const auto& [x, y] : {std::pair{2, 2}, {637, 2}, {2, 477}, {637, 477}}) {
        EXPECT_NEAR(at(x, y)[0], 24 * 90 / 255, 3) << x << "," << y;
        EXPECT_NEAR(at(x, y)[2], 56 * 90 / 255, 3) << x << "," << y;
    }
    // "CONTROLLER REMOVED" centred at y 340 (font 1, 30 high) and the player's lines below it.
    auto white_in = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200;
        return n;
    };
    EXPECT_GT(white_in(150, 490, 480 - 340 - 30, 480 - 340), 200);
    EXPECT_GT(white_in(0, 320, 480 - 290 - 20, 480 - 190), 300);
    EXPECT_EQ(white_in(330, 640, 480 - 290 - 20, 480 - 190), 0) << "player 2's half stays empty";
    EXPECT_EQ(white_in(0, 640, 0, 100), 0);
    if (const char* dir = std::getenv("REMOVED_SCREEN_SHOT")) {
        // 24-bit TGA, rows bottom first.
        std::ofstream f(std::string(dir) + "/removed_screen.tga", std::ios::binary);
        const u8 head[18] = {0, 0, 2, 0,         0,        0,         0,        0,  0,
                             0, 0, 0, 640 & 255, 640 >> 8, 480 & 255, 480 >> 8, 24, 0};
        f.write(reinterpret_cast<const char*>(head), 18);
        for (int y = 479; y >= 0; --y)
            for (int x = 0; x < 640; ++x) {
                const u8* p = at(x, y);
                const char bgr[3] = {char(p[2]), char(p[1]), char(p[0])};
                f.write(bgr, 3);
            }
    }
}

} // namespace
