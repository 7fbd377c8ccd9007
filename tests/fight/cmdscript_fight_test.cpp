// Command scripts in a running fight: a move script in player 1's style slot runs in the
// fighter's process through the real move primitives, sleeps there, and exits back to the idle
// loop.
#include "assets/qx_catalogue.h"
#include "content/cmo_asm.h"
#include "fight/move_primitives.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/qx_cmdscript.h"
#include "fight/script_functions.h"
#include "stage/cam.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "tests/fight/FightFixture.h"

#include <cmath>

namespace {

using fighttest::FightFixture;
class ScriptFight : public FightFixture {
  protected:
    void TearDown() override {
        destroy_cmo_pool(&pool_);
        FightFixture::TearDown();
    }
    // Loads the text into player 1's first style slot (from the test's own pool: the fighter's
    // holds its disc scripts) and makes it the active style.
    const cmo* load_into_p1(const std::string& text) {
        std::vector<u8> b;
        std::string error;
        EXPECT_TRUE(cmo_asm::assemble(text, &b, &error)) << error;
        p1_pdata->active_style_slot = 0;
        p1_pdata->style_anims = &p1_pdata->styles[0];
        cmo* c = &p1_pdata->styles[0].script;
        destroy_cmo_pool(&pool_);
        alloc_cmo_pool(&pool_, CMO_POOL_FIGHTER);
        c->pool = &pool_;
        cmdscript_load_image(c, "fixture.cmo", b.data(), u32(b.size()));
        EXPECT_EQ(c->function_count, 1u);
        return c;
    }
    cmo_pool pool_{};
};

f32 run_p1_move() {
    cmdscript_execute_and_jump(&plyr_pdata->style_anims->script, 0);
}

TEST_F(ScriptFight, AMoveScriptRunsInTheFightersProcessAndEndsInTheIdleLoop) {
    start_fight({});
    ASSERT_TRUE(run_until_fighting());
    ASSERT_NE(reactions_cmo.pool, nullptr);
    EXPECT_STREQ(reactions_cmo.name, "reactions.cmo");
    EXPECT_NE(reactions_cmo.code, nullptr) << "the shared reactions script loaded";
    EXPECT_NE(p1_pdata->styles[1].script.code, nullptr) << "the style scripts loaded";

    load_into_p1(".function move go\n"
                 "go: _init_move\n_set_my_state 0x42\n_blend_to_ani 200 10 0.5\n"
                 "_snd_req 777\n_cmdscript_sleep 5\n_ani_to_end\n_cmdscript_exit 0\n");
    qxproc_trace_clear();
    qxproc_trace_enable(true);
    xfer_proc(p1_proc, run_p1_move);
    const u32 first = qxproc_trace_tick() + 1;
    u32 state_in_move = 0;
    run(200, [&](s32) {
        if (p1_proc->code != p_joy_loop) state_in_move = p1_pdata->state;
        return p1_proc->code != p_joy_loop;
    });
    qxproc_trace_enable(false);

    u32 slept_at = 0, jumped_at = 0;
    for (u32 i = 0; i < qxproc_trace_count(); ++i) {
        const qxtrace_entry* e = qxproc_trace_entry(i);
        if (e->pid != PID_PLYR1) continue;
        if (e->event == QXTRACE_SLEPT && e->ticks == 5.0f && !slept_at) slept_at = e->tick;
        if (e->event == QXTRACE_JUMPED && e->routine == exit_table[0] && !jumped_at) jumped_at = e->tick;
    }
    // The blend sleeps one tick, then the script's own sleep takes five, then the animation
    // plays to its end before the exit.
    EXPECT_EQ(slept_at, first + 1) << "the script slept in its second tick, after the blend's";
    EXPECT_GE(jumped_at, slept_at + 5) << "and went on to its exit after the five ticks";
    // The exit blends into the stance and hands the fighter back to its control loop.
    EXPECT_TRUE(run_until([] { return p1_proc->code == p_joy_loop; }, 400));
    EXPECT_EQ(state_in_move, 0x42u);
    EXPECT_EQ(fighttest::count_of(777), 1) << "the sound request went out";
    EXPECT_EQ(p1_pdata->interpreter.status, CMDSCRIPT_FINISHED);
    EXPECT_EQ(p1_pdata->interpreter.jump_target, exit_table[0]);
}

// A style call whose function ends without an exit would call itself again at once, for ever:
// the second call in the same tick goes to j_exit.
TEST_F(ScriptFight, AStyleCallThatWouldRepeatInTheSameTickEndsAtJExit) {
    start_fight({});
    ASSERT_TRUE(run_until_fighting());
    load_into_p1(".function again go\ngo: _snd_req 778\nend\n");
    p1_pdata->interpreter.jump_target = j_call_script_function;
    p1_pdata->pending_script_function = 0;
    xfer_proc(p1_proc, j_call_script_function);
    run(2);
    EXPECT_EQ(p1_proc->code, p_joy_loop);
    EXPECT_EQ(fighttest::count_of(778), 1) << "the function ran once";
}

// Slot 77 passes its three integers first and frames the special-move shot on the opponent.
TEST_F(ScriptFight, TheOpponentsSpecialMoveShotTakesItsArgumentsInOrder) {
    start_fight({});
    ASSERT_TRUE(run_until_fighting());
    load_into_p1(".function move go\n"
                 "go: _special_move_cam_him 1.5 2.5 3.5 4.5 5.5 6 7 8\n_snd_req 779\n_cmdscript_exit 0\n");
    xfer_proc(p1_proc, run_p1_move);
    ASSERT_TRUE(run_until([] { return fighttest::count_of(779) == 1; }, 10));
    EXPECT_EQ(qxitem_get(&smc_data.fighter), &p2_obj->header);
    EXPECT_EQ(std::fabs(smc_data.angle), 1.5f);
    EXPECT_EQ(smc_data.yaw_offset, 3.0f * smc_data.angle) << "both turned to the same side";
    EXPECT_EQ(smc_data.distance, 2.5f);
    EXPECT_EQ(smc_data.height, 3.5f);
    EXPECT_EQ(smc_data.pitch, 5.5f);
    EXPECT_GE(smc_data.move_ticks, 5);
    EXPECT_LE(smc_data.move_ticks, 6);
    EXPECT_GE(smc_data.total_ticks, 6);
    EXPECT_LE(smc_data.total_ticks, 7);
    special_move_cam_end();
}

qxpdata_anim* body_player(const qxpdata_plyr* r) {
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

// A move written as a script drives the fighter through the real primitives: the set-up parks
// the body process, the state word follows the script, the blend starts the crouch, and the
// steppers advance it one rate a tick in the fighter's process, to the frames the script names.
TEST_F(ScriptFight, AScriptedMoveStepsTheCrouchThroughTheRealPrimitives) {
    start_fight({});
    ASSERT_TRUE(run_until_fighting());
    const auto* crouch = static_cast<const qxa_hdr*>(p1_pdata->styles[0].anims[20]);
    ASSERT_NE(crouch, nullptr) << "fighter 0's first style has its crouch";
    load_into_p1(".function crouch go\n"
                 "go: _init_ground_move_no_aniproc\n_set_my_state 0x1200\n"
                 "_blend_to_ani 20 0 0.25\n_ani_to_frame_x 4.0\n"
                 "_set_ani_speed 0.5\n_ani_to_frame_x 6.0\n"
                 "_set_my_state 0\n_cmdscript_exit 0\n");
    struct row {
        u32 state;
        f32 frame;
        const qxa_hdr* anim;
    };
    std::vector<row> trace;
    xfer_proc(p1_proc, run_p1_move);
    run(100, [&](s32) {
        const qxpdata_anim* p = body_player(p1_pdata);
        trace.push_back({p1_pdata->state, p ? p->cur.frame : -1.0f, p ? p->cur.anim : nullptr});
        return p1_proc->code != p_joy_loop;
    });
    ASSERT_EQ(p1_proc->code, p_joy_loop) << "the exit went back to the control loop";

    // The first tick starts the blend at frame 0; then one frame a tick to 4, and half a frame
    // a tick to 6, all in state 0x1200 on the crouch.
    std::vector<f32> frames;
    for (const row& r : trace) {
        if (r.state != ST_ATTACK) break;
        EXPECT_EQ(r.anim, crouch);
        frames.push_back(r.frame);
    }
    EXPECT_EQ(frames, (std::vector<f32>{0, 1, 2, 3, 4, 4.5f, 5, 5.5f, 6}));
    EXPECT_EQ(trace.back().state, ST_NORMAL);
    // Back in the control loop, its entry settled the fighter: state words cleared, rate 1.
    EXPECT_EQ(p1_pdata->previous_state, ST_NORMAL);
    EXPECT_EQ(body_player(p1_pdata)->cur.rate, 1.0f);
}

s32 g_marker_runs = 0;
f32 marker_exit() {
    ++g_marker_runs;
    jump_sleep(p_joy_start, 0.0f);
    return 0.0f;
}

// A run that ends without an exit continues at the interpreter's previous jump target, or at
// j_exit (the idle loop here) before its first exit.
TEST_F(ScriptFight, AnEndWordFirstContinuesAtThePreviousJumpTarget) {
    start_fight({});
    ASSERT_TRUE(run_until_fighting());
    load_into_p1(".function nothing go\ngo: end\n_set_my_state 1\n");
    for (qxproc_code previous : {qxproc_code(nullptr), qxproc_code(marker_exit)}) {
        g_marker_runs = 0;
        p1_pdata->interpreter.jump_target = previous;
        xfer_proc(p1_proc, run_p1_move);
        run(2);
        EXPECT_EQ(p1_proc->code, p_joy_loop);
        EXPECT_EQ(g_marker_runs, previous ? 1 : 0);
        EXPECT_EQ(p1_pdata->interpreter.status, CMDSCRIPT_FINISHED);
    }
}

TEST_F(ScriptFight, TheLanguageVariantStandsAfterTheEnglishFile) {
    const ssf_dir_entry* dir = qx_catalogue_find_directory("journey_map_scripts.ssf");
    ASSERT_NE(dir, nullptr);
    load_ssf(dir);
    const u32 saved = language_setting;
    language_setting = 1;
    cmo_pool pool = {};
    ASSERT_NE(alloc_cmo_pool(&pool, 0x4800), nullptr);
    cmo c = {};
    c.pool = &pool;
    cmdscript_loadfile_language(&c, dir[1].info);
    EXPECT_STREQ(c.name, "spa_journey_001.cmo");
    EXPECT_NE(c.code, nullptr);
    language_setting = saved;
    destroy_cmo_pool(&pool);
    EXPECT_EQ(pool.end, nullptr);
}

} // namespace

namespace {

// The sweep's record of the slot under test: its calls pass through this on their way to the
// slot's own function.
script_callable g_real[NUM_SCRIPT_CALLABLE];
std::vector<u32> g_ran;
u32 g_slot = 0;
s32 record_and_call(cmdscript* s, const u32* args, u32 count) {
    g_ran.push_back(g_slot);
    return g_real[g_slot](s, args, count);
}

// One call of the slot with plain arguments: 0 and 0.0, a one-letter text, a label of an exit.
std::string sweep_script(const script_slot_info& s) {
    std::string call = s.name;
    for (const char* t = s.types; *t; ++t)
        call += *t == 'f' ? " 0.0" : *t == 's' ? " \"x\"" : *t == 't' ? " done" : " 0";
    return ".function sweep go\ngo: " + call + "\n_cmdscript_exit 0\ndone: _cmdscript_exit 0\n";
}

} // namespace

// Each of the 228 slots is called once by a script in player 1's running fighter, and each call
// reaches the slot's own function: none takes the unknown-function path.
TEST_F(ScriptFight, EverySlotIsCalledThroughAScriptInARunningFighter) {
    std::copy(script_callable_function_table, script_callable_function_table + NUM_SCRIPT_CALLABLE, g_real);
    std::vector<u32> missed;
    const auto undrawn = [](s32) {
        display_off = 1;
        return true;
    };
    auto fight = [&] {
        start_fight({});
        return run_until_fighting();
    };
    ASSERT_TRUE(fight());
    for (u32 slot = 0; slot < NUM_SCRIPT_CALLABLE; ++slot) {
        const script_slot_info* info = script_slot(slot);
        ASSERT_NE(info, nullptr) << slot;
        SCOPED_TRACE(info->name);
        // A slot that ended the fight or left the screen leaves a fresh fight for the next.
        if (!p1_pdata || !p1_proc || fight_on != 1) {
            ASSERT_TRUE(fight());
        }
        load_into_p1(sweep_script(*info));
        g_slot = slot;
        if (g_real[slot]) script_callable_function_table[slot] = record_and_call;
        g_ran.clear();
        xfer_proc(p1_proc, run_p1_move);
        display_off = 1; // the frames are not drawn
        run(3, undrawn);
        std::copy(g_real, g_real + NUM_SCRIPT_CALLABLE, script_callable_function_table);
        if (std::find(g_ran.begin(), g_ran.end(), slot) == g_ran.end()) missed.push_back(slot);
        if (p1_proc) xfer_proc(p1_proc, j_exit);
        run(30, undrawn);
    }
    EXPECT_TRUE(missed.empty()) << missed.size() << " slots, the first " << missed.front();
}
