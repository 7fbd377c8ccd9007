// Lens flares over the disc's lens sprites: placement and fade, the cone, the obstructions'
// line test and the flare process's life.
#include "kernel/qx_obj.h"
#include "pfx/fx.h"
#include "render/display.h"
#include "stage/cam.h"
#include "tests/render/Flat2DFixture.h"

#include <cmath>

namespace {

// Drives the flare process on a 640 by 480 screen with a camera that is a plain fixture member. A
// test starts the process with start_lensflare, advances it with tick and reads the sprites back
// out of the global flare_data. The process lists and flare_data outlive a single start, so a test
// that starts a second flare first clears both by hand.
class Flare : public Flat2D {
  protected:
    void SetUp() override {
        Flat2D::SetUp();
        screen_width = 640;
        screen_height = 480;
        std::memset(static_cast<void*>(&camera_), 0, sizeof camera_);
        camera_obj = &camera_;
        flare_data = {};
    }
    void TearDown() override {
        // camera_ is a member of this fixture, so the global pointer is dropped before the fixture
        // goes.
        camera_obj = nullptr;
        flare_data = {};
        Flat2D::TearDown();
    }
    static void tick(s32 n = 1) {
        for (s32 i = 0; i < n; ++i) {
            qxproc_dispatch();
            do_delayed_mem_frees();
        }
    }
    static bool on_screen(const screen_obj* o) {
        // A sprite that is hidden keeps its object and merely leaves screen_obj_list, so
        // visibility is read from the list and the pointer stays usable in between.
        return find_in_qxlist(const_cast<qxhdr*>(&o->header), &screen_obj_list) != nullptr;
    }
    // The sun seen from the origin at `deg` degrees to the right of the view (the camera looks
    // along +z).
    void sun_at(f32 deg) {
        const f32 r = deg * 3.14159265f / 180.0f;
        // At 20 degrees this is about (34.2, 0, 94.0). sun_ changes in place because the process
        // was started with its address, and the global sun is kept equal to it.
        sun_ = {100.0f * std::sin(r), 0.0f, 100.0f * std::cos(r)};
        sun = sun_;
    }
    qxobj camera_;
    RwV3d sun_ = {0, 0, 100};
};

// The row with a zero second value ends the table, so this makes two sprites. The first value
// scales the offset from the screen centre; a negative one puts the sprite on the opposite side.
const lens_row kLens[] = {{1.0f, 0x1005A}, {-0.5f, 0x1005B}, {0.0f, 0}};

TEST_F(Flare, SpritesArePlacedAlongTheLineAndFadeTowardTheCone) {
    start_lensflare(&sun_, kLens, nullptr, 0);
    tick(121);
    ASSERT_EQ(flare_data.count, 2);
    const flare_entry& glow = flare_data.entries[0];
    const flare_entry& ring = flare_data.entries[1];
    // The sprite's x and y are its corner, so the expected positions below are the centre less
    // these halves.
    EXPECT_EQ(glow.half_width, glow.obj->quad->width / 2);
    EXPECT_EQ(glow.obj->quad->src_blend, u32(rwBLENDSRCALPHA));
    EXPECT_EQ(glow.obj->quad->dst_blend, u32(rwBLENDONE));
    struct row {
        f32 a, b;
        s32 glow_x, glow_y, ring_x;
        u8 alpha;
    };
    // With a = 0.5 the glow moves 0.5 * 320 right of 320 to 480, and the ring -0.5 times as far,
    // to 240. The fade follows the larger of the two components: (-0.5, 0.25) has the same alpha,
    // 159, as (0.5, 0).
    for (const row& r : {row{0.0f, 0.0f, 320, 240, 320, 255}, row{0.5f, 0.0f, 480, 240, 240, 159},
                         row{0.0f, -0.5f, 320, 120, 320, 159}, row{-0.5f, 0.25f, 160, 300, 400, 159}}) {
        update_flare_position(0, r.a, r.b);
        update_flare_position(1, r.a, r.b);
        EXPECT_EQ(glow.obj->x, r.glow_x - glow.half_width) << r.a << " " << r.b;
        EXPECT_EQ(glow.obj->y, r.glow_y - glow.half_height) << r.a << " " << r.b;
        EXPECT_EQ(ring.obj->x, r.ring_x - ring.half_width) << r.a << " " << r.b;
        for (const pfx2d_corner& c : glow.obj->quad->corners) EXPECT_EQ(c.alpha, r.alpha);
        EXPECT_TRUE(glow.obj->quad->dirty);
    }
}

TEST_F(Flare, TheFlareShowsInsideTheConeOnly) {
    sun_at(0.0f);
    start_lensflare(&sun_, kLens, nullptr, 0);
    tick(120);
    EXPECT_EQ(flare_data.count, 0); // still in the arena's intro
    tick(2);
    const screen_obj* glow = flare_data.entries[0].obj;
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(on_screen(glow));
    EXPECT_EQ(glow->x, 320 - flare_data.entries[0].half_width);
    EXPECT_EQ(glow->quad->corners[0].alpha, 255);
    // 40 degrees exactly lands on the cone within the arctangent's rounding: just past it hides.
    for (f32 deg : {20.0f, 39.0f, 40.01f, 60.0f, -45.0f}) {
        sun_at(deg);
        tick();
        EXPECT_EQ(on_screen(glow), std::fabs(deg) < 40.0f) << deg;
    }
    // 20 of the cone's 40 degrees is an offset of 0.5, which gives the 480 and 159 of the
    // placement test. The arctangent's rounding may move x by a pixel.
    sun_at(20.0f);
    tick();
    EXPECT_NEAR(glow->x, 480 - flare_data.entries[0].half_width, 1);
    EXPECT_EQ(glow->quad->corners[0].alpha, 159);
}

TEST_F(Flare, TheTableGivesAtMostTenSpritesAndAnEmptyTableEndsTheProcess) {
    // Twelve sprites and the row that ends the table.
    lens_row twelve[13];
    for (s32 i = 0; i < 12; ++i) twelve[i] = {f32(i) * 0.1f, 0x1005C};
    twelve[12] = {0.0f, 0};
    start_lensflare(&sun_, twelve, nullptr, 0);
    tick(121);
    EXPECT_EQ(flare_data.count, 10);
    // The first flare's process must go, or the search by pid below would find it instead of the
    // second one.
    destroy_all_qxprocs();
    init_qxproc();
    flare_data = {};
    // The zero ends the table at its first row, whatever the scale beside it.
    const lens_row empty[] = {{1.0f, 0}};
    start_lensflare(&sun_, empty, nullptr, 0);
    tick(121);
    EXPECT_EQ(find_qxproc_pid(PID_LENS_FLARE), nullptr);
}

// A hit is the point where the line crosses the plane, tested against the bounds of the other two
// axes. With plane z = 10 and direction (0.2, 0, 1) it is x = 2. The bounds along the plane's own
// axis are 0 to 0 in these rows and must not count.
TEST_F(Flare, ObstructionsHideTheSunInFrontOfTheCameraOnly) {
    const RwV3d o = {0, 0, 0};
    struct row {
        flare_obstruction r;
        RwV3d dir;
        s32 hit;
    };
    const row rows[] = {
        {{2, 10.0f, {-1, -1, 0}, {1, 1, 0}}, {0, 0, 1}, 1},        // plane z = 10 ahead
        {{2, 10.0f, {-1, -1, 0}, {1, 1, 0}}, {0.2f, 0, 1}, 0},     // crosses at x = 2: outside
        {{2, 10.0f, {-2, -1, 0}, {2, 1, 0}}, {0.2f, 0, 1}, 0},     // at x = 2 exactly: not inside
        {{2, -10.0f, {-1, -1, 0}, {1, 1, 0}}, {0, 0, 1}, 0},       // behind the camera
        {{0, 5.0f, {0, -1, -1}, {0, 1, 1}}, {1, 0, 0}, 1},         // plane x = 5
        {{1, 5.0f, {-1, 0, -1}, {1, 0, 1}}, {0, 1, 0}, 1},         // plane y = 5
        {{1, 5.0f, {-1, 0, -1}, {1, 0, 1}}, {1, 0.00005f, 0}, 0},  // parallel to the plane
        {{7, 10.0f, {-1, -1, 0}, {1, 1, 0}}, {0, 0, 1}, 1},        // any other axis: z
    };
    for (const row& r : rows) EXPECT_EQ(rayintersection(&o, &r.dir, &r.r), r.hit) << r.r.axis << " " << r.r.plane;
}

TEST_F(Flare, AnObstructionHidesTheFlareAndACountOfZeroTestsNone) {
    // The wall at z = 50 stands between the camera at the origin and the sun at z = 100, and the
    // line crosses it at its middle.
    static const flare_obstruction wall[] = {{2, 50.0f, {-10, -10, 0}, {10, 10, 0}}};
    sun_at(0.0f);
    start_lensflare(&sun_, kLens, wall, 1);
    tick(122);
    ASSERT_NE(flare_data.entries[0].obj, nullptr);
    EXPECT_FALSE(on_screen(flare_data.entries[0].obj));
    destroy_all_qxprocs();
    init_qxproc();
    flare_data = {};
    // The same wall is passed again, so it is the count and not the pointer that switches the test
    // off.
    start_lensflare(&sun_, kLens, wall, 0);
    tick(122);
    ASSERT_NE(flare_data.entries[0].obj, nullptr);
    EXPECT_TRUE(on_screen(flare_data.entries[0].obj));
}

TEST_F(Flare, TheSpritesGoWithTheProcessWhenTheCameraIsGone) {
    start_lensflare(&sun_, kLens, nullptr, 0);
    tick(122);
    // The process empties flare_data as it ends, so the glow is followed by a handle that reads
    // null once its object is destroyed.
    qxitem glow;
    qxitem_set(&glow, &flare_data.entries[0].obj->header);
    camera_obj = nullptr;
    tick();
    EXPECT_EQ(find_qxproc_pid(PID_LENS_FLARE), nullptr);
    EXPECT_EQ(qxitem_get(&glow), nullptr);
    EXPECT_EQ(flare_data.count, 0);
}

} // namespace
