// A human fighter under the stick and buttons: the control loop, the stick handlers, the guard,
// the style change, the steps, dashes, jumps and jump attacks, traced tick by tick in real
// fights on scripted pads. Player 1 starts on the left, so right is toward the opponent.
#include "assets/qx_fileinfo.h"
#include "fight/joy.h"
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives.h"
#include "fight/moves.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "rig/qx_anim.h"
#include "sound/sound_tables.h"
#include "opponent/ai_hit_fx.h"
#include "tests/fight/FightFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using fighttest::FightFixture;

// Drives player 1 through scripted pad input in live fights and checks the state, process code,
// position, animation or sounds that follow. A test usually calls fight(), which returns once both
// fighters are in p_joy_loop, then pads() to load a script, then run(), run_until() or states() to
// let ticks pass. Many tests write fighter fields directly, such as the opponent's state or
// distance, to set up a situation without playing it out. The fighters, their processes and
// p1_state are globals shared by the cases of a test, so a case undoes its changes or waits for
// player 1 to stand in the loop again before the next begins. Two tests call the timing helpers
// block_impact_rate and jump_flight_ticks directly with numbers.
class Joy : public FightFixture {
  protected:
    // Waits for the loop on both sides because the round can be running while a fighter's process
    // is still in other code, where a press would not meet p_joy_loop. A failed assertion here
    // leaves this helper, not the calling test.
    void fight(s32 p1 = 0, s32 p2 = 1) {
        fighttest::fight_setup s;
        s.p1_fighter = p1;
        s.p2_fighter = p2;
        s.round_time = 99;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop && p2_proc->code == p_joy_loop; }, 300));
        run(2);
    }
    // Both ports from now on, frames counted from the next pass; port 1 stays idle unless named.
    void pads(const std::string& s) { ASSERT_TRUE(pad_test_set_script("0 1 -\n" + s)); }
    // Player 1's state after each of n passes.
    std::vector<u32> states(s32 n) {
        // Entry 0 is the state after the first pass, so positions in this vector line up with the
        // frame numbers of a script loaded just before.
        std::vector<u32> v;
        run(n, [&](s32) {
            v.push_back(p1_pdata->state);
            return true;
        });
        return v;
    }
    static bool seen(const std::vector<u32>& v, u32 state) {
        return std::find(v.begin(), v.end(), state) != v.end();
    }
    // Gives a position counted from 0, or -1 when the state never came up. Callers check for -1
    // before doing arithmetic with it.
    static s32 first(const std::vector<u32>& v, u32 state) {
        auto it = std::find(v.begin(), v.end(), state);
        return it == v.end() ? -1 : s32(it - v.begin());
    }
    static const qxa_hdr* shared(u32 n) { return static_cast<const qxa_hdr*>(shared_ani[n]); }
    // The animation record is the first entry on the data list of the body's animation process.
    // The result is null when the handle no longer resolves to a process.
    static qxpdata_anim* body(qxpdata_plyr* r) {
        auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
        return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
    }
    // Player 1's facing error toward player 2, radians in -pi..pi.
    static f32 p1_facing_error() {
        // The angle is measured from the z axis toward x, hence x as the first argument. The
        // remainder keeps a difference across the half turn small: a bearing of 3.0 with a facing
        // of -3.0 gives 6.0, which becomes about -0.28.
        const f32 b = std::atan2(p2_obj->pos.x - p1_obj->pos.x, p2_obj->pos.z - p1_obj->pos.z);
        return std::remainder(b - p1_obj->ang.y, 6.2831853f);
    }
    // Puts player 2 at a squared ground distance from player 1 along x.
    static void place_apart(f32 d2) {
        // The argument is squared, so 9.0 puts the fighters 3 units apart. Player 2 always lands
        // on the side of larger x, which keeps right as the direction toward him.
        p2_obj->pos.x = p1_obj->pos.x + std::sqrt(d2);
        p2_obj->pos.z = p1_obj->pos.z;
        p2_obj->motion_flags |= QXOBJ_POS_DIRTY;
    }
};

TEST_F(Joy, TwoAwayPressesTwelveTicksApartDashBackThirteenDoNot) {
    struct Case {
        s32 apart;
        bool dash;
    } cases[] = {{12, true}, {13, false}};
    fight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop && p1_pdata->state == 0; }, 400));
        run(45); // the dash lock of an earlier case runs out
        // For 12 the script presses on frames 0 and 12 and releases on 1 and 13. The release
        // matters, since the second press has to be a new one and not a held stick.
        pads("0 0 LEFT\n1 0 -\n" + std::to_string(c.apart) + " 0 LEFT\n" + std::to_string(c.apart + 1) +
             " 0 -\n");
        const auto v = states(60);
        EXPECT_EQ(seen(v, ST_DASH_BACK), c.dash);
        EXPECT_TRUE(seen(v, ST_STEP_BACK)) << "the first press steps back";
    }
}

TEST_F(Joy, ADownAndTowardPressBetweenClearsTheTimerButNotInScriptedInput) {
    struct Case {
        u32 player_state;
        // The two away presses are 8 ticks apart, inside the 12 that still dash, so a missing dash
        // can only come from the down and toward press on frame 4. Player state 4 is the
        // scripted-input case, where that press leaves the timer alone.
        bool dash;
    } cases[] = {{3, false}, {4, true}};
    fight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_state);
        ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop && p1_pdata->state == 0; }, 400));
        run(45);
        p1_state = c.player_state;
        pads("0 0 LEFT\n1 0 -\n4 0 DOWN+RIGHT\n5 0 -\n8 0 LEFT\n9 0 -\n");
        const auto v = states(50);
        // Back to 3 before the check, so the next case waits for the loop under ordinary pad
        // control.
        p1_state = 3;
        EXPECT_EQ(seen(v, ST_DASH_BACK), c.dash);
    }
}

TEST_F(Joy, ACrouchIsLowOnItsSixthTickOrItsSecondWhileAttacked) {
    struct Case {
        bool attacked;
        s32 tick;
    } cases[] = {{false, 6}, {true, 2}};
    fight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attacked);
        pads("0 0 -\n");
        ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop && p1_pdata->state == 0; }, 400));
        // Only the state field is written and no attack runs, so the crouch speeds up on the
        // opponent's state alone. It is set back below, before the fighter stands up.
        p2_pdata->state = c.attacked ? ST_ATTACK : ST_NORMAL;
        pads("0 0 DOWN+LEFT\n");
        const auto v = states(20);
        const s32 down = first(v, ST_CROUCHING);
        ASSERT_GE(down, 0);
        // Both ends count: with the crouch starting at entry 2 and low at entry 7, the result is 7
        // - 2 + 1 = 6.
        EXPECT_EQ(first(v, ST_CROUCHED) - down + 1, c.tick);
        p2_pdata->state = ST_NORMAL;
        pads("0 0 -\n");
        EXPECT_TRUE(run_until([] { return p1_pdata->state == ST_NORMAL && p1_proc->code == p_joy_loop; }, 60))
            << "letting go stands up through the move exit";
    }
}

TEST_F(Joy, ASideStepCloseToAnAttackDodgesOnceAndTheNextStepWithinFortyTicksDoesNot) {
    fight();
    place_apart(8.9f);
    p2_pdata->state = ST_ATTACK;
    fighttest::sounds().clear();
    pads("0 0 DOWN\n3 0 -\n");
    // Keeps the highest body animation rate seen while a side step is active, because a dodge
    // shows as a faster step and not as a state of its own.
    f32 top_rate = 0.0f;
    run(12, [&](s32) {
        if (p1_pdata->side_step_dir) top_rate = std::max(top_rate, body(p1_pdata)->cur.rate);
        return true;
    });
    EXPECT_FLOAT_EQ(top_rate, 1.75f);
    EXPECT_EQ(fighttest::count_of(0x1CA), 1) << "the dodge sound plays once";
    // The second step runs within the 40 ticks of the first's lock.
    pads("0 0 DOWN\n3 0 -\n");
    top_rate = 0.0f;
    // The first run took 12 ticks and this one takes 24, so the second step is watched up to tick
    // 36, inside the 40-tick lock. Player 2's state is not reset in between, which leaves the lock
    // as the difference between the two steps.
    run(24, [&](s32) {
        if (p1_pdata->side_step_dir) top_rate = std::max(top_rate, body(p1_pdata)->cur.rate);
        return true;
    });
    EXPECT_FLOAT_EQ(top_rate, 0.65f) << "no dodge: the step stays at its own rate";
    EXPECT_EQ(fighttest::count_of(0x1CA), 1);
}

TEST_F(Joy, HoldingDownSideWalksUntilDownLeftEndsItInACrouch) {
    fight();
    pads("0 0 DOWN\n60 0 DOWN+LEFT\n");
    const auto v = states(80);
    const s32 walk = first(v, ST_SIDE_STEP);
    ASSERT_GE(walk, 0);
    // Starting before entry 40 guarantees that the loop below checks at least 20 ticks of unbroken
    // walking. It stops at entry 58, just short of the stick change on frame 60.
    EXPECT_LT(walk, 40);
    for (s32 t = walk; t < 59; ++t)
        EXPECT_EQ(v[size_t(t)], ST_SIDE_STEP) << t;
    EXPECT_TRUE(seen(std::vector<u32>(v.begin() + 60, v.end()), ST_CROUCHING));
}

// Holds the fighter still, so that only the press handlers move it on.
f32 stand_still() {
    return 1.0f;
}

TEST_F(Joy, StickPressHandlers) {
    // Masks of player 1's own up, right and down switches, used to build the held switches of
    // scripted input.
    const u32 up = pad1_array[SW_LUP].mask, right = pad1_array[SW_LRT].mask, down = pad1_array[SW_LDN].mask;
    struct Case {
        const char* name;
        u32 player_state;
        const char* script;
        u32 simulated; // held switches of scripted input
        qxproc_code expect;
    } cases[] = {
        {"up held, then right pressed: the right handler jumps", 3, "0 0 UP\n3 0 UP+RIGHT\n", 0, x_angle_jump_right},
        {"up, right and left together: the left jump wins", 3, "0 0 UP+RIGHT+LEFT\n", 0, x_angle_jump_left},
        {"down with right: the down handler crouches", 3, "0 0 DOWN+RIGHT\n", 0, joy_duck_loop},
        {"scripted input: the right handler acts", 4, "3 0 RIGHT\n", up | right, x_angle_jump_right},
        {"scripted input: the down handler does not", 4, "3 0 DOWN\n", down | right, stand_still},
    };
    fight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pads("0 0 -\n");
        run(2);
        // With the control loop replaced, the process code changes only if a press handler
        // transfers it. The last case relies on this by expecting stand_still to be there still.
        xfer_proc(p1_proc, stand_still);
        run(1);
        p1_state = c.player_state;
        // In the scripted cases the pad presses a single direction and this mask supplies the held
        // ones. The pad never presses up in the fourth case, so its jump depends on the simulated
        // up.
        journey_data.sim_switches[0] = c.simulated;
        pads(c.script);
        run(5);
        EXPECT_EQ(p1_proc->code, c.expect);
        p1_state = 3;
        journey_data.sim_switches[0] = 0;
        pads("0 0 -\n");
        // The handlers leave the fighter in a jump, a crouch or stand_still, so he re-enters
        // through p_joy_entry and must be standing in the loop before the next case.
        xfer_proc(p1_proc, p_joy_entry);
        ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop && p1_pdata->state == 0; }, 200));
    }
}

TEST_F(Joy, FacingAwayBeyondTwoPointSevenTurnsInsteadOfStepping) {
    fight();
    // Turns him almost fully round, since half a turn is about 3.14. The error is then past the
    // 2.7 limit and the toward press has to turn him first.
    p1_obj->ang.y += 3.0f;
    p1_obj->motion_flags |= QXOBJ_ANG_DIRTY;
    pads("0 0 RIGHT\n2 0 -\n");
    const auto v = states(40);
    EXPECT_FALSE(seen(v, ST_STEP_FORWARD));
    EXPECT_LT(std::fabs(p1_facing_error()), 0.5f);
}

TEST_F(Joy, TheStandingGuardCyclesThroughFourBlockedHitsAndTheFifthStartsAgain) {
    fight();
    pads("0 0 R\n");
    ASSERT_TRUE(run_until([] { return p1_pdata->state == ST_BLOCK && p1_proc->code == j_block_loop; }, 60));
    const u32 expect[] = {ST_BLOCK_STEP_1, ST_BLOCK_STEP_2, ST_BLOCK_STEP_3, ST_BLOCK, ST_BLOCK_STEP_1};
    const s32 row = p1_pdata->blocked_in_a_row;
    for (u32 e : expect) {
        // A raised counter and a landing tick 8 ticks ahead are enough to make the guard take a
        // hit, with no real attack by player 2. The 24 ticks below cover the landing and the
        // guard's motion after it.
        p2_pdata->attack_counter += 1;
        p2_pdata->attack_land_tick = exec_tick_ctr + 8;
        run(24);
        EXPECT_EQ(p1_pdata->state, e);
    }
    // The count of blocked hits keeps rising while the guard states repeat after four, so after
    // five hits it is 5 higher although the state is back at the first step.
    EXPECT_EQ(p1_pdata->blocked_in_a_row, row + 5);
    pads("0 0 -\n");
    EXPECT_TRUE(run_until([] { return p1_pdata->state == ST_NORMAL && p1_proc->code == p_joy_loop; }, 60));
}

TEST_F(Joy, LettingGoOfDownInTheCrouchGuardRisesIntoTheStandingGuard) {
    fight();
    pads("0 0 R+DOWN\n40 0 R\n");
    // The first 40 entries belong to the crouch guard. From frame 40 only the guard button is
    // held, and the last 30 ticks are there for the rise.
    const auto v = states(70);
    EXPECT_TRUE(seen(std::vector<u32>(v.begin(), v.begin() + 40), ST_DUCK_BLOCK));
    EXPECT_EQ(v.back(), ST_BLOCK);
    EXPECT_EQ(p1_proc->code, j_block_loop);
}

TEST_F(Joy, TheImpactRateIsPositiveWhenTheAttackLandsNowOrLanded) {
    struct Case {
        f32 frame, hi;
        u32 land, now;
        f32 rate;
    } cases[] = {
        {0, 10, 120, 100, 0.5f}, // 10 frames in 20 ticks
        {0, 10, 105, 100, 1.0f}, // capped
        {0, 10, 100, 100, 1.0f}, // lands now: no division by 0
        {0, 10, 90, 100, 1.0f},  // landed: not a huge unsigned divisor
        {0, 10, 5, 0xFFFFFFF0u, 0.47619048f}, // ahead across the counter's wrap
    };
    // The rate is the frames left divided by the ticks left, at most 1. For the wrapped counter, 5
    // - 0xFFFFFFF0 is 21 in unsigned arithmetic, so 10 frames give 10 / 21 = 0.476. A landing tick
    // at or behind the present gives 1.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(block_impact_rate(c.frame, c.hi, c.land, c.now), c.rate) << c.land << " " << c.now;
}

// Without a weapon, fighter 0 skips slot 2 and goes from 1 back to 0, while fighters 18, 22 and 23
// enter slot 2 empty-handed. Slot -1 moves on to 0.
TEST_F(Joy, TheSlotAdvanceFollowsTheWeaponRules) {
    struct Case {
        s32 fighter;
        s32 from;
        bool weapon;
        s32 to;
    } cases[] = {
        {0, 1, false, 0}, {0, 1, true, 2}, {0, 2, true, 0}, {18, 1, false, 2},
        {22, 1, false, 2}, {23, 1, false, 2}, {5, -1, false, 0},
    };
    fight();
    qxpdata_plyr* r = p1_pdata;
    const s32 id = r->fighter_id;
    qxitem w1 = r->weapon1, w2 = r->weapon2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fighter * 10 + c.from);
        r->fighter_id = c.fighter;
        r->active_style_slot = c.from;
        // The rule needs a handle that resolves, so a fighter who has no weapon of his own borrows
        // his body object's handle. The second weapon is cleared so that the first alone decides.
        r->weapon1 = c.weapon ? (qxitem_get(&w1) ? w1 : p1_pdata->obj) : qxitem{};
        r->weapon2 = {};
        advance_active_moveset(r);
        EXPECT_EQ(r->active_style_slot, c.to);
        // The animation pointer has to move with the slot number, or the fighter would go on
        // playing moves of the previous style.
        EXPECT_EQ(r->style_anims, &r->styles[c.to]);
    }
    // The handles and the fighter number were overwritten on a live fighter, so they are put back
    // along with slot 0 before the fight ends.
    r->weapon1 = w1;
    r->weapon2 = w2;
    r->fighter_id = id;
    r->active_style_slot = 0;
    r->style_anims = &r->styles[0];
}

TEST_F(Joy, TheStyleButton) {
    fight();
    // Free: the style changes at once and the fighter blends into the new stance.
    fighttest::sounds().clear();
    pads("0 0 L\n1 0 -\n");
    run(3);
    EXPECT_EQ(p1_pdata->active_style_slot, 1);
    EXPECT_EQ(fighttest::count_of(0x1C4), 1);
    ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop; }, 60));
    // Frozen or attacking: nothing.
    for (auto block : {+[] { p1_pdata->plyr_flags |= PLYR_FLAG_FROZEN; }, +[] { p1_pdata->state = ST_ATTACK; }}) {
        block();
        const s32 slot = p1_pdata->active_style_slot;
        pads("0 0 L\n1 0 -\n");
        run(3);
        EXPECT_EQ(p1_pdata->active_style_slot, slot);
        // Both blocks are lifted on every pass, whichever was set, so the frozen flag cannot be
        // what refuses the press in the attacking case.
        p1_pdata->plyr_flags &= u8(~PLYR_FLAG_FROZEN);
        p1_pdata->state = ST_NORMAL;
    }
    // Airborne: the slot changes in the press, the jump goes on without a blend.
    pads("0 0 UP+RIGHT\n1 0 -\n");
    ASSERT_TRUE(run_until([] { return p1_pdata->state == ST_JUMP_TOWARD_FLIGHT; }, 30));
    const s32 slot = p1_pdata->active_style_slot;
    pads("0 0 L\n1 0 -\n");
    run(2);
    // Compared with the old slot and not with a fixed number, because the next slot depends on the
    // fighter and his weapon.
    EXPECT_NE(p1_pdata->active_style_slot, slot);
    EXPECT_EQ(p1_pdata->state, ST_JUMP_TOWARD_FLIGHT) << "the jump was not restarted";
    ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop; }, 120));
}

TEST_F(Joy, WithAFinishingMoveTheStyleButtonOpensTheWindowAndASecondPressChangesTheStyle) {
    fight();
    f_galdreth_available = 1;
    const s32 slot = p1_pdata->active_style_slot;
    pads("0 0 L\n1 0 -\n");
    run(3);
    EXPECT_EQ(p1_pdata->state, ST_FINISH_WINDOW);
    EXPECT_EQ(p1_proc->code, x_advance_galdreth);
    EXPECT_EQ(p1_pdata->active_style_slot, slot) << "the first press keeps the style";
    const s32 left = p1_pdata->galdreth_window;
    // The lower bound leaves room for the ticks the window has already counted down during the
    // three passes above.
    EXPECT_GT(left, 470);
    EXPECT_LE(left, GALDRETH_WINDOW_TICKS);
    run(10);
    // The window loses exactly one per tick while nothing is pressed.
    EXPECT_EQ(p1_pdata->galdreth_window, left - 10);
    pads("0 0 L\n1 0 -\n");
    run(3);
    EXPECT_NE(p1_pdata->active_style_slot, slot);
    EXPECT_EQ(p1_pdata->galdreth_window, 0) << "the window closed";
    f_galdreth_available = 0;
    EXPECT_TRUE(run_until([] { return p1_proc->code == p_joy_loop; }, 60));
}


// A side switch flips this flag, so the tests compare it before and after a move and do not depend
// on which side the fighter started on.
bool mirrored(const qxobj* o) {
    return (o->state_flags & QXOBJ_MIRRORED) != 0;
}

TEST_F(Joy, AJumpTowardCloseToAGroundedOpponentFliesFartherAndHigherWithoutFacingHim) {
    struct Case {
        // Compared with the far jump, the close one has 1.2 times the ground speed, 1.3 times the
        // upward speed and 1.1 times the gravity. The distances are squared, so these are 3 and
        // about 1.41 units.
        f32 apart;
        f32 vx, vy, gravity;
    } cases[] = {{9.0f, 0.03f, 0.11f, -0.007f}, {2.0f, 0.036f, 0.143f, -0.0077f}};
    fight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop && p1_pdata->state == 0; }, 400));
        run(5);
        place_apart(c.apart);
        run(1);
        pads("0 0 UP+RIGHT\n1 0 -\n");
        ASSERT_TRUE(run_until([] { return p1_pdata->state == ST_JUMP_TOWARD_FLIGHT; }, 30));
        EXPECT_NEAR(std::hypot(p1_obj->vel.x, p1_obj->vel.z), c.vx, 1e-4f);
        // One tick of the stronger gravity takes 0.0077 off the speed, which fits the tolerance;
        // two ticks would not.
        EXPECT_NEAR(p1_obj->vel.y, c.vy, 0.01f); // a tick of gravity may have acted
        EXPECT_NEAR(p1_obj->gravity, c.gravity, 1e-5f);
        // The flight runs by the clock: back on the floor and in the loop.
        EXPECT_TRUE(run_until([] { return p1_proc->code == p_joy_loop; }, 80));
        // A standing fighter's position is at about 0.96, not at 0.
        EXPECT_NEAR(p1_obj->pos.y, 0.96f, 0.05f);
    }
}

TEST_F(Joy, KicksDuringTakeOffAndInFlight) {
    struct Case {
        const char* name;
        s32 fighter;
        bool early;
        u32 anim;
    } cases[] = {
        {"take-off, big fighter", 0, true, 152},
        {"take-off, other fighter", 2, true, 153},
        {"in flight, big fighter", 0, false, 152},
        {"in flight, other fighter", 2, false, 153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fight(c.fighter, 1);
        place_apart(16.0f);
        pads("0 0 UP+RIGHT\n1 0 -\n");
        bool attacked = false;
        const qxa_hdr* anim = nullptr;
        run(120, [&](s32) {
            // Changing the take-off state is how a press during take-off is passed on: the jump
            // code picks the kick itself. In the in-flight cases the test transfers the process
            // once the fighter is above 1.2, clear of his standing height.
            if (c.early && p1_pdata->state == ST_JUMP_TOWARD) p1_pdata->state = ST_JUMP_TOWARD_ATTACK_34;
            if (!c.early && p1_pdata->state == ST_JUMP_TOWARD_FLIGHT && p1_obj->pos.y > 1.2f)
                xfer_proc(p1_proc, (p1_pdata->fighter_id == 0) ? j_flying_kick : j_flying_kick2);
            // The animation is taken on the first tick of the kick. If no kick comes, the pointer
            // stays null and the comparison below fails too.
            if (p1_pdata->state == ST_JUMP_ATTACK && !attacked) {
                attacked = true;
                anim = body(p1_pdata)->cur.anim;
            }
            return true;
        });
        EXPECT_TRUE(attacked);
        EXPECT_EQ(anim, shared(c.anim));
        EXPECT_EQ(p1_proc->code, p_joy_loop) << "landed and back in the loop";
        // The framework prepares the fixture once per test, so each case closes its fight and
        // opens a new one by hand. The last SetUp leaves a fixture for the framework's own
        // TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(Joy, AJumpKickThatConnectsHangsFiveTicksInTheAir) {
    struct Case {
        f32 apart;
        bool hits;
    } cases[] = {{1.0f, true}, {25.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        fight(2, 1);
        place_apart(c.apart);
        const f32 life = p2_life;
        pads("0 0 UP+RIGHT\n1 0 -\n");
        s32 still = 0, longest = 0;
        f32 last_y = 0.0f;
        run(120, [&](s32) {
            if (p1_pdata->state == ST_JUMP_TOWARD) p1_pdata->state = ST_JUMP_TOWARD_ATTACK_34;
            if (p1_pdata->state == ST_JUMP_ATTACK) {
                // Counts repeats of the same height, so five ticks at one height give four
                // repeats, the figure asked for below. A miss may show up to two.
                still = p1_obj->pos.y == last_y ? still + 1 : 0;
                longest = std::max(longest, still);
            }
            last_y = p1_obj->pos.y;
            return true;
        });
        EXPECT_EQ(p2_life < life, c.hits);
        if (c.hits) {
            EXPECT_GE(longest, 4) << "the pause holds the height";
        } else {
            EXPECT_LT(longest, 3);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Joy, AHeldStepWalksOnAndEndsWithoutASideSwitchEvenInAFlippingStyle) {
    fight();
    // Written into the current style so that fighter 0 gets the side-switching behaviour. The lone
    // step at the end proves that it is in force, which gives the unchanged side after the walk
    // its meaning.
    p1_pdata->style_anims->style = 6; // a style that switches sides after a step
    const bool before = mirrored(p1_obj);
    pads("0 0 RIGHT\n70 0 -\n");
    run(100);
    EXPECT_EQ(mirrored(p1_obj), before) << "the walk ends without a side switch";
    pads("0 0 RIGHT\n2 0 -\n");
    run(60);
    EXPECT_NE(mirrored(p1_obj), before) << "a lone step switches the side";
}

TEST_F(Joy, TheDashBackSwitchesSidesAndFighter18sDoubleHopDoesNot) {
    struct Case {
        s32 fighter;
        bool switches;
    } cases[] = {{0, true}, {18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fighter);
        fight(c.fighter, 1);
        const bool before = mirrored(p1_obj);
        const f32 x = p1_obj->pos.x;
        fighttest::sounds().clear();
        pads("0 0 LEFT\n1 0 -\n4 0 LEFT\n5 0 -\n");
        const auto v = states(8);
        EXPECT_TRUE(seen(v, ST_DASH_BACK));
        ASSERT_TRUE(run_until([] { return p1_proc->code == p_joy_loop; }, 80));
        EXPECT_EQ(mirrored(p1_obj) != before, c.switches);
        EXPECT_LT(p1_obj->pos.x, x) << "it went back";
        // Fighter 18 goes back in two hops with a sound for each, and the other fighter in one
        // dash with a single sound.
        EXPECT_EQ(fighttest::count_of(0x19C), c.fighter == 18 ? 2 : 1);
        // The lock refuses another dash at once.
        pads("0 0 LEFT\n1 0 -\n4 0 LEFT\n5 0 -\n");
        // The same two presses that dashed a moment ago are repeated as soon as the loop is back,
        // so the lock is what holds the dash off.
        EXPECT_FALSE(seen(states(20), ST_DASH_BACK));
        TearDown();
        SetUp();
    }
}

// A move that plays the jab with a voice and a swing, twice, 20 ticks apart.
f32 two_voiced_jabs() {
    // In the packed arguments below the high half is a frame and the low half a number choosing
    // the sound. The third call puts the voice on frame 12, which is also its end frame, so it
    // stays silent.
    const qxa_hdr* jab = static_cast<const qxa_hdr*>(plyr_pdata->style_anims->anims[30]);
    attack_to_frame_x2(jab, (4u << 16) | 1u, (6u << 16) | 2u, ANIM_MODE_HOLD, 12.0f, 0.1f, 1.0f, 1.0f);
    attack_to_frame_x2(jab, (4u << 16) | 1u, (6u << 16) | 2u, ANIM_MODE_HOLD, 12.0f, 0.1f, 1.0f, 1.0f);
    // A voice frame at the end plays neither.
    attack_to_frame_x2(jab, (12u << 16) | 1u, (6u << 16) | 2u, ANIM_MODE_HOLD, 12.0f, 0.1f, 1.0f, 1.0f);
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}

TEST_F(Joy, AttackToFrameVoicesOnceWithinThirtyTicksAndNothingPastTheEnd) {
    fight();
    // Cleared so that a voice from earlier in the fight cannot mute the first jab's.
    p1_pdata->last_voice_tick = 0;
    const u32 counter = p1_pdata->attack_counter;
    fighttest::sounds().clear();
    xfer_proc(p1_proc, two_voiced_jabs);
    u32 voice_ticks = 0, last = 0;
    ASSERT_TRUE(run_until([&] {
        // Voices are counted through changes of the stored tick. The second jab comes 20 ticks
        // after the first, within the 30-tick limit, and leaves it unchanged.
        if (p1_pdata->last_voice_tick != last) {
            last = p1_pdata->last_voice_tick;
            ++voice_ticks;
        }
        return p1_proc->code == p_joy_loop;
    }, 200));
    EXPECT_EQ(voice_ticks, 1u);
    // All three calls count as attacks, including the one that plays no sound.
    EXPECT_EQ(p1_pdata->attack_counter, counter + 3);
    // The swings: members of the fighter's whoosh category.
    const sound_call_row& whooshes = hit_call_table[whoosh_category(p1_pdata, 2)];
    s32 swings = 0;
    // The swing may be any sound of the category, so the plays of the whole list are added up.
    for (u32 i = 0; i < whooshes.count; ++i) swings += fighttest::count_of(whooshes.list[i]);
    EXPECT_EQ(swings, 2) << "two swings";
}

TEST_F(Joy, AFlightUnderGravityThatIsNotNegativeTakesOneTick) {
    // Twice the upward speed over the pull of gravity: 0.22 / 0.007 is about 31.4 ticks. With zero
    // or upward gravity the fighter would never come down, and with no upward speed the result
    // would be 0, so those cases take one tick.
    EXPECT_FLOAT_EQ(jump_flight_ticks(0.11f, -0.007f), 2.0f * 0.11f / 0.007f);
    EXPECT_FLOAT_EQ(jump_flight_ticks(0.11f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(jump_flight_ticks(0.11f, 0.01f), 1.0f);
    EXPECT_FLOAT_EQ(jump_flight_ticks(0.0f, -0.007f), 1.0f);
}

} // namespace
