// The camera's creation, its sizing and frustum values, the conventions every program relies
// on (pinned here once), the step functions and the pan value.
#include "tests/stage/CamFixture.h"

#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwFrame.h"

#include <cmath>

namespace {

class CamSetup : public camtest::CamTest {
  protected:
    void SetUp() override {
        CamTest::SetUp();
        game_state = 0;
    }
    // The camera at pos with angles ang, its frame and frustum values brought up to date.
    static void Place(RwV3d pos, RwV3d ang) {
        set_camera_position(&pos);
        set_camera_angle(&ang);
        update_qxobj(Cam());
        calc_frustum_vars();
    }
};

bool in_list(qxlist* list, const qxhdr* h) {
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object == h) return true;
    return false;
}

TEST_F(CamSetup, InitCameraWithoutAnArena) {
    last_camera_distance = 5.0f; // a previous fight's
    camera_speed = 9.0f;
    ASSERT_EQ(init_camera(), 1);
    ASSERT_NE(Camera, nullptr);
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(Camera), 0.25f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(Camera), 125.0f);
    EXPECT_EQ(RwCameraGetProjection(Camera), rwPERSPECTIVE);
    EXPECT_NEAR(RwCameraGetViewWindow(Camera)->x, 0.78129f, 1e-4f); // tan 38 degrees
    EXPECT_NEAR(RwCameraGetViewWindow(Camera)->y, 0.78129f * 0.75f, 1e-4f);
    ASSERT_NE(RwCameraGetZRaster(Camera), nullptr);
    // The object over the camera's frame, integrating velocity and spin, in the foreground list.
    qxobj* obj = Cam();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj, camera_obj);
    EXPECT_EQ(obj->oid, OID_CAMERA);
    EXPECT_EQ(obj->frame, RwCameraGetFrame(Camera));
    EXPECT_EQ(camera_mat, RwFrameGetMatrix(obj->frame));
    EXPECT_EQ(obj->motion_flags & (QXOBJ_VELOCITY | QXOBJ_SPIN), QXOBJ_VELOCITY | QXOBJ_SPIN);
    EXPECT_TRUE(in_list(&fgnd_qxobj_list, &obj->header));
    // The process with its record and pre-wake hook.
    qxproc* p = find_qxproc_pid(PID_CAMERA);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, camera_proc);
    EXPECT_EQ(p->priority, PRIORITY_CAMERA);
    EXPECT_EQ(p->prewake, &prewake_camera);
    EXPECT_EQ(p->code, &p_camera_proc);
    auto* data = reinterpret_cast<qxpdata_camera*>(pdata_of_proc(p));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->header.vtbl, &vtbl_qxpdata_camera);
    EXPECT_EQ(data->rw_camera, Camera);
    EXPECT_EQ(camera_mode, 1);
    EXPECT_FLOAT_EQ(camera_speed, 0.1f);
    EXPECT_FLOAT_EQ(cam_rot_speed, 0.05f);
    EXPECT_FLOAT_EQ(camera_height, 1.55f);
    EXPECT_EQ(last_camera_distance, 5.0f) << "the fight camera's state is never reset";
    // The frustum values come before the process's first tick: 76 degrees, ratio about 1.28.
    cam_fov = 0.0f;
    RunTicks(1);
    EXPECT_NEAR(cam_fov, 76.0f / 57.29578f, 2e-3f);
    EXPECT_NEAR(field_of_view_ratio, 1.28f, 2e-3f);

    // A second call changes nothing but the free-camera values.
    RwCamera* first = Camera;
    camera_speed = 9.0f;
    EXPECT_EQ(init_camera(), 0);
    EXPECT_EQ(Camera, first);
    EXPECT_EQ(Cam(), obj);
    EXPECT_FLOAT_EQ(camera_speed, 0.1f);

    // Destroyed with the screen: the object goes with it and the references are cleared.
    const u32 instance = obj->header.instance;
    CameraDestroy(Camera);
    Camera = nullptr;
    EXPECT_NE(obj->header.instance, instance);
    EXPECT_EQ(camera_obj, nullptr);
    EXPECT_EQ(qxitem_get(&camera_item), nullptr);
    // With an arena loaded, the arena row's clip planes.
    current_bgnd = 4;
    ASSERT_EQ(init_camera(), 1);
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(Camera), 0.2f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(Camera), 3755.0f);
}

// The only video mode is exclusive: the whole mode is taken, whatever rectangle is passed, and
// the window's height follows the aspect ratio. A rectangle narrower than one pixel changes
// nothing (in the exclusive mode none arrives).
TEST_F(CamSetup, CameraSizeInTheExclusiveMode) {
    RwCamera* c = CameraCreate(640, 480, 1);
    ASSERT_NE(c, nullptr);
    const RwRect rect = {10, 20, 100, 50};
    CameraSize(c, &rect, 1.0f, 2.0f);
    EXPECT_EQ(RwCameraGetRaster(c)->nOffsetX, 0);
    EXPECT_EQ(RwCameraGetRaster(c)->width, 640);
    EXPECT_EQ(RwCameraGetZRaster(c)->height, 480);
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(c)->x, 1.0f);
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(c)->y, 0.5f);
    CameraSize(nullptr, nullptr, 1.0f, 1.0f); // no camera: nothing
    CameraDestroy(c);
    // Without a z raster when none is asked for.
    c = CameraCreate(64, 32, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(RwCameraGetZRaster(c), nullptr);
    CameraDestroy(c);
}

// The conventions: a yaw a faces (sin a, 0, cos a); a positive pitch looks down; rotate_xz
// turns toward a growing yaw; look_at_target faces the point; the full-precision angles.
TEST_F(CamSetup, ConventionsArePinned) {
    ASSERT_EQ(init_camera(), 1);
    for (f32 a : {0.0f, 0.7f, 2.5f, 4.0f}) {
        Place({0, 0, 0}, {0, a, 0});
        EXPECT_NEAR(cam_forward_uv.x, std::sin(a), 1e-4f);
        EXPECT_NEAR(cam_forward_uv.z, std::cos(a), 1e-4f);
    }
    Place({0, 0, 0}, {0.3f, 0, 0});
    EXPECT_NEAR(cam_forward_uv.y, -std::sin(0.3f), 1e-4f);
    RwV3d r;
    const RwV3d north = {0, 0, 1};
    rotate_xz(&r, &north, 0.1f);
    EXPECT_NEAR(r.x, std::sin(0.1f), 1e-5f);
    EXPECT_NEAR(r.z, std::cos(0.1f), 1e-5f);

    const RwV3d from = {1, 2, 3}, point = {-2, 0.5f, 7};
    set_camera_position(&from);
    look_at_target(&point);
    update_qxobj(Cam());
    calc_frustum_vars();
    RwV3d want;
    v3_sub_v3(&want, &point, &from);
    normalize_v3(&want);
    EXPECT_NEAR(cam_forward_uv.x, want.x, 1e-4f);
    EXPECT_NEAR(cam_forward_uv.y, want.y, 1e-4f);
    EXPECT_NEAR(cam_forward_uv.z, want.z, 1e-4f);
    EXPECT_EQ(Cam()->ang.z, 0.0f);

    const struct {
        RwV3d v, out;
    } angles[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 1, 0}, {kQxPi / 4, kQxHalfPi, 0}},
        {{0, -1, -1}, {-kQxPi / 4, kQxPi, 0}},
        {{0, 2, 0}, {kQxHalfPi, 0, 0}},
    };
    for (const auto& c : angles) {
        RwV3d out;
        oxu_v3_to_xy_ang(&out, &c.v);
        EXPECT_FLOAT_EQ(out.x, c.out.x);
        EXPECT_FLOAT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.z, 0.0f);
    }
}

// The frame's right axis is where the pan and the left test say "right"; the kit shows it on
// the other side of the screen (its view flips x), where a fighter facing -x stands on the left.
TEST_F(CamSetup, PanValueAndLeftSideSigns) {
    EXPECT_EQ(get_pan_value(&camtest::kOrigin), 0.0f) << "no camera object";
    ASSERT_EQ(init_camera(), 1);
    Place({0, 1, 0}, {0, 0, 0});
    const struct {
        RwV3d point;
        f32 pan;
    } pans[] = {
        {{0, 0, 5}, 0.0f},  {{5, 3, 0}, -1.0f}, {{-5, 0, 0}, 1.0f},
        {{0, 0, -5}, 2.0f}, {{3, 0, 3}, -0.5f},
    };
    for (const auto& c : pans)
        EXPECT_NEAR(std::fabs(get_pan_value(&c.point)), std::fabs(c.pan), 2e-3f) << c.point.x << "," << c.point.z;
    for (const auto& c : pans) {
        if (c.pan != 0.0f && std::fabs(c.pan) != 2.0f) {
            EXPECT_EQ(get_pan_value(&c.point) < 0.0f, c.pan < 0.0f) << c.point.x;
        }
    }
    EXPECT_NEAR(cam_right_uv.x, 1.0f, 1e-6f);

    qxobj* fighter = get_qxobj_frame(0x1001, nullptr);
    fighter->ang.y = -kQxHalfPi; // facing -x
    EXPECT_EQ(is_player_on_left(fighter), 1);
    fighter->ang.y = kQxHalfPi;
    EXPECT_EQ(is_player_on_left(fighter), 0);
}

TEST_F(CamSetup, StepFunctions) {
    ASSERT_EQ(init_camera(), 1);
    qxobj* cam = Cam();
    // The radial move: within 0.01 in bearing and radius it is done, leaving the height.
    const RwV3d centre = {1, 0, 1};
    cam->pos = {1, 0.5f, 4};
    const RwV3d higher = {1.005f, 3.0f, 4.005f};
    EXPECT_EQ(radial_move_to_game_position(&higher, &centre, 0.1f), 1);
    EXPECT_EQ(cam->pos.y, 0.5f);
    // Otherwise it swings about the centre by rate of the bearing and radius.
    const RwV3d side = {4, 3.0f, 1};
    EXPECT_EQ(radial_move_to_game_position(&side, &centre, 0.5f), 0);
    EXPECT_NEAR(dist_xz_to_xz(&cam->pos, &centre), 3.0f, 1e-3f);
    EXPECT_NEAR(camtest::Bearing(cam->pos, centre), kQxPi / 4, 2e-3f);
    EXPECT_NEAR(cam->pos.y, 1.75f, 1e-5f);

    cam->pos = {0, 0, 0};
    const RwV3d near_target = {0.005f, 0, 0};
    EXPECT_EQ(move_to_game_position(&near_target, 0.5f), 1);
    EXPECT_EQ(cam->pos.x, 0.005f);
    const RwV3d far_target = {2, 0, 0};
    EXPECT_EQ(move_to_game_position(&far_target, 0.25f), 0);
    EXPECT_NEAR(cam->pos.x, 0.50375f, 1e-5f);

    // Pitch and yaw take the short way round once; roll does not wrap.
    cam->ang = {0, 6.2f, 0};
    const RwV3d ahead = {0, 0.1f, 0};
    EXPECT_EQ(rotate_to_game_angle(&ahead, 0.5f), 0);
    EXPECT_GT(cam->ang.y, 6.2f);
    cam->ang = {0.1f, 0.2f, 0.3f};
    const RwV3d close = {0.105f, 0.205f, 0.305f};
    EXPECT_EQ(rotate_to_game_angle(&close, 0.5f), 1);
    EXPECT_EQ(cam->ang.x, 0.1f);

    // The record: destination, angles, and the cut onto them.
    const RwV3d dest = {3, 4, 5}, ang = {0.2f, 1.0f, 0};
    set_camera_destination(&dest);
    set_camera_target_angle(&ang);
    EXPECT_EQ(camera_is_at_destination(), 0u);
    cam->vel = {1, 1, 1};
    cam->spin = {1, 1, 1};
    camera_glitch_to_destination();
    EXPECT_EQ(camera_is_at_destination(), 1u);
    EXPECT_EQ(cam->pos.y, 4.0f);
    EXPECT_EQ(cam->ang.y, 1.0f);
    EXPECT_EQ(cam->vel.x, 0.0f);
    EXPECT_EQ(cam->spin.z, 0.0f);
}

} // namespace
