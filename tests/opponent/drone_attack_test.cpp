// The computer opponent's attack choice, style changes, movement choosers and throws, in a real
// fight (player 1 human, player 2 the computer, arena 22). Draws are injected where a single
// decision is checked; choosers are sampled where a rate is.
#include "effects/zyp.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "fight/vyk.h"
#include "fight/forces.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "opponent/ai_attack.h"
#include "rig/plyr.h"
#include "rig/weapon.h"
#include "tests/fight/FightFixture.h"
#include "tests/opponent/Draws.h"
#include "tests/opponent/PlayerTwo.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using drawtest::inject_randu0;

class DroneAttack : public fighttest::FightFixture {
  protected:
    void fight(s32 p2_fighter = 1) {
        fighttest::fight_setup s;
        s.humans = 1;
        s.round_time = 99;
        s.arena = 22;
        s.p2_fighter = p2_fighter;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        ASSERT_TRUE(run_until([] { return p2_proc && p2_proc->code == drone_loop; }, 60));
        dronetest::quiet_p2();
        g_DroneAI2.level = 4;
        g_DroneAI2.level_tick = exec_tick_ctr;
        g_DroneAI2.rung = 3;
        g_DroneAI2.setting = CPU_MEDIUM;
        g_DroneOverrideInfo = {1.0f, 0};
    }
    void TearDown() override {
        g_DroneOverrideInfo = {1.0f, 0};
        if (p1_pdata) {
            p1_pdata->computer_controlled = 0;
            p1_pdata->state = 0;
        }
        fighttest::FightFixture::TearDown();
    }
    // The last routine handed over by one call of the check, or 0 when it did not act.
    template <class F>
    static qxproc_code handed(F&& check) {
        dronetest::as_p2 ctx;
        drone_clear_handoff_trace();
        const s32 acted = check(&g_DroneAI2);
        if (!acted) return nullptr;
        return drone_handoff_count ? drone_handoffs[drone_handoff_count - 1] : nullptr;
    }
    // How many of n calls handed over the routine.
    template <class F>
    static s32 count(F&& check, qxproc_code routine, s32 n) {
        s32 k = 0;
        for (s32 i = 0; i < n; ++i) k += handed(check) == routine;
        return k;
    }
    static void set_fighter(s32 id) { p2_pdata->fighter_id = id; }
    static void set_slot(s32 slot) {
        p2_pdata->active_style_slot = slot;
        p2_pdata->style_anims = &p2_pdata->styles[slot];
    }
    // Player 1 under the block rule of a computer fighter, so his block is his state word.
    static void his_state(u32 st) {
        p1_pdata->computer_controlled = 1;
        p1_pdata->state = st;
    }
};

TEST_F(DroneAttack, SpecialMoveSelectionByMask) {
    fight();
    const s32 keep = p2_pdata->fighter_id;
    struct row {
        s32 fighter;
        s32 slot;
        u32 disabled; // a move id disabled for the call, 0 none
        u32 mask;
        s32 count;
    } rows[] = {
        {0, 0, 0, 0x01, 1},      // only the close-range entry
        {0, 0, 0, 0x08, 2},      // beyond the middle band
        {0, 0, 0x1203, 0x08, 1}, // the spear throw disabled: skipped
        {0, 0, 0, 0x48, 1},      // far, and against a crouching opponent
        {0, 0, 0, 0x28, 2},      // ranged and far
        {1, 0, 0, 0x104, 2},     // the gun shot counts outside the weapon style
        {1, 2, 0, 0x104, 1},     // and not in it
        {15, 0, 0, 0x107, 1},    // fighter 15's single special
        {15, 0, 0, 0x108, 0},    // none beyond 15.700613
        {8, 0, 0, 0x20F, 0},     // no fast catch for the boss
        {22, 0, 0, 0x10E, 2},    // 22 and 23 share one list
        {23, 0, 0, 0x10E, 2},
    };
    for (const row& c : rows) {
        set_fighter(c.fighter);
        set_slot(c.slot);
        p2_pdata->disabled_moves[0] = {c.disabled ? game_tick_ctr + 1000 : 0, c.disabled};
        dronetest::as_p2 ctx;
        EXPECT_EQ(drone_ai_get_num_moves_special(c.mask), c.count)
            << "fighter " << c.fighter << " mask " << std::hex << c.mask;
        std::set<const drone_move_entry*> picked;
        for (s32 i = 0; i < 60; ++i)
            if (const drone_move_entry* e = drone_ai_get_random_special_move(c.mask)) picked.insert(e);
        EXPECT_EQ(s32(picked.size()), c.count) << c.fighter;
    }
    p2_pdata->disabled_moves[0] = {0, 0};
    set_slot(0);
    set_fighter(keep);
}

TEST_F(DroneAttack, TablesReferToMovesThatExist) {
    EXPECT_EQ(MoveLists[22].list, MoveLists[23].list);
    for (u32 f = 0; f < NUM_DRONE_FIGHTERS; ++f) {
        ASSERT_NE(MoveLists[f].count, nullptr);
        ASSERT_GE(*MoveLists[f].count, 1u);
        for (u32 i = 0; i < *MoveLists[f].count; ++i) {
            const drone_special_move& m = MoveLists[f].list[i];
            switch (m.entry.kind) {
            case 0: EXPECT_LT(m.entry.target, 25u) << f; break;
            case 1: EXPECT_NE(move_routine(m.entry.target), nullptr) << f; break;
            case 2: EXPECT_LT(m.entry.target, 8u) << f; break;
            case 3: EXPECT_TRUE(m.entry.target == 111 || m.entry.target == 112) << f; break;
            default: ADD_FAILURE() << "fighter " << f << " kind " << m.entry.kind;
            }
            EXPECT_NE(m.flags & SPECIAL_DISTANCE_BITS, 0u) << f;
        }
    }
    for (u32 s = 0; s < NUM_FIGHT_STYLES; ++s)
        for (s8 i : comboList[s]) EXPECT_TRUE(i >= -1 && i < 25) << s;
    EXPECT_EQ(drone_ai_get_random_combo_opener(53), -1);
    EXPECT_EQ(drone_ai_get_random_combo_opener(42), 5);
}

// Draws for drone_ai_should_be_attacking from step 2 to step 4 (spread up by 0, the given
// attack draw; combo spread 0 and the combo draw; special spread and its draw).
void attack_draws(u32 attack, u32 combo, u32 special_spread_down, u32 special) {
    inject_randu0({{0, 2}, {0, 10}, {attack, 1000}, {0, 2}, {0, 2}, {combo, 100},
                   {special_spread_down ? 1u : 0u, 2}, {special_spread_down, 3}, {special, 100},
                   {1, 900}, {99, 100}});
}

TEST_F(DroneAttack, ComboOnlyWithinReach) {
    fight();
    struct row {
        f32 dist_sq;
        bool boss;
        s32 kind;
    } rows[] = {{5.4f, false, DRONE_KIND_COMBO}, {5.6f, false, DRONE_KIND_STYLE},
                {5.6f, true, DRONE_KIND_COMBO}, {6.3f, true, DRONE_KIND_STYLE}};
    const s32 keep = p2_pdata->fighter_id;
    for (const row& c : rows) {
        set_fighter(c.boss ? s32(DRONE_BOSS_FIGHTER) : 1);
        g_DroneAI2.level = 8;
        g_DroneAI2.setting = CPU_MAX; // the combo chance is 70
        g_DroneAI2.ai_state = AI_ATTACK;
        g_DroneAI2.dist_sq = c.dist_sq;
        attack_draws(0, 60, 0, 99);
        dronetest::as_p2 ctx;
        s32 kind = -1;
        ASSERT_EQ(drone_ai_should_be_attacking(&g_DroneAI2, &kind, 0), 1);
        EXPECT_EQ(kind, c.kind) << c.dist_sq << " boss " << c.boss;
    }
    // Style 53 has no openers: the combo starts nothing.
    set_fighter(1);
    p2_pdata->styles[0].style = 53;
    set_slot(0);
    g_DroneAI2.dist_sq = 5.4f;
    attack_draws(0, 60, 0, 99);
    {
        dronetest::as_p2 ctx;
        drone_clear_handoff_trace();
        EXPECT_EQ(drone_ai_check_attack(&g_DroneAI2, 0, 0), 0);
        EXPECT_EQ(drone_handoff_count, 0u);
    }
    set_fighter(keep);
}

TEST_F(DroneAttack, AttackAndSpecialChances) {
    fight();
    g_DroneAI2.dist_sq = 20.0f; // no impale, no jump attack
    struct row {
        const char* what;
        s32 level;
        s32 state;
        u32 setting;
        u32 spread_down; // of the attack chance
        u32 attack_draw;
        s32 attacks;
    } rows[] = {
        // The defend state's chance is raised to 60 before the spread, also at level 0.
        {"defend L0, 56 passes", 0, AI_DEFEND, CPU_MEDIUM, 4, 55, 1},
        {"defend L0, 56 fails", 0, AI_DEFEND, CPU_MEDIUM, 4, 56, 0},
        {"defend L4", 4, AI_DEFEND, CPU_MEDIUM, 0, 59, 1},
        {"passive L0", 0, AI_PASSIVE, CPU_MEDIUM, 0, 7, 0},
    };
    for (const row& c : rows) {
        g_DroneAI2.level = c.level;
        g_DroneAI2.ai_state = c.state;
        g_DroneAI2.setting = c.setting;
        inject_randu0({{1, 2}, {c.spread_down, 5}, {c.attack_draw, 1000}});
        dronetest::as_p2 ctx;
        s32 kind = 0;
        EXPECT_EQ(drone_ai_should_be_attacking(&g_DroneAI2, &kind, 0), c.attacks) << c.what;
    }
    // A special chance of 3 at MAX becomes -1 and never passes, even on a draw of 0.
    for (u32 setting : {CPU_HARD, CPU_MAX}) {
        g_DroneAI2.level = 0;
        g_DroneAI2.ai_state = AI_PASSIVE;
        g_DroneAI2.setting = setting;
        attack_draws(0, 99, 0, 0);
        dronetest::as_p2 ctx;
        s32 kind = -1;
        ASSERT_EQ(drone_ai_should_be_attacking(&g_DroneAI2, &kind, 0), 1);
        EXPECT_EQ(kind, setting == CPU_MAX ? DRONE_KIND_STYLE : DRONE_KIND_SPECIAL) << setting;
    }
}

TEST_F(DroneAttack, OverrideFlags) {
    fight();
    g_DroneAI2.level = 8;
    g_DroneAI2.dist_sq = 3.0f;
    dronetest::as_p2 ctx;
    // 0x10: no attack, even forced.
    g_DroneOverrideInfo.flags = DRONE_NO_ATTACKS;
    s32 kind = 0;
    EXPECT_EQ(drone_ai_should_be_attacking(&g_DroneAI2, &kind, 1), 0);
    // 0x04: never a special, even when one is asked for now.
    g_DroneOverrideInfo.flags = DRONE_NO_SPECIALS;
    g_DroneAI2.special_now = 1;
    for (s32 i = 0; i < 200; ++i) {
        ASSERT_EQ(drone_ai_should_be_attacking(&g_DroneAI2, &kind, 1), 1);
        EXPECT_NE(kind, DRONE_KIND_SPECIAL);
    }
    g_DroneAI2.special_now = 0;
    // 0x02: no style change.
    g_DroneOverrideInfo.flags = DRONE_NO_STYLE_CHANGE;
    g_DroneAI2.style_tick = exec_tick_ctr;
    EXPECT_EQ(drone_ai_check_change_style(&g_DroneAI2), 0);
    EXPECT_EQ(drone_ai_force_change_style(&g_DroneAI2, 1), 0);
    EXPECT_EQ(drone_ai_check_super_combo(), 0);
    // 0x40: no throws of either kind, even against a held crouching block.
    g_DroneOverrideInfo.flags = DRONE_NO_THROWS;
    g_DroneAI2.his_block_ticks = 10000;
    EXPECT_EQ(drone_ai_should_throw(&g_DroneAI2), 0);
    EXPECT_EQ(drone_ai_should_aggressive_throw(&g_DroneAI2), 0);
    EXPECT_EQ(drone_ai_check_throw_restrictions(), 0);
    g_DroneAI2.his_block_ticks = 0;
}

TEST_F(DroneAttack, ThrowsAgainstBlocks) {
    fight();
    g_DroneAI2.level = 8;
    g_DroneAI2.dist_sq = 2.0f;
    struct row {
        const char* what;
        u32 state;
        u32 held;
        s32 throws_min, throws_max;       // of 200 ordinary decisions
        s32 aggressive_min, aggressive_max; // of 200 aggressive ones
    } rows[] = {
        {"standing block", STATE_BLOCKING, 0, 0, 0, 80, 160},
        {"crouching block", STATE_BLOCKING | STATE_LOW, 0, 60, 130, 80, 160},
        {"held crouching block", STATE_BLOCKING | STATE_LOW, 41, 200, 200, 200, 200},
        {"held standing block", STATE_BLOCKING, 41, 0, 0, 200, 200},
    };
    for (const row& c : rows) {
        his_state(c.state);
        g_DroneAI2.his_block_ticks = c.held; // level 8's minimum is 40
        dronetest::as_p2 ctx;
        s32 t = 0, a = 0;
        for (s32 i = 0; i < 200; ++i) {
            t += drone_ai_should_throw(&g_DroneAI2);
            a += drone_ai_should_aggressive_throw(&g_DroneAI2);
        }
        EXPECT_GE(t, c.throws_min) << c.what;
        EXPECT_LE(t, c.throws_max) << c.what;
        EXPECT_GE(a, c.aggressive_min) << c.what;
        EXPECT_LE(a, c.aggressive_max) << c.what;
    }
    // The check itself: one time in ten in range, a throw from the style's list.
    his_state(STATE_BLOCKING | STATE_LOW);
    g_DroneAI2.his_block_ticks = 41;
    const s32 n = count(drone_ai_check_for_throw, drone_ai_perform_script_attack, 1000);
    EXPECT_GT(n, 60);
    EXPECT_LT(n, 140);
    g_DroneAI2.dist_sq = 3.2f; // beyond 1.7678
    EXPECT_EQ(count(drone_ai_check_for_throw, drone_ai_perform_script_attack, 300), 0);
}

TEST_F(DroneAttack, Choosers) {
    fight();
    // The defend state against a far opponent jumps in nine times in ten below level 6.
    g_DroneAI2.dist_sq = 30.0f;
    for (s32 level : {3, 6}) {
        g_DroneAI2.level = level;
        const s32 jumps = count(drone_ai_check_for_defend_movement, jump_towards_opponent_with_jexit, 500);
        if (level < 6) {
            EXPECT_GT(jumps, 420) << level;
        } else {
            EXPECT_LT(jumps, 25) << level;
        }
    }
    // The attack chooser at rung 0 below level 3 never side-steps, even approaching.
    g_DroneAI2.dist_sq = 9.0f;
    for (u32 rung : {0u, 1u}) {
        g_DroneAI2.rung = rung;
        g_DroneAI2.level = 2;
        s32 side = 0;
        for (s32 i = 0; i < 600; ++i) {
            g_DroneAI2.approach = 1;
            side += handed(drone_ai_check_for_aggressive_movement) == side_step_to_center_with_jexit;
        }
        if (rung == 0)
            EXPECT_EQ(side, 0);
        else
            EXPECT_GT(side, 300);
        EXPECT_EQ(g_DroneAI2.approach, 0u); // read, then cleared
    }
    // The dodge chooser acts on every call, at every distance.
    for (f32 d : {1.0f, 5.0f, 8.0f, 40.0f}) {
        g_DroneAI2.dist_sq = d;
        for (s32 i = 0; i < 20; ++i)
            EXPECT_EQ(handed(drone_ai_check_for_dodge_movement),
                      d > DRONE_NEAR_SQ ? walk_forward_attackdist_with_jexit
                                        : side_step_to_center_attack_with_jexit);
    }
    // The passive chooser close in: rare, and never a leap away more than the nested rows allow.
    g_DroneAI2.dist_sq = 2.0f;
    s32 acted = 0, jumps = 0;
    for (s32 i = 0; i < 3200; ++i) {
        const qxproc_code r = handed(drone_ai_check_for_passive_movement);
        acted += r != nullptr;
        jumps += r == jump_away_opponent_with_jexit;
    }
    EXPECT_LT(acted, 200 + 60); // at most one call in 16
    EXPECT_LT(jumps, 60);
}

// A routine run in player 2's main process: one forced style change, then the move exit.
s32 g_change_slot = 0;
s32 g_change_result = -1;
f32 change_then_exit() {
    g_change_result = drone_ai_force_change_style(&g_DroneAI2, g_change_slot);
    jump_sleep(j_exit, 0.0f);
    return 0.0f;
}

TEST_F(DroneAttack, ForcedStyleChange) {
    fight();
    // Unarmed for the test: the weapon style is refused.
    const qxitem w1 = p2_pdata->weapon1, w2 = p2_pdata->weapon2;
    p2_pdata->weapon1 = qxitem{};
    p2_pdata->weapon2 = qxitem{};
    ASSERT_FALSE(plyr_check_has_weapon(p2_pdata));
    struct row {
        s32 from, slot;
        u32 state;
        s32 result, to;
    } rows[] = {
        {0, 1, 0, 1, 1},      {1, -1, 0, 1, 0}, // next in turn skips the weapon style
        {0, 2, 0, 0, 0},                        // no weapon: refused
        {1, 1, 0, 0, 1},                        // already there
        {1, 0, 0x0200, 0, 1}, {1, 3, 0x0200, 1, 0}, // busy: only slot 3 goes through
    };
    for (const row& c : rows) {
        set_slot(c.from);
        g_change_slot = c.slot;
        g_change_result = -1;
        dronetest::hand_over_p2(change_then_exit);
        p2_pdata->state = c.state;
        ASSERT_TRUE(run_until([] { return g_change_result >= 0; }, 30));
        p2_pdata->state = 0;
        EXPECT_EQ(g_change_result, c.result) << c.from << "->" << c.slot;
        EXPECT_EQ(p2_pdata->active_style_slot, c.to) << c.from << "->" << c.slot;
        ASSERT_TRUE(run_until([] { return p2_proc->code == drone_loop; }, 60));
    }
    p2_pdata->weapon1 = w1;
    p2_pdata->weapon2 = w2;
}

// Through the real start-up and main loop: the computer at level 4 against a human who stands
// still closes in from 6 units, attacks and changes style.
TEST_F(DroneAttack, ALevel4ComputerApproachesAttacksAndChangesStyle) {
    fight();
    g_DroneAI2.watcher_fn = nullptr;
    p2_obj->pos.x = p1_obj->pos.x + 6.0f;
    p2_obj->pos.z = p1_obj->pos.z;
    run(2);
    sgenrand(4); // the loads' timing decides no draw of the run
    std::set<s32> slots = {p2_pdata->active_style_slot};
    f32 nearest = 1e9f;
    bool attacked = false;
    for (s32 t = 0; t < 2000 && !(attacked && slots.size() > 1 && nearest < DRONE_NEAR_SQ); ++t) {
        g_DroneAI2.level = 4;
        g_DroneAI2.level_tick = exec_tick_ctr;
        drone_clear_handoff_trace();
        run(1);
        for (u32 i = 0; i < drone_handoff_count; ++i) attacked |= drone_handoffs[i] == drone_ai_perform_script_attack;
        attacked |= p2_proc->code == drone_ai_perform_script_attack;
        slots.insert(p2_pdata->active_style_slot);
        nearest = std::min(nearest, xz_distance_between_players());
    }
    EXPECT_LT(nearest, DRONE_NEAR_SQ);
    EXPECT_TRUE(attacked);
    EXPECT_GT(slots.size(), 1u);
}

} // namespace
