// The dragonfly's back and the ruins for 1200 ticks each through the real start-up and main
// loop on the built-in disc: the mountains pass and bob with the wing beat, the tornado crosses
// the sky; and the ice temple, the lava shrine and the portal seen from vantages of their own.
#include "assets/section.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"
#include "tests/stage/BgndFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bgndtest::BgndScreen;

class ArenaSkiesRun : public BgndScreen {
  protected:
    template <class T> static T* data_of(u32 pid) {
        qxproc* p = find_qxproc_pid(pid);
        return p ? reinterpret_cast<T*>(pdata_of_proc(p)) : nullptr;
    }
};

TEST_F(ArenaSkiesRun, DragonflyMountainsPassAndBobFor1200Ticks) {
    run_top([] {
        load_background(3);
        view({-6, 5, -6}, {600, -20, -500});
    }, 0);
    auto* d = data_of<qxpdata_mountains>(0x3005);
    ASSERT_NE(d, nullptr);
    auto* m = reinterpret_cast<qxobj*>(qxitem_get(&d->mountain[6].obj)); // starts at x 1150
    ASSERT_NE(m, nullptr);
    const f32 x0 = m->pos.x;
    f32 lo = 1e9f, hi = -1e9f;
    std::vector<u8> shots[3];
    for (s32 t = 0; t < 1200; ++t) {
        main_loop_pass();
        lo = std::min(lo, m->pos.y);
        hi = std::max(hi, m->pos.y);
        if (t == 100) shots[0] = frame("dragonfly_a");
        if (t == 250) shots[1] = frame("dragonfly_b");
        if (t == 1199) shots[2] = frame("dragonfly_c");
    }
    EXPECT_GT(m->pos.x, x0 + 800.0f); // 0.75 a tick
    EXPECT_NEAR(hi - lo, 40.0f, 2.0f);  // 20 either side of its row's height
    EXPECT_GT(changed(shots[0], shots[1]), 200);
    EXPECT_GT(changed(shots[1], shots[2]), 200);
}

TEST_F(ArenaSkiesRun, RuinsTornadoCrossesTheSkyFor1200Ticks) {
    run_top([] {
        load_background(15);
        view({4, 3, 8}, {-10, 30, -40});
    }, 0);
    auto* d = data_of<qxpdata_tornado>(0x3013);
    ASSERT_NE(d, nullptr);
    auto* tornado = reinterpret_cast<qxobj*>(qxitem_get(&d->tornado));
    ASSERT_NE(tornado, nullptr);
    f32 min_x = 1e9f, max_x = -1e9f;
    std::vector<u8> shots[3];
    for (s32 t = 0; t < 1200; ++t) {
        main_loop_pass();
        min_x = std::min(min_x, tornado->pos.x);
        max_x = std::max(max_x, tornado->pos.x);
        if (t == 200) shots[0] = frame("ruins_a");
        if (t == 700) shots[1] = frame("ruins_b");
        if (t == 1150) shots[2] = frame("ruins_c");
    }
    EXPECT_LT(min_x, -45.0f);
    EXPECT_GT(max_x, 0.0f);
    EXPECT_GT(changed(shots[0], shots[2]), 200);
}

TEST_F(ArenaSkiesRun, IceLavaAndPortalFromTheirVantages) {
    struct Case {
        s32 arena;
        RwV3d pos, target;
        const char* name;
    };
    const Case cases[] = {
        {6, {-3, 3, -6}, {8, 4, 8}, "ice_temple"},
        {6, {0, 3, 6}, {-40, 10, -80}, "ice_temple_sea"},
        {14, {-5, 4, 5}, {12, 2, -6}, "lava_shrine"},
        {14, {5, 4, 0}, {-24, 6, 0}, "lava_shrine_falls"},
        {10, {6, 3, 6}, {-70, 18, 0}, "portal_head"},
        {10, {0, 3, -6}, {0, 0, 40}, "portal_boat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_top([&] {
            load_background(c.arena);
            view(c.pos, c.target);
        }, 90);
        frame(c.name);
        unload_section(BGND_SECTION_SLOT);
    }
}

} // namespace
