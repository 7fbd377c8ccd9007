// The camera programs the demo fight and the moves put in: the attract camera's styles, the
// special-move shot, the knock-out slow motion, and the scripted camera with the camera scripts
// that drive it.
#include "content/cmo_asm.h"
#include "fight/game.h"
#include "fight/qx_cmdscript.h"
#include "fight/script_functions.h"
#include "kernel/mtRand2.h"
#include "platform/kit3d/RpWorld.h"
#include "render/display.h"
#include "tests/stage/CamFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Swaps programs into the one camera process, directly or through the calls that moves and scripts
// make, and checks the camera's place, its angles, the game speed and the program left running.
// The fixtures build on each other: the base resets the globals these programs share, Fight places
// the fighters and runs the first ticks, and the derived ones add a running fighter, an attacker
// and victim, or a script and world. Fight has to come before a program is put in, since that
// needs the camera process and the fight axis. Some attract tests call the setup and update
// functions on a local state instead, without the process.
constexpr f32 kEps = 1e-4f;

// Compares axis by axis, so the tolerance is a box, not a distance. A tolerance of 0 asks for
// exact equality, and a NaN coordinate fails because its comparison is false.
bool Near(const RwV3d& a, const RwV3d& b, f32 tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
           std::fabs(a.z - b.z) <= tol;
}

// Puts the globals that the camera programs read and write into a known state before each test and
// back afterwards, so a test that stops halfway does not affect the next.
class CamPrograms : public camtest::CamTest {
  protected:
    void SetUp() override {
        CamTest::SetUp();
        saved_radius_ = arena_radius;
        // The fly-by tests measure against this radius: they start at 8 and end at 10 or just
        // beyond.
        arena_radius = 8.0f;
        demo_fight = 0;
        p1_life = p2_life = 1.0f;
        set_game_speed(1.0f);
        plyr_obj = his_obj = nullptr;
        // The scripted camera's state is global and the tests fill it piece by piece, so it is
        // reset on both sides of each test.
        init_scripted_camera();
        bind_scriptable_functions();
    }
    void TearDown() override {
        arena_radius = saved_radius_;
        demo_fight = 0;
        set_game_speed(1.0f);
        camera_mode = 0;
        plyr_obj = his_obj = nullptr;
        active_cmdscript = nullptr;
        init_scripted_camera();
        CamTest::TearDown();
    }

    // Fighters 3 apart on the x axis, the camera set up and one tick run so that the fight axis
    // and the camera's axes are known.
    void Fight() {
        // Player 2 lies along +x from player 1 and the midpoint is the origin, which the expected
        // directions and places below build on.
        MakeScene({-1.5f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f});
        camera_mode = 1;
        RunTicks(2);
    }

    // Exchanges the code of the existing camera process; the tests then run ticks to let the
    // program act. The assertion leaves only this helper, not the calling test.
    static void Put(qxproc_code program) {
        ASSERT_NE(camera_proc, nullptr);
        xfer_proc(camera_proc, program);
    }

    f32 saved_radius_ = 0.0f;
};

// ---- attract camera ----

using CamAttract = CamPrograms;

TEST_F(CamAttract, TheFirstStyleIsTheFightCameraCutInAtThePlayPosition) {
    Fight();
    // Cleared so that the 1 checked below can only come from the program.
    intro_finished = 0;
    Put(p_attract_camera);
    RunTicks(1);
    const attract_cam_data* d = attract_camera_state();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->style, 1);
    EXPECT_EQ(intro_finished, 1);
    EXPECT_GE(d->ticks_left, 239);
    EXPECT_LE(d->ticks_left, 598);
    // Worked out after the tick, which is fine because the fighters have not moved since.
    RwV3d play;
    get_play_camera_position(&play);
    EXPECT_TRUE(Near(Cam()->pos, play, kEps));
    // Aimed at the play target: the midpoint lies straight ahead.
    RwV3d target, to;
    get_play_camera_target(&target);
    v3_sub_v3(&to, &target, &Cam()->pos);
    normalize_v3(&to);
    RwV3d fwd;
    uv_from_angles_xy(&fwd, Cam()->ang.x, Cam()->ang.y);
    // Both vectors have unit length, so this is the cosine of the angle between them; 0.999 allows
    // about 2.5 degrees.
    EXPECT_GT(v3_dot_v3(&fwd, &to), 0.999f);
}

TEST_F(CamAttract, TheSameStyleNeverFollowsItselfOverASeededRun) {
    Fight();
    // A fixed seed makes the drawn styles the same on each run, so the checks below cannot fail by
    // chance.
    sgenrand(12345);
    Put(p_attract_camera);
    std::vector<s32> styles;
    s32 last_left = 0;
    for (s32 t = 0; t < 9000; ++t) {
        RunTicks(1);
        const attract_cam_data* d = attract_camera_state();
        ASSERT_NE(d, nullptr);
        // A style may also end early by setting its count to 1, as the fly-by does; the next
        // style's larger count still shows as a rise.
        if (d->ticks_left > last_left) styles.push_back(d->style);
        last_left = d->ticks_left;
        ASSERT_TRUE(std::isfinite(Cam()->pos.x) && std::isfinite(Cam()->ang.y));
    }
    // If a style lasts at most about 600 ticks, as the bound in the test above suggests, 9000
    // ticks hold at least 15 of them.
    ASSERT_GE(styles.size(), 15u);
    EXPECT_EQ(styles[0], 1);
    bool seen[4] = {};
    for (size_t i = 0; i < styles.size(); ++i) {
        // These two stop the test before a style outside 0..3 could index past the end of seen.
        ASSERT_GE(styles[i], 0);
        ASSERT_LE(styles[i], 3) << "the overhead row is never drawn";
        seen[styles[i]] = true;
        if (i) {
            EXPECT_NE(styles[i], styles[i - 1]) << "cut " << i;
        }
    }
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST_F(CamAttract, ALongSweepSettlesAtRadius7Height4And001PerTick) {
    Fight();
    attract_cam_data d = {};
    d.style = 0;
    // Works on a local state, so the camera process has no part in the result.
    attract_setup_radial_sweep(&d);
    for (s32 i = 0; i < 1000; ++i)
        attract_update_radial_sweep(&d);
    // Exact values after 1000 updates show that radius, height and rate stop at their limits
    // instead of drifting past them.
    EXPECT_FLOAT_EQ(d.sweep_radius, 7.0f);
    EXPECT_FLOAT_EQ(d.sweep_height, 4.0f);
    EXPECT_FLOAT_EQ(d.sweep_rate, 0.01f);
    // The destination lies on a circle around the look target, not around the arena's centre.
    EXPECT_NEAR(dist_xz_to_xz(&d.destination, &d.look_target), 7.0f, 1e-3f);
    EXPECT_FLOAT_EQ(d.destination.y, 4.0f);
    EXPECT_FLOAT_EQ(d.look_target.y, 1.55f);
    // The settled rate is added to the angle once per update; at 0.01 a full circle takes about
    // 628 updates.
    const f32 before = d.sweep_angle;
    attract_update_radial_sweep(&d);
    EXPECT_NEAR(d.sweep_angle - before, 0.01f, 1e-5f);
}

TEST_F(CamAttract, AFlyByCrossesTheArenaAlongTheAxisAndEndsTwoUnitsOutside) {
    Fight();
    attract_cam_data d = {};
    d.camera = Cam();
    d.style = 3;
    d.ticks_left = 500;
    attract_setup_flyby(&d);
    EXPECT_NEAR(std::sqrt(d.destination.x * d.destination.x + d.destination.z * d.destination.z),
                arena_radius, 0.05f)
        << "starts on the arena's edge";
    // scratch holds the fly-by's step for one tick, 0.1 units long.
    EXPECT_NEAR(length_v3(&d.scratch), 0.1f, 1e-5f);
    // The product with the unit axis reaches the full 0.1 only if the two are parallel. The sign
    // is dropped because the flight may go either way along the axis.
    EXPECT_NEAR(std::fabs(v3_dot_v3(&d.scratch, &tightrope_uv)), 0.1f, 1e-5f) << "along the axis";
    s32 ticks = 0;
    // The fly-by ends itself by setting ticks_left to 1. A point at radius 8 and one at radius 10
    // are at most 18 units apart, about 180 steps of 0.1, so the limit of 1000 only catches a
    // flight that never ends.
    while (d.ticks_left != 1 && ticks < 1000) {
        attract_update_flyby(&d);
        ++ticks;
    }
    ASSERT_EQ(d.ticks_left, 1);
    const f32 r = std::sqrt(d.destination.x * d.destination.x + d.destination.z * d.destination.z);
    EXPECT_GE(r, arena_radius + 2.0f);
    // The end is noticed on the first step at or past 10, so the overshoot stays below one step of
    // 0.1.
    EXPECT_LT(r, arena_radius + 2.1f);
}

TEST_F(CamAttract, AFlyByStartingOutsideTheCircleStandsStill) {
    Fight();
    p1_obj->pos = {30.0f, 0.0f, 0.0f}; // far outside: every start point is
    attract_cam_data d = {};
    d.camera = Cam();
    d.style = 3;
    d.ticks_left = 300;
    attract_setup_flyby(&d);
    EXPECT_EQ(length_v3(&d.scratch), 0.0f);
    // The step is exactly zero, so the comparison below can use a tolerance of 0.
    const RwV3d start = d.destination;
    attract_update_flyby(&d);
    EXPECT_TRUE(Near(d.destination, start, 0.0f));
    EXPECT_EQ(d.ticks_left, 1) << "two or more units outside: the style ends after this tick";
}

// ---- special-move shot ----

class CamSpecialMove : public CamPrograms {
  protected:
    // The running fighter is set after the base SetUp, which nulls it. Player 1 is turned by 0.4
    // so that a shot that ignored the fighter's facing would miss the expected place.
    void SetUp() override {
        CamPrograms::SetUp();
        Fight();
        plyr_obj = p1_obj;
        his_obj = p2_obj;
        p1_obj->ang.y = 0.4f;
    }
    // Where a shot of (angle, distance, height) puts the camera for player 1, with the angle
    // already signed for the side.
    RwV3d Expected(f32 angle, f32 distance, f32 height) const {
        // A bearing of 0 looks along +z, hence sine for x and cosine for z. With angle 0.5 and
        // distance 3 the bearing is 0.9 and the place is about x = -1.5 + 2.35 = 0.85, z = 1.86.
        // The height is absolute, not added to the fighter's.
        const f32 a = p1_obj->ang.y + angle;
        return {p1_obj->pos.x + std::sin(a) * distance, height,
                p1_obj->pos.z + std::cos(a) * distance};
    }
};

TEST_F(CamSpecialMove, OneMoveTickAnd70TotalArrivesInOneTickAndHolds70More) {
    // Read before the shot starts, because the answer depends on where the camera stands and the
    // shot moves it.
    const f32 side = am_i_on_the_left() ? -1.0f : 1.0f;
    special_move_cam_setup(1, 70, 0, 0.5f, 3.0f, 2.0f, 0.3f, 0.2f);
    const RwV3d place = Expected(0.5f * side, 3.0f, 2.0f);
    RunTicks(1);
    ASSERT_EQ(camera_proc->code, p_special_move_cam);
    EXPECT_TRUE(Near(Cam()->pos, place, 1e-3f));
    EXPECT_NEAR(Cam()->ang.x, 0.2f, 1e-4f);
    // The yaw is the fighter's facing plus the signed offset, not an aim at the fighter.
    // ang_sub_ang compares across the wrap, where plain subtraction could be off by a full turn.
    EXPECT_NEAR(ang_sub_ang(Cam()->ang.y, norm_angle(0.4f + 0.3f * side)), 0.0f, 1e-4f);
    // A shake during the hold nods the pitch and gives it back.
    shake_camera(5, 0.02f);
    for (s32 t = 0; t < 70; ++t) {
        RunTicks(1);
        ASSERT_EQ(camera_proc->code, p_special_move_cam) << "tick " << t + 2;
        EXPECT_TRUE(Near(Cam()->pos, place, 1e-3f));
        // While the shake runs the pitch may rise by its 0.02, but a pitch that built up from tick
        // to tick would break this bound.
        EXPECT_LE(Cam()->ang.x, 0.2f + 0.02f + 1e-4f);
    }
    EXPECT_NEAR(Cam()->ang.x, 0.2f, 1e-4f) << "the shake's pitch does not accumulate";
    RunTicks(1);
    EXPECT_EQ(camera_proc->code, p_camera_proc);
    EXPECT_EQ(force_midpoint_calculation_update, 1);
}

TEST_F(CamSpecialMove, OnTheLeftTheAngleAndYawOffsetAreNegated) {
    // The camera's side of player 1 decides: mirror the fighters to flip it.
    const s32 left_before = am_i_on_the_left();
    std::swap(p1_obj->pos, p2_obj->pos);
    // If the swap did not change the side, both passes below would test the same sign.
    ASSERT_NE(am_i_on_the_left(), left_before);
    for (s32 pass = 0; pass < 2; ++pass) {
        const f32 side = am_i_on_the_left() ? -1.0f : 1.0f;
        special_move_cam_setup(3, 5, 0, 0.7f, 2.0f, 1.5f, 0.25f, 0.1f);
        // The setup stores the signed values at once, so no tick is needed, and the second pass
        // simply sets up a new shot over the first.
        EXPECT_FLOAT_EQ(smc_data.angle, 0.7f * side);
        EXPECT_FLOAT_EQ(smc_data.yaw_offset, 0.25f * side);
        std::swap(p1_obj->pos, p2_obj->pos);
    }
}

TEST_F(CamSpecialMove, ZeroMoveTicksCountAsOne) {
    const f32 side = am_i_on_the_left() ? -1.0f : 1.0f;
    special_move_cam_setup(0, 3, 0, 0.5f, 3.0f, 2.0f, 0.0f, 0.1f);
    // A single tick is enough to tell: with zero move ticks the camera must already be at the
    // final place.
    RunTicks(1);
    EXPECT_TRUE(Near(Cam()->pos, Expected(0.5f * side, 3.0f, 2.0f), 1e-3f));
}

TEST_F(CamSpecialMove, NoShotInADemoFight) {
    demo_fight = 1;
    // The same shot as in the first test, so the demo flag alone makes the difference.
    special_move_cam_setup(1, 70, 0, 0.5f, 3.0f, 2.0f, 0.3f, 0.2f);
    RunTicks(2);
    EXPECT_EQ(camera_proc->code, p_camera_proc);
}

TEST_F(CamSpecialMove, AShotWhoseFighterIsGoneGoesBackToTheFightCamera) {
    // Ten move ticks keep the shot on its way when the fighter is taken from it after two.
    special_move_cam_setup(10, 70, 0, 0.5f, 3.0f, 2.0f, 0.3f, 0.2f);
    RunTicks(2);
    ASSERT_EQ(camera_proc->code, p_special_move_cam);
    // Empties only the shot's own reference; the fighter object still exists, so the program has
    // to notice the empty reference.
    qxitem_clear(&smc_data.fighter);
    RunTicks(2);
    EXPECT_EQ(camera_proc->code, p_camera_proc);
}

// ---- knock-out slow motion ----

class CamSlowMotion : public CamPrograms {
  protected:
    void SetUp() override {
        CamPrograms::SetUp();
        Fight();
        plyr_obj = p2_obj; // outside a fighter's process the running fighter counts as player 2
    }
    void TearDown() override {
        // Ended before the base restores the speed and mode, since this process writes both.
        destroy_qxprocs_pid(PID_MATRIX_CAM);
        CamPrograms::TearDown();
    }
};

TEST_F(CamSlowMotion, NothingWhileTheFighterHasLife) {
    do_matrix_camera_effect(10);
    EXPECT_EQ(find_qxproc_pid(PID_MATRIX_CAM), nullptr);
    // Runs past the requested delay of 10, so an effect that only started late would show in the
    // speed.
    RunTicks(20);
    EXPECT_EQ(game_speed, 1.0f);
}

// The speeds seen after each tick from the request to the process's end.
std::vector<f32> SpeedsUntilTheEnd(s32 limit, s32 second_request_at = -1) {
    std::vector<f32> speeds;
    // Stops as soon as the process is gone, so the last entry is the speed it left behind. The
    // limit ends the loop if it never goes.
    for (s32 t = 0; t < limit && find_qxproc_pid(PID_MATRIX_CAM); ++t) {
        // The default of -1 matches no tick, so a second request is made only when asked for. It
        // comes before the dispatch of its tick.
        if (t == second_request_at) do_matrix_camera_effect(3);
        qxproc_dispatch();
        speeds.push_back(game_speed);
    }
    return speeds;
}

TEST_F(CamSlowMotion, AfterTheDelay150FrozenTicksOrbitThenA30TickRampRestoresTheSpeed) {
    set_game_speed(1.2f); // a 50 Hz display
    p2_life = 0.0f;
    RwV3d m;
    midpoint_v3(&m, &p1_obj->pos, &p2_obj->pos);
    do_matrix_camera_effect(10);
    ASSERT_NE(find_qxproc_pid(PID_MATRIX_CAM), nullptr);
    EXPECT_EQ(cam_pause_time, 10);
    std::vector<f32> speeds;
    std::vector<RwV3d> orbit;
    for (s32 t = 0; t < 400 && find_qxproc_pid(PID_MATRIX_CAM); ++t) {
        RunTicks(1);
        speeds.push_back(game_speed);
        // Mode 6 marks the orbit ticks, which leaves the delay and the ramp out of the list.
        if (camera_mode == 6) orbit.push_back(Cam()->pos);
    }
    ASSERT_EQ(find_qxproc_pid(PID_MATRIX_CAM), nullptr) << "the process ends by itself";
    ASSERT_EQ(orbit.size(), 150u);
    m.y = orbit[0].y;
    const f32 r = dist_xz_to_xz(&orbit[0], &m);
    EXPECT_GT(r, 1.0f);
    for (const RwV3d& p : orbit) {
        EXPECT_NEAR(dist_xz_to_xz(&p, &m), r, 1e-3f) << "the orbit keeps its radius";
        EXPECT_FLOAT_EQ(p.y, orbit[0].y);
    }
    // The two bearings can lie on either side of the jump at half a turn, so the difference is
    // wrapped before the check. One step is about -0.042, or 2.4 degrees.
    const f32 step = std::atan2(orbit[1].x - m.x, orbit[1].z - m.z) -
                     std::atan2(orbit[0].x - m.x, orbit[0].z - m.z);
    EXPECT_NEAR(ang_sub_ang(step, 0.0f), -kQxTwoPi / 150.0f, 1e-4f) << "one turn in 150 ticks";
    // The delay at full speed, 150 orbit ticks and the ramp's first step at 0, then 29 steps.
    size_t i = 0;
    while (i < speeds.size() && speeds[i] == 1.2f)
        ++i;
    EXPECT_EQ(i, 10u);
    size_t zeros = 0;
    while (i < speeds.size() && speeds[i] == 0.0f) {
        ++zeros;
        ++i;
    }
    EXPECT_EQ(zeros, 151u);
    // The ramp climbs in thirtieths whatever speed was saved, up to 29/30, and the saved 1.2
    // follows in one jump. That is entry 190, after 10 + 151 + 29 others.
    for (s32 k = 1; k < 30; ++k, ++i) {
        ASSERT_LT(i, speeds.size());
        EXPECT_NEAR(speeds[i], f32(k) / 30.0f, 1e-6f);
    }
    ASSERT_LT(i, speeds.size());
    EXPECT_EQ(speeds[i], 1.2f);
    EXPECT_EQ(camera_mode, 1);
}

TEST_F(CamSlowMotion, ASecondRequestDuringTheFirstLeavesTheGameAtFullSpeed) {
    p2_life = 0.0f;
    do_matrix_camera_effect(2);
    // Tick 60 falls into the frozen orbit, where the game speed is 0. If the second request took
    // that as the speed to restore, the game would stay frozen.
    const std::vector<f32> speeds = SpeedsUntilTheEnd(600, 60);
    EXPECT_EQ(find_qxproc_pid(PID_MATRIX_CAM), nullptr);
    ASSERT_FALSE(speeds.empty());
    EXPECT_EQ(speeds.back(), 1.0f);
    EXPECT_EQ(game_speed, 1.0f);
    // Runs on well after the end, so a leftover that still changed the speed would be seen.
    RunTicks(200);
    EXPECT_EQ(game_speed, 1.0f);
}

// ---- scripted camera ----

class CamScripted : public CamPrograms {
  protected:
    // Attacker and victim are named here because the base SetUp resets the scripted camera, and
    // function 0 takes the fight's direction from them.
    void SetUp() override {
        CamPrograms::SetUp();
        Fight();
        camera_set_attacker(p1_obj);
        camera_set_victim(p2_obj);
    }
    void TearDown() override {
        destroy_qxprocs_pid(PID_CAMERA_SCRIPT);
        // The camera leaves the world before the world is destroyed, and both before the base
        // destroys the camera. A test that stopped during a cut may have left the camera outside,
        // hence the check.
        if (World && Camera && RwCameraGetWorld(Camera)) RpWorldRemoveCamera(World, Camera);
        if (world_) RpWorldDestroy(world_);
        if (World == world_) World = nullptr;
        // A test that ended in the middle of a cut could leave the display switched off.
        display_off = 0;
        CamPrograms::TearDown();
    }
    // Assembles script text and loads it into the fixture's single script slot. Each call reuses
    // the same storage, so the returned pointer is good only until the next Load. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    const cmo* Load(const std::string& text) {
        std::vector<u8> b;
        std::string error;
        EXPECT_TRUE(cmo_asm::assemble(text, &b, &error)) << error;
        script_ = {};
        script_.pool = &pool_;
        pool_ = {storage_.data(), storage_.data() + storage_.size(), u32(storage_.size())};
        cmdscript_load_image(&script_, "camera.cmo", b.data(), u32(b.size()));
        EXPECT_GT(script_.function_count, 0u);
        return &script_;
    }
    void InWorld() {
        // The box gives the upper corner first, then the lower.
        RwBBox box = {{100.0f, 100.0f, 100.0f}, {-100.0f, -100.0f, -100.0f}};
        world_ = RpWorldCreate(&box);
        ASSERT_NE(world_, nullptr);
        World = world_;
        RpWorldAddCamera(World, Camera);
    }

    RpWorld* world_ = nullptr;
    cmo script_ = {};
    cmo_pool pool_ = {};
    std::vector<u8> storage_ = std::vector<u8>(0x6000);
};

TEST_F(CamScripted, ASweepBetweenItsRateBoundsReversesAtEach) {
    camera_set_movement_focus(p1_obj);
    camera_setup_radial_sweep(-0.02f, 0.02f, 0.001f, 0.0f, 3.0f, 3.0f, 0.0f, 3.0f, 0.0f);
    camera_set_movement_mode(1);
    camera_set_movement_rate(1.0f);
    Put(p_scripted_camera);
    // Slot 0 of p is the sweep's current rate. In steps of 0.001 the way from -0.02 to 0.02 takes
    // 40 ticks, so 200 ticks hold about two and a half full cycles.
    std::vector<f32> rates;
    for (s32 t = 0; t < 200; ++t) {
        RunTicks(1);
        rates.push_back(scripted_camera_data.p[0]);
    }
    s32 tops = 0, bottoms = 0;
    // The first and last entries are left out because a turning point needs a neighbour on both
    // sides.
    for (size_t i = 1; i + 1 < rates.size(); ++i) {
        ASSERT_LE(rates[i], 0.02f + 1e-6f);
        ASSERT_GE(rates[i], -0.02f - 1e-6f);
        // Both comparisons are strict, so a rate that stayed at its bound for two ticks would not
        // count as a top: the sweep has to turn at once.
        if (rates[i] > rates[i - 1] && rates[i + 1] < rates[i]) {
            EXPECT_FLOAT_EQ(rates[i], 0.02f);
            ++tops;
        }
        if (rates[i] < rates[i - 1] && rates[i + 1] > rates[i]) {
            EXPECT_FLOAT_EQ(rates[i], -0.02f);
            ++bottoms;
        }
    }
    EXPECT_GE(tops, 2);
    EXPECT_GE(bottoms, 2);
    EXPECT_NEAR(dist_xz_to_xz(&Cam()->pos, &p1_obj->pos), 3.0f, 1e-3f);
}

TEST_F(CamScripted, TheSideFlagMirrorsTheRadialPositionsAngle) {
    struct Case {
        u32 side;
        f32 expected;
    } cases[] = {{0, 0.5f}, {1, kQxTwoPi - 0.5f}};
    // The mirrored angle is stored within one positive turn: -0.5 becomes about 5.78. Distance and
    // height are the same for both sides.
    for (const Case& c : cases) {
        scripted_camera_data.side = c.side;
        camera_setup_radial_position(4.0f, 0.5f, 2.2f);
        EXPECT_NEAR(scripted_camera_data.p[2], c.expected, 1e-5f) << "side " << c.side;
        EXPECT_FLOAT_EQ(scripted_camera_data.p[1], 4.0f);
        EXPECT_FLOAT_EQ(scripted_camera_data.movement_offset.y, 2.2f);
    }
}

TEST_F(CamScripted, SpecialFunctionZeroTakesTheFightFromTheAttackerToTheVictim) {
    camera_special_function(0);
    // The attacker stands at x = -1.5 and the victim at 1.5, so the unit direction is +x and its
    // bearing a quarter turn.
    EXPECT_NEAR(scripted_camera_data.fight_direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(scripted_camera_data.fight_bearing, kQxPi / 2.0f, 1e-4f);
    const u32 side = scripted_camera_data.side;
    camera_set_attacker(p2_obj);
    camera_set_victim(p1_obj);
    camera_special_function(0);
    EXPECT_NE(scripted_camera_data.side, side) << "the other way round, the other side";
    camera_special_function(1);
    EXPECT_EQ(scripted_camera_data.side, 0u);
}

TEST_F(CamScripted, FollowModeIgnoresTheFocussHeight) {
    // Raised so that a height added to the offset would show: the camera would be at 7.5 instead
    // of 2.5.
    p1_obj->pos.y = 5.0f;
    camera_set_movement_focus(p1_obj);
    camera_set_movement_offset(1.0f, 2.5f, -3.0f);
    camera_set_movement_mode(2);
    // Lets the camera jump to its place on the first tick, so one tick is enough for the check.
    camera_set_glitch_flag();
    Put(p_scripted_camera);
    RunTicks(1);
    EXPECT_TRUE(Near(Cam()->pos, {p1_obj->pos.x + 1.0f, 2.5f, -3.0f}, kEps));
}

TEST_F(CamScripted, TheGlitchFlagLastsOneTick) {
    camera_set_movement_offset(4.0f, 3.0f, 4.0f);
    camera_set_movement_mode(4);
    camera_set_movement_rate(0.1f);
    camera_set_glitch_flag();
    Put(p_scripted_camera);
    RunTicks(1);
    EXPECT_TRUE(Near(Cam()->pos, {4.0f, 3.0f, 4.0f}, kEps)) << "at once";
    EXPECT_EQ(scripted_camera_data.glitch, 0u);
    camera_set_movement_offset(0.0f, 3.0f, 4.0f);
    RunTicks(1);
    // The offset is itself the goal in mode 4, with no focus set. A rate of 0.1 takes a tenth of
    // the 4 units left, 0.4, so x is 3.6; with the flag still set it would be 0.
    EXPECT_NEAR(Cam()->pos.x, 3.6f, 1e-4f) << "then a tenth of the way a tick";
}

TEST_F(CamScripted, AMissingFocusSkipsTheStepForThatTick) {
    const RwV3d before = Cam()->pos;
    camera_setup_radial_sweep(0.0f, 0.1f, 0.01f, 0.0f, 2.0f, 2.0f, 0.01f, 2.0f, 0.0f);
    camera_setup_simple_rotation(0, 1.0f); // frames 0 count as 1
    EXPECT_TRUE(std::isfinite(scripted_camera_data.p[7]));
    // The rotation wrote into the same array p, so the sweep is set up again to give the loop its
    // own values.
    camera_setup_radial_sweep(0.0f, 0.1f, 0.01f, 0.0f, 2.0f, 2.0f, 0.01f, 2.0f, 0.0f);
    // Mode 4 is left out because it moves without a focus.
    for (u32 mode : {1u, 2u, 3u, 5u}) {
        camera_set_movement_mode(s32(mode));
        camera_set_look_mode(1);
        // With the flag set, a step that was not skipped would move the camera at once and so be
        // noticed.
        camera_set_glitch_flag();
        Put(p_scripted_camera);
        RunTicks(2);
        EXPECT_TRUE(Near(Cam()->pos, before, kEps)) << "mode " << mode;
    }
    camera_set_attacker(nullptr);
    camera_set_look_mode(3);
    RunTicks(2);
    EXPECT_TRUE(std::isfinite(Cam()->ang.y));
}

TEST_F(CamScripted, SimpleRotationCirclesTheFocusAtItsRadius) {
    const RwV3d start = {0.0f, 2.0f, 4.0f};
    // The position and the focus come before the rotation's setup, which measures the radius
    // between them: 1.5 across and 4 along give about 4.27.
    set_camera_position(&start);
    camera_set_movement_focus(p1_obj);
    camera_set_lookat_focus(p1_obj);
    camera_setup_simple_rotation(100, kQxPi);
    camera_set_movement_rate(1.0f);
    camera_set_movement_offset(0.0f, 2.0f, 0.0f);
    camera_set_movement_mode(5);
    camera_set_look_mode(5);
    camera_set_glitch_flag();
    Put(p_scripted_camera);
    const f32 radius = scripted_camera_data.p[8];
    EXPECT_NEAR(radius, dist_xz_to_xz(&start, &p1_obj->pos), 1e-4f);
    // Read before the first tick, so the difference below covers the whole spin. Its sign is
    // dropped because half a turn either way ends at the same yaw.
    const f32 yaw = Cam()->ang.y;
    RunTicks(100);
    EXPECT_NEAR(dist_xz_to_xz(&Cam()->pos, &p1_obj->pos), radius, 0.05f);
    EXPECT_NEAR(std::fabs(ang_sub_ang(Cam()->ang.y, yaw)), kQxPi, 0.05f)
        << "the spin turns half a turn with the orbit";
    // Half a turn mirrors the start through the focus: x goes from 0 to -3 and z from 4 to -4.
    EXPECT_NEAR(Cam()->pos.x, 2.0f * p1_obj->pos.x - start.x, 0.05f) << "to the far side";
    EXPECT_NEAR(Cam()->pos.z, 2.0f * p1_obj->pos.z - start.z, 0.05f);
}

TEST_F(CamScripted, SpecialFunctionFourIsAOneTickCutWithNoFrameDrawn) {
    // The cut shows as a camera that belongs to no world, so the camera has to be in one first.
    InWorld();
    const cmo* s = Load(".function cut go\ngo: _cmdscript_sleep 2\n_camera_special_function 4\n"
                        "_cmdscript_sleep 2\n_special_move_cam_end\nend\n");
    ASSERT_NE(run_camera_script(s, 0), nullptr);
    s32 out = 0, dark = 0;
    for (s32 t = 0; t < 10; ++t) {
        RunTicks(1);
        const bool away = RwCameraGetWorld(Camera) == nullptr;
        out += away ? 1 : 0;
        dark += display_off ? 1 : 0;
        if (away) {
            EXPECT_EQ(display_off, 1u) << "no frame while the camera is out";
        }
    }
    // One tick each, and the check in the loop ties them to the same tick; a second tick of either
    // would be a visible gap.
    EXPECT_EQ(out, 1);
    EXPECT_EQ(dark, 1);
    EXPECT_EQ(camera_proc->code, p_camera_proc) << "the script handed back to the fight camera";
}

TEST_F(CamScripted, PauseThenUnpauseAt50HzGives12) {
    set_game_speed(1.2f);
    camera_pause_player();
    EXPECT_EQ(game_speed, 0.0f);
    camera_unpause_player();
    EXPECT_EQ(game_speed, 1.2f);
    // The cut between the two commands takes a tick, which is what lets the test see the paused
    // speed before the script restores it.
    const cmo* s = Load(".function p go\ngo: _camera_pause_player\n_camera_special_function 4\n"
                        "_camera_unpause_player\nend\n");
    run_camera_script(s, 0);
    RunTicks(1);
    EXPECT_EQ(game_speed, 0.0f);
    RunTicks(3);
    EXPECT_EQ(game_speed, 1.2f);
}

TEST_F(CamScripted, TheScriptProcessHoldsTheGlobalInterpreterOnlyWhileItRuns) {
    const cmo* s = Load(".function f go\ngo: _camera_set_movement_mode 4\n"
                        "_camera_set_movement_offset 1 2 3\n_camera_set_movement_rate 0.5\n"
                        "_cmdscript_sleep 30\nend\n");
    qxproc* p = run_camera_script(s, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pid, PID_CAMERA_SCRIPT);
    EXPECT_EQ(p->priority, 25);
    // The program is already in place when run_camera_script returns, before any tick.
    EXPECT_EQ(camera_proc->code, p_scripted_camera);
    RunTicks(1);
    EXPECT_EQ(active_cmdscript, nullptr) << "cleared after the script's sleep";
    EXPECT_EQ(scripted_camera_data.movement_mode, 4u);
    RunTicks(20);
    // At a rate of 0.5 the distance left halves on each tick, so after about 20 ticks roughly a
    // millionth of it remains.
    EXPECT_TRUE(Near(Cam()->pos, {1.0f, 2.0f, 3.0f}, 1e-3f));
    // Brings the total to 41 ticks, past the script's sleep of 30, so the script has ended by now.
    RunTicks(20);
    EXPECT_EQ(scripted_camera_data.movement_mode, 0u) << "cleared when the script has ended";
    EXPECT_NE(find_qxproc_pid(PID_CAMERA_SCRIPT), nullptr) << "sleeps on until killed";
}

} // namespace
