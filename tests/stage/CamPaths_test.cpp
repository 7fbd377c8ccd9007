// The eased path movers and the look-point helpers, called tick by tick on the camera object as
// the shot programs call them.
#include "tests/stage/CamFixture.h"

#include <cmath>
#include <vector>

namespace {

using camtest::Bearing;

class CamPaths : public camtest::CamTest {
  protected:
    void SetUp() override {
        CamTest::SetUp();
        game_state = 0;
        ASSERT_EQ(init_camera(), 1);
        reset_camera_paths();
    }

    // Runs the straight mover to its finish; the speed of every moving call.
    std::vector<f32> Straight(RwV3d end, f32 start_speed, f32 end_speed, f32 seconds, f32* reached = nullptr) {
        std::vector<f32> speeds;
        f32 s = start_speed, e = end_speed;
        for (s32 i = 0; i < 1000; ++i) {
            const RwV3d before = Cam()->pos;
            if (move_to_end_point(&end, &s, &e, 0, seconds)) break;
            speeds.push_back(dist_v3_to_v3(&before, &Cam()->pos));
        }
        if (reached) *reached = e;
        return speeds;
    }

    // Runs the orbit to its finish; the bearings after each moving call.
    std::vector<f32> Orbit(RwV3d centre, RwV3d end, s32 direction, f32 seconds, f32* reached = nullptr) {
        std::vector<f32> bearings;
        f32 s = CAM_NO_SPEED, e = CAM_NO_SPEED;
        for (s32 i = 0; i < 1000; ++i) {
            if (orbit_position_to_end_point(&centre, &end, &s, &e, direction, 0, seconds)) break;
            bearings.push_back(Bearing(Cam()->pos, centre));
        }
        if (reached) *reached = e;
        return bearings;
    }
};

TEST_F(CamPaths, StraightMoverCases) {
    const struct {
        const char* name;
        RwV3d end;
        f32 start_speed, end_speed, seconds;
        size_t ticks;   // moving calls
        f32 cruise;     // the speed between the blends
        size_t up, down; // ticks of the blends
    } cases[] = {
        // 3 ticks: no blending, the desired speed until less than a step remains.
        {"3 ticks", {0, 0, 3.0003f}, CAM_NO_SPEED, CAM_NO_SPEED, 0.05f, 3, 1.0001f, 0, 0},
        // No speeds: one speed over the 60 ticks, never decelerating.
        {"no speeds", {0, 0, 6.05f}, CAM_NO_SPEED, CAM_NO_SPEED, 1.0f, 60, 0.100833f, 0, 0},
        // 2 s from 0 to 0: 24 ticks up, cruising at dist / 72, slowing down over the last
        // ticks (the camera comes within one step of the end after 21 of the 24).
        {"0 to 0", {0, 0, 7.2f}, 0.0f, 0.0f, 2.0f, 93, 0.1f, 24, 21},
        // One speed given: the cruise is dist / (0.8 n).
        {"start only", {0, 0, 4.8f}, 0.0f, CAM_NO_SPEED, 1.0f, 0, 0.1f, 12, 0},
    };
    for (const auto& c : cases) {
        Cam()->pos = {0, 0, 0};
        f32 reached = -5.0f;
        const std::vector<f32> v = Straight(c.end, c.start_speed, c.end_speed, c.seconds, &reached);
        if (c.ticks) {
            EXPECT_EQ(v.size(), c.ticks) << c.name;
        }
        ASSERT_GT(v.size(), c.up + c.down) << c.name;
        for (size_t i = 1; i < c.up; ++i)
            EXPECT_GT(v[i], v[i - 1]) << c.name << " ramp up " << i;
        EXPECT_NEAR(v[c.up + 1], c.cruise, 1e-4f) << c.name;
        const size_t tail = v.size() - c.down;
        for (size_t i = tail + 1; i < v.size(); ++i)
            EXPECT_LT(v[i], v[i - 1]) << c.name << " ramp down " << i;
        for (size_t i = c.up + 1; i + 1 < tail; ++i)
            EXPECT_NEAR(v[i], c.cruise, 1e-4f) << c.name << " cruise " << i;
        // Short of the end by less than one step, never snapped onto it.
        const f32 left = dist_v3_to_v3(&Cam()->pos, &c.end);
        EXPECT_LT(left, v.back() + 1e-4f) << c.name;
        EXPECT_NEAR(reached, v.back(), 1e-4f) << c.name << ": the end speed is the last speed";
    }
}

TEST_F(CamPaths, OrbitTurnsByTheDirectionRules) {
    const struct {
        s32 direction;
        f32 turn; // the whole turn from bearing 0.1 to bearing -0.1
    } cases[] = {{1, kQxTwoPi - 0.2f}, {0, -0.2f}, {2, -0.2f}};
    const RwV3d centre = {1.0f, 0, -2.0f};
    for (const auto& c : cases) {
        Cam()->pos = {centre.x + 3.0f * std::sin(0.1f), 1.0f, centre.z + 3.0f * std::cos(0.1f)};
        const RwV3d end = {centre.x + 5.0f * std::sin(-0.1f), 2.0f, centre.z + 5.0f * std::cos(-0.1f)};
        f32 reached = 0;
        const std::vector<f32> b = Orbit(centre, end, c.direction, 1.0f, &reached);
        ASSERT_GE(b.size(), 59u) << c.direction;
        EXPECT_LE(b.size(), 61u) << c.direction;
        // The first step turns by a sixtieth of the whole turn.
        EXPECT_NEAR(ang_sub_ang(b[0], 0.1f), c.turn / 60.0f, 2e-3f) << c.direction;
        // It ends within one step on the end point's bearing, radius and height.
        EXPECT_NEAR(ang_sub_ang(b.back(), -0.1f), 0.0f, std::fabs(c.turn) / 60.0f + 2e-3f) << c.direction;
        EXPECT_NEAR(dist_xz_to_xz(&Cam()->pos, &centre), 5.0f, 0.05f) << c.direction;
        EXPECT_NEAR(Cam()->pos.y, 2.0f, 0.05f) << c.direction;
        // The end speed is written in units per tick: the turn rate times the final radius.
        EXPECT_NEAR(reached, c.turn / 60.0f * 5.0f, 5e-3f) << c.direction;
    }
}

// After a finish (or a reset) the next call starts a new path; a reset finishes at once,
// writes the speed and moves nothing.
TEST_F(CamPaths, FinishAndResetStartTheNextPathAfresh) {
    Cam()->pos = {0, 0, 0};
    const RwV3d end = {0, 0, 2.0f};
    f32 s = CAM_NO_SPEED, e = CAM_NO_SPEED;
    ASSERT_EQ(move_to_end_point(&end, &s, &e, 0, 0.5f), 0);
    ASSERT_EQ(move_to_end_point(&end, &s, &e, 0, 0.5f), 0);
    const RwV3d mid = Cam()->pos;
    e = -7.0f;
    EXPECT_EQ(move_to_end_point(&end, &s, &e, 1, 0.5f), 1);
    EXPECT_NEAR(e, 2.0f / 30.0f, 1e-5f) << "the speed reached";
    EXPECT_EQ(Cam()->pos.z, mid.z);
    // A new path from where the camera stands, to a new end.
    const RwV3d back = {0, 0, 0};
    e = CAM_NO_SPEED;
    EXPECT_EQ(move_to_end_point(&back, &s, &e, 0, 0.5f), 0);
    EXPECT_LT(Cam()->pos.z, mid.z);

    // The orbit: its first call after a finish can never finish (its angle is 10 again).
    const RwV3d centre = {0, 0, 0};
    Cam()->pos = {0, 0, 2.0f};
    const RwV3d quarter = {2.0f, 0, 0};
    e = CAM_NO_SPEED;
    ASSERT_EQ(orbit_position_to_end_point(&centre, &quarter, &s, &e, 1, 0, 0.5f), 0);
    const RwV3d orbiting = Cam()->pos;
    EXPECT_EQ(orbit_position_to_end_point(nullptr, nullptr, &s, &e, 0, 1, 0.0f), 1);
    EXPECT_NEAR(e, kQxHalfPi / 30.0f * 2.0f, 1e-4f);
    EXPECT_EQ(Cam()->pos.x, orbiting.x);
    e = CAM_NO_SPEED;
    EXPECT_EQ(orbit_position_to_end_point(&centre, &quarter, &s, &e, 1, 0, 0.5f), 0);
    EXPECT_GT(Cam()->pos.x, orbiting.x);
    reset_camera_paths();
}

// Start and end on one bearing: the orbit has no angle to spread radius and height over; they
// change over the path's ticks instead, and the camera never leaves the finite numbers.
TEST_F(CamPaths, ZeroAngleOrbitStaysFinite) {
    const RwV3d centre = {0, 0, 0};
    for (s32 direction : {1, 2}) {
        Cam()->pos = {0, 1.0f, 2.0f};
        const RwV3d end = {0, 1.9f, 2.3f};
        const std::vector<f32> b = Orbit(centre, end, direction, 0.5f);
        EXPECT_EQ(b.size(), 30u) << direction;
        EXPECT_TRUE(std::isfinite(Cam()->pos.x) && std::isfinite(Cam()->pos.y) && std::isfinite(Cam()->pos.z));
        EXPECT_NEAR(Cam()->pos.y, 1.9f, 1e-4f);
        EXPECT_NEAR(Cam()->pos.z, 2.3f, 1e-4f);
        EXPECT_NEAR(Cam()->pos.x, 0.0f, 1e-6f);
    }
}

TEST_F(CamPaths, LookPointHelpers) {
    const RwV3d from = {0, 0, 0}, to = {0, 0, 7.2f};
    RwV3d step = {};
    get_target_movement_vector(&from, &to, &step, 1.0f);
    EXPECT_NEAR(step.z, 7.2f / 36.0f, 1e-4f); // 60 % of the time
    RwV3d look = from;
    s32 n = 0;
    while (look.z != to.z && n < 100) {
        EXPECT_EQ(get_new_target(&to, &step, &look), &to);
        ++n;
    }
    EXPECT_GE(n, 36);
    EXPECT_LE(n, 37);
    get_target_movement_vector(nullptr, &to, &step, 1.0f); // nothing happens
    RwV3d ang;
    const RwV3d above = {0, 1.0f, 2.0f};
    get_angle_to_player(&ang, &from, &above);
    EXPECT_NEAR(ang.x, std::atan(0.5f), 2e-3f) << "positive when the second point is higher";
    EXPECT_NEAR(ang.y, 0.0f, 1e-6f);
}

} // namespace
