// Command scripts: loading into pools, verification, the run loop, the slot table's wrappers and
// the assembler's round trip over the disc's scripts.
#include "content/cmo_asm.h"
#include "fight/move_primitives.h"
#include "fight/game.h"
#include "fight/qx_cmdscript.h"
#include "frontend/ending.h"
#include "fight/script_functions.h"
#include "fight/move_primitives_hit.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/switch.h"
#include "platform/os/ByteCursor.h"
#include "opponent/ai.h"
#include "rig/plyr.h"
#include "stage/cam.h"
#include "tests/support/Fuzz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<u8>;

bytes assemble(const std::string& text) {
    bytes out;
    std::string error;
    EXPECT_TRUE(cmo_asm::assemble(text, &out, &error)) << error;
    return out;
}

// A pool over a 64-aligned buffer of its own.
struct test_pool {
    alignas(64) u8 storage[0x8000];
    cmo_pool pool;
    explicit test_pool(u32 size) : pool{storage, storage + size, size} {}
};

// Runs with the interpreter active, the slot table bound, the hit window's no-throw word clear,
// and a bare fighter record running, whose state word _set_my_state probes write.
class CmdScript : public ::testing::Test {
  protected:
    void SetUp() override {
        bind_scriptable_functions();
        g_no_throw_f = 0;
        interp = {};
        active_cmdscript = &interp;
        inverse_game_speed = 1.0f;
        std::memset(static_cast<void*>(&probe), 0, sizeof probe);
        plyr_pdata = &probe;
    }
    void TearDown() override {
        active_cmdscript = nullptr;
        plyr_pdata = his_pdata = nullptr;
        bind_scriptable_functions();
    }
    const cmo* load(const std::string& text) {
        const bytes b = assemble(text);
        script = {};
        script.pool = &pool.pool;
        pool.pool = {pool.storage, pool.storage + 0x6000, 0x6000};
        cmdscript_load_image(&script, "test.cmo", b.data(), u32(b.size()));
        EXPECT_EQ(script.code_size, b.size() >= 8 ? (u32(b[4]) << 24 | u32(b[5]) << 16 | u32(b[6]) << 8 | b[7]) : 0u);
        return &script;
    }
    test_pool pool{0x6000};
    cmo script = {};
    cmdscript interp = {};
    qxpdata_plyr probe;
};

TEST_F(CmdScript, PoolsRoundFilesUpToWholeUnitsAndPlaceThemOn64ByteBoundaries) {
    bytes file = assemble("");
    file.resize(2049, 0);
    test_pool p(0x2000);
    cmo a = {}, b = {}, c = {};
    a.pool = b.pool = c.pool = &p.pool;
    p.pool.base = p.storage + 1; // the next file goes to the next 64-byte boundary
    cmdscript_load_image(&a, "a.cmo", file.data(), 2049);
    EXPECT_EQ(reinterpret_cast<const u8*>(a.function_table), p.storage + 64 + 16);
    EXPECT_EQ(p.pool.base, p.storage + 64 + 4096) << "2049 bytes take two units";
    // The second file starts at the first's start plus its rounded length.
    file.resize(2000);
    cmdscript_load_image(&b, "b.cmo", file.data(), 2000);
    EXPECT_EQ(reinterpret_cast<const u8*>(b.function_table), p.storage + 64 + 4096 + 16);
    EXPECT_EQ(p.pool.base, p.storage + 64 + 6144);
    // 0x2000 - 6208 = 1984 bytes are left, less than a unit: the file is refused and its record
    // stays empty.
    cmdscript_load_image(&c, "c.cmo", file.data(), 100);
    EXPECT_EQ(c.code, nullptr);
    EXPECT_STREQ(c.name, "c.cmo");

    test_pool exact(0x1000);
    cmo d = {};
    d.pool = &exact.pool;
    file.resize(4096);
    cmdscript_load_image(&d, "d.cmo", file.data(), 4096);
    EXPECT_NE(d.function_table, nullptr) << "a file ending exactly at the pool's end loads";
    EXPECT_EQ(exact.pool.base, exact.pool.end);
}

TEST_F(CmdScript, AFailedLoadLeavesTheRecordEmptyNotPointingIntoItsOldImage) {
    load(".function f0 start\nstart: _set_my_state 3\nend\n");
    ASSERT_EQ(script.function_count, 1u);
    const bytes bad = {0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    cmdscript_load_image(&script, "test.cmo", bad.data(), u32(bad.size()));
    EXPECT_EQ(script.function_count, 0u);
    EXPECT_EQ(script.code, nullptr);
    EXPECT_EQ(script.pool, &pool.pool) << "the owner's pool stays";
    cmdscript_execute(&script, 0);
    EXPECT_EQ(interp.status, CMDSCRIPT_FINISHED);
}

// Each damaged file is refused with its reason; the record stays empty.
TEST_F(CmdScript, TheVerifierRefusesFilesThatWouldReadOutsideTheirImage) {
    const bytes good = assemble(".function f0 w:0\n_print \"hi\"\n_branch w:0\nend\n");
    struct damage {
        const char* what;
        std::size_t at;
        u32 word;
        const char* reason;
    };
    // Layout: header 16, table 8, A 0, B "hi\0" 3 bytes, code at 27: call, text, call, target, end.
    const damage cases[] = {
        {"function count", 0, 1000, "blocks need"},
        {"code size", 4, 4000, "blocks need"},
        {"code size in part words", 4, 18, "not whole words"},
        {"data offset", 16, 5, "outside block A"},
        {"first word", 20, 9, "outside the code"},
        {"argument count", 27, 0x01020003, "arguments"},
        {"slot", 27, 0x01010400, "does not exist"},
        {"text offset", 31, 3, "outside block B"},
        {"branch target", 39, 5, "outside the code"},
    };
    for (const damage& d : cases) {
        bytes b = good;
        os::ByteWriter w(b.data() + d.at, 4);
        w.be32(d.word);
        char why[160] = "";
        EXPECT_FALSE(cmdscript_verify(b.data(), u32(b.size()), why, sizeof why)) << d.what;
        EXPECT_NE(std::strstr(why, d.reason), nullptr) << d.what << ": " << why;
    }
    bytes unterminated = assemble(".function f0 w:0\n_print \"hi\"\nend\n");
    unterminated[16 + 8 + 2] = 'x'; // "hix" with no terminator inside B
    EXPECT_FALSE(cmdscript_verify(unterminated.data(), u32(unterminated.size()), nullptr, 0));
    EXPECT_FALSE(cmdscript_verify(good.data(), 15, nullptr, 0)) << "shorter than the header";
    EXPECT_TRUE(cmdscript_verify(good.data(), u32(good.size()), nullptr, 0));
}

TEST_F(CmdScript, ACallWordAdvancesPastItsArgumentsBeforeTheFunctionRuns) {
    static std::ptrdiff_t seen = -1;
    script_callable_function_table[159] = [](cmdscript* s, const u32* args, u32) -> s32 {
        seen = reinterpret_cast<const u8*>(s->ip) - reinterpret_cast<const u8*>(args - 1);
        return 1;
    };
    cmdscript_execute(load(".function f0 w:0\n_journey_add_success_condition 1 2 3\nend\n"), 0);
    EXPECT_EQ(seen, 16);
    EXPECT_EQ(interp.status, CMDSCRIPT_FINISHED);
}

TEST_F(CmdScript, BranchTargetsCountFromTheCodeBlockNotTheFunction) {
    // f1 starts at word 3; its branch to word 0 runs f0's first call.
    const cmo* c = load(".function f0 top\n.function f1 second\n"
                        "top: _set_my_state 7\nend\n"
                        "second: _set_my_state 9\n_branch top\n");
    cmdscript_execute(c, 1);
    EXPECT_EQ(probe.previous_state, 9u);
    EXPECT_EQ(probe.state, 7u);
}

TEST_F(CmdScript, RunsEndAtEndWordsUnknownSlotsForeignWordsAndTheCodeEnd) {
    struct run_case {
        const char* what;
        const char* text;
        u32 index;
        u32 state; // 1 when the probe after the ending ran
    };
    const run_case cases[] = {
        {"an end word first", ".function f0 w:0\nend\n_set_my_state 1\n", 0, 0},
        {"index n of n functions", ".function f0 w:0\n_set_my_state 1\n", 1, 0},
        {"an unbound slot", ".function f0 w:0\n_kuv_call 1 0\n_set_my_state 1\n", 0, 0},
        {"a word of another class", ".function f0 w:0\n.word 0x03000000\n_set_my_state 1\n", 0, 0},
        {"the code's end", ".function f0 w:0\n_set_my_state 1\n", 0, 1},
        {"a stop", ".function f0 w:0\n_cmdscript_exit 6\n_set_my_state 1\n", 0, 0},
    };
    // Every slot is bound: the unbound case unbinds the boss's callbacks for its run.
    const u32 unbound = script_slot_named("_kuv_call")->slot;
    const auto bound = script_callable_function_table[unbound];
    for (const run_case& r : cases) {
        probe.state = 0;
        interp.status = CMDSCRIPT_RUNNING;
        script_callable_function_table[unbound] = nullptr;
        cmdscript_execute(load(r.text), r.index);
        script_callable_function_table[unbound] = bound;
        EXPECT_EQ(interp.status, CMDSCRIPT_FINISHED) << r.what;
        EXPECT_EQ(probe.state, r.state) << r.what;
    }
}

TEST_F(CmdScript, TheJumpTargetOutlivesRunsAndBadExitsGoToJExit) {
    const cmo* c = load(".function f0 a\n.function f1 b\n.function f2 d\n"
                        "a: _cmdscript_exit 3\nb: end\nd: _cmdscript_exit 40\n");
    cmdscript_execute(c, 0);
    EXPECT_EQ(interp.jump_target, exit_table[3]);
    init_cmdscript(&interp);
    active_cmdscript = &interp;
    cmdscript_execute(c, 1);
    EXPECT_EQ(interp.jump_target, exit_table[3]) << "neither a run nor init_cmdscript clears it";
    cmdscript_execute(c, 2);
    EXPECT_EQ(interp.jump_target, exit_table[EXIT_J_EXIT]);
}

// The exits leave their parameters in the fighter record for the exit routine; the six-word
// exit puts its third and fourth words in the two locks, as tick counts.
TEST_F(CmdScript, ExitsFillTheFightersExitWords) {
    const cmo* c = load(".function f0 a\n.function f1 b\n.function f2 d\n"
                        "a: _exit_4 1 2 3 4\nb: _exit_6 11 12 13 14 15 16\n"
                        "d: _exit_float_int 2 7.5 21\n");
    cmdscript_execute(c, 0);
    EXPECT_EQ(interp.jump_target, j_exit_4);
    EXPECT_EQ((std::vector<s32>{probe.exit_param_1, probe.exit_param_2, probe.exit_param_3,
                                probe.exit_param_4}),
              (std::vector<s32>{1, 2, 3, 4}));
    cmdscript_execute(c, 1);
    EXPECT_EQ(interp.jump_target, j_exit_6);
    EXPECT_EQ((std::vector<s32>{probe.exit_param_1, probe.exit_param_2, probe.exit_param_3,
                                probe.exit_param_4}),
              (std::vector<s32>{11, 12, 15, 16}));
    EXPECT_EQ(probe.joy_disabled_until, 13u);
    EXPECT_EQ(probe.block_disabled_until, 14u);
    cmdscript_execute(c, 2);
    EXPECT_EQ(interp.jump_target, exit_table[2]);
    EXPECT_EQ(probe.exit_float_1, 7.5f);
    EXPECT_EQ(probe.exit_param_1, 21);
    EXPECT_EQ(probe.exit_param_2, 12) << "the others stay";
}

TEST_F(CmdScript, FindingAFunctionByItsFirstWord) {
    const cmo* c = load(".function f0 a\n.function f1 b\na: end\nb: end\n");
    EXPECT_EQ(find_cmdscript_function_table_entry(c, 1), 1u);
    EXPECT_EQ(find_cmdscript_function_table_entry(c, 0), 0u);
    EXPECT_EQ(find_cmdscript_function_table_entry(c, 2), 2u) << "no function: the count";
}

// A fighter pair with marked animation tables.
struct fake_pair {
    qxpdata_plyr* me = &_qxpdata_plyrs[0];
    qxpdata_plyr* him = &_qxpdata_plyrs[1];
    int marks[4][256] = {};
    fake_pair() {
        for (qxpdata_plyr* r : {me, him}) {
            std::memset(static_cast<void*>(r), 0, sizeof *r);
            r->active_style_slot = 0;
            r->style_anims = &r->styles[0];
        }
        for (u32 i = 0; i < PLYR_STYLE_ANIMS; ++i) {
            me->styles[0].anims[i] = &marks[0][i];
            him->styles[0].anims[i] = &marks[1][i];
        }
        for (u32 i = 0; i < PLYR_OWN_ANIMS; ++i) {
            me->own_anims[i] = &marks[2][i];
            him->own_anims[i] = &marks[3][i];
        }
        me->his_pdata = him;
        plyr_pdata = me;
        his_pdata = him;
    }
    ~fake_pair() {
        plyr_pdata = his_pdata = nullptr;
        std::memset(static_cast<void*>(me), 0, sizeof *me);
        std::memset(static_cast<void*>(him), 0, sizeof *him);
    }
};

TEST_F(CmdScript, AnimationReferencesResolveAgainstBothFightersAndTheSharedTable) {
    fake_pair f;
    void* const saved = shared_ani[0];
    int shared_mark = 0;
    shared_ani[0] = &shared_mark;
    const struct {
        s32 ref;
        const void* expect;
    } cases[] = {
        {199, nullptr},            // past the 116 entries of a style table
        {115, &f.marks[0][115]},   {200, &shared_mark},     {400, &f.marks[2][0]},
        {500, &f.marks[1][95]},    {600, &f.marks[3][20]},  {612, &f.marks[3][32]},
        {613, &f.marks[3][33]},   {630, &f.marks[3][50]},  {631, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_animation_reference(c.ref), c.expect) << c.ref;
    shared_ani[0] = saved;

    // A call with a reference that resolves to nothing does nothing but clear register 1: the
    // attack, which would play the animation in a fighter process, never starts here.
    interp.registers[1] = 1;
    cmdscript_execute(load(".function f0 w:0\n_attack_to_frame_x2 199 0.5 0 0 0 1 2 3\n"
                           "_set_my_state 7\n"), 0);
    EXPECT_EQ(interp.registers[1], 0u);
    EXPECT_EQ(f.me->state, 7u) << "the run went on past the skipped call";
    cmdscript_execute(load(".function f0 w:0\n_set_animation 500\n"), 0);
    EXPECT_EQ(interp.registers[1], reinterpret_cast<std::uintptr_t>(&f.marks[1][95]));
}

TEST_F(CmdScript, WrappersPassTheArgumentsInTheirPrimitivesOrder) {
    fake_pair f;
    // 205: camera_setup_simple_rotation (arg 2, arg 1); slot 77 in a fight (cmdscript_fight_test).
    cmdscript_execute(load(".function f0 w:0\n_camera_setup_simple_rotation 1.5 2\n"), 0);
    EXPECT_FLOAT_EQ(scripted_camera_data.p[7], 1.5f * game_speed / 2.0f) << "angle 1.5 over 2 frames";
}

// The level comes from the computer opponent's difficulty (a human gets none, -1); the same
// seed draws the same level for the script as for a direct call.
TEST_F(CmdScript, DroneComboBranchesByTheComputersLevel) {
    const char* text = ".function f0 w:0\n_drone_combo l0 l1 l2 l3\n_set_my_state 99\nend\n"
                       "l0: _set_my_state 0\nend\nl1: _set_my_state 1\nend\n"
                       "l2: _set_my_state 2\nend\nl3: _set_my_state 3\nend\n";
    const DroneAI saved = g_DroneAI1;
    plyr_obj = nullptr; // the first computer's record, no facing test
    struct row {
        u32 computer, level, setting;
        std::set<s32> expect;
    } rows[] = {{0, 5, CPU_MAX, {-1}}, {1, 2, 0, {0}}, {1, 5, CPU_MAX, {2, 3}}};
    for (const row& c : rows) {
        std::set<s32> seen;
        for (u32 seed = 1; seed <= 24; ++seed) {
            std::memset(static_cast<void*>(&probe), 0, sizeof probe);
            probe.computer_controlled = c.computer;
            g_DroneAI1 = {};
            g_DroneAI1.level = c.level;
            g_DroneAI1.setting = c.setting;
            g_DroneAI1.rung = 1;
            g_DroneAI1.my_life = 1.0f;
            g_DroneAI1.combo_attacking = 1;
            sgenrand(seed * 2654435761u);
            const s32 level = handicap_get_simplified_difficulty_level();
            sgenrand(seed * 2654435761u);
            cmdscript_execute(load(text), 0);
            EXPECT_EQ(probe.state, level < 0 ? 99u : u32(level)) << level;
            EXPECT_EQ(probe.previous_state, 0u) << "one state call";
            seen.insert(level);
        }
        EXPECT_EQ(seen, c.expect) << c.level;
    }
    g_DroneAI1 = saved;
}

TEST_F(CmdScript, SwitchingToTheWeaponStyleNeedsAWeapon) {
    fake_pair f;
    f.me->styles[1].style = 12;
    f.me->styles[2].style = 40;
    f.me->active_style_slot = 1; // next is slot 2, the weapon style
    // A press of the style-change button, through the quest's scripted input of player 1.
    const u32 saved_state = p1_state;
    p1_state = 4;
    journey_data.sim_switches[0] = 1u << SW_L1;
    const cmo* c = load(".function f0 w:0\n_if_switching_to 40\nend\n"
                        ".function f1 w:3\n_if_switching_to 41\nend\n");
    interp.registers[0] = 7;
    cmdscript_execute(c, 0);
    // (registers are cleared by the run; the condition stays 0 without a weapon)
    EXPECT_EQ(interp.registers[0], 0u);
    EXPECT_EQ(f.me->style_switch_count, 0);

    f.me->fighter_id = 22; // a fighter whose third style is not a weapon style switches anyway
    cmdscript_execute(c, 0);
    EXPECT_EQ(interp.registers[0], 1u);
    EXPECT_EQ(f.me->style_switch_count, 1);

    journey_data.sim_switches[0] = 0;
    p1_state = saved_state;
    // A computer opponent in a super combo at the highest setting (first rung: no breakout).
    const DroneAI saved = g_DroneAI1;
    plyr_obj = nullptr;
    g_DroneAI1 = {};
    g_DroneAI1.super_combo = 1;
    g_DroneAI1.setting = CPU_MAX;
    f.me->computer_controlled = 1;
    f.me->fighter_id = 3;
    cmdscript_execute(c, 0);
    EXPECT_EQ(interp.registers[0], 1u) << "the computer's super combo switches without a weapon";
    cmdscript_execute(c, 1);
    EXPECT_EQ(interp.registers[0], 0u) << "another style";
    f.me->computer_controlled = 0;
    cmdscript_execute(c, 0);
    EXPECT_EQ(interp.registers[0], 0u) << "a human's switch needs the button";
    g_DroneAI1 = saved;
}

TEST_F(CmdScript, StyleBranchesOnlyWithTheConditionAndStoreTheFunction) {
    fake_pair f;
    const cmo* c = load(".function f0 w:0\n_true_branch_next_style 5\n_set_my_state 1\n"
                        "_am_i_flipped\n_branch_next_style 4\n_set_my_state 2\n");
    cmdscript_execute(c, 0);
    EXPECT_EQ(f.me->state, 1u) << "condition 0: no style change, the run goes on";
    EXPECT_EQ(f.me->pending_script_function, 4u);
    EXPECT_EQ(interp.jump_target, j_call_script_function);
}

// The caption's time-out: the script's ticks at the game speed, less the window's 64.
TEST_F(CmdScript, EndingTextTimes) {
    EXPECT_EQ(ending_text_timeout(30), 0);
    EXPECT_EQ(ending_text_timeout(200), 136);
    set_game_speed(1.2f);
    EXPECT_EQ(ending_text_timeout(200), 166 - 64);
    set_game_speed(1.0f);
}

TEST_F(CmdScript, QuestRowsActForTheQuestPlayersSide) {
    const u32 mode = mode_of_play, p1 = p1_state, p2 = p2_state;
    const s32 side = journey_data.quest_side;
    mode_of_play = MODE_QUEST;
    journey_data.quest_side = 1;
    cmdscript_execute(load(".function f0 w:0\n_journey_toggle_controller 0\n"), 0);
    EXPECT_EQ(p2_state, 4u);
    const journey_state saved = journey_data;
    cmdscript_execute(load(".function f0 w:0\n_journey_toggle_controller 1\n"
                           "_fight_set_num_rounds 3\n_fight_set_round_timer 45\n"), 0);
    EXPECT_EQ(p2_state, 3u);
    EXPECT_EQ(journey_data.rounds_to_win, 3);
    EXPECT_EQ(journey_data.round_seconds, 45);
    journey_data = saved;
    EXPECT_EQ(p1_state, p1);
    mode_of_play = mode;
    p2_state = p2;
    journey_data.quest_side = side;
}

// Every slot is bound in its own row.
TEST_F(CmdScript, EverySlotIsBound) {
    for (u32 i = 0; i < NUM_SCRIPT_CALLABLE; ++i) {
        EXPECT_EQ(script_slot(i)->slot, i);
        EXPECT_NE(script_callable_function_table[i], nullptr) << i;
    }
    EXPECT_EQ(script_slot_named("_snd_req")->slot, 61u);
    EXPECT_EQ(script_slot(228), nullptr);
}

TEST(CmoAssembler, RefusesACallWhoseArgumentsDifferFromItsSlot) {
    bytes out;
    std::string error;
    EXPECT_FALSE(cmo_asm::assemble("; a move\n\n_blend_to_ani 4 10\n", &out, &error));
    EXPECT_EQ(error, "line 3: _blend_to_ani takes 3 arguments (aif), not 2");
    EXPECT_FALSE(cmo_asm::assemble("_snd_req 1.5\n", &out, &error));
    EXPECT_NE(error.find("line 1: _snd_req: argument 1"), std::string::npos) << error;
    EXPECT_FALSE(cmo_asm::assemble("_branch nowhere\n", &out, &error));
    EXPECT_EQ(error, "line 1: label \"nowhere\" is not defined");
    EXPECT_FALSE(cmo_asm::assemble("_no_such_thing\n", &out, &error));
}

// asm(dis(file)) is the file, for every script on the built disc and for written fixtures.
TEST(CmoAssembler, DisassemblyAssemblesToTheSameBytes) {
    std::vector<bytes> files;
    for (u32 d = 0; d < qx_catalogue_num_directories; ++d) {
        const ssf_dir_entry* dir = qx_catalogue_directories[d];
        bytes container;
        for (const ssf_dir_entry* row = dir + 1; row->info; ++row) {
            if (row->info->kind != QX_KIND_SCRIPT) continue;
            if (container.empty()) container = fuzz::read_host_file(fuzz::disc_artgc() / dir->info->name);
            ASSERT_LE(row->offset + row->size, container.size()) << row->info->name;
            files.emplace_back(container.begin() + row->offset, container.begin() + row->offset + row->size);
        }
    }
    EXPECT_GE(files.size(), 1000u);
    files.push_back(assemble(".function first top 0\n.function second w:4 2\n.a 0102030405\n"
                             ".b \"twice\" \"twice\"\n"
                             "top: _print \"hello \\\"there\\\"\\n\"\n_print b:6\n"
                             "_blend_to_ani 612 -3 f:0x7FC00000\n_force_away -0.1 -2 1e-30 7\n"
                             "_drone_combo top top w:4 top\n.word 0x05000000\nend\n"));
    for (const bytes& f : files) {
        std::string text, error;
        ASSERT_TRUE(cmo_asm::disassemble(f, &text, &error)) << error;
        bytes again;
        ASSERT_TRUE(cmo_asm::assemble(text, &again, &error)) << error << "\n" << text;
        ASSERT_EQ(again, f) << text;
    }
}

// Damaged scripts are refused or run; none reads outside its image (the sanitizer build).
TEST_F(CmdScript, DamagedScriptsAreRefusedOrRun) {
    fake_pair f;
    const bytes seed = assemble(".function f0 a\n.function f1 b 2\n.a 00112233\n"
                                "a: _set_my_state 1\n_true_branch a2\n_print \"x\"\n"
                                "a2: _drone_combo a a2 b b\n_blend_to_ani 3 1 0.5\n_cmdscript_exit 2\n"
                                "b: _ending_show_text \"yy\" 4\n_branch_next_style 1\nend\n");
    // Slots that sleep or reach the engine need a running fight (the real primitives and a few
    // hand-written rows); here they do nothing. The stand-ins' wrappers still read every argument.
    for (u32 slot = 0; slot < NUM_SCRIPT_CALLABLE; ++slot) {
        const script_slot_kind k = script_slot(slot)->kind;
        if (k == SLOT_CALL || k == SLOT_COND || slot == 0 || slot == 55 || slot == 128 || slot == 203)
            script_callable_function_table[slot] = [](cmdscript*, const u32*, u32) -> s32 { return 1; };
    }
    fuzz::Mutator m(44);
    u32 loaded = 0;
    for (u32 i = 0; i < 3000; ++i) {
        bytes b = seed;
        m.mutate(&b);
        pool.pool = {pool.storage, pool.storage + 0x6000, 0x6000};
        script = {};
        script.pool = &pool.pool;
        // An exact-size heap copy: a read past the end is the sanitizer's to see.
        std::unique_ptr<u8[]> copy(new u8[b.size() + 1]);
        std::memcpy(copy.get(), b.data(), b.size());
        cmdscript_load_image(&script, "fuzz.cmo", copy.get(), u32(b.size()));
        if (script.code) ++loaded;
        for (u32 fn = 0; fn < 3; ++fn) cmdscript_execute(&script, fn);
        std::string text, error;
        if (cmo_asm::disassemble(b, &text, &error)) {
            bytes again;
            EXPECT_TRUE(cmo_asm::assemble(text, &again, &error)) << error;
        }
    }
    EXPECT_GT(loaded, 0u);
}

} // namespace
