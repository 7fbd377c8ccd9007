// A whole fight frame as the player sees it: the real start-up and main loop on the built-in disc,
// a versus round of fighters 0 and 1 on the computer's control (so they trade hits: sparks,
// blood, the camera's shakes) on the busiest arena for drawing, with its shadows, reflections,
// ambient effects and weather, the HUD, the life bars and the texts; the second fighter bleeds
// from the chest every two seconds besides. One iteration is one main-loop pass and the GL work
// it left, finished.
//
// Per frame it reports the wall time, the processes' share (timed by two processes at the ends
// of the process list), the drawing's share up to the display copy, the GL work still queued at
// the end, the main thread's CPU time, the draw calls and vertices, and what a steady frame must
// not do: textures decoded, programs compiled, display lists built or decoded again, and frames
// whose heap totals moved.
//
// The baseline: one such frame's GL calls captured as the game made them, then replayed without
// the game (the same draws, buffers, uniforms, textures and blend states); x_replay is the whole
// frame over its replay, timed in turns.
//
// FIGHT_FRAME_ARENA=<row> picks another arena (the survey that chose the default loops over
// them, with FIGHT_FRAME_COUNT=<frames>); FIGHT_FRAME_PPM=<file> writes the last frame's picture,
// FIGHT_FRAME_REPLAY_PPM=<file> the replay's; FIGHT_FRAME_HEAPS=1 logs the heaps' moves.
#include "GLBaseline.h"
#include "effects/blood.h"
#include "kernel/qx_proc.h"
#include "platform/gx/GXDraw.h"
#include "platform/gx/GXListCache.h"
#include "platform/gx/GXMisc.h"
#include "platform/gx/GXShaderCache.h"
#include "platform/gx/GXTexCache.h"
#include "stage/bgnd.h"
#include "support/gl_replay.h"
#include "support/kit_scene.h"
#include "support/versus_fight.h"
#include "tests/support/HeapTotals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Row 6: the most vertices per fight frame of the arenas with floor reflections (about 29,400 in
// 80 draws), within 3% of the most of all (row 11, without reflections).
constexpr s32 kBusiestArena = 6;
// Ten seconds of fight; FIGHT_FRAME_COUNT=<n> for a shorter survey.
const s32 kFrames = std::getenv("FIGHT_FRAME_COUNT") ? std::atoi(std::getenv("FIGHT_FRAME_COUNT")) : 600;
constexpr u32 PID_FRAME_CLOCK = 0x7FF1;

using Clock = std::chrono::steady_clock;
Clock::time_point procs_begin, procs_end;

f32 p_clock_first() {
    for (;;) {
        procs_begin = Clock::now();
        qxproc_sleep(1.0f);
    }
}
f32 p_clock_last() {
    for (;;) {
        procs_end = Clock::now();
        qxproc_sleep(1.0f);
    }
}

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

s32 arena() {
    const char* e = std::getenv("FIGHT_FRAME_ARENA");
    return e ? std::atoi(e) : kBusiestArena;
}

struct Fight {
    s32 ticks = 0;
    Fight() {
        benchkit::start_versus_fight(0, 1, 0, arena());
        if (current_bgnd != arena()) std::abort();
        if (!create_qxproc_generic_tinystack(PID_FRAME_CLOCK, INT_MIN + 1, p_clock_first, 0,
                                             nullptr) ||
            !create_qxproc_generic_tinystack(PID_FRAME_CLOCK, INT_MAX - 1, p_clock_last, 0,
                                             nullptr))
            std::abort();
        // Into the round: the intro over, the first exchanges, the caches warm.
        for (s32 i = 0; i < 240; ++i) frame();
    }
    void frame() {
        if (ticks++ % 120 == 0 && p2_pdata) plyr_bleed_large_ext(p2_pdata, 9, p1_pdata);
        main_loop_pass();
    }
};

Fight& fight() {
    static Fight f;
    return f;
}

void capture(Fight& f);
void replay_frame();

// FIGHT_FRAME_HEAPS=1: each frame whose heap totals moved, as heap (in heap_free_totals' order)
// and change of its free bytes, on stderr.
const bool kHeapLog = std::getenv("FIGHT_FRAME_HEAPS") != nullptr;
void log_heap_moves(const std::vector<u32>& before, const std::vector<u32>& after) {
    std::fprintf(stderr, "heaps moved:");
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            std::fprintf(stderr, " %zu:%+lld", i, (long long)after[i] - (long long)before[i]);
    std::fprintf(stderr, "\n");
}

void BM_FightFrame(benchmark::State& state) {
    Fight& f = fight();
    double wall = 0, procs = 0, draw = 0, finish = 0, cpu = 0;
    u64 draws = 0, vertices = 0;
    const u64 decodes0 = gx::tex_cache_stats().decodes;
    const u64 compiles0 = gx_shader_cache_stats().misses;
    const gx::ListCacheStats lists0 = gx::list_cache_stats();
    std::vector<u32> heaps = heap_free_totals();
    const std::vector<u32> heaps0 = heaps;
    s32 heap_moves = 0, off_fight = 0;
    for (auto _ : state) {
        const gx::DrawStats d0 = gx::draw_stats();
        const double c0 = thread_cpu_ms();
        const Clock::time_point t0 = Clock::now();
        f.frame();
        const Clock::time_point t1 = Clock::now();
        GXDrawDone();
        const Clock::time_point t2 = Clock::now();
        cpu += thread_cpu_ms() - c0;
        wall += ms(t2 - t0);
        procs += ms(procs_end - procs_begin);
        draw += ms(t1 - procs_end);
        finish += ms(t2 - t1);
        draws += gx::draw_stats().draws - d0.draws;
        vertices += gx::draw_stats().vertices - d0.vertices;
        std::vector<u32> now = heap_free_totals();
        if (now != heaps) ++heap_moves;
        if (kHeapLog && now != heaps) log_heap_moves(heaps, now);
        heaps.swap(now);
        if (fight_on != 1) ++off_fight;
    }
    const double n = double(state.iterations());
    state.counters["arena"] = arena();
    state.counters["wall_ms"] = wall / n;
    state.counters["procs_ms"] = procs / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["gl_finish_ms"] = finish / n;
    state.counters["thread_cpu_ms"] = cpu / n;
    state.counters["procs_share_of_16.7ms"] = procs / n / 16.667;
    state.counters["draws"] = double(draws) / n;
    state.counters["vertices"] = double(vertices) / n;
    state.counters["tex_decodes"] = double(gx::tex_cache_stats().decodes - decodes0);
    state.counters["programs_compiled"] = double(gx_shader_cache_stats().misses - compiles0);
    const gx::ListCacheStats lists = gx::list_cache_stats();
    state.counters["lists_built"] = double(lists.builds - lists0.builds);
    state.counters["lists_redecoded"] = double(lists.redecodes - lists0.redecodes);
    state.counters["heap_moved_frames"] = heap_moves;
    s64 drift = 0;
    for (size_t i = 0; i < heaps.size(); ++i) drift += s64(heaps0[i]) - s64(heaps[i]);
    state.counters["heap_drift_bytes"] = double(drift);
    state.counters["frames_off_fight"] = off_fight;
    benchkit::report_budget_fraction(state);
    if (const char* path = std::getenv("FIGHT_FRAME_PPM")) benchkit::write_frame_ppm(path);
    capture(f);
    state.counters["replay_calls"] = double(glreplay::trace().calls.size());
    if (const char* path = std::getenv("FIGHT_FRAME_REPLAY_PPM")) { // the replay's picture
        replay_frame();
        benchkit::write_frame_ppm(path);
    }
    state.counters["x_replay"] = glbase::ratio_in_turns(
        [&] {
            f.frame();
            GXDrawDone();
        },
        replay_frame, 60);
}

// The next frame's GL calls, as the game makes them.
void capture(Fight& f) {
    glreplay::Trace& t = glreplay::trace();
    t.calls.clear();
    t.recording = true;
    f.frame();
    GXDrawDone();
    t.recording = false;
}

void replay_frame() {
    glbase::KeepGXState keep;
    glreplay::trace().replay();
    glFinish();
}
BENCHMARK(BM_FightFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The captured frame replayed on its own (after BM_FightFrame, which captures it).
void BM_FightFrameGLReplay(benchmark::State& state) {
    if (glreplay::trace().calls.empty()) capture(fight());
    replay_frame();
    for (auto _ : state) replay_frame();
    benchkit::report_budget_fraction(state);
}
BENCHMARK(BM_FightFrameGLReplay)->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
