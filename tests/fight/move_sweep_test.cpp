// Every style move and every special-move sequence of the built-in disc, started through the
// attack routines on a standing opponent: each runs the move it names and is back in the idle
// loop within a bound, and every script it runs loaded whole and calls only bound functions.
#include "assets/qx_catalogue.h"
#include "content/scripts.h"
#include "content/scripts_camera.h"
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
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/game.h"
#include "fight/joy_attack.h"
#include "fight/move_primitives.h"
#include "fight/qx_cmdscript.h"
#include "fight/boss.h"
#include "kernel/switch.h"
#include "rig/plyr_table.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A move is back in the idle loop within this many passes (a throw that catches the opponent
// takes about 280).
constexpr s32 kMoveBound = 400;
struct sweep_case {
    s32 button;
    s32 held;               // stick switch held, or -1; 100 toward and 101 away, by the side
    std::vector<u32> codes; // a sequence's codes, oldest first
} g_sweep;

s32 stick_switch(s32 s) {
    if (s < 100) return s;
    const bool right_is_toward = which_way_is_towards() < 0.0f;
    return (s == 100) == right_is_toward ? 13 : 15;
}

f32 run_sweep() {
    for (switch_log_entry& e : p1_pad_switch_log)
        e = {-1, 0xFFFFFFFFu, ""};
    p1_pad_log_index = -1;
    u32 age = 4 * u32(g_sweep.codes.size());
    for (u32 c : g_sweep.codes) {
        const s32 sw = c == SEQ_TOWARD ? stick_switch(100)
                       : c == SEQ_AWAY ? stick_switch(101)
                       : c == SEQ_UP   ? 12
                                       : 14;
        p1_pad_log_index = (p1_pad_log_index + 1) % SWITCH_LOG_SIZE;
        p1_pad_switch_log[p1_pad_log_index] = {sw, exec_tick_ctr - age, "stick"};
        age -= 4;
    }
    if (g_sweep.held >= 0) pad1_current |= pad1_array[stick_switch(g_sweep.held)].mask;
    switch (g_sweep.button) {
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

// The slots a loaded script calls.
std::set<u32> slots_called(const cmo& c) {
    std::set<u32> out;
    const u32 words = c.code_size / 4;
    for (u32 i = 0; i < words;) {
        const u32 w = cmdscript_word(c.code, i);
        if (w >> 24 != CMO_CLASS_CALL) {
            ++i;
            continue;
        }
        out.insert(w & 0xFFFF);
        i += 1 + ((w >> 16) & 0xFF);
    }
    return out;
}

// The idle loop; the boss's taunt (style 49, button 4 up) is still a form that idles in place.
bool idle(qxproc_code code) {
    return code == p_joy_loop || code == uzgrath_taunt_cam_cut;
}

class MoveSweep : public fighttest::FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        // No clock: the sweep plays every move whole, hit windows and all, which outlasts a round.
        fighttest::fight_setup s;
        s.round_time = 0;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        run(5);
        alloc_cmo_pool(&pool_, CMO_POOL_FIGHTER);
        ASSERT_NE(pool_.base, nullptr);
    }
    void TearDown() override {
        destroy_cmo_pool(&pool_);
        FightFixture::TearDown();
    }
    // Loads a disc script (as the disc generator makes it) into the record from the test's own
    // pool, checking it.
    void load(cmo* c, const qx_file_info* file, u32 functions) {
        destroy_cmo_pool(&pool_);
        alloc_cmo_pool(&pool_, CMO_POOL_FIGHTER);
        c->pool = &pool_;
        const content::bytes b = content::build_script(file->name);
        cmdscript_load_image(c, file->name, b.data(), u32(b.size()));
        ASSERT_NE(c->code, nullptr) << file->name << " failed verification";
        EXPECT_EQ(c->function_count, functions) << file->name;
        for (u32 slot : slots_called(*c)) {
            EXPECT_NE(script_callable_function_table[slot], nullptr)
                << file->name << " slot " << slot;
        }
    }
    // Starts the case on player 1 and runs until it is idle again; the passes taken, or -1.
    s32 run_case(const sweep_case& c) {
        g_sweep = c;
        p1_pdata->last_move = 0xDEADu;
        p1_pdata->state = ST_NORMAL;
        p1_pdata->disabled_moves[0] = p1_pdata->disabled_moves[1] = {};
        xfer_proc(p1_proc, run_sweep);
        for (s32 i = 1; i <= kMoveBound; ++i) {
            // Nothing is drawn: the sweep is about the moves' logic, and drawing is most of a
            // headless pass.
            display_off = 1;
            run(1);
            if (idle(p1_proc->code) && p1_pdata->last_move != 0xDEADu) return i;
        }
        return -1;
    }
    cmo_pool pool_ = {};
};

// The styles in sixteen groups, so that the groups run side by side.
constexpr u32 kStyleGroups = 16;
class MoveSweepStyles : public MoveSweep, public ::testing::WithParamInterface<u32> {};

TEST_P(MoveSweepStyles, EveryStyleMoveRunsAndEnds) {
    style_slot& slot = p1_pdata->styles[0];
    const u32 own_style = slot.style;
    cmo saved = slot.script;
    const s32 sticks[5] = {-1, 12, 14, 100, 101};
    const u32 per_group = (NUM_FSTYLES + kStyleGroups - 1) / kStyleGroups;
    const u32 first = GetParam() * per_group;
    for (u32 style = first; style < first + per_group && style < NUM_FSTYLES; ++style) {
        slot.script = {};
        load(&slot.script, fstyle_table[style].script_file, 34);
        slot.style = style;
        for (u32 i = 0; i < NUM_FSTYLE_MOVES; ++i) {
            const s32 button = s32(i / 5) + 1;
            const s32 passes = run_case({button, sticks[i % 5], {}});
            const fstyle_move& m = fstyle_table[style].moves[i];
            EXPECT_GT(passes, 0) << "style " << style << " move " << i << " did not end";
            EXPECT_EQ(p1_pdata->last_move, m.target) << "style " << style << " move " << i;
        }
    }
    slot.script = saved;
    slot.style = own_style;
}
INSTANTIATE_TEST_SUITE_P(Groups, MoveSweepStyles, ::testing::Range(0u, kStyleGroups));

TEST_F(MoveSweep, EverySequenceEntryRunsAndEnds) {
    cmo saved = p1_pdata->own_script;
    const s32 saved_id = p1_pdata->fighter_id;
    u32 entries = 0;
    for (s32 f = 0; f < s32(NUM_FIGHTERS); ++f) {
        p1_pdata->fighter_id = f;
        p1_pdata->own_script = {};
        load(&p1_pdata->own_script, plyr_table[f].script,
             content::kOwnMoveFunctions + content::kCameraShotCount);
        for (s32 b = 1; b <= 4; ++b) {
            const u32* w = switch_sequence_table(f, b);
            if (!w) continue;
            // Fighter 15's button-1 specials need its weapon out.
            if (f == 15 && b == 1) continue;
            while (*w != SEQ_END) {
                const u32 move_id = w[0], target = w[2];
                std::vector<u32> codes;
                const u32* c = w + 3;
                while (*c != SEQ_END && (*c & 0x80000000u))
                    codes.push_back(*c++);
                w = c;
                f_galdreth_available = move_id == SEQ_FINISHING;
                const s32 passes = run_case({b, -1, codes});
                EXPECT_GT(passes, 0) << "fighter " << f << " button " << b << " target " << target;
                EXPECT_EQ(p1_pdata->last_move, target) << "fighter " << f << " button " << b;
                ++entries;
            }
        }
    }
    f_galdreth_available = 0;
    EXPECT_GT(entries, 70u);
    p1_pdata->fighter_id = saved_id;
    p1_pdata->own_script = saved;
}

} // namespace
