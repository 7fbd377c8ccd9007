// The reaction dispatch and the hit windows in a fight on the built-in disc: player 1's process
// applies reactions to player 2 (blocking by height class, the computer's reaction block, the
// damage formula, the air juggle, counters and locks, the restart), player 1's windows test its
// arm against player 2's body, and every row of the reaction table is played to its end.
#include "assets/qx_fileinfo.h"
#include "content/cmo_asm.h"
#include "content/scripts.h"
#include "fight/collision.h"
#include "fight/fight_styles.h"
#include "fight/forces.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "fight/joy.h"
#include "fight/move_primitives.h"
#include "fight/move_primitives_hit.h"
#include "fight/pwrbar.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "fight/script_functions.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "opponent/ai_defence.h"
#include "opponent/ai_hit_fx.h"
#include "fight/moves.h"
#include "fight/moves_victory.h"
#include "rig/anim_proc.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

using fighttest::fight_setup;

std::function<void()> g_body;
bool g_done = false;

f32 p_run_body() {
    g_body();
    g_done = true;
    for (;;) qxproc_sleep(1.0f);
}

qxpdata_anim* body_player(const qxpdata_plyr* r) {
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

// ---- The table, without a fight.

TEST(ReactionTable, RowsAndTheirTargets) {
    u32 native = 0, still = 0, shared = 0, style = 0;
    std::set<u32> functions;
    for (u32 n = 0; n < NUM_REACTIONS; ++n) {
        const reaction_entry& r = tbl_xfer_addresses[n];
        SCOPED_TRACE(n);
        EXPECT_LE(r.hit_type, 2u);
        EXPECT_EQ(r.flags & ~0x3Fu, 0u);
        switch (r.kind) {
        case REACTION_NATIVE:
            ++native;
            ASSERT_LT(r.target, u32(RR_ENOUGH_AIR_ALREADY)) << "rows name no dispatch-only routine";
            EXPECT_NE(reaction_routine_code(r.target), nullptr);
            if (r.target == RR_ZZZZZZZ) ++still;
            break;
        case REACTION_SHARED_SCRIPT:
            ++shared;
            EXPECT_LT(r.target, 113u);
            functions.insert(r.target);
            break;
        case REACTION_STYLE_SCRIPT:
            ++style;
            EXPECT_EQ(r.target, n - 180);
            break;
        default:
            ADD_FAILURE() << "kind " << r.kind;
        }
    }
    EXPECT_EQ(native, 85u);
    EXPECT_EQ(still, 30u);
    EXPECT_EQ(shared, 107u);
    EXPECT_EQ(style, 8u);
    EXPECT_EQ(functions.count(48), 1u) << "the bounce is also a row's reaction";
    EXPECT_EQ(tbl_xfer_addresses[141].flags, 0x32u);
    EXPECT_EQ(tbl_xfer_addresses[192].block_level, BLOCK_LEVEL_PROJECTILE);
    for (u32 id = 0; id < NUM_REACTION_ROUTINES; ++id) {
        EXPECT_NE(reaction_routine_code(id), nullptr) << id;
        EXPECT_EQ(std::string(reaction_routine_name(id)).rfind("r_", 0), 0u) << id;
    }
    EXPECT_EQ(reaction_routine_code(NUM_REACTION_ROUTINES), nullptr);
}

// The disc's reactions script: every function the program reaches, each calling only bound
// slots and ending in an exit.
TEST(ReactionTable, TheReactionsScriptCallsOnlyBoundSlots) {
    bind_scriptable_functions();
    const content::bytes file = content::build_script("reactions.cmo");
    std::string text, error;
    ASSERT_TRUE(cmo_asm::disassemble(file, &text, &error)) << error;
    char why[128] = "";
    ASSERT_TRUE(cmdscript_verify(file.data(), u32(file.size()), why, sizeof why)) << why;
    const u32 n = (u32(file[0]) << 24) | (u32(file[1]) << 16) | (u32(file[2]) << 8) | file[3];
    EXPECT_EQ(n, 113u);
    EXPECT_EQ(text.find(".word"), std::string::npos) << "every call matches its slot";
    u32 exits = 0;
    for (size_t at = 0; (at = text.find("_cmdscript_exit", at)) != std::string::npos; ++at)
        ++exits;
    EXPECT_EQ(exits, 113u);
}

class Reactions : public fighttest::FightFixture {
  protected:
    // Back under its controls: the control loop or its entry.
    static bool in_control(qxproc_code c) {
        return c == p_joy_start || c == p_joy_entry || c == p_joy_loop;
    }
    void TearDown() override {
        g_body = {};
        game_speed = 1.0f;
        inverse_game_speed = 1.0f;
        computer_reaction_block_answer(0);
        setDroneOverrideSwitch(0, nullptr);
        qxproc_trace_enable(false);
        g_drone_faked_out = 0;
        FightFixture::TearDown();
    }
    // round_time below 20: no clock, for runs longer than a round.
    void fight(s32 round_time = 99) {
        fight_setup s;
        s.round_time = round_time;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
    }
    // The processes' walks from here on, for ran().
    static void trace_on() {
        qxproc_trace_clear();
        qxproc_trace_enable(true);
    }
    // Whether process pid ran routine (started, resumed or jumped to it) since trace_on.
    static bool ran(u32 pid, qxproc_code routine) {
        for (u32 i = 0; i < qxproc_trace_count(); ++i) {
            const qxtrace_entry* e = qxproc_trace_entry(i);
            if (e->pid == pid && e->routine == routine) return true;
        }
        return false;
    }
    bool in_p1(std::function<void()> body, s32 max = 400) {
        g_body = std::move(body);
        g_done = false;
        xfer_proc(p1_proc, p_run_body);
        return run_until([] { return g_done; }, max);
    }
    // Both fighters as they stand at the start of a round, player 2 idle in its loop.
    void reset_fighters() {
        for (qxpdata_plyr* r : {p1_pdata, p2_pdata}) {
            r->state = r->previous_state = ST_NORMAL;
            r->secondary_state = 0;
            r->computer_controlled = 0;
            r->block_disabled = r->block_locked = r->block_disabled_until = 0;
            r->combo_hits = r->combo_air_hits = 0;
            r->combo_damage = 0.0f;
            r->damage_multiplier = 1.0f;
            r->charge_until = 0;
            r->charge_multiplier = 1.0f;
            r->active_style_slot = 0;
            r->dodging = 0;
            r->hit_streak = 0;
            r->contact_result = 0;
        }
        p2_pdata->fighter_id = 1;
        p1_pdata->fighter_id = 0;
        p2_obj->vel = {0, 0, 0};
        p2_obj->gravity = 0.0f;
        p1_life = p2_life = 1.0f;
        demo_fight = 0;
        pad2_current = 0;
        computer_reaction_block_answer(0);
        xfer_proc(p2_proc, p_joy_start);
    }
    // The computer's answer at the reaction made sure: a move repeated past any draw from a
    // skilled setting is blocked; a zero block multiplier refuses every block.
    void computer_reaction_block_answer(s32 yes) {
        p1_pdata->same_move_count = yes ? 100 : 0;
        drone_rec_of(p2_pdata)->setting = CPU_MEDIUM + 1;
        static const DroneOverrideInfo off = {0.0f, 0};
        setDroneOverrideSwitch(yes ? 0 : 1, yes ? nullptr : &off);
    }
    // Player 2 just in front of player 1, facing it.
    void stand_close(f32 d) {
        RwV3d dir = {p2_obj->pos.x - p1_obj->pos.x, 0, p2_obj->pos.z - p1_obj->pos.z};
        const f32 len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
        dir = {dir.x / len, 0, dir.z / len};
        p2_obj->pos = {p1_obj->pos.x + dir.x * d, p2_obj->pos.y, p1_obj->pos.z + dir.z * d};
        p2_obj->motion_flags |= QXOBJ_POS_DIRTY;
        run(3);
    }
};

// A number outside the table is refused with a message, and neither fighter changes.
TEST_F(Reactions, ANumberOutsideTheTableIsRefused) {
    fight();
    reset_fighters();
    p2_pdata->state = ST_STEP_FORWARD;
    for (s32 n : {200, -1, 1000}) {
        SCOPED_TRACE(n);
        s32 result = -1;
        ASSERT_TRUE(in_p1([&] { result = reaction_xfer_him(n, 0, 0.5f); }));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(p2_life, 1.0f);
        EXPECT_EQ(p2_pdata->state, ST_STEP_FORWARD);
        EXPECT_EQ(p2_pdata->combo_hits, 0);
        EXPECT_EQ(p1_pdata->contact_result, 0u);
        EXPECT_TRUE(in_control(p2_proc->code)) << "no reaction ran";
    }
}

// Height class against the guard: a human by the block switch (and down for the duck block), a
// computer by its state's block bits and its reaction block.
TEST_F(Reactions, HeightClassAgainstTheGuard) {
    fight();
    struct block_case {
        const char* name;
        s32 height;
        u32 computer;
        bool hold_block, hold_down;
        u32 state;
        s32 reaction_block; // the computer's answer at the reaction
        bool blocked;
        s32 result;
    };
    const block_case cases[] = {
        {"high, standing guard", 0, 0, true, false, ST_NORMAL, 0, true, 1},
        {"high, duck guard", 0, 0, true, true, ST_NORMAL, 0, false, 1},
        {"high 7, standing guard", 7, 0, true, false, ST_NORMAL, 0, true, 1},
        {"low, standing guard", 1, 0, true, false, ST_NORMAL, 0, false, 1},
        {"low, duck guard", 1, 0, true, true, ST_NORMAL, 0, true, 1},
        {"low 8, duck guard", 8, 0, true, true, ST_NORMAL, 0, true, 1},
        {"mid 4, duck guard", 4, 0, true, true, ST_NORMAL, 0, true, 1},
        {"mid 5, standing guard", 5, 0, true, false, ST_NORMAL, 0, true, 1},
        {"overhead 6, standing guard", 6, 0, true, false, ST_NORMAL, 0, true, 1},
        {"overhead 6, duck guard", 6, 0, true, true, ST_NORMAL, 0, false, 1},
        {"overhead 6, crouched", 6, 0, true, false, ST_CROUCHED, 0, false, 1},
        {"unblockable 2", 2, 0, true, false, ST_NORMAL, 0, false, 1},
        {"3 is never blocked by a human", 3, 0, true, false, ST_NORMAL, 0, false, 1},
        {"no guard", 0, 0, false, false, ST_NORMAL, 0, false, 1},
        {"computer in its guard", 0, 1, false, false, ST_BLOCK, 0, true, 1},
        {"computer, 3 by its reaction block", 3, 1, false, false, ST_NORMAL, 1, true, 0},
        {"computer, 3 without it", 3, 1, false, false, ST_NORMAL, 0, false, 1},
        {"computer, 2 even with it", 2, 1, false, false, ST_NORMAL, 1, false, 1},
        {"computer dizzy refuses it", 3, 1, false, false, ST_DIZZY, 1, false, 1},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_fighters();
        p2_pdata->computer_controlled = c.computer;
        p2_pdata->state = c.state;
        s32 result = -1;
        ASSERT_TRUE(in_p1([&] {
            // The computer may have changed its state or style, and its answer draws: both set
            // here, just before the hit.
            p2_pdata->state = c.state;
            p2_pdata->active_style_slot = 0;
            sgenrand(7);
            computer_reaction_block_answer(c.reaction_block);
            pad2_current = (c.hold_block ? pad2_array[SW_R2].mask : 0) | (c.hold_down ? pad2_array[SW_LDN].mask : 0);
            result = reaction_xfer_him(40, c.height, 0.2f);
            pad2_current = 0;
        }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(p1_pdata->contact_result, c.blocked ? 2u : 1u);
        EXPECT_EQ(p2_proc->code, c.blocked ? r_block_hit_p3 : r_face2a) << "row 40 blocks at level 3";
        EXPECT_NEAR(1.0f - p2_life, c.blocked ? 0.2f * 0.1f * 0.75f : 0.2f * 0.75f, 1e-6f);
        EXPECT_EQ(p2_pdata->combo_hits, c.blocked ? 0 : 1);
    }
}

// A hit takes the victim's power-up growth back to normal size at once, not after its hold.
TEST_F(Reactions, AHitBringsAGrownVictimBackToNormalSize) {
    fight();
    reset_fighters();
    ASSERT_TRUE(in_p1([] {
        his_context_guard as_him;
        super_charge_me();
    }));
    run(10);
    ASSERT_GT(p2_obj->scale.x, 1.3f) << "grown by the power-up";
    ASSERT_TRUE(in_p1([] { reaction_xfer_him(40, 2, 0.0f); }));
    run(8);
    EXPECT_NEAR(p2_obj->scale.x, 1.0f, 1e-3f);
}

// The hold's release: both fighters free to turn, the opponent given the reaction without damage.
TEST_F(Reactions, ReleasingTheHeldOpponentGivesHimTheReaction) {
    fight();
    reset_fighters();
    set_both_face_opponent_flags();
    s32 result = -1;
    u8 flags[2] = {0xFF, 0xFF};
    ASSERT_TRUE(in_p1([&] {
        result = vyk_release_other_player(40);
        flags[0] = p1_obj->placement_flags;
        flags[1] = p2_obj->placement_flags;
    }));
    EXPECT_EQ(result, 1);
    for (const u8 f : flags) EXPECT_EQ(f & FOBJ_FACE_OPPONENT, 0);
    EXPECT_EQ(p2_proc->code, r_face2a);
    EXPECT_EQ(p2_life, 1.0f);
    EXPECT_EQ(p2_pdata->combo_hits, 1);
}

// The block reaction by the row's block level and the attacker.
TEST_F(Reactions, BlockReactionByLevelAndAttacker) {
    fight();
    struct level_case {
        s32 row;
        s32 attacker;
        qxproc_code routine;
    };
    const level_case cases[] = {
        {30, 0, r_block_hit_p1},  {40, 0, r_block_hit_p3},          {3, 0, r_block_hit_p5},
        {109, 0, r_block_hit_p5}, {193, 0, r_block_hit_p1},         {40, 8, r_block_hit_by_uzgrath},
        {192, 0, r_block_hit_projectile}, {192, 8, r_block_hit_projectile},
    };
    for (const level_case& c : cases) {
        SCOPED_TRACE(c.row);
        reset_fighters();
        p1_pdata->fighter_id = c.attacker;
        p2_pdata->computer_controlled = 1;
        p2_pdata->state = ST_BLOCK;
        ASSERT_TRUE(in_p1([&] { reaction_xfer_him(c.row, 5, 0.0f); }));
        EXPECT_EQ(p2_proc->code, c.routine);
    }
}

// Life lost: blocked x 0.1 after the other factors, x 0.75, the attacker's charge, the victim's
// weapon style, the boss's scaling; a demo fight takes no life but grows the combo damage.
TEST_F(Reactions, DamageFormula) {
    fight();
    struct damage_case {
        const char* name;
        f32 damage;
        bool blocked;
        f32 multiplier, charge;
        bool weapon_style, boss, special, demo;
        f32 expected;
    };
    const damage_case cases[] = {
        {"plain", 0.2f, false, 1.0f, 1.0f, false, false, false, false, 0.15f},
        {"victim's multiplier", 0.2f, false, 0.5f, 1.0f, false, false, false, false, 0.075f},
        {"blocked ignores the multiplier", 0.2f, true, 0.5f, 1.0f, false, false, false, false, 0.015f},
        {"charged attacker", 0.2f, false, 1.0f, 2.0f, false, false, false, false, 0.3f},
        {"blocked and charged", 0.2f, true, 1.0f, 2.0f, false, false, false, false, 0.03f},
        {"victim in its weapon style", 0.2f, false, 1.0f, 1.0f, true, false, false, false, 0.1875f},
        {"boss, human", 0.2f, false, 1.0f, 1.0f, false, true, false, false, 0.135f},
        {"boss, special above 0.06", 0.2f, false, 1.0f, 1.0f, false, true, true, false, 0.0225f},
        {"boss, special of 0.06", 0.06f, false, 1.0f, 1.0f, false, true, true, false, 0.045f},
        {"demo fight", 0.2f, false, 1.0f, 1.0f, false, false, false, true, 0.0f},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_fighters();
        p2_pdata->damage_multiplier = c.multiplier;
        p1_pdata->charge_multiplier = c.charge;
        p1_pdata->charge_until = c.charge != 1.0f ? game_tick_ctr + 600 : 0;
        p2_pdata->active_style_slot = c.weapon_style ? 2 : 0;
        p2_pdata->fighter_id = c.boss ? 8 : 1;
        p1_pdata->secondary_state = c.special ? SEC_SPECIAL : 0;
        if (c.blocked) {
            p2_pdata->computer_controlled = 1;
            p2_pdata->state = ST_BLOCK;
        }
        demo_fight = c.demo ? 1 : 0;
        ASSERT_TRUE(in_p1([&] { reaction_xfer_him(30, 0, c.damage); }));
        EXPECT_NEAR(1.0f - p2_life, c.expected, 1e-6f);
        const f32 taken = c.demo ? 0.2f * 0.75f : c.expected;
        EXPECT_NEAR(p2_pdata->combo_damage, taken, 1e-6f) << "the combo grows either way";
        EXPECT_EQ(p1_pdata->contact_result, c.blocked ? 2u : 1u);
    }
    demo_fight = 0;

    // A blocked hit that empties the bar is shown as a hit.
    reset_fighters();
    p2_pdata->computer_controlled = 1;
    p2_pdata->state = ST_BLOCK;
    p2_life = 0.01f;
    qxproc_code started = nullptr;
    u32 contact = 0;
    ASSERT_TRUE(in_p1([&] {
        reaction_xfer_him(30, 0, 0.2f);
        started = p2_proc->code;
        contact = p1_pdata->contact_result;
    }));
    EXPECT_EQ(p2_life, 0.0f);
    EXPECT_EQ(contact, 1u);
    EXPECT_EQ(started, r_face1a);
}

// The small damage routines weigh the other player's charge and the running fighter's weapon
// style, whoever loses the life.
TEST_F(Reactions, DamageRoutines) {
    fight();
    struct routine_case {
        const char* name;
        void (*fn)(f32);
        bool p1_loses;
        bool my_weapon_style;
        f32 p2_charge;
        f32 expected;
    };
    const routine_case cases[] = {
        {"damage_him", damage_him, false, false, 1.0f, 0.075f},
        {"damage_me", damage_me, true, false, 1.0f, 0.075f},
        {"damage_p1, player 2 charged", damage_p1, true, false, 2.0f, 0.15f},
        {"damage_p2, player 2 charged", damage_p2, false, false, 2.0f, 0.075f},
        {"damage_him weighed on the attacker's weapon style", damage_him, false, true, 1.0f, 0.09375f},
    };
    for (const routine_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_fighters();
        p1_pdata->active_style_slot = c.my_weapon_style ? 2 : 0;
        p2_pdata->charge_multiplier = c.p2_charge;
        p2_pdata->charge_until = game_tick_ctr + 600;
        ASSERT_TRUE(in_p1([&] { c.fn(0.1f); }));
        EXPECT_NEAR(1.0f - (c.p1_loses ? p1_life : p2_life), c.expected, 1e-6f);
        EXPECT_EQ(c.p1_loses ? p2_life : p1_life, 1.0f);
        EXPECT_NEAR((c.p1_loses ? p1_pdata : p2_pdata)->combo_damage, c.expected, 1e-6f);
    }
}

// The restart: state 0x0600 over the state the victim had, the counters and locks of the hit
// type, the routine by kind.
TEST_F(Reactions, TheVictimRestartsInItsReaction) {
    fight();
    struct restart_case {
        s32 row;
        qxproc_code routine;
        u32 function;
        u32 locked, face_flag;
    };
    const restart_case cases[] = {
        {30, r_face1a, 0, 0, 0},                       // hit type 0
        {10, r_call_script_function, 85, 1, 1},        // hit type 1
        {3, r_gut3_onbutt, 0, 0, 0},                   // hit type 2
        {183, r_call_player_script_function, 3, 0, 0}, // the victim's style function 3
    };
    for (const restart_case& c : cases) {
        SCOPED_TRACE(c.row);
        reset_fighters();
        p2_pdata->state = ST_STEP_FORWARD;
        p2_pdata->block_locked = 1;
        p2_pdata->block_disabled = 1;
        p2_pdata->block_disabled_until = game_tick_ctr + 100;
        p2_pdata->hit_streak = 2;
        p1_pdata->hit_streak = 3;
        p2_obj->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
        ASSERT_TRUE(in_p1([&] { reaction_xfer_him(c.row, 0, 0.0f); }));
        EXPECT_EQ(p2_proc->code, c.routine);
        if (c.function) {
            EXPECT_EQ(p2_pdata->reaction_function, c.function);
        }
        EXPECT_EQ(p2_pdata->state, ST_HIT_REACTION);
        EXPECT_EQ(p2_pdata->previous_state, ST_STEP_FORWARD);
        EXPECT_EQ(p2_pdata->block_locked, c.locked);
        EXPECT_EQ(p2_pdata->block_disabled, 0u);
        EXPECT_EQ(p2_pdata->block_disabled_until != 0, tbl_xfer_addresses[c.row].hit_type != 2);
        if (c.face_flag) {
            EXPECT_TRUE(p2_obj->placement_flags & FOBJ_FACE_OPPONENT);
        }
        EXPECT_EQ(p2_pdata->combo_hits, 1);
        EXPECT_EQ(p2_pdata->hit_streak, 3u);
        EXPECT_EQ(p1_pdata->hit_streak, 0u);
    }
}

// The third hit of a juggle drops the victim; the rows that keep their reaction in the air do.
TEST_F(Reactions, AirHitsAndTheThirdOfAJuggle) {
    fight();
    reset_fighters();
    std::vector<qxproc_code> got;
    auto airborne_hit = [&](s32 row) {
        ASSERT_TRUE(in_p1([&] {
            p2_obj->vel.y = 0.05f;
            p2_obj->gravity = -0.01f;
            reaction_xfer_him(row, 0, 0.0f);
            got.push_back(p2_proc->code);
        }));
    };
    for (s32 i = 0; i < 3; ++i)
        airborne_hit(30);
    EXPECT_EQ(got[0], r_hit_airborn1) << "not yet in a reaction: not counted";
    EXPECT_EQ(got[1], r_hit_airborn1);
    EXPECT_EQ(got[2], r_enough_air_already) << "the air hit's own count and the dispatch's";
    EXPECT_EQ(p2_pdata->combo_air_hits, 4);

    airborne_hit(7);
    EXPECT_EQ(got[3], r_call_script_function) << "row 7 keeps its own reaction in the air";
    EXPECT_EQ(p2_pdata->reaction_function, 81u);
}

// A victim whose process is gone still loses life and counts the hit, but nothing restarts.
TEST_F(Reactions, AVictimWithoutItsProcessLosesLifeOnly) {
    fight();
    reset_fighters();
    qxitem_clear(&p2_pdata->main_proc);
    ASSERT_TRUE(in_p1([&] { reaction_xfer_him(30, 0, 0.2f); }));
    qxitem_set(&p2_pdata->main_proc, &p2_proc->header);
    EXPECT_FLOAT_EQ(p2_life, 1.0f - 0.15f);
    EXPECT_EQ(p2_pdata->combo_hits, 1);
    EXPECT_TRUE(in_control(p2_proc->code)) << "no reaction ran";
}

// The empty reaction leaves the victim still in its reaction state until something else
// restarts it.
TEST_F(Reactions, TheEmptyReactionLeavesTheVictimStill) {
    fight();
    reset_fighters();
    ASSERT_TRUE(in_p1([&] { reaction_xfer_him(15, 0, 0.0f); }));
    const RwV3d pos = p2_obj->pos;
    run(60);
    EXPECT_EQ(p2_proc->code, r_ZZZZZZZ);
    EXPECT_EQ(p2_pdata->state, ST_HIT_REACTION);
    EXPECT_FLOAT_EQ(p2_obj->pos.x, pos.x);
    EXPECT_FLOAT_EQ(p2_obj->pos.z, pos.z);
}

// ---- The hit windows, player 1's right arm against player 2's body.

class HitWindows : public Reactions {
  protected:
    void SetUp() override {
        Reactions::SetUp();
        fight();
        reset_fighters();
        stand_close(0.8f);
        cross = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[31]);
        ASSERT_NE(cross, nullptr);
    }
    // The cross from its first frame.
    void start_cross() {
        qxpdata_anim* p = plyr_anim_pdata;
        set_anim_script(p, cross, ANIM_MODE_HOLD);
        p->xfade = 1.0f;
        p->cur.frame = 0.0f;
        p->cur.rate = 1.0f;
    }
    const qxa_hdr* cross = nullptr;
};

TEST_F(HitWindows, OneContactPerReset) {
    ASSERT_TRUE(in_p1([&] {
        start_cross();
        ani_to_frame_x_col(7, 30, 0, 12.0f, 0.6f, 0.3f, 0.1f);
    }));
    EXPECT_EQ(p1_pdata->contact_result, 1u);
    EXPECT_FLOAT_EQ(p2_life, 1.0f - 0.075f) << "one hit in a twelve-tick window";
    EXPECT_EQ(p1_pdata->attack_height, 0);
    EXPECT_EQ(p1_pdata->attack_region, 7);

    // A second window that does not reset shares the contact; one that resets hits again.
    ASSERT_TRUE(in_p1([&] {
        start_cross();
        ani_to_frame_x_col2(7, 30, 0, 0, 12.0f, 0.6f, 0.3f, 0.1f);
    }));
    EXPECT_FLOAT_EQ(p2_life, 1.0f - 0.075f);
    f32 end = 0.0f;
    ASSERT_TRUE(in_p1([&] {
        start_cross();
        ani_to_frame_x_col2(7, 30, 0, 1, 12.0f, 0.6f, 0.3f, 0.1f);
        end = plyr_anim_pdata->cur.frame;
    }));
    EXPECT_FLOAT_EQ(p2_life, 1.0f - 0.15f);
    EXPECT_FLOAT_EQ(end, 12.0f) << "a window clamps to its end frame";
}

TEST_F(HitWindows, LowTargetsDodgesAndMisses) {
    struct skip_case {
        const char* name;
        s32 height;
        u32 state;
        u32 dodging;
        bool contact;
    };
    const skip_case cases[] = {
        {"height 5 over a duck block", 5, ST_DUCK_BLOCK, 0, false},
        {"height 5 over a crouch", 5, ST_CROUCHED, 0, false},
        {"height 0 into a duck block", 0, ST_DUCK_BLOCK, 0, true},
        {"height 0 over one going down", 0, ST_TO_DUCK_BLOCK, 0, false},
        {"a dodging opponent", 0, ST_NORMAL, 1, false},
    };
    for (const skip_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_fighters();
        p2_pdata->state = c.state;
        p2_pdata->dodging = c.dodging;
        trial_trace.collision = {};
        ASSERT_TRUE(in_p1([&] {
            start_cross();
            ani_to_frame_x_col(7, 30, c.height, 12.0f, 0.6f, 0.3f, 0.1f);
        }));
        EXPECT_EQ(p1_pdata->contact_result != 0, c.contact);
        if (!c.contact) {
            EXPECT_EQ(trial_trace.collision.count, 1u) << "the miss, once at the end";
            EXPECT_EQ(trial_trace.collision.last_hit, 0);
            EXPECT_EQ(trial_trace.collision.last_side, 1) << "player 1's attack";
            EXPECT_EQ(p2_life, 1.0f);
        }
    }
}

TEST_F(HitWindows, AbortEndsAtTheFirstContactBlockedCounts) {
    p2_pdata->computer_controlled = 1;
    p2_pdata->state = ST_BLOCK;
    s32 got = -1;
    f32 end = 0.0f;
    qxproc_code reaction = nullptr;
    ASSERT_TRUE(in_p1([&] {
        start_cross();
        got = ani_col_abort(7, 30, 0, 20.0f, 0.6f, 0.3f, 0.1f);
        end = plyr_anim_pdata->cur.frame;
        reaction = p2_proc->code;
    }));
    EXPECT_EQ(got, 1);
    EXPECT_EQ(p1_pdata->contact_result, 2u);
    EXPECT_LT(end, 20.0f) << "stopped on the contact's tick";
    EXPECT_EQ(reaction, r_block_hit_p1) << "row 30 blocks at level 0";
}

// Against the reversal stance an attack in 0x1200 is caught; in 0x120B it is an ordinary hit.
TEST_F(HitWindows, TheReversalHandsTheAttackerToTheCounter) {
    struct reversal_case {
        u32 attack_state;
        bool caught;
    };
    for (const reversal_case& c : {reversal_case{ST_ATTACK, true}, reversal_case{ST_ATTACK_NO_REVERSAL, false}}) {
        SCOPED_TRACE(c.attack_state);
        reset_fighters();
        p2_pdata->state = ST_REVERSAL_STANCE;
        trace_on();
        in_p1(
            [&] {
                set_my_state(c.attack_state);
                start_cross();
                ani_to_frame_x_col(7, 30, 0, 12.0f, 0.6f, 0.3f, 0.1f);
            },
            30);
        if (c.caught) {
            EXPECT_FALSE(g_done) << "the move was abandoned";
            EXPECT_EQ(p1_pdata->exit_param_1, 7);
            EXPECT_EQ(p2_life, 1.0f) << "the counter catch takes no life";
            EXPECT_TRUE(p1_proc->code == j_counter_caught) << "the attacker is held";
            EXPECT_TRUE(p2_proc->code == r_counter_catch_med);
            EXPECT_EQ(p2_pdata->state, ST_HOLDING_CAUGHT) << "the reverser holds the attacker";
            // The reverser lets go after 90 ticks; the caught attacker recovers into its stance.
            EXPECT_TRUE(run_until([] { return in_control(p1_proc->code); }, 300));
            EXPECT_TRUE(run_until([] { return in_control(p2_proc->code); }, 300));
        } else {
            EXPECT_TRUE(g_done);
            EXPECT_TRUE(ran(PID_PLYR2, r_face1a)) << "an ordinary hit";
        }
    }
}

TEST_F(HitWindows, AirPauseAfterAContact) {
    struct pause_case {
        const char* name;
        u32 contact;
        s32 ticks;
        u32 slept;
    };
    for (const pause_case& c : {pause_case{"no contact: gravity only", 0, 5, 0},
                                pause_case{"contact, 0 ticks: gravity at once", 1, 0, 0},
                                pause_case{"contact, 5 ticks hang", 1, 5, 5}}) {
        SCOPED_TRACE(c.name);
        reset_fighters();
        u32 before = 0, after = 0;
        f32 vy = -1.0f;
        ASSERT_TRUE(in_p1([&] {
            plyr_pdata->contact_result = c.contact;
            plyr_anim_pdata->cur.frame = plyr_anim_pdata->cur.hi_frame;
            plyr_obj->vel = {0, 0.1f, 0};
            before = game_tick_ctr;
            air_collision_pause(c.ticks, 0.0f, -0.01f);
            after = game_tick_ctr;
            vy = plyr_obj->vel.y;
        }));
        EXPECT_EQ(after - before, c.slept);
        EXPECT_TRUE(p1_obj->motion_flags & QXOBJ_GRAVITY);
        EXPECT_FLOAT_EQ(p1_obj->gravity, -0.01f);
        EXPECT_FLOAT_EQ(vy, c.contact ? 0.0f : 0.1f);
        p1_obj->motion_flags &= u8(~QXOBJ_GRAVITY);
        p1_obj->gravity = 0.0f;
        p1_obj->vel = {0, 0, 0};
    }
}

// ---- The whole table and the disc's reactions.

// Every row on player 2: a native reaction starts its routine; every function of the disc's
// reactions script runs to its exit and hands the fighter back to its control loop.
TEST_F(Reactions, EveryRowPlaysToItsExit) {
    fight(0);
    ASSERT_EQ(reactions_cmo.function_count, 113u) << "the disc's reactions script loaded and verified";
    // Eight times the speed: the reactions' course, not their timing, is what is checked here.
    game_speed = 8.0f;
    inverse_game_speed = 0.125f;
    std::set<std::pair<u32, u32>> played;
    for (s32 n = 0; n < s32(NUM_REACTIONS); ++n) {
        const reaction_entry& row = tbl_xfer_addresses[n];
        if (!played.insert({row.kind, row.target}).second) continue;
        SCOPED_TRACE(n);
        reset_fighters();
        stand_close(1.2f);
        qxproc_code started = nullptr;
        ASSERT_TRUE(in_p1([&] {
            reaction_xfer_him(n, 2, 0.0f);
            started = p2_proc->code;
        }));
        if (row.kind == REACTION_NATIVE) {
            EXPECT_EQ(started, reaction_routine_code(row.target));
            continue;
        }
        EXPECT_TRUE(run_until([] { return in_control(p2_proc->code); }, 600))
            << "still in " << qxproc_trace_routine_name(p2_proc->code);
    }
}

// Player 1's fixture move hits player 2 three times: each time player 2's process restarts in
// the reactions script's reaction, in state 0x0600 over what it was doing, the life bar falls,
// and the reaction ends back in the stance.
TEST_F(Reactions, AFightersMoveHitsAndTheReactionEndsInTheStance) {
    fight();
    reset_fighters();
    stand_close(0.8f);
    const qxa_hdr* cross = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[31]);
    ASSERT_NE(cross, nullptr);
    std::vector<u8> rgb;
    s32 w = 0, h = 0;
    const u32 prior[3] = {ST_NORMAL, ST_STEP_FORWARD, ST_CROUCHED};
    f32 life = 1.0f;
    for (s32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(run_until([] { return in_control(p2_proc->code); }, 600));
        p2_pdata->state = prior[i];
        qxproc_trace_clear();
        qxproc_trace_enable(true);
        ASSERT_TRUE(in_p1([&] {
            blend_to_ani(cross, ANIM_MODE_HOLD, 0.5f);
            ani_to_frame_x_col(7, 31, 0, 12.0f, 0.6f, 0.3f, 0.1f); // row 31: script function 36
            ani_to_end();
        }));
        qxproc_trace_enable(false);
        bool restarted = false;
        for (u32 e = 0; e < qxproc_trace_count(); ++e) {
            const qxtrace_entry* t = qxproc_trace_entry(e);
            if (t->pid == PID_PLYR2 && t->event == QXTRACE_RAN && t->routine == r_call_script_function)
                restarted = true;
        }
        EXPECT_TRUE(restarted) << "player 2 restarted in the script's reaction";
        EXPECT_EQ(p2_pdata->reaction_function, 36u);
        EXPECT_EQ(p2_pdata->previous_state, prior[i]);
        EXPECT_LT(p2_life, life);
        life = p2_life;
        if (i == 0) grab_frame("reaction_hit", &rgb, &w, &h);
        ASSERT_TRUE(run_until([] { return in_control(p2_proc->code); }, 600));
    }
    EXPECT_NEAR(p2_life, 1.0f - 3 * 0.075f, 1e-5f);
    run(30);
    EXPECT_LT(p2_disp_life, 0.8f) << "the bar follows the life";
    const qxpdata_anim* p = body_player(p2_pdata);
    ASSERT_NE(p, nullptr);
    const style_slot* slot = active_style_slot_of(p2_pdata);
    EXPECT_EQ(p->cur.anim, slot->anims[0]) << "back in the stance";
    grab_frame("reaction_after", &rgb, &w, &h);
}

} // namespace

namespace {

// The round-end hand-offs: a loser without life waits where it lies until its life is back; a
// winner already far enough away makes no room.
TEST_F(Reactions, RoundEndHandOffs) {
    fight();
    reset_fighters();
    p2_pdata->lying_pose = 8;
    // The game loop ends the round as soon as a life is 0; hold it asleep so that only the
    // get-up's own wait is seen.
    qxproc* loop = find_qxproc_pid(PID_TOP);
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(loop->code, p_game_loop);
    loop->timer = 1.0e6f;
    p2_life = 0.0f;
    xfer_player_proc(p2_proc, getup_from_ground);
    run(40);
    EXPECT_EQ(p2_proc->code, getup_from_ground) << "still waiting for its life";
    p2_life = 1.0f;
    loop->timer = 1.0f;
    EXPECT_TRUE(run_until([] { return in_control(p2_proc->code); }, 300));
    EXPECT_EQ(f_round_over, 0u);

    // Far apart: the winner goes straight to its exit.
    stand_close(3.0f);
    qxproc_trace_clear();
    qxproc_trace_enable(true);
    xfer_player_proc(p1_proc, give_some_distance);
    EXPECT_TRUE(run_until([] { return in_control(p1_proc->code); }, 60));
    qxproc_trace_enable(false);
    bool exited = false;
    for (u32 e = 0; e < qxproc_trace_count(); ++e) {
        const qxtrace_entry* t = qxproc_trace_entry(e);
        if (t->pid == PID_PLYR1 && t->event == QXTRACE_JUMPED && t->routine == j_exit) exited = true;
    }
    EXPECT_TRUE(exited);
}

} // namespace

namespace {

// ---- The reaction routines on player 2.

// A switch held on player 2's port every tick, written after the pads are read and before the
// fighters run.
u32 g_pad2_hold = 0;
f32 p_hold_pad2() {
    pad2_current = g_pad2_hold;
    return 1.0f;
}
constexpr u32 kPidHoldPad = 0x7F21;

class ReactionRoutines : public Reactions {
  protected:
    void SetUp() override {
        Reactions::SetUp();
        fight(0);
        reset_fighters();
        qxhdr* data = nullptr;
        create_qxproc_generic_nostack(kPidHoldPad, 5, p_hold_pad2, sizeof(qxpdata_generic), &data);
    }
    void TearDown() override {
        g_pad2_hold = 0;
        destroy_qxprocs_pid(kPidHoldPad);
        Reactions::TearDown();
    }
    // Player 1 applies reaction n to player 2 (unblockable, no damage).
    void hit_p2(s32 n, s32 height_class = 2) {
        ASSERT_TRUE(in_p1([&] { reaction_xfer_him(n, height_class, 0.0f); }));
    }
    static const qxa_hdr* p2_anim() {
        const qxpdata_anim* p = body_player(p2_pdata);
        return p ? p->cur.anim : nullptr;
    }
    static f32 p2_frame() {
        const qxpdata_anim* p = body_player(p2_pdata);
        return p ? p->cur.frame : -1.0f;
    }
    static f32 distance() {
        const f32 dx = p2_obj->pos.x - p1_obj->pos.x, dz = p2_obj->pos.z - p1_obj->pos.z;
        return std::sqrt(dx * dx + dz * dz);
    }
    static const qxa_hdr* p1_own(u32 n) {
        return static_cast<const qxa_hdr*>(p1_pdata->own_anims[n]);
    }
    // Player 1 turned a quarter away, so that a pull along its facing never closes the gap.
    void turn_p1_aside() {
        p1_obj->placement_flags &= u8(~(FOBJ_FACE_OPPONENT | FOBJ_TIGHTROPE));
        p1_obj->ang.y += 1.5708f;
        p1_obj->motion_flags |= QXOBJ_ANG_DIRTY;
    }
    // Ticks until pred holds, at most max (max + 1 when it never did).
    s32 ticks_until(const std::function<bool()>& pred, s32 max) {
        for (s32 t = 0; t <= max; ++t) {
            if (pred()) return t;
            run(1);
        }
        return max + 1;
    }
};

// The wall slam: a wall-eligible stagger carried into the arena's wall becomes a slam; a human
// escapes along the wall with up or down before frame 23 and not after; a computer always
// escapes, in either direction by its draw.
TEST_F(ReactionRoutines, WallSlamAndItsEscapes) {
    // A narrow hall: player 2's back a short way from the wall behind it.
    const f32 back = std::fabs(p2_obj->pos.x) + 0.15f;
    const std::vector<u8> hall = [&] {
        std::vector<u8> out;
        auto put = [&](u32 v) {
            for (s32 s = 24; s >= 0; s -= 8)
                out.push_back(u8(v >> s));
        };
        put(4);
        for (const auto& [x, z] : {std::pair{-back, -3.0f}, {back, -3.0f}, {back, 3.0f}, {-back, 3.0f}})
            for (const f32 f : {x, 0.0f, z}) {
                u32 bits;
                std::memcpy(&bits, &f, 4);
                put(bits);
            }
        return out;
    }();
    ASSERT_EQ(build_arena_sides(hall.data(), u32(hall.size()), 1.0f), 1);
    trace_on();
    hit_p2(40); // r_face2a: wall on, a push backward
    EXPECT_TRUE(run_until([] { return ran(PID_PLYR2, r_hit_wall); }, 30)) << "the stagger became a slam";
    EXPECT_EQ(p2_pdata->state, ST_WALL_SLAMMED);
    EXPECT_EQ(p2_anim(), shared_anim(99));
    EXPECT_EQ(p2_pdata->combo_hits, 2) << "the slam counts as a hit of the combo";
    run(6);
    std::vector<u8> rgb;
    s32 w = 0, h = 0;
    grab_frame("reaction_wall_slam", &rgb, &w, &h);
    EXPECT_LT(p2_life, 1.0f) << "the wall hurts";
    build_arena_sides(nullptr, 0, 1.0f);

    struct escape_case {
        const char* what;
        u32 computer;
        u32 hold;       // the switch held from the slam's start
        f32 press_from; // the frame the hold starts at
        bool escapes;
        s32 param;
    };
    const escape_case cases[] = {
        {"up early", 0, SW_LUP, 10.0f, true, 1},
        {"down early", 0, SW_LDN, 20.0f, true, 2},
        {"up after frame 23", 0, SW_LUP, 24.0f, false, 0},
        {"toward is no escape", 0, SW_LRT, 8.0f, false, 0},
        {"computer", 1, 0, 0.0f, true, -1},
    };
    for (const escape_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_fighters();
        p2_pdata->computer_controlled = c.computer;
        trace_on();
        sgenrand(11);
        xfer_player_proc(p2_proc, r_hit_wall);
        const u32 mask = c.hold ? pad2_array[c.hold].mask : 0;
        bool pressed = false;
        run(120, [&](s32) {
            if (!pressed && p2_anim() == shared_anim(99) && p2_frame() >= c.press_from) {
                g_pad2_hold = mask;
                pressed = true;
            }
            return !ran(PID_PLYR2, wall_dodge) && !in_control(p2_proc->code);
        });
        g_pad2_hold = 0;
        EXPECT_EQ(ran(PID_PLYR2, wall_dodge), c.escapes);
        if (c.param >= 0) {
            EXPECT_EQ(p2_pdata->exit_param_1, c.param);
        }
        if (!c.escapes) {
            EXPECT_TRUE(ran(PID_PLYR2, j_exit_blend_stance)) << "the slam played out";
            EXPECT_EQ(p2_obj->placement_flags & FOBJ_PINNED, 0) << "off the wall";
        }
    }
    // The computer's direction is its draw: both come up.
    std::set<s32> sides;
    for (u32 seed = 1; seed <= 12 && sides.size() < 2; ++seed) {
        reset_fighters();
        p2_pdata->computer_controlled = 1;
        sgenrand(seed);
        xfer_player_proc(p2_proc, r_hit_wall);
        run(12);
        sides.insert(p2_pdata->exit_param_1);
    }
    EXPECT_EQ(sides, (std::set<s32>{1, 2}));
}

// The spin lands on its feet with its animation at frame 27 on the landing tick, however fast
// it was launched.
TEST_F(ReactionRoutines, TheSpinReachesFrame27OnItsLanding) {
    struct launch_case {
        f32 vertical_speed, gravity;
    };
    for (const launch_case& c : {launch_case{0.06f, -0.003f}, launch_case{0.11f, -0.009f}}) {
        SCOPED_TRACE(c.vertical_speed);
        reset_fighters();
        f32 at_landing = -1.0f;
        bool down = false;
        g_body = [&] {
            init_air_move_no_aniproc();
            blend_to_ani(shared_anim(80), ANIM_MODE_HOLD, 0.33f);
            sidehead3_spin_launch(c.vertical_speed, c.gravity);
            at_landing = plyr_anim_pdata->cur.frame;
            down = !(plyr_obj->motion_flags & QXOBJ_GRAVITY);
        };
        g_done = false;
        xfer_proc(p2_proc, p_run_body);
        ASSERT_TRUE(run_until([] { return g_done; }, 200));
        EXPECT_TRUE(down);
        EXPECT_NEAR(at_landing, 27.0f, 1.0f);
    }
    // The whole reaction ends back in the control loop, on its feet.
    reset_fighters();
    trace_on();
    hit_p2(110);
    EXPECT_TRUE(run_until([] { return ran(PID_PLYR2, p_joy_loop); }, 200));
    EXPECT_FALSE(ran(PID_PLYR2, j_getup_back_6)) << "never lay down";
}

// The counter: the reverser holds the caught attacker 90 ticks and lets it go; when the
// reverser leaves the hold early the attacker recovers 15 ticks later. The attacker cannot
// block until it recovers, and plays the caught animation of its region.
TEST_F(ReactionRoutines, TheCounterHoldsAndRecovers) {
    struct hold_case {
        const char* what;
        s32 region;
        s32 release_at; // the tick player 2 is knocked out of its hold, 0 never
        s32 recovers_at;
    };
    const hold_case cases[] = {
        {"held to the end", 7, 0, 90},
        {"released early", 9, 40, 40 + 15},
    };
    for (const hold_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_fighters();
        trace_on();
        // As the hit window hands the caught attacker over: the catch on player 2, then player
        // 1's own process at the caught routine.
        g_body = [&] {
            reaction_xfer_him(150, 2, 0.0f);
            plyr_pdata->exit_param_1 = c.region;
            jump_sleep(j_counter_caught, 0.0f);
        };
        xfer_proc(p1_proc, p_run_body);
        ASSERT_TRUE(run_until([] { return p2_pdata->state == ST_CAUGHT_WITH_COUNTER; }, 5));
        EXPECT_EQ(body_player(p1_pdata)->cur.anim, shared_anim(186 + u32(c.region - 6)));
        EXPECT_EQ(p1_pdata->block_disabled, 1u);
        s32 recovered = -1;
        run(140, [&](s32 t) {
            if (t == c.release_at) { // as a hit restarts it
                p2_pdata->state = ST_HIT_REACTION;
                xfer_player_proc(p2_proc, r_null);
            }
            if (recovered < 0 && ran(PID_PLYR1, r_counter_caught_abort)) recovered = t;
            return recovered < 0;
        });
        EXPECT_NEAR(recovered, c.recovers_at, 3);
        run(2);
        EXPECT_EQ(p1_pdata->block_disabled, 0u);
        EXPECT_EQ(p1_pdata->block_locked, 0u);
    }
}

// The ice: a standing victim freezes and thaws; a frozen one turns the ice on the attacker for
// 180 ticks; one frozen in the air hangs 120 ticks, falls and lies without sliding at frame 23
// of the fall.
TEST_F(ReactionRoutines, FreezeRefreezeAndTheAirFreeze) {
    hit_p2(120);
    run(2);
    EXPECT_EQ(p2_pdata->state, ST_FROZEN);
    EXPECT_TRUE(p2_pdata->plyr_flags & PLYR_FLAG_FROZEN);
    EXPECT_EQ(p2_pdata->block_disabled, 1u);
    EXPECT_TRUE(run_until([] { return in_control(p2_proc->code); }, 200)) << "thawed";
    EXPECT_FALSE(p2_pdata->plyr_flags & PLYR_FLAG_FROZEN);

    // Hit again while frozen: the attacker freezes instead, for 180 ticks.
    reset_fighters();
    hit_p2(120);
    run(2);
    hit_p2(120);
    run(2);
    EXPECT_EQ(p1_proc->code, r_iceball_reversal);
    EXPECT_EQ(p1_pdata->state, ST_FROZEN);
    const s32 frozen = ticks_until([] { return p1_pdata->state != ST_FROZEN; }, 400);
    EXPECT_NEAR(frozen, 180, 3);

    // In the air.
    reset_fighters();
    p2_pdata->state = ST_AIR_REACTION;
    ASSERT_TRUE(in_p1([&] {
        p2_obj->pos.y += 1.0f;
        p2_obj->vel.y = 0.04f;
        p2_obj->gravity = -0.005f;
        p2_obj->motion_flags |= QXOBJ_GRAVITY | QXOBJ_VELOCITY;
        reaction_xfer_him(120, 2, 0.0f);
    }));
    run(2);
    EXPECT_EQ(p2_pdata->state, ST_FROZEN_AIR);
    const f32 y = p2_obj->pos.y;
    run(100);
    EXPECT_NEAR(p2_obj->pos.y, y, 1e-4f) << "hanging";
    const s32 hang = 102 + ticks_until([&] { return p2_obj->pos.y < y - 1e-3f; }, 100);
    EXPECT_NEAR(hang, 120, 3) << "falls once its 120 ticks are over";
    EXPECT_LE(ticks_until([] { return !(p2_obj->motion_flags & QXOBJ_GRAVITY); }, 100), 100);
    const RwV3d at = p2_obj->pos;
    run(2);
    EXPECT_EQ(p2_anim(), shared_anim(79));
    EXPECT_GE(p2_frame(), 23.0f);
    EXPECT_LT(p2_frame(), 27.0f);
    EXPECT_NEAR(p2_obj->pos.x, at.x, 0.02f) << "lies where it landed";
    EXPECT_NEAR(p2_obj->pos.z, at.z, 0.02f);
    EXPECT_FALSE(p2_pdata->plyr_flags & PLYR_FLAG_FROZEN);
    std::vector<u8> rgb;
    s32 w = 0, h = 0;
    grab_frame("reaction_frozen_lying", &rgb, &w, &h);
}

// The blocked hit's common tail puts the guard back where it stood: the blocked-hit cycle at
// its step, the crouched guard, the standing guard for one who rose, a fresh guard for a
// computer that blocked at the reaction.
TEST_F(ReactionRoutines, TheBlockedHitResumesTheRightGuard) {
    struct guard_case {
        const char* what;
        u32 computer;
        u32 state;
        bool hold_down;
        qxproc_code loop;
        u32 guard_state;
        u32 anim;
    };
    const guard_case cases[] = {
        {"mid-cycle", 0, ST_BLOCK_STEP_2, false, j_block_loop, ST_BLOCK_STEP_2, 168},
        {"first step", 0, ST_BLOCK, false, j_block_loop, ST_BLOCK, 161},
        {"crouched", 0, ST_DUCK_BLOCK, true, j_duck_block_loop, ST_DUCK_BLOCKED_HIT, 175},
        {"rose from the crouch", 0, ST_DUCK_BLOCK, false, j_block_loop, ST_BLOCK, 161},
        {"computer at its reaction", 1, ST_NORMAL, false, x_block, 0, 0},
    };
    for (const guard_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_fighters();
        trace_on();
        p2_pdata->computer_controlled = c.computer;
        g_pad2_hold = c.computer ? 0 : pad2_array[SW_R2].mask | (c.hold_down ? pad2_array[SW_LDN].mask : 0);
        run(1);
        ASSERT_TRUE(in_p1([&] {
            p2_pdata->state = c.state;
            sgenrand(7);
            computer_reaction_block_answer(s32(c.computer));
            reaction_xfer_him(30, c.hold_down ? 1 : 0, 0.0f);
        }));
        EXPECT_TRUE(ran(PID_PLYR2, r_block_hit_p1) || p2_proc->code == r_block_hit_p1);
        std::set<u32> states;
        ASSERT_TRUE(run_until(
            [&] {
                states.insert(p2_pdata->state);
                return p2_proc->code == c.loop || ran(PID_PLYR2, c.loop);
            },
            60));
        if (c.guard_state) {
            EXPECT_EQ(states.count(c.guard_state), 1u);
            EXPECT_EQ(p2_anim(), shared_anim(c.anim));
        }
        g_pad2_hold = 0;
    }
}

// The pulls: the spear's stops at 1.0 or after 80 ticks, the telekinetic one at 1.5 or after
// 30, whichever comes first.
TEST_F(ReactionRoutines, PullsStopAtTheirDistanceOrTheirBound) {
    struct pull_case {
        const char* what;
        s32 row;
        u32 pull_anim, after_anim; // player 1's own animations around the pull
        f32 start, stop;
        bool aside;
        s32 bound, extra; // the pull's bound, and the ticks its stop takes after the pull
    };
    const pull_case cases[] = {
        {"spear, close", 124, 27, 20, 2.0f, 1.0f, false, 80, 0},
        {"spear, never closing", 124, 27, 20, 2.0f, 1.0f, true, 80, 0},
        {"telekinesis, close", 127, 22, 23, 2.6f, 1.5f, false, 30, 7},
        {"telekinesis, never closing", 127, 22, 23, 2.6f, 1.5f, true, 30, 7},
    };
    for (const pull_case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_fighters();
        stand_close(c.start);
        if (c.aside) turn_p1_aside();
        hit_p2(c.row);
        const s32 to_pull = ticks_until([&] { return p2_anim() == p1_own(c.pull_anim); }, 120);
        ASSERT_LE(to_pull, 120);
        s32 closed = -1, t = 0;
        const s32 pulled = ticks_until(
            [&] {
                if (closed < 0 && distance() <= c.stop) closed = t;
                ++t;
                return p2_anim() == p1_own(c.after_anim) || p2_pdata->state == ST_ON_SPEAR;
            },
            200);
        const s32 expected = (closed >= 0 && closed < c.bound ? closed : c.bound) + c.extra;
        EXPECT_NEAR(pulled, expected, 2) << "closed at tick " << closed;
        if (c.aside) {
            EXPECT_LT(closed, 0) << "the pull never closed the gap";
        }
    }
}

// Reaction 128, like the empty reaction, leaves the victim still in its reaction state.
TEST_F(ReactionRoutines, Reaction128LeavesTheVictimStill) {
    hit_p2(128);
    const RwV3d pos = p2_obj->pos;
    run(90);
    EXPECT_EQ(p2_proc->code, r_esp1_C);
    EXPECT_EQ(p2_pdata->state, ST_HIT_REACTION);
    EXPECT_FLOAT_EQ(p2_obj->pos.x, pos.x);
    EXPECT_FLOAT_EQ(p2_obj->pos.z, pos.z);
}

// Every native routine on a dummy ends in its exit, a get-up or back in control within its
// bound, through the real main loop: the rows' routines applied by the dispatch, the dispatch's
// own (air hits, block reactions) started as it starts them.
TEST_F(ReactionRoutines, EveryNativeRoutineEnds) {
    auto both_back = [] {
        return in_control(p2_proc->code) && (in_control(p1_proc->code) || p1_proc->code == p_run_body);
    };
    std::set<u32> played;
    for (u32 id = 1; id < NUM_REACTION_ROUTINES; ++id) {
        if (id == RR_ESP1_C) continue; // stays still on purpose
        s32 row = -1;
        for (s32 n = 0; n < s32(NUM_REACTIONS) && row < 0; ++n)
            if (tbl_xfer_addresses[n].kind == REACTION_NATIVE && tbl_xfer_addresses[n].target == id) row = n;
        SCOPED_TRACE(reaction_routine_name(id));
        reset_fighters();
        stand_close(1.2f);
        if (row >= 0) {
            hit_p2(row);
        } else {
            ASSERT_GE(id, u32(RR_ENOUGH_AIR_ALREADY)) << "every row routine is named by a row";
            p2_pdata->state = ST_HIT_REACTION;
            xfer_player_proc(p2_proc, reaction_routine_code(id));
        }
        played.insert(id);
        // The longest: the ice reversal's 180 ticks on the attacker, the fan lift's 150.
        EXPECT_TRUE(run_until(both_back, 900))
            << "player 2 still in " << qxproc_trace_routine_name(p2_proc->code) << ", player 1 in "
            << qxproc_trace_routine_name(p1_proc->code);
    }
    EXPECT_EQ(played.size(), size_t(NUM_REACTION_ROUTINES - 2));
}

} // namespace
