// The memory-card message window: its pieces and the overlay list, the write flag by message,
// the frame handler, and halting and progress messages over the running game, driven by the
// real main loop after the real start-up.
#include "persist/mcardmsg.h"

#include "frontend/text.h"
#include "kernel/switch.h"
#include "persist/mcardmsg_render.h"
#include "tests/kernel/MainFixture.h"
#include "tests/render/Flat2DFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Recognises a picture by its vtable pointer, the only type mark the shared list offers, and casts
// only after that match. List order is kept, so a caller can compare pieces by position.
std::vector<screen_obj*> screen_objs_of(qxlist* list) {
    std::vector<screen_obj*> out;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object->vtbl == &vtbl_qxpdata_screen_obj) out.push_back(reinterpret_cast<screen_obj*>(n->object));
    return out;
}

s32 texts_in(qxlist* list) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(list); p; p = next_qxptr(p)) n += p->object->vtbl == &vtbl_qxpdata_string_obj;
    return n;
}

// The returned value is the delay until the next run, so 1000 ticks keeps the process alive but
// idle.
f32 idle_proc() {
    return 1000.0f;
}

class Window : public Flat2D {
  protected:
    // The message id, halt flag and write flag are globals shared with the code under test, so
    // they are zeroed here and again in the teardown.
    void SetUp() override {
        Flat2D::SetUp();
        mcard_msg_active = mcard_hault_msg_active = 0;
        f_writing_to_memcard = 0;
    }
    void TearDown() override {
        clear_msg_list();
        mcard_msg_active = mcard_hault_msg_active = 0;
        pause_procs = 0;
        Flat2D::TearDown();
    }
};

TEST_F(Window, EightPiecesAtTheirPlacesInTheOverlayList) {
    // With no font left loaded, the checks below show that opening the window loads fonts 0, 3 and
    // 8 itself.
    destroy_fonts();
    create_qxproc_generic_nostack(PID_RUMBLE, 10, idle_proc, 0, nullptr);
    init_memcard_msg_screen(40, 380, 560, 145);
    for (s32 font : {0, 3, 8}) EXPECT_TRUE(is_font_loaded(font)) << font;
    EXPECT_EQ(find_qxproc_pid(PID_RUMBLE), nullptr) << "rumble stopped";
    struct piece {
        s32 x, y;
        f32 sx, sy;
        s32 alpha; // -1: as loaded
        bool backdrop;
    };
    // Worked from the arguments 40, 380, 560, 145: the panel's y is 380 - 145 = 235 and the right
    // edge's x is 40 + 560 = 600. The 64-wide card pictures keep 10 from each side, at 40 + 10 =
    // 50 and 600 - 64 - 10 = 526.
    const piece expected[8] = {
        {-50, -50, 768, 600, 165, true}, {40, 235, 560, 145, -1, false}, {40, 380, 560, 1, 255, false},
        {40, 235, 560, 1, 255, false},   {40, 235, 1, 145, 255, false},  {600, 235, 1, 145, 255, false},
        {50, 276, 1, 1, 255, false},     {526, 276, 1, 1, 255, false},
    };
    const std::vector<screen_obj*> got = screen_objs_of(&msg_obj_list);
    ASSERT_EQ(got.size(), 8u);
    // The pieces must be moved, not shared: the ordinary screen list ends up empty.
    EXPECT_EQ(first_qxhdr(&screen_obj_list), nullptr);
    // Only the difference between 0x57 and the rest matters here, as it selects the expected
    // raster width.
    const u32 arts[8] = {0x54, 0x54, 0x55, 0x55, 0x55, 0x55, 0x57, 0x57};
    for (s32 i = 0; i < 8; ++i) {
        const screen_obj* o = got[i];
        const piece& e = expected[i];
        EXPECT_EQ(o->oid, OID_MCARD_MSG) << i;
        EXPECT_EQ(o->x, e.x) << i;
        EXPECT_EQ(o->y, e.y) << i;
        EXPECT_EQ(o->scale_x, e.sx) << i;
        EXPECT_EQ(o->scale_y, e.sy) << i;
        EXPECT_EQ((o->flags & SCREEN_OBJ_FADE_BOX) != 0, e.backdrop) << i;
        EXPECT_EQ(o->quad->corners[0].alpha, e.alpha < 0 ? 255 : e.alpha) << i;
        ASSERT_NE(o->raster, nullptr) << i;
        // The panel and edge pictures are one texel, stretched; the card picture 64 x 64.
        EXPECT_EQ(o->raster->originalWidth, arts[i] == 0x57 ? 64 : 1) << i;
    }
}

TEST_F(Window, DeletingByIdAndClearingTheList) {
    init_memcard_msg_screen(40, 380, 560, 100);
    load_font(0);
    move_string_obj_to_msg_list(string_center_xy(0x2034, 0, "MAIN MENU", 320, 200));
    move_string_obj_to_msg_list(string_center_xy(OID_MCARD_MSG, 0, "TITLE", 320, 353));
    // Null objects must be ignored; the text count just below stays at 2.
    move_screen_obj_to_msg_list(nullptr);
    move_string_obj_to_msg_list(nullptr);
    EXPECT_EQ(texts_in(&msg_obj_list), 2);
    // Deleting by id takes pictures and texts alike, so all eight pieces and the title go, while
    // the text under 0x2034 survives.
    del_msg_by_id(OID_MCARD_MSG);
    EXPECT_EQ(screen_objs_of(&msg_obj_list).size(), 0u);
    EXPECT_EQ(texts_in(&msg_obj_list), 1) << "another screen's text stays";
    clear_msg_list();
    EXPECT_EQ(first_qxhdr(&msg_obj_list), nullptr);
    render_msg_objs(); // an empty list draws nothing
}

TEST_F(Window, TheWriteFlagFollowsTheMessageId) {
    for (u32 id = 0; id < 32; ++id) {
        mcard_msg_active = id;
        // Even ids start with the flag set and odd ids with it clear, so both directions are
        // exercised: id 4 must drop from 1 to 0 and id 9 must rise from 0 to 1.
        f_writing_to_memcard = 1 - (id & 1);
        set_memcard_writing_status_by_msg();
        const bool writing = id == 6 || id == 9 || id == 10 || id == 11 || id == 20;
        EXPECT_EQ(f_writing_to_memcard, writing ? 1u : 0u) << id;
    }
}

u32 g_routine_runs;
void counting_rtn() {
    ++g_routine_runs;
}

TEST_F(Window, TheHandlerRunsTheActiveIdsRoutineAndClosesAnUnknownId) {
    // The routine table is global, so the entry is kept and put back at the end for the tests that
    // follow.
    const mcard_msg_routine kept = msg_routine_table[12];
    msg_routine_table[12] = counting_rtn;
    g_routine_runs = 0;
    init_memcard_msg_screen(40, 380, 560, 100);
    mcard_hault_msg_active = 1;
    pause_procs = 1;
    mcard_msg_active = 12;
    mcard_msg_handler();
    EXPECT_EQ(g_routine_runs, 1u);
    EXPECT_EQ(pause_procs, 1u);
    // An id without a routine has nothing that could ever take an answer, so the handler itself
    // must drop the halt flag, the pause and the window.
    for (u32 id : {30u, 0xFFFFFFFFu}) {
        mcard_msg_active = id;
        mcard_hault_msg_active = pause_procs = 1;
        mcard_msg_handler();
        EXPECT_EQ(mcard_hault_msg_active, 0u) << id;
        EXPECT_EQ(pause_procs, 0u) << id;
        EXPECT_EQ(first_qxhdr(&msg_obj_list), nullptr) << id;
    }
    EXPECT_EQ(g_routine_runs, 1u);
    msg_routine_table[12] = kept;
}

// ---- over the running game ----

enum class plan { halting, progress, save_with_error, paused_caller };

// Shared by the raising process, the answer routine and the test body. The stage goes from 1
// (message raised) to 2 (the plan's waiting, or its halting message, is over) and then 3 (the
// raiser is finished and idles).
struct scenario {
    plan what = plan::halting;
    s32 stage = 0;
    u32 answer = 0;
    u32 other_runs = 0;
    // After the paused caller's message closed.
    u32 pause_after = 0;
    u8 flag_after = 0;
};
scenario S;

// Installed in the routine table for ids 15 and 27, so the handler calls it while either message
// is up. It returns at once until switch 0 is pressed on either controller. The press is then
// eaten on both, so it cannot start a button process once the game resumes, and the halt flag,
// pause and window are cleared together.
void answer_rtn() {
    if (!check_switch_action(0, 0) && !check_switch_action(1, 0)) return;
    eat_switch_action(0, 0);
    eat_switch_action(1, 0);
    mcard_hault_msg_active = 0;
    pause_procs = 0;
    clear_msg_list();
    S.answer = 1;
}

// A window laid out as the name-conflict message is: 170 high and 5 more in English, the body
// from (130, 320) 380 wide, the prompt at 223 less the 5.
void build_window(u32 id, s32 title, s32 body, s32 prompt) {
    // One scenario raises several messages in a row, so the previous window's pieces must go
    // before new ones are added.
    clear_msg_list();
    mcard_msg_active = id;
    init_memcard_msg_screen(40, 380, 560, 175);
    move_string_obj_to_msg_list(string_center_xy(OID_MCARD_MSG, 0, wox_find_text(title, 0), 320, 353));
    string_to_paragraph(wox_find_text(body, 0), 8, 130, 320, 380, 1, OID_MCARD_MSG);
    // A negative prompt leaves the line out, as progress messages do because they wait for no
    // button.
    if (prompt >= 0)
        move_string_obj_to_msg_list(string_center_xy(OID_MCARD_MSG, 8, wox_find_text(prompt, 0), 320, 218));
}

// The sleep asks for one tick, but no process runs while the halt flag is set. Control therefore
// comes back only after the answer, and the caller's stage stays put until then.
void halting(u32 id) {
    build_window(id, 104, 105, 15);
    S.answer = 0;
    prepare_for_haulting_message();
    qxproc_sleep(1.0f);
}

void progress(u32 id, f32 display) {
    build_window(id, 38, 39, -1);
    prepare_for_sleeping_message();
    qxproc_sleep(display);
}

// Sleeps in the middle of its work instead of returning a delay, so its stack has to survive
// between runs; run() creates it with a big stack for that. Each plan closes its last message with
// mcard_msg_end.
f32 raiser() {
    S.stage = 1;
    switch (S.what) {
    case plan::halting:
        halting(27);
        S.stage = 2;
        mcard_msg_end();
        break;
    case plan::progress:
        progress(9, 90.0f);
        S.stage = 2;
        mcard_msg_end();
        break;
    case plan::save_with_error:
        progress(9, 20.0f);
        halting(15);
        S.stage = 2;
        progress(9, 20.0f);
        mcard_msg_end();
        break;
    // The caller pauses the game first and marks itself as running while paused. The answer
    // routine zeroes the pause, so a 1 read after mcard_msg_end shows that the old value was put
    // back.
    case plan::paused_caller:
        pause_procs = 1;
        aproc->flags |= QXPROC_RUNS_PAUSED;
        halting(27);
        S.stage = 2;
        mcard_msg_end();
        S.pause_after = pause_procs;
        S.flag_after = aproc->flags & QXPROC_RUNS_PAUSED;
        break;
    }
    S.stage = 3;
    // The process must not return, so it sleeps over and over and takes no further part in the
    // scenario.
    for (;;) qxproc_sleep(1000.0f);
}

f32 other_game_proc() {
    ++S.other_runs;
    return 1.0f;
}

// A snapshot taken after each main loop pass, letting the tests check what held throughout a
// message and not just at its end.
struct pass_seen {
    u32 exec, game_tick;
    s32 stage;
    u32 other_runs, hault, pause, writing, active;
};

class OverTheGame : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass(); // the boot screen sets itself up
        // Something of the scene to see under the window.
        load_font(1);
        string_center_xy(0x2034, 1, "ROUND 1", 320, 420);
        string_center_xy(0x2034, 1, "FIGHT!", 320, 60);
        // Both controllers get the default layout, so the scripted buttons reach the switches the
        // answer routine reads.
        for (s32 n = 0; n < NUM_SWITCHES; ++n) pad1_array[n] = pad2_array[n] = default_pad_table[n];
        kept_[0] = msg_routine_table[15];
        kept_[1] = msg_routine_table[27];
        msg_routine_table[15] = msg_routine_table[27] = answer_rtn;
    }
    void TearDown() override {
        msg_routine_table[15] = kept_[0];
        msg_routine_table[27] = kept_[1];
        clear_msg_list();
        mcard_msg_active = mcard_hault_msg_active = 0;
        f_writing_to_memcard = 0;
        MainStartup::TearDown();
    }
    mcard_msg_routine kept_[2] = {};
    // Starts the scenario and runs passes, the controllers following script from the next pass.
    std::vector<pass_seen> run(plan what, const char* script, s32 passes, void (*each)(s32) = nullptr) {
        // The plan must be in place before the process is created, because the raiser reads it on
        // its first run. Clearing the trace limits it to this run.
        S = {};
        S.what = what;
        EXPECT_TRUE(pad_test_set_script(script));
        create_qxproc_generic_bigstack(0x303C, 20, raiser, 0, nullptr);
        create_qxproc_generic_nostack(0x2050, 30, other_game_proc, 0, nullptr);
        qxproc_trace_enable(true);
        qxproc_trace_clear();
        std::vector<pass_seen> seen;
        for (s32 i = 0; i < passes; ++i) {
            main_loop_pass();
            seen.push_back({exec_tick_ctr, game_tick_ctr, S.stage, S.other_runs, mcard_hault_msg_active, pause_procs,
                            f_writing_to_memcard, mcard_msg_active});
            if (each) each(i);
        }
        return seen;
    }
    // Which pids ran in walks first_tick..last_tick.
    static std::vector<u32> pids_ran(u32 first_tick, u32 last_tick) {
        // Both tick bounds are included, and a pid is listed once for every run, so an empty
        // result means that nothing ran in the range.
        std::vector<u32> out;
        for (u32 i = 0; i < qxproc_trace_count(); ++i) {
            const qxtrace_entry* e = qxproc_trace_entry(i);
            if (e->event == QXTRACE_RAN && e->tick >= first_tick && e->tick <= last_tick) out.push_back(e->pid);
        }
        return out;
    }
};

std::vector<u8> g_frame;
int g_w, g_h;
void grab(const void*, BOOL) {
    grab_frame("mcardmsg_halting", &g_frame, &g_w, &g_h);
}

TEST_F(OverTheGame, AHaltingMessageStopsEveryProcessUntilItsAnswer) {
    // X pressed while the message is up (no answer, no button process), then A answers.
    const char* script = "0 0 -\n0 1 -\n20 0 X\n22 0 -\n40 0 A\n42 0 -\n";
    // The hook is set after pass 30 and removed after pass 31, so it catches the frame of pass 31,
    // between the ignored X at 20 and the A at 40.
    const std::vector<pass_seen> seen = run(plan::halting, script, 70, [](s32 i) {
        if (i == 30) vi_set_present_hook(grab);
        if (i == 31) vi_set_present_hook(nullptr);
    });
    s32 up = -1, answered = -1;
    for (s32 i = 0; i < s32(seen.size()); ++i) {
        if (up < 0 && seen[i].hault) up = i;
        if (up >= 0 && answered < 0 && !seen[i].hault) answered = i;
    }
    ASSERT_EQ(up, 0) << "raised in the first pass";
    // The answer is scripted for 40; the bounds allow a few passes of offset between the script's
    // count and the loop's.
    ASSERT_GT(answered, 35);
    ASSERT_LT(answered, 50);
    // While it is up nothing else runs, the game tick stands, no button process starts.
    for (s32 i = up + 1; i < answered; ++i) {
        EXPECT_EQ(seen[i].game_tick, seen[up].game_tick) << i;
        EXPECT_EQ(seen[i].other_runs, seen[up].other_runs) << i;
        EXPECT_EQ(seen[i].stage, 1) << i;
        EXPECT_EQ(seen[i].pause, 1u) << i;
    }
    // The range starts one pass after the message went up, because the raiser itself ran in the
    // pass that raised it.
    EXPECT_EQ(pids_ran(seen[up + 1].exec, seen[answered - 1].exec), std::vector<u32>{})
        << "no process ran under the halting message";
    EXPECT_EQ(S.answer, 1u);
    EXPECT_EQ(S.stage, 3);
    EXPECT_EQ(seen.back().active, 0u);
    EXPECT_EQ(seen.back().pause, 0u);
    EXPECT_GT(seen.back().other_runs, seen[answered].other_runs) << "the game runs again";
    EXPECT_GT(seen.back().game_tick, seen[answered].game_tick);
    for (u32 pid : pids_ran(seen[answered].exec, seen.back().exec)) EXPECT_NE(pid, PID_SWITCH) << "A was eaten";
    // The frame under the message: the window over the darkened scene.
    ASSERT_EQ(g_w, 640);
    // Heights count from the bottom while the grabbed rows run from the top, three bytes a pixel:
    // height 380 is row 479 - 380 = 99.
    auto at = [](int x, int y_up) { return &g_frame[(size_t(479 - y_up) * 640 + x) * 3]; };
    const u8* backdrop = at(10, 10);
    const u8* panel = at(100, 215);
    const u8* edge = at(300, 380);
    EXPECT_LT(backdrop[0] + backdrop[1] + backdrop[2], 3 * 60);
    EXPECT_GT(panel[2], panel[0]) << "the blue panel";
    EXPECT_GT(edge[0], 150) << "the gold top edge";
    EXPECT_GT(edge[1], 120);
    // The scene's white text shows through the backdrop, darkened.
    int brightest = 0;
    // This area surrounds "ROUND 1", drawn about (320, 420), above the window's top edge at 380,
    // so only the backdrop covers it. At alpha 165 the backdrop lets about 90 of 255 through,
    // which explains the range below.
    for (int x = 250; x < 390; ++x)
        for (int y = 400; y < 440; ++y) brightest = std::max(brightest, int(at(x, y)[0]));
    EXPECT_GT(brightest, 80);
    EXPECT_LT(brightest, 200);
}

TEST_F(OverTheGame, AProgressMessageLastsItsDisplayTimePlus120Ticks) {
    const std::vector<pass_seen> seen = run(plan::progress, maintest::kIdlePads, 260);
    s32 closed = -1;
    for (s32 i = 0; i < s32(seen.size()) && closed < 0; ++i)
        if (seen[i].active == 0) closed = i;
    ASSERT_GE(closed, 90 + 120);
    // 90 ticks of display and 120 more make 210; two spare passes are allowed for the close to be
    // seen.
    EXPECT_LE(closed, 90 + 120 + 2);
    // A progress message leaves the halt flag clear, yet the other process must stand still just
    // the same, and the write flag stays set up to the last pass.
    for (s32 i = 0; i < closed; ++i) {
        EXPECT_EQ(seen[i].other_runs, seen[0].other_runs) << i;
        EXPECT_EQ(seen[i].writing, 1u) << i;
        EXPECT_EQ(seen[i].hault, 0u) << i;
    }
    EXPECT_EQ(seen[closed].writing, 0u);
    EXPECT_EQ(seen[closed].pause, 0u);
    EXPECT_GT(seen.back().other_runs, seen[closed].other_runs);
}

TEST_F(OverTheGame, AnErrorDuringASaveClearsTheWriteFlagUntilTheNextProgressMessage) {
    const char* script = "0 0 -\n0 1 -\n40 1 A\n42 1 -\n";
    const std::vector<pass_seen> seen = run(plan::save_with_error, script, 220);
    // Repeated passes collapse into one entry, so message 9 appears twice only because message 15
    // came between.
    std::vector<std::pair<u32, u32>> phases; // (message, write flag), as they change
    for (const pass_seen& p : seen)
        if (phases.empty() || phases.back() != std::pair{p.active, p.writing}) phases.push_back({p.active, p.writing});
    const std::vector<std::pair<u32, u32>> expected = {{9, 1}, {15, 0}, {9, 1}, {0, 0}};
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(S.answer, 1u) << "player 2 answered";
}

TEST_F(OverTheGame, ACallerThatHadPausedTheGameGetsItsPauseBack) {
    const char* script = "0 0 -\n0 1 -\n10 0 A\n12 0 -\n";
    const std::vector<pass_seen> seen = run(plan::paused_caller, script, 30);
    EXPECT_EQ(S.stage, 3);
    EXPECT_EQ(S.pause_after, 1u) << "the game stays paused after the message";
    EXPECT_EQ(S.flag_after, QXPROC_RUNS_PAUSED) << "and the caller keeps running in it";
    EXPECT_EQ(seen.back().pause, 1u);
    // The first pass is the reference: the other process must not gain a single run, either under
    // the message or in the restored pause.
    EXPECT_EQ(seen.back().other_runs, seen.front().other_runs) << "nothing else ran since";
}

} // namespace
