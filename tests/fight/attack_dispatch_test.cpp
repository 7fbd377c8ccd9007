// Attack dispatch in a running fight: the refusal rules of a press, the special-move sequences
// against the stick log (ages, gaps, sides, locks, the finishing move, quest input) and the
// style moves with the button-5 rules. Each case builds the log and presses from inside the
// fighter's own process, so the ages are exact; the chosen move shows in last_move.
#include "fight/arm_blade.h"
#include "fight/boss.h"
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/moves.h"
#include "fight/moves_native.h"
#include "fight/fight_styles.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/joy.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/game.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives.h"
#include "frontend/journey_mode.h"
#include "kernel/switch.h"
#include "rig/plyr_table.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One stick press to place in the log; age counts ticks back from the tick on which the attack
// routine is called.
struct press {
    s32 sw; // 12 up, 13 right, 14 down, 15 left; 0 toward and 1 away, by the fighter's side
    u32 age;
};
// Placeholders, not real switches: side_switch turns them into 13 or 15, so a case cannot name the
// real switches 0 and 1.
inline constexpr s32 TOWARD = 0, AWAY = 1;

struct attack_case {
    s32 button = 1;
    std::vector<press> presses; // oldest first
    s32 held = -1;              // a stick switch held at the press
    u32 ran = 0xDEADu;          // last_move when the routine has chosen
};
// Hands the case to run_case, which takes no arguments because it is started through xfer_proc.
attack_case g_case;

// Reads the running fighter's side, so outside a fighter's process the caller must first set
// plyr_pdata, plyr_obj and his_obj.
s32 side_switch(s32 sw) {
    if (sw > TOWARD && sw != AWAY) return sw;
    const bool right_is_toward = which_way_is_towards() < 0.0f;
    // True when exactly the wanted side lies to the right: AWAY with left as toward compares false
    // with false and gives 13, right.
    return (sw == TOWARD) == right_is_toward ? 13 : 15;
}

// Runs as the fighter's process body: rebuilds that player's stick log from g_case, then calls the
// attack routine without a sleep between, so no tick passes and the ages stay exact. It calls the
// routine directly, so the press rules of switch_player_xfer are not involved.
f32 run_case() {
    const bool p1 = plyr_obj == p1_obj;
    switch_log& log = p1 ? p1_pad_switch_log : p2_pad_switch_log;
    s32& newest = p1 ? p1_pad_log_index : p2_pad_log_index;
    // Wipe what earlier cases and real input left, or an old press could complete a sequence.
    for (switch_log_entry& e : log)
        e = {-1, 0xFFFFFFFFu, ""};
    // The first press then lands in entry 0, and a case with no presses leaves the index at -1.
    newest = -1;
    for (const press& p : g_case.presses) {
        newest = (newest + 1) % SWITCH_LOG_SIZE;
        // The log holds absolute ticks: at tick 500 an age of 27 is stored as 473.
        log[newest] = {side_switch(p.sw), exec_tick_ctr - p.age, "stick"};
    }
    if (g_case.held >= 0)
        (p1 ? pad1_current : pad2_current) |= pad1_array[side_switch(g_case.held)].mask;
    switch (g_case.button) {
    case 1:
        return x_attack_1();
    case 2:
        return x_attack_2();
    case 3:
        return x_attack_3();
    case 4:
        return x_attack_4();
    default:
        return x_attack_5();
    }
}

class AttackDispatch : public fighttest::FightFixture {
  protected:
    void fight(s32 p1_fighter, s32 p2_fighter = 1) {
        fighttest::fight_setup s;
        s.p1_fighter = p1_fighter;
        s.p2_fighter = p2_fighter;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        run(5);
    }
    // Runs the case in player 1's process; the move it chose (last_move) and whether a
    // sequence published it (attack_counter).
    u32 attack(const attack_case& c, bool* sequence = nullptr) {
        // The marker 0xDEAD stays in last_move if the routine chooses nothing, so a move left from
        // the previous case cannot pass for a result.
        g_case = c;
        p1_pdata->last_move = 0xDEADu;
        const u32 counter = p1_pdata->attack_counter;
        xfer_proc(p1_proc, run_case);
        // The transfer only redirects the process; it needs this tick to run the case before
        // last_move is read.
        run(1);
        if (sequence) *sequence = p1_pdata->attack_counter != counter;
        return p1_pdata->last_move;
    }
    // The move expected when no sequence matches, from player 1's first style slot; stick is 0 for
    // neutral, 1 for up and 2 for down.
    u32 style_move(s32 button, s32 stick) const {
        return fstyle_table[p1_pdata->styles[0].style]
            .moves[fstyle_move_index(u32(button), u32(stick))]
            .target;
    }
};

TEST_F(AttackDispatch, SequencesMatchTheNewestPressesWithinTheirAge) {
    fight(0); // the spear: away, toward within 27 ticks, button 1
    struct row {
        const char* what;
        attack_case c;
        bool spear;
    };
    // The rows straddle the age limit (27 passes, 28 fails) and show that only the newest presses
    // count: 14, toward, away, toward ends in the spear's pair, while away, 12, toward does not.
    const row rows[] = {
        {"27 ticks old", {1, {{AWAY, 27}, {TOWARD, 3}}}, true},
        {"28 ticks old", {1, {{AWAY, 28}, {TOWARD, 3}}}, false},
        {"a press between", {1, {{AWAY, 10}, {12, 6}, {TOWARD, 3}}}, false},
        {"the order reversed", {1, {{TOWARD, 10}, {AWAY, 3}}}, false},
        {"older presses before", {1, {{14, 40}, {TOWARD, 35}, {AWAY, 10}, {TOWARD, 3}}}, true},
        {"an empty log", {1, {}}, false},
    };
    for (const row& r : rows) {
        bool sequence = false;
        const u32 ran = attack(r.c, &sequence);
        // A failed sequence must fall through to button 1's neutral style move and leave
        // attack_counter alone.
        EXPECT_EQ(ran, r.spear ? u32(MR_THROW_SPEAR) : style_move(1, 0)) << r.what;
        EXPECT_EQ(sequence, r.spear) << r.what;
    }
}

TEST_F(AttackDispatch, TowardIsRightOrLeftByTheSide) {
    fight(0);
    // As the fighters stand now, then with their places swapped.
    for (s32 round = 0; round < 2; ++round) {
        // The test body runs outside any fighter's process, so these are set by hand for the side
        // query and cleared again before the attack.
        plyr_pdata = p1_pdata;
        plyr_obj = p1_obj;
        his_obj = p2_obj;
        const bool right_is_toward = which_way_is_towards() < 0.0f;
        plyr_pdata = nullptr;
        plyr_obj = his_obj = nullptr;
        const s32 toward = right_is_toward ? 13 : 15, away = right_is_toward ? 15 : 13;
        // Real switch numbers pass through side_switch unchanged, so this checks the dispatcher's
        // own idea of the side.
        EXPECT_EQ(attack({1, {{away, 10}, {toward, 3}}}), u32(MR_THROW_SPEAR)) << round;
        EXPECT_NE(attack({1, {{toward, 10}, {away, 3}}}), u32(MR_THROW_SPEAR)) << round;
        std::swap(p1_obj->pos, p2_obj->pos);
        std::swap(p1_obj->ang.y, p2_obj->ang.y);
        // The swap writes positions and angles directly; the dirty flags mark them as changed
        // before the two ticks that follow.
        p1_obj->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        p2_obj->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        run(2);
    }
}

TEST_F(AttackDispatch, LocksAndTheFinishingMoveLetTheButtonsOwnMoveRun) {
    fight(0);
    const attack_case spear{1, {{AWAY, 10}, {TOWARD, 3}}};
    const attack_case finishing{4, {{AWAY, 40}, {AWAY, 30}, {14, 20}, {AWAY, 3}}};
    // The entry pairs the tick the lock lasts until with the locked move id; emptying it below
    // lets the same presses throw the spear.
    p1_pdata->disabled_moves[0] = {game_tick_ctr + 100, 0x1203};
    EXPECT_EQ(attack(spear), style_move(1, 0)) << "the spear's id is locked";
    p1_pdata->disabled_moves[0] = {};
    EXPECT_EQ(attack(spear), u32(MR_THROW_SPEAR));
    f_galdreth_available = 0;
    EXPECT_EQ(attack(finishing), style_move(4, 0)) << "no finishing move available";
    f_galdreth_available = 1;
    EXPECT_EQ(attack(finishing), u32(MR_DO_MY_GALDRETH));
    f_galdreth_available = 0;
    run(2);
    EXPECT_EQ(p1_proc->code, p_joy_loop) << "no dizzy opponent: the common exit";
}

TEST_F(AttackDispatch, QuestInputMatchesTheExpectedMoveWithAnEmptyLog) {
    fight(0);
    // In this player state the dispatcher compares the press with forced_special instead of
    // reading the stick log.
    p1_state = 4;
    journey_data.forced_special = MR_THROW_SPEAR;
    bool sequence = false;
    EXPECT_EQ(attack({1, {}}, &sequence), u32(MR_THROW_SPEAR));
    EXPECT_TRUE(sequence);
    journey_data.forced_special = 2; // fighter script 2: toward-away on button 3
    EXPECT_EQ(attack({3, {}}), 2u);
    // This value matches no sequence, so even a valid spear input yields only the style move.
    journey_data.forced_special = 0xFFFFFFFFu;
    EXPECT_EQ(attack({1, {{AWAY, 10}, {TOWARD, 3}}}), style_move(1, 0)) << "the log is not read";
    p1_state = 3;
}

TEST_F(AttackDispatch, StyleMovesAndTheButtonFiveOverrides) {
    fight(14, 2);
    // The third value is the held stick, which picks the style move's column; the log stays empty
    // so no sequence can win first.
    EXPECT_EQ(attack({1, {}, 14}), style_move(1, 2)) << "stick down";
    EXPECT_EQ(attack({4, {}, 12}), style_move(4, 1)) << "stick up";
    EXPECT_EQ(attack({5, {}}), style_move(5, 0));
    EXPECT_EQ(attack({5, {}, AWAY}), 1u) << "fighter 14's override away: its own function 1";
    // Fighter 8's neutral override: its own function 0.
    EXPECT_EQ(plyr_table[8].overrides[0].kind, OVERRIDE_OWN_SCRIPT);
    EXPECT_EQ(plyr_table[8].overrides[0].value, 0u);
}

f32 run_unknown_kind() {
    // Enter the attack state first, so that ST_NORMAL afterwards proves the exit reset it.
    set_my_state(ST_ATTACK);
    run_fstyle_move({4, 7});
}

// A move of a kind no runner has starts nothing and leaves the fighter ready, back in the loop.
TEST_F(AttackDispatch, AMoveOfAnUnknownKindEndsThePressCleanly) {
    fight(0);
    xfer_proc(p1_proc, run_unknown_kind);
    run(3);
    EXPECT_EQ(p1_proc->code, p_joy_loop);
    EXPECT_EQ(p1_pdata->state, ST_NORMAL);
    // The target is recorded even though no move of that kind starts.
    EXPECT_EQ(p1_pdata->last_move, 7u);
}

// The press rules, player 1 pressing.
TEST_F(AttackDispatch, ThePressRules) {
    fight(0);
    // Stands in for the switch process's data, naming player 0 as the presser; switch_pdata points
    // at this local, so it must be cleared before the test returns.
    qxpdata_switch data = {};
    data.player = 0;
    switch_pdata = &data.header;
    struct row {
        const char* what;
        u32 state;
        f32 life;
        u32 player_state;
        s32 disabled_for;
        s32 button;
        bool starts;
        u32 state_after;
    };
    // A refused press can still leave a mark: during take-off, buttons 2 and 4 change the state to
    // the matching jump attack, while button 5 and block leave it as it was.
    const row rows[] = {
        {"ready", ST_NORMAL, 1.0f, 3, 0, 1, true, ST_NORMAL},
        {"take-off, button 2", ST_JUMP_TOWARD, 1.0f, 3, 0, 2, false, ST_JUMP_TOWARD_ATTACK_12},
        {"take-off, button 4", ST_JUMP_TOWARD, 1.0f, 3, 0, 4, false, ST_JUMP_TOWARD_ATTACK_34},
        {"take-off, button 5", ST_JUMP_TOWARD, 1.0f, 3, 0, 5, false, ST_JUMP_TOWARD},
        {"take-off, block", ST_JUMP_TOWARD, 1.0f, 3, 0, 0, false, ST_JUMP_TOWARD},
        {"finishing window", ST_FINISH_WINDOW, 1.0f, 3, 0, 1, true, ST_FINISH_WINDOW},
        {"lying", ST_LYING, 1.0f, 3, 0, 1, false, ST_LYING},
        {"blocking", ST_BLOCK, 1.0f, 3, 0, 1, false, ST_BLOCK},
        {"life exactly 0", ST_NORMAL, 0.0f, 3, 0, 1, false, ST_NORMAL},
        {"a little life", ST_NORMAL, 0.001f, 3, 0, 1, true, ST_NORMAL},
        {"quest input", ST_NORMAL, 1.0f, 4, 0, 1, true, ST_NORMAL},
        {"not in play", ST_NORMAL, 1.0f, 0, 0, 1, false, ST_NORMAL},
        {"attacks disabled", ST_NORMAL, 1.0f, 3, 10, 1, false, ST_NORMAL},
    };
    for (const row& r : rows) {
        p1_pdata->state = r.state;
        p1_life = r.life;
        p1_state = r.player_state;
        p1_pdata->attacks_disabled_until = r.disabled_for ? game_tick_ctr + u32(r.disabled_for) : 0;
        // Put the process back at its start, or an attack accepted in the previous row would look
        // like one accepted here.
        xfer_proc(p1_proc, p_joy_start);
        p1_log_index = 0;
        // An accepted press must copy this entry's switch and time into p1_last_switch_bit and
        // p1_last_switch_time; a refused one leaves the -1 set below.
        p1_switch_log[0] = {7, 1234, "button"};
        p1_last_switch_bit = -1;
        switch_player_xfer(x_attack_1, r.button);
        // Checked straight after the transfer with no tick run, so the attack itself does not
        // execute and cannot disturb the state.
        EXPECT_EQ(p1_proc->code == x_attack_1, r.starts) << r.what;
        EXPECT_EQ(p1_pdata->state, r.state_after) << r.what;
        EXPECT_EQ(p1_last_switch_bit, r.starts ? 7 : -1) << r.what;
        if (r.starts) {
            EXPECT_EQ(p1_last_switch_time, 1234u) << r.what;
        }
    }
    p1_pdata->state = ST_NORMAL;
    p1_life = 1.0f;
    p1_state = 3;
    p1_pdata->attacks_disabled_until = 0;
    xfer_proc(p1_proc, p_joy_start);
    // Button 5 while the slot's button 5 is disabled: refused unless the stick is toward.
    p1_pdata->attack5_disabled_until[0] = game_tick_ctr + 100;
    switch_proc_attack_5();
    EXPECT_NE(p1_proc->code, x_attack_5);
    // Needed only for side_switch; cleared again before the press, which is then made with no
    // running fighter, and the last check wants it left that way.
    plyr_pdata = p1_pdata;
    plyr_obj = p1_obj;
    his_obj = p2_obj;
    pad1_current |= pad1_array[side_switch(TOWARD)].mask;
    plyr_pdata = nullptr;
    plyr_obj = his_obj = nullptr;
    switch_proc_attack_5();
    EXPECT_EQ(p1_proc->code, x_attack_5) << "toward ignores the lock";
    EXPECT_EQ(plyr_pdata, nullptr);
    switch_pdata = nullptr;
}

} // namespace
