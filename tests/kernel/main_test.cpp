/*
 * Runs start-up and the main loop in process and checks what they leave behind: recorded calls,
 * process lists, counters, read-back frames and captured stderr. MainStartup tests start the game
 * themselves, MainRunning tests begin after a good start-up, and MainState tests work on globals
 * without one. Process code and hooks are plain functions, so they report through globals such as
 * J, g_hook_passes and g_shown, which a test clears before relying on them. The last test spawns
 * the built game instead and compares its stderr with the same kStartupCalls list.
 */
#include "kernel/main.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "frontend/menu.h"
#include "kernel/gcutils.h"
#include "kernel/jqMemHeap.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "platform/dvd/DVD.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"
#include "platform/vi/ViRetrace.h"
#include "render/display.h"
#include "sound/sound.h"
#include "sound/vorqMusyX.h"
#include "stage/cam.h"
#include "tests/kernel/MainFixture.h"

#include <gtest/gtest.h>

#include <atomic>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using maintest::kIdlePads;
using maintest::MainStartup;

// The start-up calls, in the order the start-up list gives them.
const std::vector<std::string> kStartupCalls = {
    "HID0",
    "gc_start_reset_watch",
    "start_usec_timer",
    "async_set_error_handler",
    "jqMemSystemCreate",
    "jqMemHeapInit",
    "initialize_language_settings",
    "gc_movie_start",
    "tile_image",
    "gc_native_display_init",
    "gc_grab_renderpipe",
    "gc_native_display_render_image",
    "gc_release_renderpipe",
    "reset_game_speed",
    "qx_system_init",
    "init_art_sections",
    "init_file_loading_table",
    "init_switch_log",
    "hardware_init",
    "init_controller",
    "init_memcard",
    "init_sounds",
    "async_init",
    "async_set_error_handler",
    "vfile_init",
    "init_pakfile_system",
    "init_player_profiles",
    "init_gsettings",
    "init_journey_data",
    "load_general_sbanks",
    "init_cmdscript_system",
    "load_gameart_phase_1",
    "load_player_profile_phase_1",
    "gc_native_display_shutdown",
    "init_display",
    "get_clean_system",
    "load_gameart_phase_2",
    "stop_usec_timer",
    "sgenrand",
    "create_qxproc_generic_bigstack",
};

// Copies the recorded names into strings, so that the comparison is by text and a failure prints
// both lists.
std::vector<std::string> startup_calls() {
    std::vector<std::string> calls;
    for (u32 i = 0; i < startup_call_count(); ++i)
        calls.push_back(startup_call_name(i));
    return calls;
}

struct active_proc {
    u32 pid;
    s32 priority;
    bool operator==(const active_proc&) const = default;
};

// Walks the list in link order, so comparing the result with kStanding checks the order of the
// processes as well as their pids and priorities.
std::vector<active_proc> active_procs() {
    std::vector<active_proc> out;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        const qxproc* p = reinterpret_cast<const qxproc*>(n->object);
        out.push_back({p->pid, p->priority});
    }
    return out;
}

// Lets a failed comparison print pids in hex, as the tables here write them. The stream keeps its
// number base, so std::dec must come before the priority.
std::ostream& operator<<(std::ostream& os, const active_proc& p) {
    return os << std::hex << "{0x" << p.pid << std::dec << ", " << p.priority << "}";
}

// The standing processes of a system reset and a screen change, with the first top process.
const std::vector<active_proc> kStanding = {{0x5001, 13}, {0x4003, 14}, {0x500B, 16},
                                            {0x5006, 17}, {0x5003, 20}, {0x2001, 27}};

TEST_F(MainStartup, StartUpMakesItsCallsInOrderAndLeavesTheStandingProcesses) {
    ASSERT_EQ(start(), 1) << startup_output_;
    EXPECT_EQ(startup_calls(), kStartupCalls);
    EXPECT_EQ(active_procs(), kStanding);
    EXPECT_EQ(gameart_is_loaded, 1u);
    EXPECT_EQ(exec_tick_ctr, 0u);
    EXPECT_EQ(game_tick_ctr, 0u);
    EXPECT_EQ(mode_of_play, MODE_OF_PLAY_NONE);
    EXPECT_NE(startup_output_.find("HID0 value = 512\n"), std::string::npos);
}

// Each test gets a fresh process image: a second start-up in the same process still reads the
// game art from the disc.
TEST_F(MainStartup, ASecondStartUpInTheSameProcessStillReadsTheDisc) {
    // Calling TearDown and SetUp by hand repeats the whole life cycle without leaving the process;
    // the framework still does the first SetUp and the last TearDown.
    for (int round = 0; round < 2; ++round) {
        if (round) {
            TearDown();
            SetUp();
        }
        ASSERT_EQ(start(), 1) << startup_output_;
        EXPECT_EQ(startup_output_.find("read failed"), std::string::npos)
            << round << startup_output_;
        EXPECT_EQ(startup_output_.find("game art: not loaded"), std::string::npos) << round;
        // Without this check, empty output would pass the two searches above.
        EXPECT_NE(startup_output_.find("game art: "), std::string::npos) << round;
    }
}

// The sound library starts the file library again each time it is started: after start-up, a
// second start leaves the disc readable, through the section loader and the asynchronous reader.
TEST_F(MainStartup, StartingTheSoundLibraryAgainLeavesTheDiscReadable) {
    ASSERT_EQ(start(), 1) << startup_output_;
    // Start-up has already called this once, so this is the second start.
    init_sounds();
    const ssf_dir_entry* dir = qx_catalogue_find_directory("acidbath.ssf");
    ASSERT_NE(dir, nullptr);
    load_ssf(dir);
    load_section(15, dir[1].info);
    // A processed section with a non-zero count shows that data really came off the disc after the
    // restart.
    EXPECT_EQ(section_slots[15].ste.processed, 1u);
    EXPECT_GT(section_slots[15].ste.count, 0u);
    unload_section(15);
}

TEST_F(MainStartup, AFailingMemoryCardLayerEndsStartUpWithAFailureAndSaysWhere) {
    // Must be set before game_main, which runs start-up itself. The step number in the message is
    // not an index into kStartupCalls, where init_memcard stands at index 20.
    gcmcard_test_set_init_result(0);
    testing::internal::CaptureStderr();
    const s32 status = game_main();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("start-up failed at step 11: init_memcard"), std::string::npos) << out;
    const std::vector<std::string> calls = startup_calls();
    ASSERT_FALSE(calls.empty());
    // The failing call is itself recorded, and nothing may be recorded after it.
    EXPECT_EQ(calls.back(), "init_memcard");
}

class MainRunning : public MainStartup {
  protected:
    // A failed assertion here makes the framework skip the test body, so the tests below can rely
    // on the standing processes being there.
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
    }

    void passes(s32 n) {
        for (s32 i = 0; i < n; ++i)
            main_loop_pass();
    }
};

// ---- the screen switch ----

struct JumpScenario {
    s32 jumper_runs;
    s32 watcher_runs;
    s32 new_top_runs;
    u32 new_top_first_tick;
    s32 new_top_first_state;
    // Read by dig at the bottom of its recursion; the jump from the loop hook names its target
    // directly and leaves this null.
    qxproc_code jump_to;
} J;

// The first run adds two to new_top_runs, once in the condition and once in the loop, and each
// later run adds one. One pass therefore gives 2 and three passes give 4. The tick and the game
// state are taken on the first run only.
f32 r_new_top() {
    if (J.new_top_runs++ == 0) {
        J.new_top_first_tick = exec_tick_ctr;
        J.new_top_first_state = game_state;
    }
    for (;;) {
        ++J.new_top_runs;
        qxproc_sleep(1.0f);
    }
}

// Recurses from depth to 0 and jumps from the innermost call: dig(60) stacks 61 frames of over 1
// KiB each, which is why its caller needs a big stack. The noinline attribute and the volatile
// array keep those frames real.
[[gnu::noinline]] void dig(s32 depth) {
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth > 0)
        dig(depth - 1);
    else
        gamelogic_jump(0, J.jump_to);
    // An access after the recursive call keeps it from becoming a tail call, which could reuse a
    // single frame.
    frame[1] = frame[0];
}

// Only counts on its first run and jumps on its second, so the test can see one ordinary pass
// before the jump.
f32 r_deep_jumper() {
    for (;;) {
        if (++J.jumper_runs == 2) dig(60);
        qxproc_sleep(1.0f);
    }
}

// Created without a stack of its own, so it returns to the scheduler instead of sleeping inside a
// loop.
f32 r_watcher() {
    ++J.watcher_runs;
    return 1.0f;
}

TEST_F(MainRunning, AJumpFromDeepInsideABigStackProcessStartsTheNewTopNextPass) {
    J = {};
    J.jump_to = r_new_top;
    // Priority 26 runs before the watcher's 30. When the jumper leaves in the middle of a pass the
    // watcher is still to come, so its unchanged count shows that the walk was dropped.
    qxproc* jumper = create_qxproc_generic_bigstack(0x2050, 26, r_deep_jumper, 0, nullptr);
    qxproc* watcher = create_qxproc_generic_nostack(0x2051, 30, r_watcher, 0, nullptr);
    ASSERT_TRUE(jumper && watcher);
    // The new standing processes have the same pids as the old ones, so pids can't tell them
    // apart. These items refer to the objects themselves and give null once their object is gone.
    std::vector<qxitem> old;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        qxitem item;
        qxitem_set(&item, n->object);
        old.push_back(item);
    }

    passes(1);
    EXPECT_EQ(J.jumper_runs, 1);
    EXPECT_EQ(J.watcher_runs, 1);
    // The jump pass and the pass after it each add one tick, so the new top process should first
    // see this value plus 2.
    const u32 before = exec_tick_ctr;

    testing::internal::CaptureStderr();
    passes(1); // the jump
    const std::string out = testing::internal::GetCapturedStderr();
    // The 0 given to gamelogic_jump arrives as 1, just as longjmp turns a 0 into 1; the 7 of the
    // next test comes through unchanged.
    EXPECT_NE(out.find("Long jump return from: - 1\n"), std::string::npos) << out;
    EXPECT_EQ(jmp_where_id, 1u);
    EXPECT_EQ(J.watcher_runs, 1) << "the rest of the walk is skipped";
    EXPECT_EQ(J.new_top_runs, 0);
    EXPECT_EQ(game_state, GAME_STATE_SWITCHING);
    for (const qxitem& item : old)
        EXPECT_EQ(qxitem_get(&item), nullptr) << "an old process lives";
    // The new top process has the pid and priority of the old one, so this list can't show the
    // change; the check of its code further down does.
    EXPECT_EQ(active_procs(), kStanding);

    passes(1);
    EXPECT_EQ(J.new_top_runs, 2);
    EXPECT_EQ(J.new_top_first_tick, before + 2) << "the tick counters go on";
    EXPECT_EQ(J.new_top_first_state, GAME_STATE_SWITCHING);
    EXPECT_EQ(pdata_of_proc(find_qxproc_pid(PID_TOP)), nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_TOP)->code, r_new_top);
}

s32 g_hook_passes = 0;
// The loop calls this ahead of each pass, so on the third call it jumps while no process is
// running.
s32 jump_from_loop_code() {
    if (++g_hook_passes == 3) gamelogic_jump(7, r_new_top);
    return 0;
}
s32 stop_after_six() {
    return g_hook_passes >= 6 ? 1 : 0;
}

TEST_F(MainRunning, AJumpFromTheLoopsOwnCodeReturnsToTheReturnPoint) {
    J = {};
    g_hook_passes = 0;
    main_set_host_hooks(jump_from_loop_code, stop_after_six);
    testing::internal::CaptureStderr();
    // Hook calls 1 and 2 are followed by passes, call 3 jumps instead, and calls 4 to 6 are
    // followed by passes again. That makes 5 ticks for 6 hook calls, and 2 + 1 + 1 = 4 for
    // new_top_runs.
    main_loop_run();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Long jump return from: - 7\n"), std::string::npos) << out;
    EXPECT_EQ(jmp_where_id, 7u);
    EXPECT_EQ(g_hook_passes, 6);
    EXPECT_EQ(exec_tick_ctr, 5u) << "the pass of the jump never began";
    EXPECT_EQ(J.new_top_runs, 4) << "the new top ran in the three passes after the jump";
}

// ---- the pause ----

TEST_F(MainRunning, StartOfBothPlayersInAFightPausesForPlayerTwoAndTheMenuWaits) {
    // This has to come before set_game_state, or the boot screen's first run would replace the
    // fight state.
    passes(1); // the boot screen sets its state
    // Both pads begin released and press START at the same step, so each gives a fresh edge and
    // the test shows which player gets the pause.
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n4 0 START\n4 1 START\n"));
    init_controller();
    set_game_state(GAME_STATE_FIGHT);
    set_player_state(0, 3);
    set_player_state(1, 3);
    unmute_all_game_sounds(); // the pause menu's control mutes them from its first run
    s32 opened = -1;
    // Stops at the very pass that opens the menu, because menu_delay is expected at its full 30
    // and starts to fall in the next pass.
    for (s32 pass = 1; pass <= 12 && opened < 0; ++pass) {
        main_loop_pass();
        if (menu_on) opened = pass;
    }
    ASSERT_GT(opened, 0) << "no pause";
    EXPECT_EQ(pause_pad, 1u);
    EXPECT_EQ(menu_delay, 30);
    EXPECT_EQ(pause_procs, 1u);
    EXPECT_EQ(get_active_menu_id(), MENU_PAUSE);
    EXPECT_EQ(check_switch_edge(1, SW_START), 0) << "the pausing edge is consumed";
    EXPECT_EQ(check_switch_edge(1, SW_RDN), 0);

    s32 first_run = 0;
    // The delay falls by 2 a pass: 28 after the first, 0 after the fifteenth. The menu's control
    // therefore first runs in pass 16, and the muted sounds give that run away.
    for (s32 pass = 1; pass <= 20 && !first_run; ++pass) {
        main_loop_pass();
        if (sounds_muted) first_run = pass;
        if (!first_run) {
            EXPECT_EQ(menu_delay, std::max(0, 30 - 2 * pass));
        }
    }
    EXPECT_EQ(first_run, 16);
    EXPECT_EQ(show_pause_menu(), 0) << "a menu is up";
}

TEST_F(MainRunning, PauseOnlyInThePlayStatesForAPlayerTakingPart) {
    struct Case {
        s32 state;
        u32 p1, p2;
        s32 menu; // -1: no pause
        u32 pad;
    };
    // States 0, 2 and switching refuse a pause even with both players in, and state 5 refuses it
    // when neither is. With one player in, the pause goes to that player's pad; with both, to pad
    // 1.
    const Case cases[] = {{0, 3, 3, -1, 0},
                          {2, 3, 3, -1, 0},
                          {5, 0, 0, -1, 0},
                          {GAME_STATE_SWITCHING, 3, 3, -1, 0},
                          {5, 3, 0, MENU_PAUSE, 0},
                          {GAME_STATE_STRENGTH_TEST, 0, 3, MENU_MINIGAME_PAUSE, 1},
                          {GAME_STATE_QUEST_INTRO, 3, 3, MENU_PAUSE, 1}};
    passes(1); // the boot screen sets its state
    for (const Case& c : cases) {
        // The script is set anew for each case, so that START goes from released to pressed again
        // within the six passes.
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n2 0 START\n2 1 START\n"));
        init_controller();
        set_game_state(c.state);
        set_player_state(0, c.p1);
        set_player_state(1, c.p2);
        passes(6);
        EXPECT_EQ(menu_on, c.menu >= 0 ? 1u : 0u) << "state " << c.state;
        if (c.menu >= 0) {
            EXPECT_EQ(get_active_menu_id(), c.menu) << "state " << c.state;
            EXPECT_EQ(pause_pad, c.pad) << "state " << c.state;
        }
        // Clears the pause by hand: a menu still up would keep the next case from opening its own.
        menu_init();
        pause_procs = 0;
        menu_delay = 0;
    }
}

// ---- speed, state, language, stopwatches ----

TEST_F(MainRunning, FrozenGameSpeedStopsSpeedProcessesButNotTheGameTicks) {
    struct Speed {
        f32 speed, inverse, root;
    };
    // The edge cases are 0, whose inverse is a large finite number instead of infinity, and -2,
    // whose inverse keeps its sign while the root is 0 instead of NaN.
    for (const Speed& s :
         {Speed{0.0f, 1000000000.0f, 0.0f}, Speed{4.0f, 0.25f, 2.0f}, Speed{-2.0f, -0.5f, 0.0f}}) {
        set_game_speed(s.speed);
        EXPECT_EQ(game_speed, s.speed);
        EXPECT_FLOAT_EQ(inverse_game_speed, s.inverse) << s.speed;
        EXPECT_NEAR(sqrt_game_speed, s.root, 1e-5f) << s.speed;
    }

    // The lambda has to be captureless to convert to a process function, so its counter is static
    // and needs resetting here.
    static s32 runs;
    runs = 0;
    qxproc* p = create_qxproc_generic_nostack(
        0x2052, 30, [] { return f32(++runs); }, 0, nullptr);
    ASSERT_TRUE(p);
    p->flags |= QXPROC_GAME_SPEED;
    set_game_speed(0.0f);
    const u32 ticks = game_tick_ctr;
    passes(5);
    // One run is allowed because a new process may run once before its wait is frozen; the game
    // ticks still rise by one a pass.
    EXPECT_LE(runs, 1);
    EXPECT_EQ(game_tick_ctr, ticks + 5);
}

// Player numbers count from 0, so player 1 is p2_state. Numbers outside 0 and 1 are dropped
// without touching either state.
TEST(MainState, NegativeGameStateIsIgnoredAndOnlyPlayersZeroAndOneHaveStates) {
    game_state = 5;
    set_game_state(-1);
    EXPECT_EQ(game_state, 5);
    set_game_state(0);
    EXPECT_EQ(game_state, 0);
    p1_state = p2_state = 0;
    set_player_state(2, 9);
    set_player_state(-1, 9);
    EXPECT_EQ(p1_state + p2_state, 0u);
    set_player_state(1, 4);
    EXPECT_EQ(p2_state, 4u);
    p2_state = 0;
}

TEST(MainState, ConsoleLanguagesMapToTheGamesOrderAndOthersToEnglish) {
    struct Case {
        u8 console;
        u32 game;
    };
    // The two orders differ, so each value is mapped, not copied; Dutch has no entry of its own
    // and falls back to 0, the English value.
    for (const Case& c :
         {Case{OS_LANG_ENGLISH, 0}, Case{OS_LANG_GERMAN, 2}, Case{OS_LANG_FRENCH, 3},
          Case{OS_LANG_SPANISH, 1}, Case{OS_LANG_ITALIAN, 4}, Case{OS_LANG_DUTCH, 0}}) {
        OSSettingsSetLanguage(c.console);
        initialize_language_settings();
        EXPECT_EQ(get_language(), c.game) << int(c.console);
        EXPECT_EQ(get_language_setting(), c.game);
    }
    // The setting outlives the test, so it is put back.
    OSSettingsSetLanguage(OS_LANG_ENGLISH);
}

TEST(MainState, StopwatchesAndPlayTimers) {
    // Clearing the slot makes it count as never started. Stopping it must then return 0 and leave
    // the stop and elapsed fields untouched.
    usec_timers[5] = {};
    EXPECT_EQ(stop_usec_timer(5), 0u) << "never started";
    EXPECT_EQ(usec_timers[5].stop, 0u);
    EXPECT_EQ(usec_timers[5].elapsed, 0u);
    start_usec_timer(5);
    EXPECT_EQ(usec_timers[5].running, 1u);
    stop_usec_timer(5);
    EXPECT_EQ(usec_timers[5].running, 0u);
    EXPECT_EQ(usec_timers[5].elapsed, usec_timers[5].stop - usec_timers[5].start);
    // NUM_MSEC_TIMERS is one past the last valid index; it and -1 are refused with 0.
    EXPECT_EQ(start_msec_timer(NUM_MSEC_TIMERS), 0u);
    EXPECT_EQ(stop_usec_timer(-1), 0u);

    const u32 on = system_on_time, play = game_play_time;
    game_state = GAME_STATE_FIGHT;
    menu_on = 0;
    // 120 calls add 2 to both timers, so 60 calls make one unit.
    for (s32 i = 0; i < 120; ++i)
        service_game_timers();
    EXPECT_EQ(system_on_time, on + 2);
    EXPECT_EQ(game_play_time, play + 2);
    menu_on = 1;
    for (s32 i = 0; i < 60; ++i)
        service_game_timers();
    EXPECT_EQ(game_play_time, play + 2) << "no play time while a menu is up";
    menu_on = 0;
    game_state = 0;
}

// ---- disc errors ----

struct shown_frame {
    bool paused;
    bool text; // white pixels
    bool black;
};
std::vector<shown_frame> g_shown;
// The number of shown frames after which record_shown reports the drive as fine. The count is
// compared after a frame is added, so 0 never matches.
s32 g_close_cover_after = 0;

// Called for each presented frame. It must close the cover from in here, because fs_error_handler
// doesn't return to the test while the cover is open. One pure white pixel sets text, and one
// non-zero byte clears black.
void record_shown(const void*, BOOL) {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    shown_frame f = {vorq_all_paused != 0, false, true};
    if (gx_read_frame_rgb(&rgb, &w, &h))
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            if (rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255) f.text = true;
            if (rgb[i] | rgb[i + 1] | rgb[i + 2]) f.black = false;
        }
    g_shown.push_back(f);
    if (static_cast<s32>(g_shown.size()) == g_close_cover_after)
        dvd_test_set_drive_status(DVD_STATE_END);
}

TEST_F(MainRunning, AnOpenCoverShowsTheMessageUntilItClosesWithSoundPaused) {
    g_shown.clear();
    g_close_cover_after = 4;
    vi_set_present_hook(record_shown);

    dvd_test_set_drive_status(DVD_STATE_END);
    EXPECT_EQ(fs_error_handler(0, "Please close the disc cover."), 0);
    EXPECT_TRUE(g_shown.empty()) << "nothing to show while the drive is fine";
    EXPECT_EQ(vorq_all_paused, 0u);

    dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(fs_error_handler(0, "Please close the disc cover."), 0);
    // The hook closes the cover at the fourth frame, the one shown by the first poll, so frames 0
    // to 3 carry the message and 4 to 6 are black.
    ASSERT_EQ(g_shown.size(), 7u) << "three frames, one poll, three black frames";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(g_shown[i].paused) << i;
        EXPECT_TRUE(g_shown[i].text) << i;
    }
    for (size_t i = 4; i < 7; ++i)
        EXPECT_TRUE(g_shown[i].black) << i;
    EXPECT_EQ(vorq_all_paused, 0u) << "sound resumes";
    EXPECT_EQ(in_error_handler.load(), 0u);
    EXPECT_EQ(World, nullptr) << "what the message needed is gone again";
    EXPECT_EQ(Camera, nullptr);
}

TEST_F(MainRunning, ASecondReporterWaitsForTheRunningHandlerAndShowsNothing) {
    g_shown.clear();
    vi_set_present_hook(record_shown);
    dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
    in_error_handler = 1; // another thread is showing the error
    // The handler returns 0, so -1 means that it has not returned yet.
    std::atomic<s32> result = -1;
    std::atomic<bool> started = false;
    std::thread second([&] {
        started = true;
        result = fs_error_handler(0, "x");
    });
    // Makes the sleep below count from a thread that is already running.
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // This must not be a fatal assertion: returning here would destroy a thread that is still
    // joinable, which ends the program.
    EXPECT_EQ(result.load(), -1) << "returned while the first handler ran";
    // The first handler ends with the drive fine again: a second caller that is late (a loaded
    // machine) and finds the handler free then has nothing to show either.
    dvd_test_set_drive_status(DVD_STATE_END);
    in_error_handler = 0;
    // Joining first makes the thread's result final and g_shown free to read.
    second.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(g_shown.empty());
}

// ---- the game executable ----

TEST(MainEndToEnd, HeadlessRunStartsUpAndRunsTheStandingProcessesAndTheTopProcess) {
    namespace fs = std::filesystem;
    const std::string game = GAME_BUILD_DIR "/game";
    // The pid in the name keeps test runs at the same time from sharing a file.
    const fs::path err_path =
        fs::path(testing::TempDir()) / ("main_e2e_" + std::to_string(getpid()));
    std::vector<std::string> args = {game, "--headless", "--frames", "600", "--trace", "procs"};
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn.
    // The list has to end with a null.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Stderr goes to a file, not a pipe, so the child can't block on a full pipe while waitpid
    // waits for it.
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    std::ifstream in(err_path);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the assertions, so that a failed run leaves no file behind.
    fs::remove(err_path);
    ASSERT_TRUE(WIFEXITED(wstatus));
    ASSERT_EQ(WEXITSTATUS(wstatus), 0) << err;

    std::vector<std::string> calls;
    std::istringstream lines(err);
    // The prefix "start-up: " is 10 characters long, so substr(10) leaves the bare call name.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("start-up: ", 0) == 0) calls.push_back(line.substr(10));
    EXPECT_EQ(calls, kStartupCalls);
    // The pass 1 lines cover the six standing processes, and the pass 600 line shows that the loop
    // reached the last frame asked for. They are searched for anywhere, so their order is not
    // checked.
    for (const char* line : {"procs      1 pid 5001 p_obj                    ran",
                             "procs      1 pid 4003 p_animate_textures       ran",
                             "procs      1 pid 500B p_morph                  ran",
                             "procs      1 pid 5006 p_bone_hierarchy         ran",
                             "procs      1 pid 5003 p_cloth                  ran",
                             "procs      1 pid 2001 profile_boot_screen      ran",
                             "procs    600 pid 2001 profile_boot_screen      slept 1"})
        EXPECT_NE(err.find(line), std::string::npos) << line;
}

} // namespace
