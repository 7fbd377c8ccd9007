/*
 * Drives the process scheduler through scripted scenarios and checks what it did, step by step,
 * against expected trace lines. Small routines share one global record of counters and handles; a
 * table pairs each scenario's setup with its trace, and the fixture rebuilds heaps, lists and that
 * record before each one. A pass is one call of the delayed frees followed by one dispatch, so
 * tick numbers in the traces count passes from 1. Further tests look at creation, exhausted pools
 * and destruction, comparing block and node counts before and after. The last large test mixes
 * these operations at random, from a fixed seed so that a run can be repeated.
 */
#include "tests/support/GameHeaps.h"
#include "kernel/qx_proc.h"

#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "platform/os/OSArena.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// ---- state shared by the routines of one scenario ----
struct State {
    // A stackless routine starts from its top on each run, so it keeps its run count here. Several
    // routines use slot 0, so two of them must not share a scenario.
    s32 runs[8];
    s32 calls;
    s32 postsleeps;
    s32 value;
    // Set only on lines behind a call that must not come back; it has to stay 0.
    s32 never;
    qxproc* procs[8];
    qxhdr* data;
} S;

void postsleep_count(qxproc*) {
    // Tells a pass that reached the postsleep hook from one that ended the process earlier.
    ++S.postsleeps;
}

// Builds depth + 1 real stack frames before calling bottom, so bottom can sleep, die or jump with
// callers still open above it. deep(3, f) makes four frames, each holding 256 bytes.
[[gnu::noinline]] void deep(s32 depth, void (*bottom)()) {
    volatile char frame[256];
    frame[0] = char(depth);
    if (depth > 0)
        deep(depth - 1, bottom);
    else
        bottom();
    // A volatile write after the recursive call keeps each frame alive; without it the call could
    // become a tail call and use no extra stack.
    frame[1] = frame[0];
}

// ---- routines ----
f32 r_one() {
    // A positive result is the number of ticks to sleep, so 1 means a run in each pass.
    return 1.0f;
}
f32 r_two() {
    return 2.0f;
}
f32 r_zero_twice() {
    // Zero asks to be run again at once. Calls 1 and 2 return 0 and call 3 returns 1, which makes
    // three calls in one pass but a single "ran" line in the trace.
    return (++S.calls % 3) ? 0.0f : 1.0f;
}
f32 r_negative() {
    // A negative result ends the process.
    return -1.0f;
}

f32 r_parent() {
    // Children are made on the first run only; otherwise each pass would add three more. Their
    // priorities lie behind, equal to and ahead of the parent's 27.
    if (S.runs[0]++ == 0) {
        create_qxproc_generic_nostack(0xF0, 30, r_one, 0, nullptr);
        create_qxproc_generic_nostack(0xF1, 27, r_one, 0, nullptr);
        create_qxproc_generic_nostack(0xF2, 20, r_one, 0, nullptr);
    }
    return 1.0f;
}

f32 r_pauser() {
    // The pause begins inside pass 2 and ends inside pass 4. This process must itself run while
    // paused, or it could never lift the pause.
    s32 run = ++S.runs[0];
    if (run == 2) pause_procs = 1;
    if (run == 4) pause_procs = 0;
    return 1.0f;
}

f32 r_data_killer() {
    if (S.runs[0]++ == 0) return 1.0f;
    // The data belongs to another process, which is later in the same walk and finds it gone when
    // its turn comes.
    qxhdr_destroy(S.data);
    return -1.0f;
}

f32 r_pid_killer() {
    // The killer has pid 0x50 itself, so this also asks for its own destruction, which has to be
    // passed over.
    destroy_qxprocs_pid(0x50);
    return 1.0f;
}

void sleep_one() {
    qxproc_sleep(1.0f);
}
f32 r_sleeper() {
    // The local must outlive the sleep: 41 before it, 42 after it, which shows that the
    // coroutine's stack was kept.
    s32 v = 41;
    deep(3, sleep_one); // sleeps from a depth
    v += 1;
    S.value = v;
    qxproc_sleep(5.0f);
    // Reached only if the five-tick sleep ends normally; the scenarios transfer or destroy the
    // process, or stop, before that.
    S.never = 1;
    return -1.0f;
}
f32 r_fresh() {
    return 1.0f;
}
f32 r_xferer() {
    // Waits for the second run, when the target has gone into its five-tick sleep.
    if (++S.runs[1] == 2) xfer_proc(S.procs[0], r_fresh);
    return 1.0f;
}

void die_now() {
    qxproc_die();
}
f32 r_deep_die() {
    // 41 frames of at least 256 bytes come to more than 10 KB, which is why this routine is
    // spawned on the big stack.
    deep(40, die_now);
    S.never = 1;
    return 1.0f;
}

f32 r_j3() {
    return -1.0f;
}
void jump_j3() {
    // Replaces the routine and abandons the frames below; the new one starts from its top after 2
    // ticks.
    jump_sleep(r_j3, 2.0f);
}
f32 r_j2() {
    // This sleep comes after a jump, so it shows that a routine entered by jumping can suspend and
    // resume like any other.
    qxproc_sleep(1.0f);
    deep(30, jump_j3);
    S.never = 1;
    return 1.0f;
}
void jump_j2() {
    // Zero ticks starts the new routine within the same pass, so its own sleep is still traced in
    // tick 1.
    jump_sleep(r_j2, 0.0f);
}
f32 r_j1() {
    deep(30, jump_j2);
    S.never = 1;
    return 1.0f;
}
void jump_end() {
    // A negative time ends the process at the jump, and r_one never runs.
    jump_sleep(r_one, -1.0f);
}
f32 r_jump_end() {
    deep(10, jump_end);
    S.never = 1;
    return 1.0f;
}

void prewake_die(qxproc*) {
    // Dies before the routine is entered, so the trace has "died" with no "ran" in front of it.
    qxproc_die();
}

f32 r_leaver() {
    // Ends the pass from inside a routine; the 7 becomes the result of the dispatch. The routine
    // starts from its top again on the next pass.
    if (++S.runs[0] == 2) qxproc_leave_walk(7);
    return 1.0f;
}

f32 r_new_top() {
    return 1.0f;
}
void screen_switch() {
    // The switch of stack has to come first: the next call destroys the running process too, along
    // with the stack this code was standing on.
    qxproc_table(aproc)->system_stack();
    destroy_all_qxprocs();
    // The lists are set up again only after all processes are gone, and the new top process is
    // created only after that, so that it goes into the new list.
    init_free_qxptrs();
    init_qxproc();
    reset_wave_mem();
    create_qxproc_generic_bigstack(0x2001, 27, r_new_top, 0, nullptr);
    // There is no process to return to, so control goes straight back to the dispatcher. The 0
    // given here is reported as 1, which lets the caller tell it from a pass that ran to its end.
    qxproc_leave_walk(0);
}
f32 r_top() {
    if (++S.runs[0] == 2) deep(20, screen_switch);
    return 1.0f;
}

f32 r_self_xfer() {
    // Only the routine for the next fresh start changes; the running coroutine carries on. From
    // here the trace names the process "fresh", even while this code is still running.
    xfer_proc(aproc, r_fresh);
    qxproc_sleep(1.0f); // a new sleep after the transfer: resumed here
    S.value = 5;
    return 1.0f; // the next fresh start is the new routine
}

u32 g_wave_blocks = 0;
u32 wave_blocks() {
    _jqMemHeapInfo i{};
    jqMemHeapGetInfo(wave_heap, &i);
    return i.blocksInUse;
}
f32 r_delayed_free() {
    if (S.runs[0]++ == 0) {
        // Counted before the block is taken, so the count matches again only once that block has
        // been freed.
        g_wave_blocks = wave_blocks();
        // Delayed frees run before the walk, so pass 1 has already had its turn. Passes 2, 3 and 4
        // count the delay down, and the routine sees the block gone in pass 4.
        free_mem_delayed(get_mem(256), 3);
        return 1.0f;
    }
    return wave_blocks() == g_wave_blocks ? -1.0f : 1.0f; // ends once the block is gone
}

// ---- scenarios ----
qxproc* spawn(qxproc* (*create)(u32, s32, qxproc_code, u32, qxhdr**), u32 pid, s32 priority,
              qxproc_code code, u8 flags = 0) {
    qxproc* p = create(pid, priority, code, 0, nullptr);
    // The flags are added to those set at creation, which may already hold one for attached data.
    p->flags |= flags;
    return p;
}
constexpr auto nostack = create_qxproc_generic_nostack;
constexpr auto tiny = create_qxproc_generic_tinystack;
constexpr auto big = create_qxproc_generic_bigstack;

// One row of the table. The setup runs on fresh heaps and lists, ticks is the number of passes,
// and check, which may be null, runs last, while the processes still exist.
struct Scenario {
    const char* name;
    void (*setup)();
    s32 ticks;
    // Must match in full and in order, so any extra event fails the scenario too.
    std::vector<std::string> trace;
    std::vector<s32> codes; // dispatch results per tick; empty: all 0
    void (*check)();
};

const Scenario kScenarios[] = {
    {"results 1, 2, 0 and negative",
     [] {
         // Spawned in reverse: among equal priorities the newest process runs first, so a1 leads
         // and d1 comes last.
         spawn(nostack, 0xD1, 10, r_negative);
         spawn(nostack, 0xC1, 10, r_zero_twice);
         spawn(nostack, 0xB1, 10, r_two);
         spawn(nostack, 0xA1, 10, r_one);
     },
     3,
     {"1 a1 one ran", "1 a1 one slept 1", "1 b1 two ran", "1 b1 two slept 2", "1 c1 zero_twice ran",
      "1 c1 zero_twice slept 1", "1 d1 negative ran", "1 d1 negative died", "2 a1 one ran",
      "2 a1 one slept 1", "2 c1 zero_twice ran", "2 c1 zero_twice slept 1", "3 a1 one ran",
      "3 a1 one slept 1", "3 b1 two ran", "3 b1 two slept 2", "3 c1 zero_twice ran",
      "3 c1 zero_twice slept 1"},
     {},
     [] { EXPECT_EQ(S.calls, 9); }},
    {"created during the walk",
     [] { spawn(nostack, 0xE1, 27, r_parent); },
     2,
     {"1 e1 parent ran", "1 e1 parent slept 1", "1 f0 one ran", "1 f0 one slept 1", "2 f2 one ran",
      "2 f2 one slept 1", "2 f1 one ran", "2 f1 one slept 1", "2 e1 parent ran",
      "2 e1 parent slept 1", "2 f0 one ran", "2 f0 one slept 1"},
     {},
     nullptr},
    {"game speed 0.5",
     [] {
         // Process 90 counts down by 0.5 a tick, so its sleep of 2 lasts four ticks and it runs in
         // 1 and 5. Process 91 ignores the speed and runs in 1, 3, 5 and 7.
         game_speed = 0.5f;
         spawn(nostack, 0x91, 10, r_two);
         spawn(nostack, 0x90, 10, r_two, QXPROC_GAME_SPEED);
     },
     8,
     {"1 90 two ran", "1 90 two slept 2", "1 91 two ran", "1 91 two slept 2", "3 91 two ran",
      "3 91 two slept 2", "5 90 two ran", "5 90 two slept 2", "5 91 two ran", "5 91 two slept 2",
      "7 91 two ran", "7 91 two slept 2"},
     {},
     nullptr},
    {"pause with and without 0x08",
     [] {
         // Process 81 has no such flag, so its sleep of 2 stands still in ticks 2 and 3. The
         // pauser has priority 1 and lifts the pause ahead of it in tick 4, so it counts 2, 1, 0
         // and runs in tick 5.
         spawn(nostack, 0x82, 10, r_one, QXPROC_RUNS_PAUSED);
         spawn(nostack, 0x81, 10, r_two);
         spawn(nostack, 0x80, 1, r_pauser, QXPROC_RUNS_PAUSED);
     },
     5,
     {"1 80 pauser ran", "1 80 pauser slept 1", "1 81 two ran",    "1 81 two slept 2",
      "1 82 one ran",    "1 82 one slept 1",    "2 80 pauser ran", "2 80 pauser slept 1",
      "2 82 one ran",    "2 82 one slept 1",    "3 80 pauser ran", "3 80 pauser slept 1",
      "3 82 one ran",    "3 82 one slept 1",    "4 80 pauser ran", "4 80 pauser slept 1",
      "4 82 one ran",    "4 82 one slept 1",    "5 80 pauser ran", "5 80 pauser slept 1",
      "5 81 two ran",    "5 81 two slept 2",    "5 82 one ran",    "5 82 one slept 1"},
     {},
     nullptr},
    {"a data-needing process dies without its postsleep",
     [] {
         // Asking for 40 bytes of data ties the process to that record, so it dies on its next
         // turn after the record is destroyed.
         qxproc* q = create_qxproc_generic_nostack(0x71, 10, r_one, 40, &S.data);
         q->postsleep = postsleep_count;
         spawn(nostack, 0x70, 1, r_data_killer);
     },
     3,
     {"1 70 data_killer ran", "1 70 data_killer slept 1", "1 71 one ran", "1 71 one slept 1",
      "2 70 data_killer ran", "2 70 data_killer died", "2 71 one died"},
     {},
     [] { EXPECT_EQ(S.postsleeps, 1); }},
    {"destroy by pid spares the running and the protected",
     [] {
         spawn(nostack, 0x51, 10, r_one);
         // Protection is handed over with the record, before the process is created.
         u8 flags = QXPROC_PROTECTED;
         create_qxproc(10, get_qxproc_nostack(&flags), 0x50, r_two, nullptr);
         spawn(nostack, 0x50, 10, r_one);
         spawn(tiny, 0x50, 10, r_one);
         spawn(nostack, 0x50, 5, r_pid_killer);
     },
     2,
     {"1 50 pid_killer ran", "1 50 one was killed", "1 50 one was killed",
      "1 50 pid_killer slept 1", "1 50 two ran", "1 50 two slept 2", "1 51 one ran",
      "1 51 one slept 1", "2 50 pid_killer ran", "2 50 pid_killer slept 1", "2 51 one ran",
      "2 51 one slept 1"},
     {},
     [] { EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE - 3); }},
    {"xfer_proc on a sleeping coroutine",
     [] {
         spawn(nostack, 0x61, 20, r_xferer);
         // The sleeper runs ahead of the xferer in each pass. In pass 2 it sets the value and
         // sleeps for 5; the transfer then drops that sleep, so the new routine starts in pass 3.
         S.procs[0] = spawn(tiny, 0x60, 10, r_sleeper);
     },
     3,
     {"1 60 sleeper ran", "1 60 sleeper slept 1", "1 61 xferer ran", "1 61 xferer slept 1",
      "2 60 sleeper ran", "2 60 sleeper slept 5", "2 61 xferer ran", "2 61 xferer slept 1",
      "3 60 fresh ran", "3 60 fresh slept 1", "3 61 xferer ran", "3 61 xferer slept 1"},
     {},
     [] {
         EXPECT_EQ(S.value, 42);
         EXPECT_EQ(S.never, 0);
     }},
    {"death from deep inside a big stack",
     [] {
         spawn(nostack, 0x41, 20, r_one);
         spawn(big, 0x40, 10, r_deep_die)->postsleep = postsleep_count;
     },
     2,
     {"1 40 deep_die ran", "1 40 deep_die died", "1 41 one ran", "1 41 one slept 1", "2 41 one ran",
      "2 41 one slept 1"},
     {},
     [] {
         // Dying deep in the routine does not skip the hook.
         EXPECT_EQ(S.postsleeps, 1);
         EXPECT_EQ(S.never, 0);
     }},
    {"jump_sleep from deep inside coroutines",
     [] {
         spawn(tiny, 0x31, 20, r_jump_end);
         // j1 jumps to j2 in tick 1 and j2 sleeps for 1; resumed in tick 2 it jumps to j3 with 2
         // ticks, so j3 starts in tick 4 and ends there.
         spawn(big, 0x30, 10, r_j1);
     },
     4,
     {"1 30 j1 ran", "1 30 j2 jumped 0", "1 30 j2 slept 1", "1 31 jump_end ran",
      "1 31 one jumped -1", "1 31 one died", "2 30 j2 ran", "2 30 j3 jumped 2", "2 30 j3 slept 2",
      "4 30 j3 ran", "4 30 j3 died"},
     {},
     [] { EXPECT_EQ(S.never, 0); }},
    {"a prewake hook ends its process",
     [] {
         spawn(nostack, 0x21, 20, r_one);
         spawn(tiny, 0x20, 10, r_one)->prewake = prewake_die;
     },
     1,
     {"1 20 one died", "1 21 one ran", "1 21 one slept 1"},
     {},
     nullptr},
    {"xfer_proc on the running coroutine",
     [] { spawn(tiny, 0x62, 10, r_self_xfer); },
     3,
     {"1 62 self_xfer ran", "1 62 fresh slept 1", "2 62 fresh ran", "2 62 fresh slept 1",
      "3 62 fresh ran", "3 62 fresh slept 1"},
     {},
     [] { EXPECT_EQ(S.value, 5); }},
    {"instance numbers below 0x80000000",
     [] {
         // The counter is lowered before use, so the two processes get 0x80000000 and 0x7FFFFFFF.
         // They straddle the top bit, and the walk must treat both as live.
         global_instance_ctr = 0x80000001u;
         spawn(nostack, 0x01, 10, r_one);
         spawn(tiny, 0x02, 10, r_one);
     },
     1,
     {"1 2 one ran", "1 2 one slept 1", "1 1 one ran", "1 1 one slept 1"},
     {},
     [] {
         EXPECT_EQ(find_qxproc_pid(0x01)->header.instance, 0x80000000u);
         EXPECT_EQ(find_qxproc_pid(0x02)->header.instance, 0x7FFFFFFFu);
         renew_global_instance_ctr();
         EXPECT_EQ(global_instance_ctr, 0xF0000000u);
     }},
    {"a delayed free lands in the third pass",
     [] { spawn(nostack, 0x03, 10, r_delayed_free); },
     5,
     {"1 3 delayed_free ran", "1 3 delayed_free slept 1", "2 3 delayed_free ran",
      "2 3 delayed_free slept 1", "3 3 delayed_free ran", "3 3 delayed_free slept 1",
      "4 3 delayed_free ran", "4 3 delayed_free died"},
     {},
     nullptr},
    {"leaving the walk skips the rest of it",
     [] {
         // Process 12 is behind the leaver and gets no turn in tick 2. It was due then, and runs
         // in tick 3 instead.
         spawn(big, 0x12, 20, r_one);
         spawn(nostack, 0x11, 10, r_leaver);
     },
     3,
     {"1 11 leaver ran", "1 11 leaver slept 1", "1 12 one ran", "1 12 one slept 1",
      "2 11 leaver ran", "2 11 leaver left 7", "3 11 leaver ran", "3 11 leaver slept 1",
      "3 12 one ran", "3 12 one slept 1"},
     {0, 7, 0},
     nullptr},
    {"a screen switch from deep inside the top process",
     [] {
         // Process 2002 is destroyed in tick 2 before its turn, and the new top process first runs
         // in tick 3, as the switch also leaves the walk.
         spawn(nostack, 0x2002, 30, r_one);
         spawn(big, 0x2001, 27, r_top);
     },
     3,
     {"1 2001 top ran", "1 2001 top slept 1", "1 2002 one ran", "1 2002 one slept 1",
      "2 2001 top ran", "2 2001 top died", "2 2002 one was killed", "2 2001 top left 1",
      "3 2001 new_top ran", "3 2001 new_top slept 1"},
     {0, 1, 0},
     [] { EXPECT_EQ(system_stack_proc, nullptr); }},
};

class QxProc : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(start_game_heaps());
        start_kernel_lists();
        S = {};
        // Names are registered once per program run, while heaps and lists are rebuilt for each
        // scenario. A routine not listed below shows up as "?" in the trace.
        static bool named = false;
        if (!named) {
            named = true;
            const std::pair<qxproc_code, const char*> names[] = {{r_one, "one"},
                                                                 {r_two, "two"},
                                                                 {r_zero_twice, "zero_twice"},
                                                                 {r_negative, "negative"},
                                                                 {r_parent, "parent"},
                                                                 {r_pauser, "pauser"},
                                                                 {r_data_killer, "data_killer"},
                                                                 {r_pid_killer, "pid_killer"},
                                                                 {r_sleeper, "sleeper"},
                                                                 {r_fresh, "fresh"},
                                                                 {r_xferer, "xferer"},
                                                                 {r_deep_die, "deep_die"},
                                                                 {r_j1, "j1"},
                                                                 {r_j2, "j2"},
                                                                 {r_j3, "j3"},
                                                                 {r_jump_end, "jump_end"},
                                                                 {r_leaver, "leaver"},
                                                                 {r_top, "top"},
                                                                 {r_new_top, "new_top"},
                                                                 {r_self_xfer, "self_xfer"},
                                                                 {r_delayed_free, "delayed_free"}};
            for (auto& [code, name] : names)
                qxproc_trace_name(code, name);
        }
        qxproc_trace_enable(true);
        qxproc_trace_clear();
    }
    void TearDown() override {
        // Processes go first, while their heaps still exist; the memory system is reset last.
        destroy_all_qxprocs();
        init_qxproc();
        qxproc_trace_enable(false);
        // Scenarios change both of these globals, and a later one would otherwise start paused or
        // at the wrong speed.
        pause_procs = 0;
        game_speed = 1.0f;
        jqMemSystemResetForTest();
    }

    // Runs n main-loop passes (delayed frees, then the walk); the trace as lines "tick pid routine
    // event [ticks]", ticks from 1.
    std::vector<std::string> run(s32 n, std::vector<s32>* codes) {
        // Indexed by the event number, so the order must follow the trace's event constants.
        static const char* const kEvents[] = {"ran",    "slept",      "died",
                                              "jumped", "was killed", "left"};
        qxproc_trace_clear();
        // The tick counter is not assumed to start at zero; lines give the distance from this
        // value, so the first pass reads 1.
        u32 base = qxproc_trace_tick();
        for (s32 i = 0; i < n; ++i) {
            do_delayed_mem_frees();
            codes->push_back(qxproc_dispatch());
        }
        std::vector<std::string> lines;
        for (u32 i = 0; i < qxproc_trace_count(); ++i) {
            const qxtrace_entry& e = *qxproc_trace_entry(i);
            const char* name = qxproc_trace_routine_name(e.routine);
            char line[96];
            std::snprintf(line, sizeof line, "%u %x %s %s", e.tick - base, e.pid, name ? name : "?",
                          kEvents[e.event]);
            std::string s = line;
            // Only these events carry a number. For "left" it is the code given to the dispatcher,
            // not a time.
            if (e.event == QXTRACE_SLEPT || e.event == QXTRACE_JUMPED || e.event == QXTRACE_LEFT) {
                std::snprintf(line, sizeof line, " %g", double(e.ticks));
                s += line;
            }
            lines.push_back(s);
        }
        return lines;
    }
};

TEST_F(QxProc, TraceTable) {
    for (const Scenario& sc : kScenarios) {
        SCOPED_TRACE(sc.name);
        // The fixture's own setup runs once for the whole test, so each scenario tears down and
        // starts again by hand to get fresh state.
        TearDown();
        SetUp();
        sc.setup();
        std::vector<s32> codes;
        std::vector<std::string> got = run(sc.ticks, &codes);
        std::string joined;
        for (const std::string& l : got)
            joined += "\"" + l + "\", ";
        EXPECT_EQ(got, sc.trace) << joined;
        std::vector<s32> want = sc.codes.empty() ? std::vector<s32>(sc.ticks, 0) : sc.codes;
        EXPECT_EQ(codes, want);
        if (sc.check) sc.check();
        // After a pass no process may be left marked as running, however the pass ended.
        EXPECT_EQ(aproc, nullptr);
        EXPECT_EQ(apdata, nullptr);
    }
}

u32 blocks_in_use(_jqMemHeap* h) {
    _jqMemHeapInfo i{};
    jqMemHeapGetInfo(h, &i);
    return i.blocksInUse;
}

void forbid_overflow(_jqMemHeap* h) {
    _jqMemHeapParams params;
    jqMemHeapGetParams(h, &params);
    // A full heap now makes the request fail instead of spilling into the overflow heap.
    params.overflowAllowed = 0;
    jqMemHeapSetParams(h, &params);
}

TEST_F(QxProc, CreationRecords) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(0x77, 12, r_one, 48, &data);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header.vtbl, &vtbl_qxproc_tinystack.base);
    // Set because data was asked for; the caller gave no flags.
    EXPECT_EQ(p->flags, QXPROC_DIES_WITHOUT_DATA);
    EXPECT_EQ(p->timer, 0.0f);
    // Nothing is saved on the stack until the coroutine has first been run.
    EXPECT_EQ(p->save_position, p->stack_top);
    EXPECT_EQ(pdata_of_proc(p), data);
    EXPECT_EQ(data->vtbl, &vtbl_qxpdata_generic);
    // The payload is cleared (fresh heap blocks are filled with 0xAB).
    const u8* payload = reinterpret_cast<const u8*>(data) + sizeof(qxhdr);
    for (u32 i = 0; i < 48 - sizeof(qxhdr); ++i)
        ASSERT_EQ(payload[i], 0u) << i;
    EXPECT_EQ(find_qxproc_pid(0x77), p);
    EXPECT_EQ(find_qxproc_pid(0x78), nullptr);

    qxproc* top = proc_create(r_one, 0x2001);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->priority, 27);
    EXPECT_EQ(top->header.vtbl, &vtbl_qxproc_bigstack.base);
    // The top process takes its data through a global rather than through a pointer given by the
    // caller.
    EXPECT_EQ(pdata_of_proc(top), zol_generic_pdata);
    EXPECT_EQ(reinterpret_cast<qxpdata_zol*>(zol_generic_pdata)->word[0], nullptr);

    qxhdr* fx = nullptr;
    qxproc* e = create_qxproc_fx(0x99, r_one, &fx);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->priority, 28);
    EXPECT_EQ(e->header.vtbl, &vtbl_qxproc_nostack.base);
    EXPECT_NE(fx, nullptr);

    // 0x40 becomes 0x80 as well; without data such a process is not made.
    u8 needs = QXPROC_NEEDS_DATA;
    // Counted before the record is fetched, so equality afterwards means the refused creation gave
    // it back.
    u32 used = blocks_in_use(qxproc_heap);
    EXPECT_EQ(create_qxproc(10, get_qxproc_nostack(&needs), 0x55, r_one, nullptr), nullptr);
    EXPECT_EQ(blocks_in_use(qxproc_heap), used);
    // No record: the data record given is destroyed.
    qxhdr* orphan = get_qxpdata_generic(32);
    EXPECT_EQ(create_qxproc(10, nullptr, 0x55, r_one, orphan), nullptr);
    EXPECT_EQ(orphan->instance, 0u);
}

TEST_F(QxProc, FailedCreationLeavesNothing) {
    forbid_overflow(qxproc_heap);
    // These use up the heap: with overflow forbidden, the next request for a record has to fail.
    for (s32 i = 0; i < 160; ++i)
        ASSERT_NE(spawn(nostack, 0x10, 10, r_one), nullptr) << i;
    u32 data_blocks = blocks_in_use(fixed_block_16_heap);
    // Starts as a non-null pointer, so that finding null afterwards proves the failed call wrote
    // it. The global further down is treated the same way.
    qxhdr* out = reinterpret_cast<qxhdr*>(&S);
    testing::internal::CaptureStderr();
    EXPECT_EQ(create_qxproc_generic_nostack(0x11, 10, r_one, 40, &out), nullptr);
    EXPECT_EQ(out, nullptr);
    zol_generic_pdata = reinterpret_cast<qxhdr*>(&S);
    EXPECT_EQ(proc_create(r_one, 0x2001), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(zol_generic_pdata, nullptr);
    EXPECT_EQ(blocks_in_use(fixed_block_16_heap), data_blocks);
}

TEST_F(QxProc, StackPoolSpillsThenFails) {
    // Sixteen stacks empty the pool, so the seventeenth comes from the overflow heap and is
    // reported, yet the process is created.
    for (s32 i = 0; i < 16; ++i)
        ASSERT_NE(spawn(big, 0x10, 10, r_one), nullptr);
    testing::internal::CaptureStderr();
    qxproc* spilled = spawn(big, 0x10, 10, r_one);
    std::string report = testing::internal::GetCapturedStderr();
    ASSERT_NE(spilled, nullptr);
    EXPECT_NE(report.find("OVERFLOW_HEAP"), std::string::npos);
    EXPECT_NE(report.find("heap: BIGSTACK fixed block heap, file: qx_proc.cpp L: "),
              std::string::npos)
        << report;
    destroy_qxprocs_pid(0x10);
    EXPECT_EQ(find_qxproc_pid(0x10), nullptr);

    forbid_overflow(bigstack_heap);
    // Succeeds without overflow only if the mass destroy above returned all sixteen pooled stacks.
    for (s32 i = 0; i < 16; ++i)
        ASSERT_NE(spawn(big, 0x20, 10, r_one), nullptr);
    // The record is taken before its stack is known to be available, so it must go back when the
    // stack cannot be had.
    u32 records = blocks_in_use(qxproc_heap);
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_qxproc_bigstack(nullptr), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(blocks_in_use(qxproc_heap), records);
    // Every process still runs on a stack of its own.
    EXPECT_EQ(qxproc_dispatch(), 0);
    // r_one returned 1 in each process, so a timer of 1 shows that every one had its run.
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
        EXPECT_EQ(reinterpret_cast<qxproc*>(n->object)->timer, 1.0f);
}

TEST_F(QxProc, NoFreeNodeDestroysTheNewProcess) {
    u32 records = blocks_in_use(qxproc_heap);
    u32 stacks = blocks_in_use(tinystack_heap);
    u32 data_blocks = blocks_in_use(fixed_block_16_heap);
    // One node left: the data record gets it, the process's active-list node cannot be had.
    while (free_qxptr_count() > 1)
        get_qxptr_not_owns_qxhdr(nullptr);
    qxhdr* out = nullptr;
    EXPECT_EQ(create_qxproc_generic_tinystack(0x33, 10, r_one, 40, &out), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(active_proc_list, nullptr);
    EXPECT_EQ(blocks_in_use(qxproc_heap), records);
    EXPECT_EQ(blocks_in_use(tinystack_heap), stacks);
    EXPECT_EQ(blocks_in_use(fixed_block_16_heap), data_blocks);
    // The node used by the data record has to come back as well, not only the memory.
    EXPECT_EQ(free_qxptr_count(), 1u);
    // No node at all: the data record cannot be listed either.
    get_qxptr_not_owns_qxhdr(nullptr);
    EXPECT_EQ(create_qxproc_generic_nostack(0x33, 10, r_one, 40, &out), nullptr);
    EXPECT_EQ(blocks_in_use(fixed_block_16_heap), data_blocks);
    EXPECT_EQ(blocks_in_use(qxproc_heap), records);
}

TEST_F(QxProc, DestroyAllTakesProtectedAndFreesEverything) {
    u32 records = blocks_in_use(qxproc_heap);
    u8 flags = QXPROC_PROTECTED;
    qxproc* guarded = create_qxproc(10, get_qxproc_bigstack(&flags), 0x5, r_one, nullptr);
    // A protected process refuses a single destroy; its instance number stays non-zero, while the
    // destroy of all below does take it.
    qxhdr_destroy(&guarded->header); // refused
    EXPECT_NE(guarded->header.instance, 0u);
    qxhdr* data = nullptr;
    spawn(tiny, 0x6, 10, r_sleeper);
    create_qxproc_generic_nostack(0x7, 10, r_one, 40, &data);
    qxproc_dispatch(); // the sleeper is suspended inside its code
    destroy_all_qxprocs();
    EXPECT_EQ(data->instance, 0u);
    EXPECT_EQ(blocks_in_use(qxproc_heap), records);
    EXPECT_EQ(first_qxptr(&active_proc_list), nullptr);
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
    // Pooled fibres start afresh for new processes.
    for (s32 i = 0; i < 3; ++i)
        spawn(tiny, 0x8, 10, r_sleeper);
    qxproc_dispatch();
    qxproc_dispatch();
    // The earlier sleeper was destroyed before it set the value, so 42 can only come from the new
    // processes. Had a reused fibre resumed its old code, the result would differ.
    EXPECT_EQ(S.value, 42);
    EXPECT_EQ(S.never, 0);
}

// A data record whose destroy operation looks a process up: the walk of the active list releases
// the node of the process that is dying, under the scheduler's own walk.
u32 g_lookup_pid = 0;
void vdestroy_lookup(qxhdr* h) {
    // Marked dead before the lookup, and freed only after it, so the search meets a record that
    // still exists but no longer counts as live.
    h->instance = 0;
    find_qxproc_pid(g_lookup_pid);
    free_mem(h);
}
const qxvtbl vtbl_lookup = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_lookup};

TEST_F(QxProc, TheWalkGoesOnWhenAStepReleasesItsOwnNode) {
    qxhdr* data = get_qxhdr(&vtbl_lookup, sizeof(qxhdr));
    create_qxproc(10, get_qxproc_nostack(nullptr), 0xA0, r_negative, data);
    // Equal priorities put the newest first, so a3 ends up right behind the dying a0.
    for (u32 pid : {0xA1u, 0xA2u, 0xA3u})
        spawn(nostack, pid, 11, r_one);
    // The search aims at the direct neighbour of a0, the very process the scheduler must go to
    // next.
    g_lookup_pid = 0xA3;
    std::vector<s32> codes;
    EXPECT_EQ(run(1, &codes),
              (std::vector<std::string>{"1 a0 negative ran", "1 a0 negative died", "1 a3 one ran",
                                        "1 a3 one slept 1", "1 a2 one ran", "1 a2 one slept 1",
                                        "1 a1 one ran", "1 a1 one slept 1"}));
    destroy_all_qxprocs();
    EXPECT_EQ(first_qxptr(&active_proc_list), nullptr);
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
}

// ---- the stress run: every kind of process, destroy operations that create, find and kill ----
struct Chaos {
    u32 rng = 1;
    u32 next(u32 mod) {
        rng = rng * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so eight are dropped. From the start
        // value 1 the first state is 1015568748, which shifts to 3967065, and modulo 8 gives 1.
        return (rng >> 8) % mod;
    }
    // Raised by each creation and recounted from the list after every pass; deaths in between do
    // not lower it.
    s32 live = 0;
} C;

f32 r_chaos();
void chaos_spawn();

// The destroy of a process's data: finds, kills and creates processes.
void vdestroy_chaos(qxhdr* h) {
    h->instance = 0;
    // The record is freed before anything else happens, as the calls below may come back into this
    // function for other processes.
    free_mem(h);
    switch (C.next(4)) {
    case 0:
        find_qxproc_pid(0x600 + C.next(32));
        break;
    case 1:
        destroy_qxprocs_pid(0x600 + C.next(32));
        break;
    case 2:
        chaos_spawn();
        break;
    default:
        break;
    }
}
const qxvtbl vtbl_chaos = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_chaos};

void chaos_spawn() {
    // Also the limit on nesting: the count only grows during a pass, so destroy operations that
    // create processes stop at 60.
    if (C.live >= 60) return;
    const u32 kind = C.next(8);
    // Half get no stack, three in eight a tiny one and one in eight a big one.
    qxproc* p = kind < 4   ? get_qxproc_nostack(nullptr)
                : kind < 7 ? get_qxproc_tinystack(nullptr)
                           : get_qxproc_bigstack(nullptr);
    qxhdr* data = p && C.next(2) ? get_qxhdr(&vtbl_chaos, 32) : nullptr;
    // Only 32 pids are in use, so many processes share one and a destroy by pid can hit several.
    if (create_qxproc(s32(C.next(30)), p, 0x600 + C.next(32), r_chaos, data)) ++C.live;
}

void chaos_die() {
    qxproc_die();
}
f32 r_chaos_jumped() {
    // Zero means another run at once, which sooner or later draws a 1 or 2 and sleeps.
    return f32(C.next(3));
}
void chaos_jump() {
    jump_sleep(r_chaos_jumped, f32(C.next(3)));
}

f32 r_chaos() {
    // A process without a context has no stack to suspend, so it draws from 0 to 11 and never gets
    // the numbers that sleep or die in mid-routine.
    const bool stack = aproc->context != nullptr;
    for (;;) {
        switch (C.next(stack ? 16 : 12)) {
        case 0:
            chaos_spawn();
            break;
        case 1:
            // The pid drawn may be the process's own; the running process is spared, so the loop
            // can go on.
            destroy_qxprocs_pid(0x600 + C.next(32));
            break;
        case 2:
            find_qxproc_pid(0x600 + C.next(32));
            // The callback does nothing; what matters is a second walk of the list while the
            // scheduler is in the middle of its own.
            apply_to_qxlist([](qxhdr*, u32) { return s32(0); }, &active_proc_list);
            break;
        case 3:
            return -1.0f;
        case 4:
            if (C.next(4) == 0) deep(2, chaos_jump);
            break;
        case 12:
            deep(2, chaos_die);
            break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            return f32(1 + C.next(3));
        default:
            qxproc_sleep(f32(1 + C.next(2))); // stack kinds continue here
            break;
        }
    }
}

TEST_F(QxProc, StressRunReturnsEveryNodeAndStackToItsPool) {
    qxproc_trace_enable(false);
    const u32 records = blocks_in_use(qxproc_heap);
    C = Chaos{};
    for (s32 i = 0; i < 40; ++i)
        chaos_spawn();
    for (s32 tick = 0; tick < 20000; ++tick) {
        // No routine here leaves the walk, so each pass must run to its end.
        ASSERT_EQ(qxproc_dispatch(), 0);
        u32 n = 0;
        for (qxptr* q = first_qxptr(&active_proc_list); q; q = next_qxptr(q))
            ++n;
        // Corrects the running count for the processes that died, which lets the refill below
        // work.
        C.live = s32(n);
        for (s32 k = 0; k < 4 && C.live < 40; ++k)
            chaos_spawn();
        if (tick % 1000 == 0) {
            // A node returned twice could push the count above the size of the pool.
            ASSERT_LE(free_qxptr_count(), QXPTR_POOL_SIZE);
        }
    }
    // Above the limit of 60, so the spawn function returns at once and the list can be emptied for
    // good.
    C.live = 1000; // the last destroy operations create nothing
    destroy_all_qxprocs();
    EXPECT_EQ(first_qxptr(&active_proc_list), nullptr);
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
    EXPECT_EQ(blocks_in_use(qxproc_heap), records);
    // All stacks must be back in their pools, including those of coroutines destroyed while
    // asleep.
    EXPECT_EQ(blocks_in_use(tinystack_heap), 0u);
    EXPECT_EQ(blocks_in_use(bigstack_heap), 0u);
    EXPECT_EQ(blocks_in_use(fixed_block_16_heap), 0u);
}

TEST_F(QxProc, TracePrintsToTheDebugOutput) {
    spawn(nostack, 0x2A, 10, r_one);
    spawn(nostack, 0x2B, 10, r_negative);
    qxproc_dispatch();
    testing::internal::CaptureStderr();
    qxproc_trace_print();
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("pid 002B negative"), std::string::npos) << out;
    EXPECT_NE(out.find("died"), std::string::npos);
    EXPECT_NE(out.find("slept 1"), std::string::npos);
    // Printing also empties the trace.
    EXPECT_EQ(qxproc_trace_count(), 0u);
    qxproc_trace_enable(false);
    // With the trace disabled, a pass must record nothing.
    qxproc_dispatch();
    EXPECT_EQ(qxproc_trace_count(), 0u);
}

} // namespace
