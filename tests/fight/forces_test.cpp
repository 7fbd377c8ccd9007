// Forces, landings, the power-up, the pad queries and the per-player chores, in player 1's main
// process during a fight on the built-in disc.
#include "effects/blood.h"
#include "fight/chores.h"
#include "fight/fight_banners.h"
#include "fight/move_primitives_hit.h"
#include "fight/moves_victory.h"
#include "fight/reactions.h"
#include "fight/fight_banners.h"
#include "fight/forces.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "opponent/ai_defence.h"
#include "tests/opponent/Draws.h"
#include "platform/pad/PadHost.h"
#include "tests/fight/MoveFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fighttest::body_player;
using fighttest::contains;
using fighttest::move_body;
using fighttest::move_exit;

class Forces : public fighttest::MoveFixture {
  protected:
    void TearDown() override {
        reset_game_speed();
        MoveFixture::TearDown();
    }
    // Whether the kept trace shows the process pid with the event (any routine).
    // The last run_exit's trace, then what the trace holds since.
    template <class F> bool any_traced(F match) const {
        for (const qxtrace_entry& e : kept_trace_)
            if (match(e)) return true;
        for (u32 i = 0; i < qxproc_trace_count(); ++i)
            if (match(*qxproc_trace_entry(i))) return true;
        return false;
    }
    bool traced(u32 pid, qxtrace_event event) const {
        return any_traced([&](const qxtrace_entry& e) { return e.pid == pid && e.event == event; });
    }
    bool routine_ran(u32 pid, qxproc_code routine) const {
        return any_traced([&](const qxtrace_entry& e) { return e.pid == pid && e.routine == routine; });
    }
    static f32 xz_speed(const qxobj* o) {
        return std::sqrt(o->vel.x * o->vel.x + o->vel.z * o->vel.z);
    }
};

TEST(ForceAngles, ReducedToOneTurnTheKernelsWay) {
    EXPECT_NEAR(reduce_angle_20bit(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(reduce_angle_20bit(kQxTwoPi + 0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(reduce_angle_20bit(-0.5f), kQxTwoPi - 0.5f, 1e-5f) << "a negative angle wraps up";
    const f32 huge = reduce_angle_20bit(1e12f);
    EXPECT_TRUE(huge >= 0.0f && huge < kQxTwoPi) << "out of the int32 range saturates";
}

// The push holds undamped for its delay; with a count of 0 or 60 and more it then stops at
// once, with a count in 1..59 it dies away by the factor first. The process lives in the
// companion slot and ends itself.
TEST_F(Forces, ForceAwayHoldsForTheDelayThenDiesAway) {
    struct force_case {
        s32 count;
        s32 decaying_ticks; // ticks of damping after the delay
    };
    for (const force_case& c : {force_case{0, 0}, force_case{60, 0}, force_case{3, 3}}) {
        SCOPED_TRACE(c.count);
        std::vector<f32> speeds;
        bool companion = false;
        run_exit(
            [&] {
                init_air_move();
                force_away(4, c.count, 0.05f, 0.5f);
                companion = qxitem_get(&plyr_pdata->companion_proc) != nullptr;
                for (s32 t = 0; t < 4 + c.decaying_ticks + 2; ++t) {
                    qxproc_sleep(1.0f);
                    speeds.push_back(xz_speed(plyr_obj));
                }
            },
            j_exit);
        EXPECT_TRUE(companion);
        ASSERT_EQ(speeds.size(), size_t(4 + c.decaying_ticks + 2));
        // The force runs after the fighter in a tick: its work shows in the next sample.
        for (s32 t = 0; t < 4; ++t)
            EXPECT_NEAR(speeds[t], 0.05f, 1e-6f) << "undamped in the delay, tick " << t;
        for (s32 t = 0; t < c.decaying_ticks; ++t)
            EXPECT_NEAR(speeds[4 + t], 0.05f * std::pow(0.5f, f32(t + 1)), 1e-6f) << "tick " << t;
        EXPECT_EQ(speeds.back(), 0.0f) << "stopped";
        EXPECT_TRUE(traced(PID_FORCE_P1, QXTRACE_DIED));
        EXPECT_EQ(find_qxproc_pid(PID_FORCE_P1), nullptr);
    }
}

// The push points backward: away from the facing, by the not-pi turn.
TEST_F(Forces, ForceAwayPushesBackwardAndASecondForceEndsTheFirst) {
    run_exit(
        [&] {
            init_ground_move();
            force_forward(30, 0, 0.04f, 0.9f);
            const f32 yaw = reduce_angle_20bit(plyr_obj->ang.y);
            EXPECT_NEAR(plyr_obj->vel.x, std::sin(yaw) * 0.04f, 1e-4f);
            EXPECT_NEAR(plyr_obj->vel.z, std::cos(yaw) * 0.04f, 1e-4f);
            qxproc_sleep(1.0f);
            force_away(2, 0, 0.04f, 0.9f);
            const f32 back = reduce_angle_20bit(plyr_obj->ang.y + (is_he_flipped() ? -3.1428f : 3.1428f));
            EXPECT_NEAR(plyr_obj->vel.x, std::sin(back) * 0.04f, 1e-4f);
            for (s32 t = 0; t < 4; ++t) qxproc_sleep(1.0f);
            EXPECT_EQ(xz_speed(plyr_obj), 0.0f) << "the second force's short delay stopped it";
        },
        j_exit);
    EXPECT_TRUE(traced(PID_FORCE_P1, QXTRACE_KILLED)) << "the first force was destroyed";
    EXPECT_EQ(find_qxproc_pid(PID_FORCE_P1), nullptr);
}

// The flight is timed so that the animation is on its landing frame when the body is down, at
// either game speed; a flight under one tick takes the whole way as its rate.
TEST_F(Forces, LaunchNLandAniLandsOnItsLandingFrame) {
    const qxa_hdr* walk = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[5]);
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        set_game_speed(speed);
        fighttest::sounds().clear();
        f32 landed_frame = -1.0f;
        s32 air_ticks = 0;
        bool flew = false;
        move_body() = [&] {
            init_air_move();
            launch_n_land_ani(walk, 0x1F0, 4.0f, 2.0f, 24.0f, 0.12f, -0.01f, 0.2f);
        };
        move_exit() = j_exit;
        xfer_proc(p1_proc, fighttest::p_test_move);
        run(200, [&](s32) {
            const bool up = (p1_obj->motion_flags & QXOBJ_GRAVITY) != 0;
            if (up) {
                flew = true;
                ++air_ticks;
            } else if (flew && landed_frame < 0.0f && body_player(p1_pdata)->cur.anim == walk) {
                landed_frame = body_player(p1_pdata)->cur.frame;
            }
            return !idle(p1_proc->code);
        });
        EXPECT_TRUE(flew);
        EXPECT_GT(air_ticks, 10);
        const f32 step = (24.0f - 4.0f) / f32(air_ticks); // frames a tick in the air
        EXPECT_NEAR(landed_frame, 24.0f, 2.0f * step) << "on the landing frame at the landing";
        EXPECT_EQ(fighttest::count_of(0x1F0), 1) << "the landing sound";
        EXPECT_EQ(p1_obj->vel.y, 0.0f);
        EXPECT_EQ(p1_obj->gravity, 0.0f);
    }
    reset_game_speed();
    run_exit(
        [&] {
            init_air_move();
            launch_n_land_ani(walk, 0, 2.0f, 1.0f, 12.0f, 0.001f, -0.05f, 0.2f);
            EXPECT_FLOAT_EQ(plyr_anim_pdata->cur.rate, 10.0f) << "under one tick: f1 - f0";
        },
        j_exit);
    run_exit(
        [&] {
            launch_n_land_ani(walk, 0, 0.0f, 1.0f, 12.0f, 0.1f, 0.0f, 0.2f);
            EXPECT_FLOAT_EQ(plyr_anim_pdata->cur.rate, 12.0f) << "no fall: one tick";
            EXPECT_EQ(plyr_obj->motion_flags & QXOBJ_GRAVITY, 0) << "not launched";
        },
        j_exit, 20);
    EXPECT_TRUE(idle(p1_proc->code)) << "a gravity that never brings it down does not hang";
}

// The power-up once granted, then refused within its duration + 600 ticks.
TEST_F(Forces, SuperChargeTwice) {
    fighttest::sounds().clear();
    s32 first = -1, second = -1;
    u32 at = 0;
    run_exit(
        [&] {
            plyr_pdata->charge_refused_until = 0;
            at = game_tick_ctr;
            first = super_charge_me();
            second = super_charge_me();
        },
        j_exit);
    const power_up up = power_up_of(p1_pdata->fighter_id);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(p1_pdata->charge_multiplier, up.multiplier);
    EXPECT_EQ(p1_pdata->charge_until, at + u32(up.duration));
    EXPECT_EQ(p1_pdata->charge_refused_until, at + u32(up.duration + 600));
    EXPECT_EQ(fighttest::count_of(0x1C9), 1);
    EXPECT_EQ(fighttest::count_of(0x1B3), 1);
    EXPECT_NE(find_qxproc_pid(PID_POWERUP_BANNER), nullptr) << "the banner flies in";
    EXPECT_NE(qxitem_get(&p1_pdata->scale_proc), nullptr) << "the growth runs";
    EXPECT_EQ(power_up_of(18).multiplier, 2.9f);
    EXPECT_EQ(power_up_of(18).duration, 180);
    EXPECT_EQ(power_up_of(0).multiplier, 1.3f);
    EXPECT_EQ(power_up_of(0).duration, 60);
}

TEST_F(Forces, DamageMultipliersAndCounters) {
    run_exit(
        [] {
            plyr_pdata->damage_multiplier = 1.0f;
            adjust_my_damage_multiplier(0.0f);
            EXPECT_EQ(plyr_pdata->damage_multiplier, 0.01f) << "never below 0.01";
            set_his_damage_multiplier(0.5f);
            adjust_his_damage_multiplier(0.5f);
            EXPECT_EQ(p2_pdata->damage_multiplier, 0.25f);
            p2_pdata->attack_counter = 7;
            EXPECT_EQ(get_his_attack_counter(), 7);
            plyr_pdata->combo_hits = 2;
            EXPECT_EQ(was_i_hit_x_times(2), 1);
            EXPECT_EQ(was_i_hit_x_times(3), 0);
            p1_obj->pos = {0.0f, p1_obj->pos.y, 0.0f};
            p2_obj->pos = {2.0f, p2_obj->pos.y, 0.0f};
            EXPECT_EQ(xz_distance_between_players(), 4.0f) << "squared";
            plyr_pdata->combo_hits = 0;
        },
        j_exit);
}

// The sound every n calls: the first call is silent.
TEST_F(Forces, PlaySoundEveryXTicks) {
    fighttest::sounds().clear();
    run_exit(
        [] {
            plyr_pdata->exit_param_1 = 0;
            for (s32 i = 0; i < 7; ++i) play_sound_every_x_ticks(0x2AA, 3);
        },
        j_exit);
    EXPECT_EQ(fighttest::count_of(0x2AA), 2);
}

// The stick held down reads 2, but 0 in the crouching state; the screen position reads 4; a
// computer-controlled fighter reads nothing.
TEST_F(Forces, PadQueriesWithTheStickDown) {
    ASSERT_TRUE(pad_test_set_script("0 0 DOWN\n0 1 -\n"));
    run_exit(
        [] {
            set_my_state(ST_CROUCHING);
            EXPECT_EQ(my_joypad_state_5(), 0);
            set_my_state(ST_NORMAL);
            EXPECT_EQ(my_joypad_state_5(), 2);
            EXPECT_EQ(my_pad_position(), 4);
            EXPECT_EQ(is_pad_towards() + is_pad_away(), 0);
            plyr_pdata->computer_controlled = 1;
            EXPECT_EQ(my_pad_position(), 0);
            plyr_pdata->computer_controlled = 0;
        },
        j_exit);
}

// The newest press counts unless it is the press that started the move; the quest's scripted
// input answers from its switch mask.
TEST_F(Forces, WasButtonPressedIgnoresThePressThatStartedTheMove) {
    run_exit(
        [] {
            p1_log_index = 0;
            p1_switch_log[0] = {SW_RUP, exec_tick_ctr, "rup"};
            p1_last_switch_bit = SW_RUP;
            p1_last_switch_time = exec_tick_ctr;
            EXPECT_EQ(was_button_pressed(SW_RUP), 0) << "the starting press";
            p1_switch_log[0].tick = exec_tick_ctr + 1;
            const s32 presses = plyr_pdata->press_count;
            EXPECT_EQ(was_button_pressed(SW_RUP), 1);
            EXPECT_EQ(plyr_pdata->press_count, presses + 1);
            EXPECT_EQ(was_button_pressed(SW_RDN), 0) << "another switch";
            p1_state = 4;
            journey_data.sim_switches[0] = 1u << SW_RDN;
            EXPECT_EQ(was_button_pressed(SW_RDN), 1);
            EXPECT_EQ(was_button_pressed(SW_RDN + 64), 1) << "the switch number masked by 63";
            EXPECT_EQ(was_button_pressed(SW_RUP), 0);
            EXPECT_EQ(was_button_pressed(40), 0) << "no bit above 31";
            journey_data.sim_switches[0] = 0;
            p1_state = 3;
            p1_last_switch_bit = -1;
            p1_last_switch_time = 0xFFFFFFFFu;
        },
        j_exit);
}

// The wall monitor restarts a fighter that touches a wall while wall-eligible.
TEST_F(Forces, TheWallMonitorSlamsAWallEligibleFighter) {
    ASSERT_NE(find_qxproc_pid(PID_WALL_MONITOR), nullptr) << "started with the round";
    run_exit(
        [] {
            wall_eligible_on();
            EXPECT_EQ(plyr_pdata->state, ST_WALL_ELIGIBLE);
            plyr_obj->placement_flags |= FOBJ_PINNED;
            for (s32 t = 0; t < 5; ++t) qxproc_sleep(1.0f);
        },
        j_exit);
    EXPECT_TRUE(routine_ran(PID_PLYR1, r_hit_wall));
    run_exit(
        [] {
            wall_eligible_on();
            plyr_obj->placement_flags |= FOBJ_PINNED;
            wall_eligible_off();
            EXPECT_EQ(plyr_pdata->state, ST_HIT_REACTION);
            EXPECT_EQ(plyr_obj->placement_flags & FOBJ_PINNED, 0);
            set_my_state(ST_NORMAL);
        },
        j_exit);
    EXPECT_FALSE(routine_ran(PID_PLYR1, r_hit_wall));
}

// A lying fighter's choice by the stick: none keeps lying, up and down roll; a computer that
// does not want to roll, or a fighter without life, keeps lying.
TEST_F(Forces, RollupChecks) {
    struct roll_case {
        const char* name;
        const char* pads;
        u32 computer;
        f32 life;
        qxproc_code front, back; // 0: keeps lying
    };
    const roll_case cases[] = {
        {"no stick", "0 0 -\n0 1 -\n", 0, 1.0f, nullptr, nullptr},
        {"up", "0 0 UP\n0 1 -\n", 0, 1.0f, j_front_roll_left, j_back_rollup_IN},
        {"down", "0 0 DOWN\n0 1 -\n", 0, 1.0f, j_front_roll_right, j_back_rollup_OUT},
        {"up without life", "0 0 UP\n0 1 -\n", 0, 0.0f, nullptr, nullptr},
        {"computer not rolling", "0 0 UP\n0 1 -\n", 1, 1.0f, nullptr, nullptr},
    };
    for (const roll_case& c : cases) {
        for (bool front : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (front ? ", front" : ", back"));
            ASSERT_TRUE(pad_test_set_script(c.pads));
            bool kept_lying = false;
            const std::vector<qxproc_code> jumps = run_exit(
                [&] {
                    p1_life = c.life;
                    plyr_pdata->computer_controlled = c.computer;
                    if (c.computer) {
                        // Level 0, a low jitter and a high draw: 41 against 99, no roll.
                        g_DroneAI1 = DroneAI{};
                        drawtest::inject_randu0({{1, 2}, {19, 20}, {99, 100}});
                    }
                    (front ? front_rollup_check : back_rollup_check)();
                    kept_lying = true;
                    p1_life = 1.0f;
                    plyr_pdata->computer_controlled = 0;
                },
                j_exit);
            const qxproc_code want = front ? c.front : c.back;
            EXPECT_EQ(kept_lying, want == nullptr);
            if (want) {
                EXPECT_TRUE(contains(jumps, want));
            }
            p1_life = 1.0f;
            p1_pdata->computer_controlled = 0;
        }
    }
}

TEST_F(Forces, ChoresOneLinersAndBleeding) {
    bool fell = false; // set just before the call that must not return
    const std::vector<qxproc_code> jumps = run_exit(
        [&] {
            qxpdata_plyr* r = plyr_pdata;
            r->combo_air_hits = 1;
            chin3_max_air_hit_check(); // one air hit: nothing
            struct impale_case {
                u32 block_locked, previous;
                s32 want;
            };
            for (const impale_case& c : {impale_case{1, 0, 1}, impale_case{0, ST_FROZEN_AIR, 1},
                                         impale_case{0, ST_FROZEN, 1}, impale_case{0, ST_SPECIAL_MOVE, 1},
                                         impale_case{0, ST_ATTACK, 0}}) {
                r->block_locked = c.block_locked;
                r->previous_state = c.previous;
                EXPECT_EQ(disable_impale_check(), c.want) << std::hex << c.previous;
            }
            r->block_locked = 0;
            // The bleed records queued: ten regions for a large bleed, four for a small one.
            auto records = [] {
                std::vector<const bleed_record*> v;
                if (auto* p = reinterpret_cast<qxproc*>(qxitem_get(&bleed_proc_item)))
                    for (qxptr* n = first_qxptr(&p->data_list); n; n = next_qxptr(n))
                        v.push_back(reinterpret_cast<const bleed_record*>(n->object));
                return v;
            };
            const size_t before = records().size();
            face_bleed_me(3);
            gut_bleed_me(1);
            gut_bleed_me(4);
            ASSERT_EQ(records().size(), before + 14);
            EXPECT_EQ(records().front()->hit_bone, BLOOD_REGION_GUT);
            EXPECT_EQ(records()[4]->hit_bone, BLOOD_REGION_FACE);
            start_impale_bleeding();
            EXPECT_FLOAT_EQ(r->bleed_rate, -0.00041666667f);
            player_postround_chores();
            EXPECT_EQ(r->bleed_rate, 0.0f);
            r->combo_air_hits = 2;
            fell = true;
            chin3_max_air_hit_check();
            fell = false;
        },
        j_exit);
    EXPECT_TRUE(fell) << "the second air hit continued elsewhere";
    EXPECT_TRUE(contains(jumps, r_enough_air_already));
    p1_pdata->combo_air_hits = 0;
}

// A step-throw that catches nothing retracts and exits through the stance blend.
TEST_F(Forces, StepThrowMissRetracts) {
    bool returned = false;
    const std::vector<qxproc_code> jumps = run_exit(
        [&] {
            step_throw_into_check();
            returned = true;
        },
        j_exit);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(contains(jumps, step_throw_outof_retract));
    EXPECT_TRUE(contains(jumps, j_exit_blend_stance));
    EXPECT_EQ(p1_pdata->state, ST_NORMAL) << "the control loop's entry puts the fighter back to normal";
}

// Player 1's small native move: a push backward, a jump timed to land on its landing frame,
// the timed exit. The force process lives and dies on the way and the fighter ends in its
// idle loop with state 0.
TEST_F(Forces, AMoveThatPushesJumpsAndExits) {
    const qxa_hdr* walk = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[5]);
    RwV3d start = p1_obj->pos;
    std::vector<u8> rgb;
    int w = 0, h = 0;
    s32 ticks = 0;
    f32 top = start.y;
    move_body() = [&] {
        init_air_move();
        force_away(6, 10, 0.05f, 0.85f);
        launch_n_land_ani(walk, 0x1F0, 0.0f, 1.0f, 20.0f, 0.12f, -0.01f, 0.2f);
        plyr_pdata->exit_param_1 = 10;
        plyr_pdata->exit_param_2 = 0;
        plyr_pdata->exit_param_3 = 0;
        plyr_pdata->exit_param_4 = 0;
    };
    move_exit() = j_exit_4;
    qxproc_trace_clear();
    qxproc_trace_enable(true);
    xfer_proc(p1_proc, fighttest::p_test_move);
    run(300, [&](s32 pass) {
        ticks = pass;
        top = std::max(top, p1_obj->pos.y);
        if (pass == 12) {
            EXPECT_TRUE(grab_frame("force_jump_mid_air", &rgb, &w, &h));
        }
        return !idle(p1_proc->code);
    });
    qxproc_trace_enable(false);
    EXPECT_TRUE(traced(PID_FORCE_P1, QXTRACE_RAN)) << "the companion process lived";
    EXPECT_TRUE(traced(PID_FORCE_P1, QXTRACE_DIED) || traced(PID_FORCE_P1, QXTRACE_KILLED));
    EXPECT_EQ(find_qxproc_pid(PID_FORCE_P1), nullptr) << "and died";
    EXPECT_EQ(p1_proc->code, p_joy_loop) << "back in the control loop";
    EXPECT_EQ(p1_pdata->state, ST_NORMAL);
    EXPECT_LT(ticks, 300);
    EXPECT_GT(top, start.y + 0.5f) << "it jumped";
    const f32 dx = p1_obj->pos.x - start.x, dz = p1_obj->pos.z - start.z;
    EXPECT_GT(dx * dx + dz * dz, 0.01f) << "the push moved it";
    EXPECT_EQ(body_player(p1_pdata)->cur.anim, p1_pdata->styles[0].anims[0]) << "in the stance";
}

// The jump's body animation process plays to the landing frame, takes the landing high frame
// and blends into the stance.
TEST_F(Forces, AniprocLandPlaysToTheLandingFrameThenTheStance) {
    const qxa_hdr* walk = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[5]);
    qxproc* anim_proc = reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim));
    ASSERT_NE(anim_proc, nullptr);
    qxpdata_anim* p = body_player(p1_pdata);
    run_exit(
        [&] {
            transition_to_anim_script(plyr_anim_pdata, walk, ANIM_MODE_HOLD, 1.0f);
            plyr_anim_pdata->xfade = 1.0f;
            plyr_anim_pdata->cur.rate = 1.0f;
            plyr_anim_pdata->user[ANIM_WORD_LAND_FRAME].f = 6.0f;
            plyr_anim_pdata->user[ANIM_WORD_LAND_HI_FRAME].f = 20.0f;
            xfer_proc(plyr_anim_proc, aniproc_land);
            for (s32 t = 0; t < 12 && plyr_anim_proc->code == aniproc_land; ++t) qxproc_sleep(1.0f);
        },
        j_exit);
    EXPECT_EQ(anim_proc->code, p_animate);
    EXPECT_EQ(p->cur.anim, p1_pdata->styles[0].anims[0]) << "into the stance";
    EXPECT_EQ(p->prev.anim, walk);
    EXPECT_GT(p->prev.frame, 6.0f) << "past the landing frame";
    EXPECT_EQ(p->prev.hi_frame, 20.0f) << "the landing high frame";
}

// Deadlines taken while the game speed is frozen count a tick as a tick instead of
// overflowing the conversion.
TEST_F(Forces, DeadlinesWithTheGameSpeedFrozen) {
    run_exit(
        [] {
            set_game_speed(0.0f);
            disable_this_move_exec(9, 30);
            EXPECT_EQ(plyr_pdata->disabled_moves[0].until_tick, game_tick_ctr + 30);
            reset_game_speed();
        },
        j_exit);
}

} // namespace
