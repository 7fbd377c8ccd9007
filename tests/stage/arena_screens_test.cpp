// Every arena of the table loaded in turn through the real start-up and main loop, each on a
// screen of its own, seen from a fixed vantage: none is mostly clear colour and the floor fills
// the lower part of the frame; after the last screen change the heaps are as they were.
#include "kernel/jqMemHeap.h"
#include "stage/bgnd.h"
#include "tests/stage/BgndFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bgndtest::BgndScreen;

// Behind the centre, above the floor, looking at the arena's middle; further off where the near
// clip plane is far.
void place_camera(const bgnd_data& row) {
    const f32 d = std::max(row.radius - 1.5f, 3.0f * row.near_clip);
    const f32 h = std::max(2.5f, 1.5f * row.near_clip);
    const RwV3d pos = {0, h, -d};
    const RwV3d middle = {0, 1.0f, 0};
    set_camera_position(&pos);
    look_at_target(&middle);
}

std::vector<u32> heap_free_totals() {
    std::vector<u32> v;
    for (_jqMemHeap* h : {permanent_heap, section_heap, wave_heap, qxobj_heap, qxsobj_heap,
                          qxmaterial_heap, qxproc_heap, fixed_block_16_heap, fixed_block_32_heap,
                          fixed_block_64_heap, fixed_block_128_heap, fixed_block_1024_heap,
                          tinystack_heap, bigstack_heap}) {
        _jqMemHeapInfo info{};
        jqMemHeapGetInfo(h, &info);
        v.push_back(info.bytesFree);
    }
    return v;
}

bool is_clear(const u8* p) {
    return std::abs(p[0] - bgndtest::kClear[0]) <= 3 && std::abs(p[1] - bgndtest::kClear[1]) <= 3 &&
           std::abs(p[2] - bgndtest::kClear[2]) <= 3;
}

class ArenaScreens : public BgndScreen {};

TEST_F(ArenaScreens, EveryArenaLoadsAsAPlace) {
    run_top([] {}, 2);
    const std::vector<u32> before = heap_free_totals();
    for (s32 n = 0; n < NUM_BGNDS; ++n) {
        SCOPED_TRACE(n);
        qxobj* obj = nullptr;
        run_top([&] {
            load_background(n);
            obj = bgnd_obj;
            place_camera(bgnd_table[n]);
        }, 3);
        ASSERT_NE(obj, nullptr);
        std::vector<u8> rgb;
        int w = 0, h = 0;
        char name[32];
        std::snprintf(name, sizeof name, "arena_%02d", n);
        ASSERT_TRUE(grab_frame(name, &rgb, &w, &h));
        ASSERT_GT(w * h, 0);
        s32 clear = 0, lower = 0, lower_clear = 0;
        u32 lower_min = 255 * 3, lower_max = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const u8* p = &rgb[(size_t(y) * w + x) * 3];
                const bool c = is_clear(p);
                clear += c;
                if (y < h * 3 / 4) continue; // rows are top first: the lowest quarter
                ++lower;
                lower_clear += c;
                lower_min = std::min<u32>(lower_min, p[0] + p[1] + p[2]);
                lower_max = std::max<u32>(lower_max, p[0] + p[1] + p[2]);
            }
        EXPECT_LT(clear, w * h / 2);
        EXPECT_LT(lower_clear, lower / 50);
        EXPECT_GT(lower_max - lower_min, 30u); // a textured floor, not one flat colour
        unload_section(BGND_SECTION_SLOT);
    }
    run_top([] {}, 2);
    EXPECT_EQ(heap_free_totals(), before);
}

} // namespace
