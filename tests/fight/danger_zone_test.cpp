// Arena danger zones: the table's limits, the lift at the sphere's surface, fading and hiding a
// prop and its restoring, disabled zones, and the between-camera-and-fighters test.
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RwFrame.h"
#include "stage/cam.h"
#include "tests/fight/ArenaFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs each test against an empty zone table with the intro marked as done. Both are globals that
// outlast a test, so SetUp and TearDown each reset the table, and TearDown undoes things in
// reverse, the fixture's own part last.
class DangerZones : public arenatest::ArenaTest {
  protected:
    void SetUp() override {
        ArenaTest::SetUp();
        initialize_background_danger_zones();
        intro_finished = 1;
    }
    void TearDown() override {
        initialize_background_danger_zones();
        intro_finished = 0;
        ArenaTest::TearDown();
    }
    // Makes a lift zone without an atomic, so there is no bounding sphere to take a shape from and
    // the helper fills it in. A full table yields null, which is passed on to the caller.
    static danger_zone* Lift(RwV3d centre, f32 r, s32 view_test = 0) {
        danger_zone* z = add_background_danger_zone(nullptr, DANGER_LIFT, view_test);
        if (z) build_col_shape_sphere(&z->shape, &centre, r);
        return z;
    }
};

TEST_F(DangerZones, TheTableAndItsRefusals) {
    EXPECT_EQ(add_background_danger_zone(nullptr, DANGER_FADE, 0), nullptr) << "fade, no atomic";
    EXPECT_EQ(add_background_danger_zone(nullptr, DANGER_HIDE, 0), nullptr) << "hide, no atomic";
    // All 20 still fit after the two refusals above, so a refused zone uses up no slot.
    for (s32 i = 0; i < MAX_DANGER_ZONES; ++i)
        ASSERT_NE(Lift({0, 0, 0}, 1.0f), nullptr) << i;
    EXPECT_EQ(Lift({0, 0, 0}, 1.0f), nullptr) << "the 21st";
    EXPECT_EQ(number_of_danger_zones, MAX_DANGER_ZONES);
    // One past the end and one before the start: both must be ignored, or the toggle would write
    // outside the table. The last valid index, 19, does work.
    toggle_danger_zone(MAX_DANGER_ZONES);
    toggle_danger_zone(-1);
    for (const danger_zone& z : background_danger_zones)
        EXPECT_EQ(z.disabled, 0);
    toggle_danger_zone(MAX_DANGER_ZONES - 1);
    EXPECT_EQ(background_danger_zones[MAX_DANGER_ZONES - 1].disabled, 1);
}

TEST_F(DangerZones, TheCameraIsLiftedToTheSurfaceFromInsideOnly) {
    Lift({0, 0, 0}, 2.0f);
    // The lift keeps x and z and raises y onto the sphere: at x = 1.2 with radius 2 that is sqrt(4
    // - 1.44) = 1.6. A camera exactly 2 from the centre is not inside, so it stays.
    const struct {
        const char* what;
        RwV3d camera;
        s32 intro_done, raised;
        f32 y;
    } cases[] = {
        {"on the surface: not inside", {2.0f, 0, 0}, 1, 0, 0.0f},
        {"inside: up to the surface", {1.2f, 0, 0}, 1, 1, 1.6f},
        {"inside but above the lift height", {1.2f, 1.7f, 0}, 1, 0, 1.7f},
        {"before the intro camera is done", {1.2f, 0, 0}, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        intro_finished = c.intro_done;
        RwV3d cam = c.camera;
        EXPECT_EQ(keep_camera_out_of_danger_zones(&cam), c.raised) << c.what;
        EXPECT_NEAR(cam.y, c.y, 1e-4f) << c.what;
        EXPECT_EQ(cam.x, c.camera.x) << c.what;
    }
}

TEST_F(DangerZones, AFadedPropComesBackSixtyTicksAfterItLeftTheView) {
    qxtest::MiniClump m;
    qxobj* arena = MakeObject(0x4100, &m);
    ASSERT_NE(arena, nullptr);
    // The sobj has to exist before the zone is added, because adding one marks both the atomic's
    // word and the sobj's copy as translucent.
    obj_create_sobjs(arena);
    RpAtomic* prop = m.atomic[0];
    danger_zone* z = add_background_danger_zone(prop, DANGER_FADE, 0);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->shape.kind, COL_SPHERE);
    // RenderWare applies a material's colour, alpha included, only when the geometry has this
    // flag; without it the fade would not show.
    EXPECT_TRUE(RpGeometryGetFlags(RpAtomicGetGeometry(prop)) & rpGEOMETRYMODULATEMATERIALCOLOR);
    EXPECT_TRUE(QXSOBJDATA(prop)->word & QX_ATOMIC_TRANSLUCENT);
    qxsobj* sobj = QXSOBJDATA(prop)->sobj;
    ASSERT_NE(sobj, nullptr);
    EXPECT_TRUE(sobj->atomic_word & QX_ATOMIC_TRANSLUCENT);

    RwV3d inside = {z->shape.f[0], z->shape.f[1], z->shape.f[2]};
    RwV3d outside = {inside.x + 50.0f, inside.y, inside.z};
    // The call may move the camera it is given, so each tick starts from a fresh copy.
    RwV3d cam = inside;
    keep_camera_out_of_danger_zones(&cam);
    EXPECT_EQ(RpMaterialGetColor(m.skin)->alpha, DANGER_FADED_ALPHA);
    // A see-through prop that still wrote depth would hide whatever is drawn behind it later.
    EXPECT_TRUE(sobj->render_flags & QXSOBJ_NO_ZWRITE);
    // More ticks than the whole countdown, so one that ran while the prop is in view would have
    // ended here.
    for (s32 i = 0; i < 100; ++i) {
        cam = inside;
        keep_camera_out_of_danger_zones(&cam);
    }
    EXPECT_EQ(z->countdown, DANGER_RESTORE_TICKS) << "no count while in view";
    for (s32 i = 0; i < DANGER_RESTORE_TICKS - 1; ++i) {
        cam = outside;
        keep_camera_out_of_danger_zones(&cam);
    }
    EXPECT_EQ(RpMaterialGetColor(m.skin)->alpha, DANGER_FADED_ALPHA) << "59 ticks out";
    cam = outside;
    // The sixtieth tick outside: full alpha and depth writing return together.
    keep_camera_out_of_danger_zones(&cam);
    EXPECT_EQ(RpMaterialGetColor(m.skin)->alpha, 0xFF);
    EXPECT_FALSE(sobj->render_flags & QXSOBJ_NO_ZWRITE);

    // Disabled while faded: skipped entirely, so it stays faded.
    cam = inside;
    keep_camera_out_of_danger_zones(&cam);
    // Index 0 is the fade zone, the first one added. A disabled zone does not count down either,
    // so 200 ticks bring nothing back.
    toggle_danger_zone(0);
    for (s32 i = 0; i < 200; ++i) {
        cam = outside;
        keep_camera_out_of_danger_zones(&cam);
    }
    EXPECT_EQ(RpMaterialGetColor(m.skin)->alpha, DANGER_FADED_ALPHA);

    // A hide zone hides and shows the atomic.
    RpAtomic* other = m.atomic[1];
    danger_zone* h = add_background_danger_zone(other, DANGER_HIDE, 0);
    ASSERT_NE(h, nullptr);
    RwV3d in_h = {h->shape.f[0], h->shape.f[1], h->shape.f[2]};
    keep_camera_out_of_danger_zones(&in_h);
    // Hiding clears the atomic's render flag and leaves its material alone; the same 60 ticks
    // outside set it again.
    EXPECT_FALSE(RpAtomicGetFlags(other) & rpATOMICRENDER);
    for (s32 i = 0; i < DANGER_RESTORE_TICKS; ++i) {
        cam = outside;
        keep_camera_out_of_danger_zones(&cam);
    }
    EXPECT_TRUE(RpAtomicGetFlags(other) & rpATOMICRENDER);
}

TEST_F(DangerZones, TheWorldSphereFollowsTheAtomicsFrame) {
    qxtest::MiniClump m;
    ASSERT_NE(MakeObject(0x4100, &m), nullptr);
    // Copied by value: the call returns a pointer to the atomic's own sphere, which would change
    // under the test once the frame moves.
    const RwSphere before = *RpAtomicGetWorldBoundingSphere(m.atomic[0]);
    const RwV3d step = {3.0f, 0.0f, -2.0f};
    RwFrame* f = RpClumpGetFrame(m.clump);
    RwFrameTranslate(f, &step, rwCOMBINEPOSTCONCAT);
    const RwSphere after = *RpAtomicGetWorldBoundingSphere(m.atomic[0]);
    EXPECT_NEAR(after.center.x, before.center.x + 3.0f, 1e-5f);
    EXPECT_NEAR(after.center.z, before.center.z - 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(after.radius, before.radius);
}

TEST_F(DangerZones, BetweenTheCameraAndTheFighters) {
    const RwV3d cam = {0, 0, -10.0f};
    // The fighters stand on the line z = 0 and the camera 10 in front of it. A zone counts only if
    // it is more than a unit off that line, on the camera's side and not too far sideways. With
    // player 2 at x = -1 both share one spot and there is no line to measure from.
    const struct {
        const char* what;
        RwV3d zone, p2;
        u32 kind;
        s32 in_view;
    } cases[] = {
        {"between, 3 off the fighters' line", {0, 0, -3.0f}, {1, 0, 0}, COL_SPHERE, 1},
        {"behind the camera", {0, 0, -12.0f}, {1, 0, 0}, COL_SPHERE, 0},
        {"within a unit of the line", {0, 0, -0.5f}, {1, 0, 0}, COL_SPHERE, 0},
        {"off to the side of both", {6.0f, 0, -3.0f}, {1, 0, 0}, COL_SPHERE, 0},
        {"the fighters on one spot", {0, 0, -3.0f}, {-1, 0, 0}, COL_SPHERE, 0},
        {"a box", {0, 0, -3.0f}, {1, 0, 0}, COL_BOX, 0},
    };
    for (const auto& c : cases) {
        danger_zone z = {};
        build_col_shape_sphere(&z.shape, &c.zone, 1.0f);
        // Set after the build, which makes a sphere, so the box row differs from the first in its
        // kind alone.
        z.shape.kind = c.kind;
        p2_obj->pos = c.p2;
        EXPECT_EQ(is_shape_in_frustum(&cam, &z), c.in_view) << c.what;
    }
    // In view through the test only: lifted to the zone centre's height.
    p2_obj->pos = {1, 0, 0};
    // The camera is about 7.3 from the centre of this sphere of radius 1, so the inside test
    // cannot be what lifts it. It goes to the centre's height, 2, not to the top at 3.
    Lift({0, 2.0f, -3.0f}, 1.0f, 1);
    RwV3d c = cam;
    EXPECT_EQ(keep_camera_out_of_danger_zones(&c), 1);
    EXPECT_FLOAT_EQ(c.y, 2.0f);
}

} // namespace
