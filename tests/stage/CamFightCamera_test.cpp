// The fight camera through the scheduler: the object process, the arena-bounds process that
// follows the fight axis and the camera process run tick by tick.
#include "tests/stage/CamFixture.h"

#include "platform/kit3d/RwFrame.h"

#include <cmath>
#include <vector>

namespace {

using camtest::Bearing;

class CamFightCamera : public camtest::CamTest {};

// Walking apart from 1.0 to 2.7 keeps the nearest distance; from about 2.81 the distance is
// 3.5 or more and follows in changes of at least 0.1; walking together it follows down below
// 3.5 the same way, and snaps to 2.6 the first time it would grow again.
TEST_F(CamFightCamera, DistanceSnapsBelow3_5AndHoldsChangesUnder0_1) {
    last_camera_distance = 2.6f;
    MakeScene({0, 0, 0}, {1.0f, 0, 0});
    RunTicks(1);
    f32 prev = last_camera_distance;
    std::vector<f32> changes, values;
    auto walk = [&](f32 from, f32 to) {
        const s32 n = s32(std::lround(std::fabs(to - from) / 0.01f));
        for (s32 i = 1; i <= n; ++i) {
            StepP2(from + (to - from) * f32(i) / f32(n));
            if (last_camera_distance != prev) {
                changes.push_back(last_camera_distance - prev);
                values.push_back(last_camera_distance);
                EXPECT_GE(std::fabs(last_camera_distance - prev), 0.1f) << "at " << p2_obj->pos.x;
            }
            prev = last_camera_distance;
        }
    };
    walk(1.0f, 2.7f);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(last_camera_distance, 2.6f);
    walk(2.7f, 2.78f);
    EXPECT_EQ(last_camera_distance, 2.6f);
    walk(2.78f, 2.84f);
    EXPECT_GE(last_camera_distance, 3.5f);
    walk(2.84f, 3.4f);
    EXPECT_GT(changes.size(), 2u);
    const f32 widest = last_camera_distance;
    EXPECT_GT(widest, 3.75f);
    // Together again: down below 3.5 by steps of at least 0.1, never snapping while shrinking.
    changes.clear();
    walk(3.4f, 2.2f);
    EXPECT_LT(last_camera_distance, 3.3f);
    EXPECT_GT(last_camera_distance, 2.9f);
    for (f32 c : changes)
        EXPECT_LT(c, 0.0f);
    // Apart a little: the first growth below 3.5 snaps to the nearest distance.
    values.clear();
    walk(2.2f, 2.5f);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0], 2.6f);
}

// A separation beyond the farthest framing keeps 7.5, with the absolute height and pitch.
TEST_F(CamFightCamera, FarSeparationClampsTo7_5WithHeight3_875AndPitch0_4) {
    last_camera_distance = 2.6f;
    MakeScene({-6, 0, 0}, {6, 0, 0});
    RunTicks(1);
    EXPECT_EQ(last_camera_distance, 7.5f);
    EXPECT_FLOAT_EQ(camera_target_pos.y, 3.875f);
    EXPECT_FLOAT_EQ(camera_target_angle.x, 0.4f);
    RunTicks(400);
    EXPECT_NEAR(Cam()->pos.y, 3.875f, 0.02f);
    EXPECT_NEAR(Cam()->ang.x, 0.4f, 0.011f);
    EXPECT_NEAR(Cam()->pos.z, 7.5f, 0.02f);
    EXPECT_NEAR(Cam()->pos.x, 0.0f, 0.02f);
    // The object process turns the angles into the frame: the camera looks at the fighters.
    RunTicks(1);
    const RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(Camera));
    EXPECT_LT(m->at.z, -0.9f);
    EXPECT_LT(m->at.y, -0.3f);
}

// Who must be stationary for the camera to hold, the force flag, and the minimum separation.
TEST_F(CamFightCamera, ReframesOnlyBeyond0_1225WhenAFighterMovesOrWhenForced) {
    const struct {
        bool p1_still, p2_still;
        s32 force;
        f32 sep;
        bool reframes;
    } cases[] = {
        {false, false, 0, 1.0f, true},    {true, false, 0, 1.0f, true},
        {false, true, 0, 1.0f, true},     {true, true, 0, 1.0f, false},
        {true, true, 1, 1.0f, true},      {false, false, 1, 0.1f, false},
        {false, false, 0, 0.1225f, false}, {false, false, 0, 0.125f, true},
    };
    last_camera_distance = 2.6f;
    MakeScene({0, 0, 0}, {1.0f, 0, 0});
    for (const auto& c : cases) {
        SetStationary(p1_pdata, false);
        SetStationary(p2_pdata, false);
        p1_obj->pos = {0, 0, 0};
        p2_obj->pos = {1.0f, 0, 0};
        force_midpoint_calculation_update = 0;
        RunTicks(2);
        ASSERT_FLOAT_EQ(midpoint.z, 0.0f);
        p2_obj->pos.x = c.sep;
        RunTicks(1);
        // Both fighters shift along z; only a reframe takes the new midpoint.
        SetStationary(p1_pdata, c.p1_still);
        SetStationary(p2_pdata, c.p2_still);
        force_midpoint_calculation_update = c.force;
        p1_obj->pos.z = p2_obj->pos.z = 0.5f;
        RunTicks(1);
        EXPECT_EQ(midpoint.z == 0.5f, c.reframes)
            << c.p1_still << c.p2_still << " force " << c.force << " sep " << c.sep;
        EXPECT_EQ(force_midpoint_calculation_update, c.force && !c.reframes ? 1 : 0);
    }
}

// rate = 0.1 / (d / 2.6): the radius and the height close that share of the gap in one tick.
TEST_F(CamFightCamera, RateFallsWithDistance) {
    const struct {
        f32 half_sep;
        f32 d;
    } cases[] = {{0.5f, 2.6f}, {6.0f, 7.5f}};
    for (const auto& c : cases) {
        last_camera_distance = 2.6f;
        MakeScene({-c.half_sep, 0, 0}, {c.half_sep, 0, 0});
        Cam()->pos = {0, 1.55f, 10.0f};
        Cam()->ang = {0.1f, kQxPi, 0};
        RunTicks(1);
        ASSERT_EQ(last_camera_distance, c.d);
        const f32 rate = 0.1f / (c.d / 2.6f);
        EXPECT_NEAR(Cam()->pos.z, 10.0f + (c.d - 10.0f) * rate, 1e-3f) << c.d;
        EXPECT_NEAR(Cam()->pos.y, 1.55f + (camera_target_pos.y - 1.55f) * rate, 1e-4f) << c.d;
        TearDown();
        SetUp();
    }
}

// The fighters walk round each other: the axis turns with them and the camera swings along,
// never cutting across. Then a new axis the other way round (a round start with the fighters
// on swapped sides): the mirror position is nearer and the camera stays where it is.
TEST_F(CamFightCamera, AxisTurningRoundKeepsTheCameraOnItsSide) {
    last_camera_distance = 2.6f;
    MakeScene({-1, 0, 0}, {1, 0, 0});
    RunTicks(300);
    ASSERT_GT(Cam()->pos.z, 2.0f);
    const RwV3d centre = {0, 0, 0};
    f32 last_bearing = Bearing(Cam()->pos, centre);
    for (s32 i = 1; i <= 180; ++i) {
        const f32 t = kQxPi * f32(i) / 180.0f;
        p1_obj->pos = {-std::cos(t), 0, -std::sin(t)};
        p2_obj->pos = {std::cos(t), 0, std::sin(t)};
        RunTicks(1);
        const f32 b = Bearing(Cam()->pos, centre);
        EXPECT_LT(std::fabs(ang_sub_ang(b, last_bearing)), 0.2f) << "tick " << i;
        last_bearing = b;
    }
    RunTicks(300);
    // Still on the same side of the fighters' line, which has turned half round.
    EXPECT_LT(Cam()->pos.z, -2.0f);

    destroy_qxprocs_pid(PID_CONSTRAIN);
    p1_obj->pos = {-1, 0, 0};
    p2_obj->pos = {1, 0, 0};
    ASSERT_TRUE(start_constrain_proc());
    RunTicks(1);
    EXPECT_LT(tightrope_perp_uv.z, -0.9f) << "the new axis alone would put the camera at +z";
    EXPECT_LT(camera_target_pos.z, -2.0f);
    RunTicks(300);
    EXPECT_LT(Cam()->pos.z, -2.0f);
    EXPECT_NEAR(Cam()->pos.x, 0.0f, 0.05f);
}

// A camera exactly between the two sides keeps the side the axis gives: only a strictly nearer
// mirror position is taken.
TEST_F(CamFightCamera, MirrorTakenOnlyWhenStrictlyNearer) {
    const struct {
        f32 cam_z;
        f32 target_z;
    } cases[] = {{0.0f, 2.6f}, {-0.5f, -2.6f}, {0.5f, 2.6f}};
    for (const auto& c : cases) {
        last_camera_distance = 2.6f;
        MakeScene({-0.5f, 0, 0}, {0.5f, 0, 0});
        Cam()->pos = {0, 1.55f, c.cam_z};
        RunTicks(1);
        EXPECT_NEAR(camera_target_pos.z, c.target_z, 1e-4f) << c.cam_z;
        const f32 facing = std::cos(camera_target_angle.y); // the yaw's at.z
        EXPECT_LT(facing * c.target_z, 0.0f) << "looks back at the fighters";
        TearDown();
        SetUp();
    }
}

// A danger zone lifting the camera: the target rises and the camera is re-aimed down at the
// midpoint, also on ticks that do not reframe.
TEST_F(CamFightCamera, DangerZoneRaiseReaimsAtTheMidpoint) {
    last_camera_distance = 2.6f;
    MakeScene({-0.5f, 0, 1.0f}, {0.5f, 0, 1.0f});
    // A lift zone of radius 5 about the fighters' midpoint, the intro camera done.
    intro_finished = 1;
    danger_zone* zone = add_background_danger_zone(nullptr, DANGER_LIFT, 0);
    ASSERT_NE(zone, nullptr);
    const RwV3d centre = {0.0f, 0.0f, 1.0f};
    build_col_shape_sphere(&zone->shape, &centre, 5.0f);
    SetStationary(p1_pdata, true);
    SetStationary(p2_pdata, true);
    force_midpoint_calculation_update = 1;
    RunTicks(2);
    EXPECT_GT(camera_target_pos.y, 3.0f) << "raised to the sphere's surface above it";
    EXPECT_NEAR(dist_v3_to_v3(&camera_target_pos, &centre), 5.0f, 0.3f);
    RwV3d look;
    uv_from_angles_xy(&look, camera_target_angle.x, camera_target_angle.y);
    RwV3d to_mid;
    v3_sub_v3(&to_mid, &midpoint, &camera_target_pos);
    normalize_v3(&to_mid);
    EXPECT_NEAR(look.x, to_mid.x, 1e-3f);
    EXPECT_NEAR(look.y, to_mid.y, 1e-3f);
    EXPECT_NEAR(look.z, to_mid.z, 1e-3f);
    EXPECT_GT(camera_target_angle.x, 0.5f); // looking down
    intro_finished = 0;
}

// A shake of 3 x 0.02 nods the pitch three times, 3 ticks raised and 3 back, applied from the
// camera's next tick; afterwards the camera is where the fight camera had it.
TEST_F(CamFightCamera, ShakeNodsThePitchAndLeavesTheCameraWhereItWas) {
    last_camera_distance = 2.6f;
    MakeScene({-0.5f, 0, 0}, {0.5f, 0, 0});
    RunTicks(400);
    const RwV3d pos = Cam()->pos, ang = Cam()->ang;
    RunTicks(1);
    ASSERT_NEAR(Cam()->ang.x, ang.x, 1e-5f) << "settled";
    ASSERT_TRUE(shake_camera(3, 0.02f));
    std::vector<f32> nod;
    for (s32 t = 1; t <= 20; ++t) {
        RunTicks(1);
        nod.push_back(Cam()->ang.x - ang.x);
    }
    for (s32 t = 1; t <= 20; ++t) {
        const bool raised = t >= 2 && t <= 18 && (t - 2) % 6 < 3;
        // The object update keeps angles on its 2^20-step circle: a few steps of rounding.
        EXPECT_NEAR(nod[size_t(t - 1)], raised ? 0.02f : 0.0f, 5e-5f) << "tick " << t;
    }
    EXPECT_EQ(find_qxproc_pid(PID_SHAKE_CAMERA), nullptr);
    EXPECT_EQ(Cam()->pos.x, pos.x);
    EXPECT_EQ(Cam()->pos.y, pos.y);
    EXPECT_EQ(Cam()->pos.z, pos.z);
    EXPECT_NEAR(Cam()->ang.x, ang.x, 5e-5f);
    EXPECT_NEAR(Cam()->ang.y, ang.y, 1e-5f);
    EXPECT_EQ(old_cam_ang_offset.x, 0.0f);
}

// The cut position: the same framing at once from the fighters' own line.
TEST_F(CamFightCamera, PlayCameraPositionFramesAtOnce) {
    MakeScene({0, 0, -0.5f}, {0, 0, 0.5f});
    RunTicks(1);
    RwV3d out = {};
    get_play_camera_position(&out);
    // v = p1 - p2 = (0, 0, -1): the side vector (v.z, 0, -v.x) points to -x; d = 2.6 (clamped).
    EXPECT_NEAR(out.x, -2.6f, 1e-4f);
    EXPECT_FLOAT_EQ(out.y, 1.55f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    RwV3d target = {};
    get_play_camera_target(&target);
    EXPECT_NEAR(target.y, 1.55f - 3.0f * std::tan(0.1f), 1e-4f);
    p2_obj = nullptr;
    RwV3d untouched = {9, 9, 9};
    get_play_camera_position(&untouched);
    get_players_midpoint(&untouched);
    EXPECT_EQ(untouched.x, 9.0f);
}

// Each fighter's active style adds its own reach to the framing: 0.25 for most styles, 0.6 for
// style 49 and 0.5 for style 16; the active slot counts, not the first one.
TEST_F(CamFightCamera, EachActiveStylesReachWidensTheFraming) {
    MakeScene({0, 0, -2.0f}, {0, 0, 2.0f});
    RunTicks(1);
    ASSERT_GT(field_of_view_ratio, 1.0f);
    const auto distance = [] {
        RwV3d out = {};
        get_play_camera_position(&out);
        return -out.x;
    };
    const f32 plain = distance();
    EXPECT_NEAR(plain, 1.03f * (0.75f + 2.0f + 0.5f) * field_of_view_ratio, 1e-4f);
    rec1_->styles[1].style = 49;
    rec1_->style_anims = &rec1_->styles[1];
    rec2_->styles[0].style = 16;
    EXPECT_NEAR(distance() - plain, 1.03f * (0.35f + 0.25f) * field_of_view_ratio, 1e-4f);
    rec1_->style_anims = &rec1_->styles[0];
    EXPECT_NEAR(distance() - plain, 1.03f * 0.25f * field_of_view_ratio, 1e-4f);
}

} // namespace
