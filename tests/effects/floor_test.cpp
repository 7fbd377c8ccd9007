// The arenas' floor point tests: which routine each arena uses and the floors, rims and holes
// each routine describes.
#include "effects/yzu.h"
#include "stage/bgnd.h"

#include <gtest/gtest.h>

namespace {

struct floor_case {
    s32 arena;
    RwV3d p;
    bool with_q;
    s32 want;
    f32 q_y; // the lifted height when 2 with q
};

TEST(FloorTests, EachArenaAnswersForItsFloorRimsAndHoles) {
    const s32 saved = current_bgnd;
    const f32 ring15 = 0.01f + 0.031f + 0.001834f * (225.0f - 200.93063354f);
    const floor_case cases[] = {
        // Floors everywhere.
        {2, {500, -3, 500}, true, 0, 0},
        {24, {0, 0, 0}, false, 0, 0},
        // The circles of the arena table's radius.
        {0, {11.9f, 0, 0}, true, 0, 0},
        {0, {12.1f, 0, 0}, true, 1, 0},
        {3, {0, 0, 14.6f}, true, 0, 0},
        {3, {0, 0, 14.8f}, true, 1, 0},
        {5, {-12.7f, 0, 0}, true, 0, 0},
        {5, {-12.8f, 0, 0}, true, 1, 0},
        {7, {9.15f, 0, 0}, true, 0, 0},
        {7, {9.16f, 0, 0}, true, 1, 0},
        // The sea beast's circle, bridges, rims and water.
        {11, {0, 0, 10.2f}, true, 0, 0},
        {11, {11, 0, 0}, true, 0, 0},
        {11, {11, 0.1f, 4.5f}, true, 2, 0.2205f},
        {11, {11, 0.1f, 4.5f}, false, 2, 0},
        {11, {11, 0.3f, 4.5f}, true, 0, 0},
        {11, {11, 0, 5}, true, 1, 0},
        {11, {0, 0.1f, -12.5f}, true, 2, 0.2205f},
        {11, {-12.8f, 0, 0}, true, 1, 0},
        {11, {7.4f, 0.1f, 7.4f}, true, 2, 0.2205f}, // beside the circle, between bridges
        {11, {7.8f, 0.1f, 7.8f}, true, 1, 0},
        // The canvas: floor, the ring lifted onto its slope, the holes, beyond the ring.
        {1, {14.1f, 0, 0}, true, 0, 0},
        {1, {15, 0, 0}, true, 2, ring15},
        {1, {15, 0, 0}, false, 1, 0},
        {1, {15, 1, 0}, true, 1, 0},
        {1, {12.6f, 0, -8.6f}, true, 1, 0},  // radius 15.26 inside hole 0
        {1, {12.6f, 0, 8.6f}, true, 1, 0},   // hole 4
        {1, {-15.3f, 0, 0}, true, 1, 0},     // hole 2
        {1, {-4.0f, 0, -14.6f}, true, 1, 0}, // hole 1
        {1, {5, 0, 14.2f}, true, 2, 0},      // in the ring between holes
        {1, {16, 0, 0}, true, 1, 0},
    };
    for (const floor_case& c : cases) {
        current_bgnd = c.arena;
        RwV3d q = {-7, -7, -7};
        const s32 got = bgnd_chk_pnt[c.arena](&c.p, c.with_q ? &q : nullptr);
        EXPECT_EQ(got, c.want) << "arena " << c.arena << " at " << c.p.x << ", " << c.p.y << ", " << c.p.z;
        if (got == 2 && c.with_q && c.q_y != 0) {
            EXPECT_FLOAT_EQ(q.x, c.p.x);
            EXPECT_NEAR(q.y, c.q_y, 1e-5f);
            EXPECT_FLOAT_EQ(q.z, c.p.z);
        }
    }
    EXPECT_FLOAT_EQ(bgnd_table[0].radius, 12.0f);
    EXPECT_FLOAT_EQ(bgnd_table[3].radius, 14.7f);
    EXPECT_FLOAT_EQ(bgnd_table[5].radius, 12.75f);
    current_bgnd = saved;
}

} // namespace
