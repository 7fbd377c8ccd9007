// The move primitives on the real rig: the stop rule of the steppers on player 1's body player,
// the states and queries, turning, and a small native move run in player 1's process during a
// fight on the built-in disc.
#include "assets/qx_fileinfo.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/fight_banners.h"
#include "fight/move_primitives.h"
#include "frontend/journey_mode.h"
#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "rig/anim_proc.h"
#include "rig/bones.h"
#include "rig/qx_anim.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using fighttest::fight_setup;

// The body run in player 1's main process, and whether it has returned.
std::function<void()> g_body;
// Set by p_run_body once g_body has returned and polled by in_p1 between passes. in_p1 clears it
// before the transfer, so an earlier body's result can't end the wait early.
bool g_done = false;

// Plain process code that calls g_body, because xfer_proc takes a function and can't carry a
// lambda's captures. The body may sleep over many ticks like any move.
f32 p_run_body() {
    g_body();
    g_done = true;
    // The process is kept alive by sleeping a tick at a time until a later transfer gives it other
    // code, such as the next body or p_joy_start.
    for (;;) qxproc_sleep(1.0f);
}

// Follows the record's body_anim item to its process and returns that process's first data block.
// The result is null when the item yields no process. It takes the record as an argument, so it
// also works from test code, where the plyr_ globals are not set.
qxpdata_anim* body_player(const qxpdata_plyr* r) {
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

class MovePrimitives : public fighttest::FightFixture {
  protected:
    // The speeds are globals that several tests change, so both go back to 1 before the base class
    // tears down. Clearing g_body drops a lambda whose captured references point at locals of the
    // finished test.
    void TearDown() override {
        game_speed = 1.0f;
        inverse_game_speed = 1.0f;
        g_body = {};
        FightFixture::TearDown();
    }
    void fight() {
        fight_setup s;
        s.round_time = 99;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
    }
    // Runs body in player 1's process; true when it returned within max passes.
    bool in_p1(std::function<void()> body, s32 max = 200) {
        // Bodies usually capture the test's locals by reference, so those locals must live until
        // the body has returned or the process has been given other code.
        g_body = std::move(body);
        g_done = false;
        // The transfer only replaces what the process will run. The body runs in later passes, and
        // so its results may be read only after run_until has seen g_done.
        xfer_proc(p1_proc, p_run_body);
        return run_until([] { return g_done; }, max);
    }
};

// ---- The stop rule.

enum class stepper { to_frame, loop_more, to_frame_call, slow_if_miss, if_collision_slow, to_end, more };

// One row of the stepper table: the speed and stepper to run, the frame, rate and contact result
// it starts from, and the ticks and end frame expected. The steppers read arg differently: a
// target frame, a number of frames to add, or a number of ticks to loop.
struct step_case {
    const char* name;
    f32 speed;
    stepper op;
    f32 start, rate, arg;
    // Written to contact_result before the stepper runs. In the table 0 stands for a miss, 1 for a
    // hit and 2 for a blocked blow, which takes the miss rate.
    u32 contact;
    f32 arg2; // hit rate / miss rate
    u32 ticks;
    f32 end_frame; // < 0: not checked
    u32 calls;     // of the routine, for to_frame_call
};

// Counts the calls made by the steppers that take a routine. It is a global because count_call is
// passed as a plain function, so each use resets it first.
u32 g_calls = 0;
void count_call() {
    ++g_calls;
}

TEST_F(MovePrimitives, StopRuleOnTheBodyPlayer) {
    fight();
    // A tick moves the frame by rate x game speed, which is why rate 1 reaches 6 in five ticks at
    // speed 1.2. The looping stepper counts ticks instead: 2.5 becomes 3 whole ticks at either
    // speed, ending on 3.0 or on 3 x 1.2 = 3.6.
    const step_case cases[] = {
        {"rate 0.5 from 0 to 3", 1.0f, stepper::to_frame, 0.0f, 0.5f, 3.0f, 0, 0, 6, 3.0f, 0},
        {"rate 1 from 0 to 10", 1.0f, stepper::to_frame, 0.0f, 1.0f, 10.0f, 0, 0, 10, 10.0f, 0},
        {"target behind the frame", 1.0f, stepper::to_frame, 5.0f, 1.0f, 2.0f, 0, 0, 0, 5.0f, 0},
        {"stops short of a target between steps", 1.0f, stepper::to_frame, 0.0f, 0.7f, 2.0f, 0, 0, 2, 1.4f, 0},
        {"x more frames", 1.0f, stepper::more, 2.0f, 1.0f, 3.0f, 0, 0, 3, 5.0f, 0},
        {"loop 2.5 ticks", 1.0f, stepper::loop_more, 0.0f, 1.0f, 2.5f, 0, 0, 3, 3.0f, 0},
        {"loop 0 ticks", 1.0f, stepper::loop_more, 0.0f, 1.0f, 0.0f, 0, 0, 0, 0.0f, 0},
        {"call until equal", 1.0f, stepper::to_frame_call, 0.0f, 1.0f, 3.0f, 0, 0, 3, 3.0f, 3},
        {"call until past", 1.0f, stepper::to_frame_call, 0.0f, 0.7f, 2.0f, 0, 0, 3, 2.1f, 3},
        {"miss rate on a miss", 1.0f, stepper::slow_if_miss, 0.0f, 0.5f, 2.0f, 0, 0.25f, 8, 2.0f, 0},
        {"miss rate when blocked", 1.0f, stepper::slow_if_miss, 0.0f, 0.5f, 2.0f, 2, 0.25f, 8, 2.0f, 0},
        {"hit rate -1 keeps the rate", 1.0f, stepper::slow_if_miss, 0.0f, 0.5f, 2.0f, 1, -1.0f, 4, 2.0f, 0},
        {"hit rate on a hit", 1.0f, stepper::slow_if_miss, 0.0f, 0.5f, 2.0f, 1, 1.0f, 2, 2.0f, 0},
        {"no contact, no slowing", 1.0f, stepper::if_collision_slow, 0.0f, 0.5f, 2.0f, 0, 0.25f, 4, 2.0f, 0},
        {"contact slows", 1.0f, stepper::if_collision_slow, 0.0f, 0.5f, 2.0f, 1, 0.25f, 8, 2.0f, 0},
        // At 1.2 the step is 0.6 accumulated in single precision: 0.6 x 5 lands on 3.0 exactly.
        {"1.2: rate 0.5 from 0 to 3", 1.2f, stepper::to_frame, 0.0f, 0.5f, 3.0f, 0, 0, 5, 3.0f, 0},
        {"1.2: rate 1 from 0 to 6", 1.2f, stepper::to_frame, 0.0f, 1.0f, 6.0f, 0, 0, 5, 6.0f, 0},
        // 0.3 a step: after 19 steps the frame is 5.7000008, and 5.7000008 + 0.3 passes 6, so the
        // twentieth step that would land on 6 is not taken.
        {"1.2: rate 0.25 from 0 to 6, one step short", 1.2f, stepper::to_frame, 0.0f, 0.25f, 6.0f, 0, 0, 19, 5.7f, 0},
        {"1.2: loop 2.5 ticks", 1.2f, stepper::loop_more, 0.0f, 1.0f, 2.5f, 0, 0, 3, 3.6f, 0},
        {"1.2: call until past", 1.2f, stepper::to_frame_call, 0.0f, 1.0f, 3.0f, 0, 0, 3, 3.6f, 3},
        {"1.2: hit rate -1 keeps the rate", 1.2f, stepper::slow_if_miss, 0.0f, 0.5f, 2.0f, 1, -1.0f, 3, 1.8f, 0},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        u32 ticks = 0;
        f32 end = 0.0f, rate_after = 0.0f, hi = 0.0f;
        g_calls = 0;
        ASSERT_TRUE(in_p1([&] {
            game_speed = c.speed;
            // The inverse is a separate global, so the two have to be changed together to stay
            // consistent.
            inverse_game_speed = 1.0f / c.speed;
            // With the animation process parked in p_anim_idle, the stepper alone moves the frame.
            // Under p_animate the frame could also advance from there, and the exact tick counts
            // would not hold.
            if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_anim_idle);
            qxpdata_anim* p = plyr_anim_pdata;
            set_anim_script(p, my_stance(), ANIM_MODE_HOLD);
            hi = p->cur.hi_frame;
            // The start frame and rate are written after the script is set, so the stepper begins
            // from the case's values and not from those of the fresh script.
            p->cur.frame = c.start;
            p->cur.rate = c.rate;
            plyr_pdata->contact_result = c.contact;
            const u32 t0 = game_tick_ctr;
            switch (c.op) {
            case stepper::to_frame: ani_to_frame_x(c.arg); break;
            case stepper::more: ani_x_more_frames(c.arg); break;
            case stepper::loop_more: ani_loop_more_frames(c.arg); break;
            case stepper::to_frame_call: ani_to_frame_x_call(count_call, c.arg); break;
            // The miss rate comes first, then the hit rate. Unless the case is a hit, the hit rate
            // is 9, so choosing it by mistake would pass frame 2 in one step. On a hit both are
            // arg2: 1.0 covers two frames in 2 ticks, while -1 leaves the rate at 0.5 and takes 4.
            case stepper::slow_if_miss: slow_ani_x_if_miss(c.arg2, c.contact == 1 ? c.arg2 : 9.0f, c.arg); break;
            case stepper::if_collision_slow: if_collision_slow_ani_x(c.arg2, c.arg); break;
            case stepper::to_end: ani_to_end(); break;
            }
            ticks = game_tick_ctr - t0;
            end = plyr_anim_pdata->cur.frame;
            rate_after = plyr_anim_pdata->cur.rate;
        }));
        // The farthest target in the table is frame 10. A shorter stance would end the stepping at
        // its own last frame, and the case would then no longer test the stop rule.
        ASSERT_GE(hi, 11.0f) << "the stance is too short for the table";
        EXPECT_EQ(ticks, c.ticks);
        if (c.end_frame >= 0.0f) {
            EXPECT_NEAR(end, c.end_frame, 1e-5f);
        }
        // This matters for the slowing steppers, which change the rate while they run: the next
        // step of a move must find the rate it had set.
        EXPECT_EQ(rate_after, c.rate) << "the rate is restored";
        if (c.op == stepper::to_frame_call) {
            EXPECT_EQ(g_calls, c.calls);
        }
    }
}

// The disc's turn-to-position animation is one frame long, shorter than the turn frame 9 the
// turn steps to: a stepper whose target lies beyond a held or wrapping animation's end ends
// there instead of stepping for ever; a rate of 0 still waits.
TEST_F(MovePrimitives, ATargetPastTheAnimationsEndEndsTheStepping) {
    fight();
    struct { u32 mode; f32 rate; bool ends; } cases[] = {
        {ANIM_MODE_HOLD, 1.0f, true}, {ANIM_MODE_LOOP, 1.0f, true}, {ANIM_MODE_HOLD, 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        f32 hi = 0.0f, end = 0.0f;
        u32 ticks = 0, calls = 0;
        // The result is kept and not asserted, since the case with rate 0 is expected to use up
        // all 200 passes without returning.
        const bool done = in_p1([&] {
            init_ground_move_no_aniproc();
            set_anim_script(plyr_anim_pdata, my_stance(), c.mode);
            hi = plyr_anim_pdata->cur.hi_frame;
            plyr_anim_pdata->cur.rate = c.rate;
            const u32 t0 = game_tick_ctr;
            ani_to_frame_x(hi + 50.0f);
            ticks = game_tick_ctr - t0;
            end = plyr_anim_pdata->cur.frame;
            g_calls = 0;
            // The first stepper left the frame at the end, so it is rewound to let the calling
            // stepper walk the whole animation too.
            plyr_anim_pdata->cur.frame = 0.0f;
            ani_to_frame_x_call(count_call, hi + 50.0f);
            calls = g_calls;
        }, 200);
        EXPECT_EQ(done, c.ends);
        if (c.ends) {
            // The bounds leave a little room because holding and wrapping need not end on the same
            // tick. With a high frame of 20 at most 22 ticks and 22 calls are accepted, far below
            // the 70 that the target itself would need.
            EXPECT_LE(ticks, u32(hi) + 2u);
            EXPECT_LE(end, hi + 1.0f);
            EXPECT_LE(calls, u32(hi) + 2u);
        }
    }
    // The case with rate 0 leaves player 1 waiting inside its stepper, in a body that refers to
    // locals of the finished loop. Handing the process to the control code makes sure that body is
    // never resumed.
    xfer_proc(p1_proc, p_joy_start);
}

// At rate 2 the last step is taken only if it stays within the high frame. With a high frame of
// 15, for example, the stepper would end on 14, since 16 lies beyond it.
TEST_F(MovePrimitives, AniToEndStopsOnTheLastFrameNotBeyondTheHighFrame) {
    fight();
    f32 hi = 0.0f, end = 0.0f;
    u32 ticks = 0;
    ASSERT_TRUE(in_p1([&] {
        init_ground_move_no_aniproc();
        set_anim_script(plyr_anim_pdata, my_stance(), ANIM_MODE_HOLD);
        hi = plyr_anim_pdata->cur.hi_frame;
        const u32 t0 = game_tick_ctr;
        slow_ani_end(2.0f);
        ticks = game_tick_ctr - t0;
        end = plyr_anim_pdata->cur.frame;
    }, 400));
    EXPECT_LE(end, hi);
    EXPECT_GT(end + 2.0f, hi);
    // One tick passes per 2 frames, so frame 14 means 7 ticks. Adding 0.5 before the cast rounds
    // to the nearest whole number, so a small float error can't lose a tick.
    EXPECT_EQ(ticks, u32(end / 2.0f + 0.5f));
}

// Without look-ahead: steps until the frame has passed the target, on the player of the running
// animation process.
f32 g_aniproc_end = 0.0f;
u32 g_aniproc_ticks = 0;
bool g_aniproc_done = false;
// Runs as the code of the animation process itself, so it works on anim_pdata and not on
// plyr_anim_pdata. It reports through globals because, as plain process code, it has no captures.
f32 p_aniproc_steps() {
    anim_pdata->cur.frame = 0.0f;
    anim_pdata->cur.rate = 0.5f;
    const u32 t0 = game_tick_ctr;
    ani_to_frame_x_aniproc(3.0f);
    g_aniproc_ticks = game_tick_ctr - t0;
    g_aniproc_end = anim_pdata->cur.frame;
    g_aniproc_done = true;
    for (;;) qxproc_sleep(1.0f);
}

TEST_F(MovePrimitives, AniprocStepperHasNoLookAhead) {
    fight();
    ASSERT_TRUE(in_p1([] {
        set_anim_script(plyr_anim_pdata, my_stance(), ANIM_MODE_HOLD);
        g_aniproc_done = false;
        // The transfer is made from player 1's process, where plyr_anim_proc refers to his
        // animation process.
        xfer_proc(plyr_anim_proc, p_aniproc_steps);
    }));
    // in_p1 returns as soon as the transfer has been made, so the end of the stepping needs a flag
    // and a wait of its own.
    ASSERT_TRUE(run_until([] { return g_aniproc_done; }, 100));
    EXPECT_EQ(g_aniproc_ticks, 7u);
    EXPECT_FLOAT_EQ(g_aniproc_end, 3.5f);
    // p_aniproc_steps never returns, so the animation process has to be given p_animate again to
    // play animations.
    ASSERT_TRUE(in_p1([] { xfer_proc(plyr_anim_proc, p_animate); }));
}

// ---- States and queries.

TEST_F(MovePrimitives, StateWordAndTheCodeTable) {
    // The codes are distinct 16-bit words; the classes the queries use are made of table codes.
    std::set<u32> seen;
    for (u32 i = 0; i < num_fighter_state_codes; ++i) {
        EXPECT_LE(fighter_state_codes[i], 0xFFFFu);
        EXPECT_TRUE(seen.insert(fighter_state_codes[i]).second) << std::hex << fighter_state_codes[i];
    }
    EXPECT_EQ(num_fighter_state_codes, 67u);
    // The classes are bit masks over the code, so a code belongs to a class when it shares any bit
    // with the mask. A new blocking, attacking or locked code needs the matching bit or the
    // queries will miss it.
    for (u32 code : {ST_DUCK_BLOCK, ST_TO_DUCK_BLOCK, ST_BLOCK, ST_BLOCK_STEP_3, ST_BLOCK_HELD})
        EXPECT_TRUE(code & STATE_BLOCKING);
    for (u32 code : {ST_ATTACK, ST_JUMP_ATTACK, ST_ARM_BLADE_SLICE}) EXPECT_TRUE(code & STATE_ATTACKING);
    for (u32 code : {ST_FROZEN, ST_HELD_VICTIM, ST_SPEAR_THROW, ST_EYE_LASER_END}) EXPECT_TRUE(code & STATE_LOCKED);

    fight();
    u32 prev = 1, sec = 1;
    ASSERT_TRUE(in_p1([&] {
        // Each state change moves the old code into previous_state. After special move, attack and
        // normal, the previous code is therefore first the special move and then the attack. Only
        // the last change, to a code of zero, clears the secondary state.
        set_my_state(ST_SPECIAL_MOVE);
        set_my_secondary_state(SEC_SPIN);
        set_my_state(ST_ATTACK);
        sec = plyr_pdata->secondary_state; // kept by a nonzero code
        prev = plyr_pdata->previous_state;
        set_my_state(ST_NORMAL);
    }));
    EXPECT_EQ(sec, SEC_SPIN);
    EXPECT_EQ(prev, ST_SPECIAL_MOVE);
    EXPECT_EQ(p1_pdata->state, ST_NORMAL);
    EXPECT_EQ(p1_pdata->previous_state, ST_ATTACK);
    EXPECT_EQ(p1_pdata->secondary_state, 0u);
}

TEST_F(MovePrimitives, DeadlinesRoundTheScaledTicks) {
    fight();
    // The deadline is n divided by the game speed, rounded to the nearest tick: 30 / 1.2 gives 25,
    // and 1 / 1.2 = 0.83 still gives 1, so a one-tick lock does not vanish at the higher speed.
    struct { f32 speed; s32 n; u32 ticks; } cases[] = {{1.0f, 30, 30}, {1.2f, 30, 25}, {1.2f, 1, 1}, {1.2f, 0, 0}};
    for (const auto& c : cases) {
        u32 joy = 0, block = 0, attacks = 0, now = 0;
        ASSERT_TRUE(in_p1([&] {
            game_speed = c.speed;
            inverse_game_speed = 1.0f / c.speed;
            // Read in the same pass as the three calls, with no sleep between, so that deadline
            // minus now is exactly the length in ticks.
            now = game_tick_ctr;
            disable_joy_temp(c.n);
            disable_blocking_temp(c.n);
            disable_my_attacks(c.n);
            joy = plyr_pdata->joy_disabled_until;
            block = plyr_pdata->block_disabled_until;
            attacks = plyr_pdata->attacks_disabled_until;
        }));
        EXPECT_EQ(joy - now, c.ticks) << c.speed << " " << c.n;
        EXPECT_EQ(block, joy);
        EXPECT_EQ(attacks, joy);
    }
}

TEST_F(MovePrimitives, BlockingQueries) {
    fight();
    // One fighter set-up with the expected answers. The rows show two separate rules: a human
    // blocks by holding the button on the ground with blocking allowed, while a computer fighter
    // blocks by its state alone, whatever the pad or its height in the air.
    struct block_case {
        const char* name;
        u32 computer;
        u32 state;
        bool hold_block, hold_down, airborne;
        s32 disabled_for; // ticks from now of block_disabled_until; 0 none
        u32 locked;
        s32 blocking, duck_blocking;
    };
    const block_case cases[] = {
        {"human holding block", 0, ST_NORMAL, true, false, false, 0, 0, 1, 0},
        {"human not holding", 0, ST_NORMAL, false, false, false, 0, 0, 0, 0},
        {"human in mid-air", 0, ST_NORMAL, true, false, true, 0, 0, 0, 0},
        {"block disabled one tick ahead", 0, ST_NORMAL, true, false, false, 1, 0, 0, 0},
        {"block disabled until now", 0, ST_NORMAL, true, false, false, -1, 0, 1, 0},
        {"block locked", 0, ST_NORMAL, true, false, false, 0, 1, 0, 0},
        {"human duck block", 0, ST_NORMAL, true, true, false, 0, 0, 1, 1},
        {"human in an airborne reaction", 0, ST_AIR_REACTION, true, true, false, 0, 0, 0, 0},
        {"computer in 0x0A00", 1, ST_BLOCK, false, false, false, 0, 0, 1, 0},
        {"computer in 0x0900", 1, ST_DUCK_BLOCK, false, false, true, 0, 0, 1, 1},
        {"computer in 0x1200 holding block", 1, ST_ATTACK, true, false, false, 0, 0, 0, 0},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.name);
        s32 me = -1, duck = -1, him = -1, his_duck = -1;
        ASSERT_TRUE(in_p1([&] {
            qxpdata_plyr* r = plyr_pdata;
            r->computer_controlled = c.computer;
            r->state = c.state;
            r->block_locked = c.locked;
            r->block_disabled = 0;
            // The sign selects the deadline: positive is that many ticks ahead, negative is
            // exactly the current tick, and 0 is no deadline. A deadline equal to the current tick
            // has already run out, so that row expects a block.
            r->block_disabled_until = c.disabled_for > 0 ? game_tick_ctr + u32(c.disabled_for)
                                      : c.disabled_for < 0 ? game_tick_ctr : 0;
            plyr_obj->vel.y = c.airborne ? 0.1f : 0.0f;
            plyr_obj->gravity = c.airborne ? -0.01f : 0.0f;
            // The pad word is built from the masks in pad1_array, so the case holds the right
            // buttons whatever bits they are mapped to.
            pad1_current = (c.hold_block ? pad1_array[SW_R2].mask : 0) | (c.hold_down ? pad1_array[SW_LDN].mask : 0);
            me = am_i_blocking();
            duck = am_i_duck_blocking();
            {
                // The braces end the guard's life before the clean-up below, so the clean-up works
                // with player 1's own context again.
                his_context_guard as_him; // the same record asked as the opponent
                him = is_he_blocking();
                his_duck = is_he_duck_blocking();
            }
            // The made-up state is undone before the body ends and without a sleep, so other
            // processes never run while it is in place.
            r->computer_controlled = 0;
            r->state = 0;
            r->block_locked = 0;
            plyr_obj->vel.y = 0.0f;
            plyr_obj->gravity = 0.0f;
            pad1_current = 0;
        }));
        EXPECT_EQ(me, c.blocking);
        EXPECT_EQ(duck, c.duck_blocking);
        if (c.state != ST_AIR_REACTION) {
            EXPECT_EQ(him, c.blocking);
            EXPECT_EQ(his_duck, c.duck_blocking);
        }
    }
}

TEST_F(MovePrimitives, ThrowsAreNotBlockedByALowOpponent) {
    fight();
    struct { u32 state; s32 blocked; } cases[] = {
        {ST_BLOCK, 1}, {ST_TO_DUCK_BLOCK, 0}, {ST_DUCK_BLOCK, 0}, {ST_NORMAL, 0}};
    for (const auto& c : cases) {
        s32 r = -1;
        // Player 2 is a computer fighter in the state only while player 1 asks. Left so across
        // passes, his watcher would drive a drone that was never started (a zeroed record, no
        // level, free flying kicks), with draws from a generator seeded by the start-up's time.
        ASSERT_TRUE(in_p1([&] {
            const u32 keep = p2_pdata->state;
            p2_pdata->computer_controlled = 1;
            p2_pdata->state = c.state;
            r = is_he_blocking_throw();
            p2_pdata->computer_controlled = 0;
            p2_pdata->state = keep;
        }));
        EXPECT_EQ(r, c.blocked) << std::hex << c.state;
        // Outside a player's process the plyr_ globals are null. Test code between passes
        // therefore has to use p1_pdata and p1_obj.
        EXPECT_EQ(plyr_pdata, nullptr);
    }
}

TEST_F(MovePrimitives, SidesMirroringAndFighterIds) {
    fight();
    s32 left = -1, flipped = -1, chest = -1, turned = -1, his_flipped = -1, big = -1;
    f32 pick = 0.0f;
    ASSERT_TRUE(in_p1([&] {
        left = am_i_on_the_left();
        // Mirroring is the object flag XOR the animation bit: both set is not mirrored.
        plyr_obj->state_flags |= QXOBJ_MIRRORED;
        plyr_anim_pdata->cur.flags |= ANIM_MIRRORED;
        const s32 both = am_i_flipped();
        plyr_anim_pdata->cur.flags &= ~ANIM_MIRRORED;
        flipped = am_i_flipped();
        chest = is_my_chest_to_screen();
        turned = am_i_flipped_or_turned();
        // Asked while player 1 is flipped, so the second value is picked.
        pick = fpick_a_float(1.0f, 2.0f);
        // The object flag is cleared before the question about the opponent, so player 1's forced
        // mirroring is gone from here on.
        plyr_obj->state_flags &= u8(~QXOBJ_MIRRORED);
        his_flipped = is_he_flipped();
        big = am_i_a_big_character();
        EXPECT_EQ(both, 0);
    }));
    // Player 1 stands on the screen's left of the fight camera (the camera's right axis).
    const RwV3d& c = camera_obj->pos;
    // The sign of this cross product in the ground plane tells which fighter is on which side as
    // seen from the camera. With player 1 at (1, 5) and player 2 at (-1, 5) relative to the
    // camera, it is -1 x 5 - 1 x 5 = -10, and negative means that player 1 is on the left.
    const f32 e = (p2_obj->pos.x - c.x) * (p1_obj->pos.z - c.z) - (p1_obj->pos.x - c.x) * (p2_obj->pos.z - c.z);
    EXPECT_EQ(left, e < 0.0f ? 1 : 0);
    EXPECT_EQ(flipped, 1);
    EXPECT_EQ(chest, left ? 0 : 1);
    EXPECT_EQ(turned, (e > 0.0f) ? 0 : 1);
    EXPECT_EQ(pick, 2.0f);
    const bool p2_mirrored = (p2_obj->state_flags & QXOBJ_MIRRORED) != 0;
    // The inequality binds tighter than the conditional, so this reads as the XOR of object flag
    // and animation bit, turned into 1 or 0.
    EXPECT_EQ(his_flipped, p2_mirrored != ((body_player(p2_pdata)->cur.flags & ANIM_MIRRORED) != 0) ? 1 : 0);
    EXPECT_EQ(big, 1); // fighter 0

    const std::set<s32> bigs = {0, 1, 7, 10, 12, 19, 20, 21};
    const s32 keep = p1_pdata->fighter_id;
    for (s32 id = 0; id < 24; ++id) {
        s32 b = -1, weapon = -1;
        // Only the id in the record changes; the rig on screen stays that of the loaded fighter.
        // Both fields are put back after the loop, since other code picks its behaviour by the id.
        p1_pdata->fighter_id = id;
        p1_pdata->active_style_slot = 2;
        ASSERT_TRUE(in_p1([&] { b = am_i_a_big_character(); weapon = should_i_weapon_block(); }));
        EXPECT_EQ(b, bigs.count(id) ? 1 : 0) << id;
        EXPECT_EQ(weapon, id == 18 || id == 22 || id == 23 ? 0 : 1) << id;
    }
    p1_pdata->fighter_id = keep;
    p1_pdata->active_style_slot = -1;
}

TEST_F(MovePrimitives, RotateTowardsHimTurnsAroundOnlyAbove2_7) {
    fight();
    // The limit applies to the size of the error and excludes 2.7 itself: 2.7 is rotated plainly,
    // while 2.71 and -2.75 use the turnaround.
    struct { f32 off; bool turnaround; } cases[] = {{2.7f, false}, {2.71f, true}, {0.3f, false}, {-2.75f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off);
        f32 t = 0.0f, yaw = 0.0f;
        u32 ticks = 0;
        bool saw_turning = false;
        bool mirrored_changed = false;
        ASSERT_TRUE(in_p1([&] {
            init_ground_move_no_aniproc();
            set_anim_script(plyr_anim_pdata, my_stance(), ANIM_MODE_LOOP);
            plyr_obj->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
            // Error plus current yaw is the absolute bearing to the opponent. Setting the yaw to
            // that bearing minus off then gives an error of exactly the case's size and sign.
            t = get_my_angle_y_error() + plyr_obj->ang.y;
            plyr_obj->ang.y = t - c.off;
            const bool m0 = (plyr_obj->state_flags & QXOBJ_MIRRORED) != 0;
            const u32 t0 = game_tick_ctr;
            rotate_towards_him(0.2f);
            ticks = game_tick_ctr - t0;
            // The state is back to 0 when the call returns, so the turnaround shows only in
            // previous_state. It is cleared at the end of the body so that the next case can't see
            // this one's turn.
            saw_turning = plyr_pdata->previous_state == ST_TURNING;
            yaw = plyr_obj->ang.y;
            mirrored_changed = ((plyr_obj->state_flags & QXOBJ_MIRRORED) != 0) != m0;
            // Undoes the mirroring left by a turnaround, so each case starts from the same side.
            if (mirrored_changed) toggle_obj_and_ani_flips(plyr_anim_pdata);
            plyr_pdata->previous_state = 0;
        }, 300));
        EXPECT_EQ(saw_turning, c.turnaround);
        EXPECT_EQ(mirrored_changed, c.turnaround); // fighter 0 toggles its mirroring
        EXPECT_NEAR(ang_sub_ang(yaw, t), 0.0f, 1e-5f) << "ends facing the bearing taken at the start";
        if (!c.turnaround) {
            // One tick fewer than the number of steps: an error of 0.3 at 0.2 a step takes two
            // steps but only one tick. Turnarounds are left out because they also play an
            // animation.
            EXPECT_EQ(ticks, u32(std::ceil(std::fabs(c.off) / 0.2f)) - 1u);
        }
        EXPECT_EQ(p1_pdata->state, 0u);
    }
}

TEST_F(MovePrimitives, RotateTowardsAPosition) {
    fight();

    for (f32 off : {1.0f, 3.0f}) {
        SCOPED_TRACE(off);
        f32 t = 0.0f, yaw = 0.0f;
        bool turned = false;
        ASSERT_TRUE(in_p1([&] {
            init_ground_move();
            plyr_obj->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
            // The spot is 1 away on both x and z, so its bearing depends only on those equal
            // offsets and not on where the fighter stands.
            const RwV3d spot = {plyr_obj->pos.x + 1.0f, 0.0f, plyr_obj->pos.z + 1.0f};
            t = gxMathArcTanYX(1.0f, 1.0f); // the game's bearing, as the turn measures it
            plyr_obj->ang.y = t - off;
            rotate_towards_position(&spot, 0.25f);
            turned = plyr_pdata->previous_state == ST_TURNING;
            yaw = plyr_obj->ang.y;
            plyr_pdata->previous_state = 0;
        }, 400));
        EXPECT_EQ(turned, off > 2.7f);
        // The tolerance is wider than in the turn towards the opponent, where the bearing comes
        // from the game's own error query.
        EXPECT_NEAR(ang_sub_ang(yaw, t), 0.0f, 2e-3f);
        EXPECT_EQ(p1_pdata->state, 0u);
    }
}

TEST_F(MovePrimitives, NudgeAndFacing) {
    fight();
    f32 t = 0.0f, after_small = 0.0f, after_big = 0.0f, faced = 0.0f;
    ASSERT_TRUE(in_p1([&] {
        plyr_obj->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
        t = get_my_angle_y_error() + plyr_obj->ang.y;
        // An error of 0.05 lies within the 0.1 limit, so the nudge lands exactly on the bearing.
        // The later error of 1.0 is larger and is reduced by just 0.1, to t + 0.9, while
        // face_opponent_now takes up the whole error at once.
        plyr_obj->ang.y = t - 0.05f;
        nudge_towards_him(0.1f);
        after_small = plyr_obj->ang.y;
        plyr_obj->ang.y = t + 1.0f;
        nudge_towards_him(0.1f);
        after_big = plyr_obj->ang.y;
        plyr_obj->ang.y = 0.5f;
        face_opponent_now();
        faced = plyr_obj->ang.y;
    }));
    EXPECT_FLOAT_EQ(after_small, t);
    EXPECT_FLOAT_EQ(after_big, t + 0.9f);
    EXPECT_FLOAT_EQ(faced, t);
}

TEST_F(MovePrimitives, MoveSetUpFlagsAndProcesses) {
    fight();
    u8 place = 0, motion = 0, state = 0;
    f32 rate = 0.0f, weight = 0.0f, grav = 0.0f;
    qxproc_code anim_code = nullptr;
    u32 contact = 1;
    ASSERT_TRUE(in_p1([&] {
        // The fields are made dirty first, because a set-up that cleared nothing would otherwise
        // pass unnoticed.
        plyr_pdata->contact_result = 1;
        plyr_pdata->dodging = 1;
        plyr_anim_pdata->cur.rate = 0.3f;
        plyr_obj->state_flags |= FOBJ_OBSTACLE_EXEMPT;
        init_air_move_no_aniproc();
        place = plyr_obj->placement_flags;
        motion = plyr_obj->motion_flags;
        state = plyr_obj->state_flags;
        rate = plyr_anim_pdata->cur.rate;
        weight = plyr_anim_pdata->cur.obj_move_weight;
        anim_code = plyr_anim_proc->code;
        contact = plyr_pdata->contact_result + plyr_pdata->dodging;
    }));
    EXPECT_TRUE(motion & QXOBJ_GRAVITY);
    EXPECT_FALSE(place & QXOBJ_GROUND_PULL);
    EXPECT_TRUE(place & QXOBJ_GROUNDING);
    EXPECT_FALSE(state & FOBJ_OBSTACLE_EXEMPT);
    EXPECT_EQ(rate, 0.3f) << "the air move keeps the rate";
    EXPECT_EQ(weight, 1.0f);
    EXPECT_EQ(anim_code, &p_anim_idle);
    EXPECT_EQ(contact, 0u);

    ASSERT_TRUE(in_p1([&] {
        plyr_obj->vel = {0.1f, 0.2f, 0.3f};
        plyr_obj->gravity = -0.01f;
        init_3d_move();
        place = plyr_obj->placement_flags;
        motion = plyr_obj->motion_flags;
        // One sum checks four fields. No selection of 0.1, 0.2, 0.3 and -0.01 adds up to zero, so
        // a single value left uncleared shows.
        grav = plyr_obj->gravity + plyr_obj->vel.x + plyr_obj->vel.y + plyr_obj->vel.z;
        rate = plyr_anim_pdata->cur.rate;
        // Called after the flags of the 3D move have been saved, so place and motion describe that
        // move and state describes the still move.
        init_still_move();
        state = plyr_obj->state_flags;
        // The set-up moves left the animation process idle; giving it p_animate lets it play
        // animations again.
        xfer_proc(plyr_anim_proc, p_animate);
    }));
    EXPECT_FALSE(motion & QXOBJ_GRAVITY);
    EXPECT_TRUE(place & QXOBJ_GROUND_PULL);
    EXPECT_TRUE(place & QXOBJ_GROUNDING);
    EXPECT_FALSE(place & FOBJ_TIGHTROPE);
    EXPECT_TRUE(place & FOBJ_FACE_OPPONENT);
    EXPECT_EQ(grav, 0.0f);
    EXPECT_EQ(rate, 1.0f);
    EXPECT_TRUE(state & FOBJ_OBSTACLE_EXEMPT);
}

TEST_F(MovePrimitives, ComboMessageNeedsThreeHitsOrMoreThan15Percent) {
    fight();
    // Two hits need more than 0.15 damage, and 0.15 itself is not enough. Three hits show the
    // message at any damage tried here, while a single hit shows none even at 0.5.
    struct { s32 hits; f32 damage; bool shown; s32 percent; } cases[] = {
        {2, 0.15f, false, 0}, {2, 0.16f, true, 16}, {3, 0.05f, true, 5}, {1, 0.5f, false, 0}};
    for (const auto& c : cases) {
        // Text from an earlier case may still be on screen and would be found in place of this
        // one's.
        destroy_qxprocs_pid(PID_DAMAGE_TEXT);
        const u32 reg0 = trial_trace.combo.count;
        ASSERT_TRUE(in_p1([&] {
            plyr_pdata->combo_hits = c.hits;
            plyr_pdata->combo_air_hits = 1;
            plyr_pdata->combo_damage = c.damage;
            check_for_combo_message();
        }));
        qxproc* text = find_qxproc_pid(PID_DAMAGE_TEXT);
        EXPECT_EQ(text != nullptr, c.shown) << c.hits << " " << c.damage;
        if (c.shown && text) {
            // The two lines of player 1's combo: the hits, then the damage line.
            const auto* d = reinterpret_cast<const damage_text_pdata*>(pdata_of_proc(text));
            EXPECT_EQ(d->player, 1);
            // Both lines run under the same process id and the search returns one process, so
            // either text is accepted.
            EXPECT_TRUE(std::string(d->text) == std::to_string(c.hits) + " HITS" ||
                        std::string(d->text) == std::to_string(c.percent) + "% DAMAGE")
                << d->text;
        }
        // The count is compared with its earlier value because it runs on across cases. The
        // registration and the reset of the combo fields do not depend on whether a message is
        // shown.
        EXPECT_EQ(trial_trace.combo.count - reg0, 1u) << "registered in every case";
        EXPECT_EQ(trial_trace.combo.hits, c.hits);
        EXPECT_EQ(p1_pdata->combo_hits + p1_pdata->combo_air_hits, 0);
        EXPECT_EQ(p1_pdata->combo_damage, 0.0f);
    }
}

TEST_F(MovePrimitives, RandomFartDrawsOnlyForFighter20) {
    fight();
    const s32 keep = p1_pdata->fighter_id;
    for (s32 id : {0, 19, 21}) {
        p1_pdata->fighter_id = id;
        s32 r = -1, drew = -1;
        ASSERT_TRUE(in_p1([&] {
            // mti is the generator's position in its state table, so an unchanged value means that
            // no number was drawn. An extra draw for other fighters would shift every later random
            // result.
            const s32 before = mti;
            r = random_fart(1, 77);
            drew = mti != before;
        }));
        EXPECT_EQ(r, 0);
        EXPECT_EQ(drew, 0) << "no number drawn for fighter " << id;
    }
    p1_pdata->fighter_id = 20;
    s32 r = -1;
    fighttest::sounds().clear();
    ASSERT_TRUE(in_p1([&] { r = random_fart(1, 77); })); // randu0(1) is always 0
    EXPECT_EQ(r, 1);
    EXPECT_EQ(fighttest::count_of(77), 1);
    p1_pdata->fighter_id = keep;
}

TEST_F(MovePrimitives, FallToFrameGroundsAndShakesTheCamera) {
    fight();
    fighttest::sounds().clear();
    bool shaking = false;
    ASSERT_TRUE(in_p1([&] {
        init_ground_move_no_aniproc();
        set_anim_script(plyr_anim_pdata, my_stance(), ANIM_MODE_HOLD);
        // Grounding is switched off first, so finding it set afterwards proves that the fall
        // stepper turned it on.
        plyr_obj->placement_flags &= u8(~QXOBJ_GROUNDING);
        ani_to_fall_to_frame(0x123, 2.0f, 4.0f);
        // Looked up inside the body, in the pass where the stepper returns, because the shake
        // process may have ended by the time in_p1 does.
        shaking = find_qxproc_pid(0x1007) != nullptr;
        xfer_proc(plyr_anim_proc, p_animate);
    }));
    EXPECT_TRUE(p1_obj->placement_flags & QXOBJ_GROUNDING);
    EXPECT_EQ(fighttest::count_of(0x123), 1);
    EXPECT_TRUE(shaking);
}

// ---- A native move in the fight.

struct trace_row {
    u32 tick;
    u32 state;
    f32 frame;
    const void* anim;
};

// Chosen by the test before the transfer; p_test_move is plain process code and reads it from
// here.
const qxa_hdr* g_move_anim = nullptr;

// A complete small move: set up, enter the attack state, blend in and play to the end, then blend
// back to the stance and hand the process to the control code. The state is set before the blend,
// so the first traced tick already shows the attack.
f32 p_test_move() {
    init_ground_move_no_aniproc();
    set_my_state(ST_ATTACK);
    blend_to_ani(g_move_anim, ANIM_MODE_HOLD, 0.25f);
    ani_to_end();
    blend_to_stance(0.2f);
    set_my_state(ST_NORMAL);
    jump_sleep(p_joy_start, 0.0f);
    return 1.0f;
}

TEST_F(MovePrimitives, ANativeMoveStepsItsAnimationInTheFightersProcess) {
    fight();
    // The move plays the crouch (entry 20), or else the first other style animation the disc
    // gives fighter 0.
    g_move_anim = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[20]);
    // The fallback skips empty entries and those equal to entry 0, so that the move's animation
    // can be told apart from it in the trace.
    for (u32 i = 1; i < PLYR_STYLE_ANIMS && !g_move_anim; ++i)
        if (p1_pdata->styles[0].anims[i] && p1_pdata->styles[0].anims[i] != p1_pdata->styles[0].anims[0])
            g_move_anim = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[i]);
    ASSERT_NE(g_move_anim, nullptr);

    // The bones' places in the object, for the pose change.
    auto pose = [] {
        std::vector<RwV3d> v;
        // Bones without an object matrix are left out, so two poses can be compared by index only
        // if they have the same number of entries, which is asserted before the comparison.
        for (s32 i = 0; i < p1_obj->num_bones; ++i)
            if (const RwMatrix* m = p1_obj->bones[i].objmat) v.push_back(m->pos);
        return v;
    };
    std::vector<u8> before, mid, after;
    int w = 0, h = 0;
    run(150); // the fight camera settles
    ASSERT_TRUE(grab_frame("move_stance", &before, &w, &h));
    const std::vector<RwV3d> stance_pose = pose();
    std::vector<RwV3d> mid_pose;

    std::vector<trace_row> trace;
    // The move is started directly and not through in_p1, since the trace needs a look at the
    // fighter after each pass.
    xfer_proc(p1_proc, p_test_move);
    bool grabbed_mid = false;
    run(400, [&](s32 tick) {
        qxpdata_anim* p = body_player(p1_pdata);
        trace.push_back({u32(tick), p1_pdata->state, p->cur.frame, p->cur.anim});
        // Takes the first tick at or past the middle of the move, for example frame 10 of 20. If
        // the grab fails, the flag stays false and the next tick tries again.
        if (!grabbed_mid && p->cur.anim == g_move_anim && p->cur.frame >= p->cur.hi_frame * 0.5f)
        {
            grabbed_mid = grab_frame("move_mid", &mid, &w, &h);
            mid_pose = pose();
        }
        // The run goes on while this is true, so it ends when the fighter is back in p_joy_loop,
        // or after 400 passes if he never gets there, which the assertion below catches.
        return p1_proc->code != p_joy_loop;
    });
    ASSERT_TRUE(grabbed_mid);
    ASSERT_EQ(p1_proc->code, &p_joy_loop) << "the move ends back in the control loop";
    run(30);
    ASSERT_TRUE(grab_frame("move_after", &after, &w, &h));

    for (const trace_row& r : trace)
        std::printf("tick %3u state %04X frame %6.2f %s\n", r.tick, r.state, r.frame,
                    r.anim == g_move_anim ? "move" : "stance");
    // Tick 1 starts the blend (frame 0), then one frame a tick while the state is 0x1200.
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(trace[0].state, ST_ATTACK);
    EXPECT_EQ(trace[0].frame, 0.0f);
    u32 steps = 0;
    // Stops at the first row with another animation, where the blend back to the stance has begun.
    for (size_t i = 1; i < trace.size() && trace[i].anim == g_move_anim; ++i) {
        EXPECT_EQ(trace[i].state, ST_ATTACK);
        EXPECT_FLOAT_EQ(trace[i].frame - trace[i - 1].frame, 1.0f) << "tick " << trace[i].tick;
        ++steps;
    }
    // The blend to the stance has made the move's animation the previous one, so its high frame is
    // read from prev. At one frame a tick a high frame of 12.5 would allow 12 whole steps.
    const f32 hi = body_player(p1_pdata)->prev.hi_frame;
    EXPECT_EQ(f32(steps), std::floor(hi));
    EXPECT_EQ(trace.back().state, ST_NORMAL);
    EXPECT_EQ(p1_pdata->previous_state, ST_ATTACK);

    // The pose changed: some bone moved a good way within the fighter object, and the picture
    // around the fighters changed with it.
    ASSERT_EQ(mid_pose.size(), stance_pose.size());
    // Keeps the largest distance moved by a single bone. The places are relative to the object, so
    // a fighter who merely slides over the ground adds nothing.
    f32 moved = 0.0f;
    for (size_t i = 0; i < mid_pose.size(); ++i) {
        RwV3d d;
        v3_sub_v3(&d, &mid_pose[i], &stance_pose[i]);
        moved = std::max(moved, length_v3(&d));
    }
    std::printf("largest bone move %.3f\n", moved);
    EXPECT_GT(moved, 0.15f);
    auto differ = [&](const std::vector<u8>& a, const std::vector<u8>& b) {
        size_t n = 0;
        // The buffers hold three bytes per pixel. The sum binds before the comparison, so each
        // pixel adds 1 when its three channel differences total more than 30: differences of 10,
        // 10 and 10 do not count, 11, 10 and 10 do.
        for (size_t i = 0; i + 2 < a.size(); i += 3)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
        return n;
    };
    std::printf("pixels changed %zu\n", differ(before, mid));
    EXPECT_GT(differ(before, mid), size_t(50));
}

} // namespace
