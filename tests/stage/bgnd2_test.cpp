// The wall hider over the drum arena's model, the shared start-function steps and the process
// kinds arena code starts.
#include "stage/bgnd2.h"

#include "fight/collision.h"
#include "kernel/qx_sobj.h"
#include "stage/bgnd.h"
#include "tests/stage/BgndFixture.h"

#include <gtest/gtest.h>

namespace {

using bgndtest::BgndScreen;

class BgndWalls : public BgndScreen {
  protected:
    // A part counts as shown when its atomic has the render flag set; an id that yields no sobj
    // counts as not shown.
    static bool shown(u32 part) {
        qxsobj* s = obj_create_sobj_by_id(bgnd_obj, part);
        return s && (RpAtomicGetFlags(s->atomic) & rpATOMICRENDER);
    }
    // The hidden flags sit in tables shared by the tests and outlast the hider process, so a flag
    // left at 1 by an earlier test could pass for a result.
    static void reset(const wall_hider_set& set) {
        for (s32 i = 0; i < set.count; ++i) set.rows[i].hidden = 0;
    }
    // The drum arena with its wall hider and a camera object at pos, turned by yaw.
    qxobj* start(RwV3d pos, f32 yaw, const wall_hider_set& set) {
        reset(set);
        qxobj* cam = nullptr;
        run_top([&] {
            // The hider works on the arena object and ends once the camera object is gone, so both
            // are made before it starts.
            load_background(4);
            cam = bgndtest::make_camera_object(pos, {0, yaw, 0});
            start_hide_walls(set);
        });
        return cam;
    }
};

const wall_hider_set& drum_set() { return wall_hider_sets[2]; }

TEST_F(BgndWalls, InsideTheRadiusEveryWallIsShown) {
    qxobj* cam = start({0, 1, 9.9f}, 1.5708f, drum_set()); // 99.01 < 100
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(bgnd_obj, nullptr);
    for (s32 i = 0; i < drum_set().count; ++i) {
        EXPECT_EQ(drum_set().rows[i].hidden, 0);
        EXPECT_TRUE(shown(drum_set().rows[i].part_id)) << drum_set().rows[i].part_id;
    }
    EXPECT_EQ(is_drum_hidden(), 0);
    // The squared distance, 10.5 * 10.5 + 2 * 2 = 114.25, is past 100, so the facing of the walls
    // counts. The later position gives 2 * 2 + 3 * 3 = 13, and the wall returns.
    cam->pos = {-10.5f, 2, 0}; // outside, looking along +x at the drum wall
    main_loop_pass();
    EXPECT_EQ(is_drum_hidden(), 1);
    EXPECT_FALSE(shown(0x14));
    cam->pos = {0, 2, 3};
    main_loop_pass();
    EXPECT_EQ(is_drum_hidden(), 0);
    EXPECT_TRUE(shown(0x14));
}

TEST_F(BgndWalls, DrumWallFollowsTheViewDirection) {
    qxobj* cam = start({-11, 2, 0}, 1.5708f, drum_set());
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(is_drum_hidden(), 1);
    EXPECT_EQ(drum_set().rows[6].hidden, 0); // 0xD faces -z
    // Yaw 0 looks along +z, so pi turns the view to (0, 0, -1). That agrees with the facing of 0xD
    // and no longer with the drum wall's, so the two swap states in one pass.
    cam->ang.y = 3.1415927f;                   // looking along -z
    main_loop_pass();
    EXPECT_EQ(is_drum_hidden(), 0);
    EXPECT_TRUE(shown(0x14));
    EXPECT_EQ(drum_set().rows[6].hidden, 1);
    EXPECT_FALSE(shown(0xD));
}

TEST_F(BgndWalls, DotEqualToTheThresholdHides) {
    static wall_hider_row rows[2] = {{0x14, {0, 0, 1}, 1.0f, 0}, {0x77, {0, 0, 1}, 1.0f, 0}};
    const wall_hider_set exact = {4, rows, 100, 2};
    // The camera is outside, at 400 squared against 100. View dot normal is 1.0, the threshold
    // itself, so equality must hide; yaw 0 keeps rounding out of the comparison.
    start({0, 0, -20}, 0.0f, exact); // view (0, 0, 1) exactly
    EXPECT_EQ(rows[0].hidden, 1);
    EXPECT_FALSE(shown(0x14));
    EXPECT_EQ(rows[1].hidden, 1); // a part the model lacks changes only the flag
}

TEST_F(BgndWalls, CameraGoneEndsTheHiderWithWallsAsTheyWere) {
    qxobj* cam = start({-11, 2, 0}, 1.5708f, drum_set());
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(is_drum_hidden(), 1);
    ASSERT_NE(find_qxproc_pid(PROC_HIDE_WALLS.pid), nullptr);
    // The process ends on its next run without putting the walls back: flag and render state keep
    // their last values.
    qxhdr_destroy(&cam->header);
    main_loop_pass();
    EXPECT_EQ(find_qxproc_pid(PROC_HIDE_WALLS.pid), nullptr);
    EXPECT_EQ(is_drum_hidden(), 1);
    EXPECT_FALSE(shown(0x14));
}

TEST_F(BgndWalls, TorchWallIsTheLostTombsFirstRow) {
    qxobj* cam = nullptr;
    reset(wall_hider_sets[0]);
    run_top([&] {
        load_background(9);
        cam = bgndtest::make_camera_object({0, 2, -15}, {0, 0, 0});
        start_hide_walls(wall_hider_sets[0]);
    });
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(is_torch_hidden(), 1);
    cam->ang.y = 3.1415927f;
    main_loop_pass();
    EXPECT_EQ(is_torch_hidden(), 0);
}

TEST_F(BgndWalls, StepsScaleZonesAndPushWallsBack) {
    // Starts non-null, so the null checked below must come from the call without an atomic.
    danger_zone* refused = reinterpret_cast<danger_zone*>(1);
    danger_zone* zone = nullptr;
    f32 bias = 0, plain = 0;
    run_top([&] {
        load_background(4);
        initialize_background_danger_zones();
        refused = add_bgnd_danger_zone(nullptr, 1, 0, 2.0f);
        RpAtomic* atomic = obj_find_atomic_by_id(bgnd_obj, 0x14);
        plain = RpAtomicGetWorldBoundingSphere(atomic)->radius;
        zone = add_bgnd_danger_zone(atomic, 1, 1, 0.5f);
        obj_create_sobjs(bgnd_obj);
        apply_to_qxlist(push_walls_back, &bgnd_obj->sobj_list);
        bias = obj_find_sobj_by_id(bgnd_obj, 0x14)->sort_bias;
    });
    EXPECT_EQ(refused, nullptr);
    ASSERT_NE(zone, nullptr);
    EXPECT_GT(plain, 0.0f);
    // The zone's radius is the atomic's bounding radius times the scale passed, here half of it.
    EXPECT_FLOAT_EQ(zone->shape.f[3], plain * 0.5f);
    EXPECT_EQ(bias, 1500.0f);
}

TEST(BgndProcs, KindsStartTheirOwnStacks) {
    EXPECT_EQ(PROC_HIDE_WALLS.pid, 0x8107u);
    EXPECT_EQ(PROC_HIDE_WALLS.priority, 27);
    EXPECT_EQ(PROC_ACIDBATH_SOUNDS.stack, bgnd_stack::big);
    qxhdr* data = reinterpret_cast<qxhdr*>(1);
    // A refused start must also null the caller's data pointer, which begins as 1 to make that
    // write visible.
    EXPECT_EQ(start_bgnd_proc(PROC_ANIMATE_PROP, p_idle, 16, &data), nullptr);
    EXPECT_EQ(data, nullptr);
}

} // namespace
