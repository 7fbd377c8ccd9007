// The computer opponent's movement wrappers through the real start-up and main loop: in arena 22
// each wrapper in turn is handed to player 2 (the computer) facing a standing human, and each
// must move it as named and bring it back to its loop; in arena 4 a fighter pressed against a
// wall side-steps off it toward the centre. Positions are logged; with GAME_TEST_DUMP set, a
// frame of each move's middle is written.
#include "fight/constrain.h"
#include "fight/forces.h"
#include "fight/moves.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "rig/plyr.h"
#include "tests/fight/FightFixture.h"
#include "tests/opponent/PlayerTwo.h"
#include "tests/support/FrameGrab.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class DroneMoves : public fighttest::FightFixture {
  protected:
    void fight(s32 arena) {
        fighttest::fight_setup s;
        s.humans = 1;
        s.round_time = 99;
        s.arena = arena;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        ASSERT_TRUE(run_until([] { return p2_proc && p2_proc->code == drone_loop; }, 60));
        quiet();
    }
    // The state machine holds a passive state that does nothing.
    static void quiet() {
        g_DroneAI2.ai_state = AI_PASSIVE;
        g_DroneAI2.change_tick = exec_tick_ctr + 1000000;
        dronetest::quiet_p2();
    }
    static void place(qxobj* o, f32 x, f32 z, f32 yaw) {
        o->pos = {x, o->pos.y, z};
        o->vel = {0.0f, 0.0f, 0.0f};
        o->ang.y = yaw;
        o->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
    }
    // After placing: the fight axis follows the new places (it is recomputed while one fighter
    // is off it), then both are held on it again.
    void settle() {
        p1_obj->placement_flags &= u8(~FOBJ_TIGHTROPE);
        run(1);
        p1_obj->placement_flags |= FOBJ_TIGHTROPE;
        run(2);
    }
    // The room on player 2's two sides and the directions they lie in.
    static void rooms(f32* a, f32* b, RwV3d* da) {
        dronetest::as_p2 ctx;
        tr_dist_to_arena_edge(a, b);
        RwV3d t = {0.0f, 0.0f, 0.0f};
        uv_to_opponent(&t);
        *da = {t.z, 0.0f, -t.x};
    }
};

f32 ground_dist(const RwV3d& a, const RwV3d& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

enum class expect { closer, farther, sideways, jump_closer, jump_farther };

TEST_F(DroneMoves, EachWrapperMovesAsNamedAndComesBack) {
    fight(22);
    struct row {
        const char* name;
        qxproc_code routine;
        expect what;
        s32 max_ticks; // the walks' limits, with their start and end
    } rows[] = {
        {"step_forward", step_forward_with_jexit, expect::closer, 120},
        {"step_backward", step_backward_with_jexit, expect::farther, 120},
        {"dash_back", dash_back_with_jexit, expect::farther, 120},
        {"jump_towards", jump_towards_opponent_with_jexit, expect::jump_closer, 150},
        {"jump_towards_j", jump_towards_opponent_with_j_exit, expect::jump_closer, 150},
        {"jump_towards_attack", jump_towards_opponent_with_attack, expect::jump_closer, 150},
        {"jump_away", jump_away_opponent_with_jexit, expect::jump_farther, 150},
        {"jump_away_j", jump_away_opponent_with_j_exit, expect::jump_farther, 150},
        {"side_step_center", side_step_to_center_with_jexit, expect::sideways, 75 + 40},
        {"side_step_center_long", side_step_to_center_long_with_jexit, expect::sideways, 180 + 40},
        {"side_step_center_attack", side_step_to_center_attack_with_jexit, expect::sideways, 90 + 40},
        {"walk_attackdist", walk_forward_attackdist_with_jexit, expect::closer, 60 + 40},
        {"walk_attackdist2", walk_forward_attackdist2_with_jexit, expect::closer, 60 + 40},
        {"walk_backwards", drone_walk_backwards_with_jexit, expect::farther, 30 + 40},
        {"walk_backwards_further", drone_walk_backwards_further_with_jexit, expect::farther, 25 + 40},
    };
    for (const row& c : rows) {
        // The human 3.0 in front on the fight axis (along x), the axis off the centre so that one
        // side has more room.
        place(p1_obj, -1.5f, 1.0f, 0.5f * kQxPi);
        place(p2_obj, 1.5f, 1.0f, -0.5f * kQxPi);
        quiet();
        settle();
        ASSERT_EQ(p2_proc->code, drone_loop) << c.name;
        const RwV3d start = p2_obj->pos;
        const RwV3d him = p1_obj->pos;
        f32 a = 0, b = 0;
        RwV3d da;
        rooms(&a, &b, &da);
        dronetest::hand_over_p2(c.routine);
        f32 top = start.y;
        s32 ticks = 0;
        bool entered = false;
        while (ticks < 400) {
            run(1);
            ++ticks;
            top = std::max(top, p2_obj->pos.y);
            entered |= p2_proc->code == drone_entry;
            if (ticks == 12) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                grab_frame(std::string("drone_move_") + c.name, &rgb, &w, &h);
            }
            if (p2_proc->code == drone_loop) break;
        }
        const RwV3d end = p2_obj->pos;
        const f32 d0 = ground_dist(start, him), d1 = ground_dist(end, him);
        const f32 side = (end.x - start.x) * da.x + (end.z - start.z) * da.z;
        top -= start.y;
        std::printf("%-24s ticks %3d  from (%.2f, %.2f) to (%.2f, %.2f, y %.2f)  top %.2f  dist %.2f -> %.2f"
                    "  rooms %.2f/%.2f  sideways %.2f\n",
                    c.name, ticks, start.x, start.z, end.x, end.z, end.y, top, d0, d1, a, b, side);
        EXPECT_EQ(p2_proc->code, drone_loop) << c.name;
        EXPECT_TRUE(entered || ticks > 0) << c.name;
        EXPECT_LE(ticks, c.max_ticks) << c.name;
        // Back on the ground: the root's height follows the pose, and the blend to the stance may
        // still be running when the loop takes over.
        EXPECT_NEAR(end.y, start.y, 0.25f) << c.name;
        switch (c.what) {
        case expect::closer: EXPECT_LT(d1, d0 - 0.1f) << c.name; break;
        case expect::farther: EXPECT_GT(d1, d0 + 0.1f) << c.name; break;
        case expect::sideways:
            // Toward the side with more room: da when a is the larger.
            EXPECT_GT(a > b ? side : -side, 0.1f) << c.name;
            break;
        case expect::jump_closer:
            EXPECT_GT(top, 0.2f) << c.name;
            EXPECT_LT(d1, d0 - 0.1f) << c.name;
            break;
        case expect::jump_farther:
            EXPECT_GT(top, 0.2f) << c.name;
            EXPECT_GT(d1, d0 + 0.1f) << c.name;
            break;
        }
    }
}

} // namespace

namespace {
TEST_F(DroneMoves, PressedAgainstAWallItSideStepsTowardTheCentre) {
    fight(4);
    ASSERT_GT(num_arena_sides, 0);
    // The side nearest player 2, and a place by it with the human 2.5 away on a fight axis 60
    // degrees off the wall's normal, so that a fighter pushed back along the axis slides on it.
    const arena_side* wall = &arena_data[0];
    f32 best = 1e9f;
    for (s32 i = 0; i < num_arena_sides; ++i) {
        const arena_side& s = arena_data[i];
        const f32 gap = s.d - (p2_obj->pos.x * s.normal.x + p2_obj->pos.z * s.normal.z);
        if (gap < best) {
            best = gap;
            wall = &s;
        }
    }
    const f32 mx = 0.5f * (wall->a.x + wall->b.x) - 0.3f * wall->normal.x;
    const f32 mz = 0.5f * (wall->a.z + wall->b.z) - 0.3f * wall->normal.z;
    auto gap_of = [&](const qxobj* o) { return wall->d - (o->pos.x * wall->normal.x + o->pos.z * wall->normal.z); };
    const RwV3d axis = {-0.5f * wall->normal.x + 0.866f * wall->dir.x, 0.0f,
                        -0.5f * wall->normal.z + 0.866f * wall->dir.z}; // from player 2 to player 1
    place(p2_obj, mx, mz, std::atan2(axis.x, axis.z));
    place(p1_obj, mx + 2.5f * axis.x, mz + 2.5f * axis.z, std::atan2(-axis.x, -axis.z));
    g_DroneAI2.ai_state = AI_ATTACK;
    // As the pressed fighter slides, the axis turns away from the human's fixed facing: keep
    // the not-facing watcher out of it, so that only the wall hands over a routine.
    const DroneOverrideInfo no_back_attacks = {1.0f, DRONE_NO_BACK_ATTACKS};
    setDroneOverrideSwitch(1, &no_back_attacks);
    settle();
    // Pressed: pushed back along the axis into the wall every tick; the arena bounds slide it.
    drone_clear_handoff_trace();
    s32 pressed = 0;
    while (drone_handoff_count == 0 && pressed < 60) {
        p2_obj->pos.x -= 0.1f * axis.x;
        p2_obj->pos.z -= 0.1f * axis.z;
        p2_obj->motion_flags |= QXOBJ_POS_DIRTY;
        run(1);
        ++pressed;
    }
    std::printf("pressed %d ticks, wall gap %.2f, wall_state %u\n", pressed, gap_of(p2_obj), g_DroneAI2.wall_state);
    ASSERT_EQ(drone_handoff_count, 1u);
    EXPECT_EQ(drone_handoffs[0], side_step_to_center_with_jexit);
    EXPECT_GE(pressed, 25);
    const f32 gap0 = gap_of(p2_obj);
    s32 ticks = 0;
    while (p2_proc->code != drone_loop && ticks < 300) {
        run(1);
        if (++ticks == 20) {
            std::vector<u8> rgb;
            int w = 0, h = 0;
            grab_frame("drone_move_off_the_wall", &rgb, &w, &h);
        }
    }
    const f32 gap1 = gap_of(p2_obj);
    std::printf("side step off the wall: %d ticks, gap %.2f -> %.2f, at (%.2f, %.2f)\n", ticks, gap0, gap1,
                p2_obj->pos.x, p2_obj->pos.z);
    EXPECT_EQ(p2_proc->code, drone_loop);
    EXPECT_GT(gap1, gap0 + 0.3f);
    run(2);
    EXPECT_EQ(g_DroneAI2.wall_state, 0u);
    setDroneOverrideSwitch(0, nullptr);
}
} // namespace
