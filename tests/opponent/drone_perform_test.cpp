// The computer opponent's perform routines in a real fight (player 1 human, player 2 the
// computer, arena 22): the special-move wait, the mirrored side step, the attack that waits for
// its lock, the push's style rule and the walk that stops at once inside attack range.
#include "fight/forces.h"
#include "fight/moves.h"
#include "effects/zyp.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/vyk.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/game_ticks.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "rig/plyr.h"
#include "rig/qx_anim.h"
#include "tests/fight/FightFixture.h"
#include "tests/opponent/PlayerTwo.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

class DronePerform : public fighttest::FightFixture {
  protected:
    void fight() {
        fighttest::fight_setup s;
        s.humans = 1;
        s.round_time = 99;
        s.arena = 22;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        ASSERT_TRUE(run_until([] { return p2_proc && p2_proc->code == drone_loop; }, 60));
        // A quiet computer: passive for good, level fixed.
        hold_level(4);
        g_DroneAI2.ai_state = AI_PASSIVE;
        g_DroneAI2.change_tick = exec_tick_ctr + 1000000;
        dronetest::quiet_p2();
    }
    static void hold_level(s32 level) {
        g_DroneAI2.level = level;
        g_DroneAI2.level_tick = exec_tick_ctr; // the watcher recomputes it after 60 ticks
    }
    // Passes until player 2 is back in its loop.
    s32 passes_until_back(s32 max = 400) {
        s32 n = 0;
        while (n < max && p2_proc->code != drone_loop) {
            run(1);
            ++n;
        }
        return n;
    }
    // Player 2 about 1.0 in front of player 1 on the fight axis.
    void stand_close() {
        p2_obj->pos.x = p1_obj->pos.x;
        p2_obj->pos.z = p1_obj->pos.z + 1.0f;
        run(2);
    }
};

TEST_F(DronePerform, SpecialMovesWaitByLevelStyleMovesStartAtOnce) {
    fight();
    // A move of no kind starts nothing, so the passes are the wait alone.
    static const drone_move_entry kNoMove = {0xFF, 0};
    const drone_move_entry* move = &kNoMove;
    auto passes = [&](u32 source, s32 level) {
        hold_level(level);
        g_DroneAI2.move_entry = move;
        g_DroneAI2.move_source = source;
        dronetest::hand_over_p2(drone_ai_perform_script_attack);
        return passes_until_back();
    };
    const s32 style = passes(0, 0);
    EXPECT_LE(style, 2);
    struct row {
        s32 level;
        s32 lo, hi;
    } rows[] = {{0, 8, 13}, {8, 4, 5}};
    for (const row& c : rows) {
        std::set<s32> waits;
        for (s32 i = 0; i < 20; ++i) waits.insert(passes(1, c.level) - style);
        EXPECT_GE(*waits.begin(), c.lo) << c.level;
        EXPECT_LE(*waits.rbegin(), c.hi) << c.level;
        EXPECT_GE(waits.size(), 2u) << c.level; // the random part shows
    }
}

TEST_F(DronePerform, HumanSideStepsMirroredByDifficulty) {
    fight();
    stand_close();
    const drone_move_entry* move = drone_style_move(0, 0);
    struct row {
        u32 setting;
        s32 lo, hi; // of 20
    } rows[] = {{CPU_MAX, 12, 20}, {CPU_NOVICE, 0, 0}};
    for (const row& c : rows) {
        s32 mirrored = 0;
        for (s32 i = 0; i < 20; ++i) {
            game_settings.difficulty = s32(c.setting);
            p1_pdata->side_step_dir = (i & 1) ? 3 : 4;
            g_DroneAI2.move_entry = move;
            g_DroneAI2.move_source = 0;
            fighttest::sounds().clear();
            dronetest::hand_over_p2(drone_ai_perform_script_attack);
            passes_until_back();
            mirrored += fighttest::count_of(SND_STEP_END) > 0;
        }
        EXPECT_GE(mirrored, c.lo) << c.setting;
        EXPECT_LE(mirrored, c.hi) << c.setting;
    }
    p1_pdata->side_step_dir = 0;
}

TEST_F(DronePerform, AttackWaitsInPlaceForItsLock) {
    fight();
    p2_pdata->attacks_disabled_until = game_ticks_from_now(20);
    g_DroneAI2.attack_category = 0;
    dronetest::hand_over_p2(drone_ai_perform_attack);
    // The wait ends when the move starts: it then plays whole in this routine, through its hit
    // window, before the routine hands back.
    s32 waited = 0;
    while (p2_proc->code == drone_ai_perform_attack && !(p2_pdata->state & STATE_ATTACKING) &&
           waited < 100) {
        run(1);
        ++waited;
    }
    EXPECT_GE(waited, 19);
    EXPECT_LE(waited, 21);
    EXPECT_EQ(p2_proc->code, drone_ai_perform_attack) << "left before its move";
    EXPECT_EQ(p2_pdata->state & ST_ATTACK, ST_ATTACK);
    EXPECT_LT(passes_until_back(), 400);
}

TEST_F(DronePerform, PushNeedsAPushStyleInSlot0Or1) {
    fight();
    const u32 keep[3] = {p2_pdata->styles[0].style, p2_pdata->styles[1].style, p2_pdata->styles[2].style};
    struct row {
        u32 styles[3];
        s32 slot; // -1 no push
    } rows[] = {{{3, 4, 0}, -1}, {{3, 11, 2}, 1}, {{30, 11, 2}, 0}};
    for (const row& c : rows) {
        for (s32 i = 0; i < 3; ++i) p2_pdata->styles[i].style = c.styles[i];
        p2_pdata->active_style_slot = 0;
        p2_pdata->style_anims = &p2_pdata->styles[0];
        g_DroneAI2.move_entry = nullptr;
        g_DroneAI2.move_source = 0;
        dronetest::hand_over_p2(drone_ai_perform_push);
        passes_until_back();
        if (c.slot < 0) {
            EXPECT_EQ(g_DroneAI2.move_entry, nullptr);
            EXPECT_EQ(p2_pdata->active_style_slot, 0);
        } else {
            EXPECT_EQ(g_DroneAI2.move_entry, drone_style_move(c.styles[c.slot], 20));
            EXPECT_EQ(p2_pdata->active_style_slot, c.slot);
        }
    }
    for (s32 i = 0; i < 3; ++i) p2_pdata->styles[i].style = keep[i];
    p2_pdata->active_style_slot = 0;
    p2_pdata->style_anims = &p2_pdata->styles[0];
}

TEST_F(DronePerform, AWalkInsideAttackRangeOnlyFinishesItsStart) {
    fight();
    stand_close();
    ASSERT_LT(xz_distance_between_players(), 1.486449f);
    qxproc* body_proc = reinterpret_cast<qxproc*>(qxitem_get(&p2_pdata->body_anim));
    ASSERT_NE(body_proc, nullptr);
    const qxpdata_anim* body = reinterpret_cast<const qxpdata_anim*>(first_qxhdr(&body_proc->data_list));
    ASSERT_NE(body, nullptr);
    const void* start = p2_pdata->styles[0].anims[1];
    const void* loop = p2_pdata->styles[0].anims[5];
    bool started = false, looped = false;
    dronetest::hand_over_p2(walk_forward_attackdist_with_jexit);
    s32 n = 0;
    while (p2_proc->code != drone_loop && n < 200) {
        run(1);
        ++n;
        started |= body->cur.anim == start;
        looped |= body->cur.anim == loop;
    }
    EXPECT_TRUE(started);
    EXPECT_FALSE(looped);
    EXPECT_LT(n, 60);
}

} // namespace

namespace {
TEST_F(DronePerform, DuckWatchesTheOpponentsAttacks) {
    fight();
    stand_close();
    struct row {
        const char* name;
        bool attacking;      // the opponent's state has the attack bit throughout
        s32 new_attack_at;   // pass of a new attack (0 none)
        s32 height;          // its attack height
        bool blocks;         // ends in the block
        s32 lo, hi;          // passes until back
    } rows[] = {
        {"no attack: up after the wait", false, 0, 0, false, 10, 16},
        {"an attack without new ones: the 26-tick watch", true, 0, 0, false, 36, 44},
        {"a new high attack: block", true, 15, 0, true, 0, 400},
        {"a new mid attack: the watch restarts", true, 20, 3, false, 46, 54},
    };
    // The watcher's own blocking decisions and the attack at the end off: only the duck's watch
    // may block, and the duck's own length is measured.
    const DroneOverrideInfo no_blocking = {0.0f, DRONE_NO_ATTACKS};
    setDroneOverrideSwitch(1, &no_blocking);
    for (const row& c : rows) {
        p1_pdata->state = c.attacking ? ST_ATTACK : 0;
        p1_pdata->attack_height = 0;
        p1_pdata->projectile_in_flight = 0;
        dronetest::hand_over_p2(drone_ai_duck_attack);
        bool blocked = false, crouched = false;
        s32 n = 0;
        while (p2_proc->code != drone_loop && n < 400) {
            if (n == c.new_attack_at && c.new_attack_at) {
                p1_pdata->attack_height = c.height;
                ++p1_pdata->attack_counter;
            }
            run(1);
            ++n;
            blocked |= p2_pdata->state == ST_BLOCK;
            crouched |= p2_pdata->state == ST_CROUCHED;
        }
        EXPECT_TRUE(crouched) << c.name;
        EXPECT_EQ(blocked, c.blocks) << c.name;
        EXPECT_GE(n, c.lo) << c.name;
        EXPECT_LE(n, c.hi) << c.name;
    }
    p1_pdata->state = 0;
    setDroneOverrideSwitch(0, nullptr);
}
} // namespace
