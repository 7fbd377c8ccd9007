// One tick of arenas' ambient effects with their draw's CPU side: the lava shrine's smoke,
// two rock streams with their shared fire bursts and lava drops, and three fire jets (arena 14),
// and the ship's splash held bursting with its mirrored clone (arena 23); the drum arena's
// wind-blown dust, drum dust and footstep puffs held emitting (arena 4); and the sea-beast's
// first tick, whose two effects run their 31 warm-up passes and are drawn twice (arena 11),
// made afresh before each timed tick; the ice palace whole, its fall off the ledge, the mist
// field and the snow (arena 6); and the sea-beast whole in its steady flow, both falls drawn
// twice, and the rain with its floor and fighter splashes (arena 11). Each effect runs
// through the process walk and is offered to the translucency sort and walked through
// render_pfx's CPU side (a clone through render_pfx_clone's). The baseline is one plain engine effect of the same particle count (an
// update program moving position by velocity), ticked and drawn the same way in the same run.
// x_baseline is the ratio of the two sides timed in turns, in the thread's CPU time. One program
// run holds one scene: run each ratio benchmark on its own (--benchmark_filter). Goal: at most
// 1.5x.
#include <benchmark/benchmark.h>

#include <ctime>

#include "effects/yzu_weather.h"
#include "effects/zyp.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_dust.h"
#include "effects/zyp_waterfall.h"
#include "effects/zyp_lava.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "stage/bgnd.h"
#include "pfx/compile.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/os/CRand.h"
#include "render/qx_transl.h"
#include "rig/plyr.h"
#include "stage/cam.h"
#include "support/effect_sides.h"
#include "support/heaps.h"
#include "support/pfx_render_cpu.h"

namespace {

using benchkit::is_plain_effect;

s32 offer_clone(qxhdr* h, u32) {
    auto* c = reinterpret_cast<pfx_clone*>(h);
    if (!benchkit::g_plain_side) InsertPFXCloneInTranslTree(c);
    return 0;
}

s32 g_plain_capacity = 0;
void build_plain(pfx_instance* i) {
    pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, -20, 0, -20, 40, 10, 40);
    pfxvm_spawn_box(&i->spawn, PFXPP_VELOCITY, -0.01f, 0, -0.01f, 0.02f, 0.02f, 0.02f);
    pfxvm_spawn_line_1f(i, PFXPP_AGE, 0.0f, 0.0f);
    pfxvm_spawn_point_color(&i->spawn, PFXRF_COLOR, 255, 160, 90, 220);
    pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
}

// An arena's effects: started once, kept at their full counts before each tick.
struct arena_kind {
    void (*start)();
    void (*keep)();
    s32 warm_ticks;
};

void start_lava_and_ship() {
    start_pfx_smoke_lavashrine();
    start_pfx_falling_rock_lavashrine();
    start_pfx_fire_jet_lavashrine();
    start_pfx_splash_ship();
}
void keep_ship() {
    if (pfx* s = zyp_record(ship_splash_pfx)) s->user[SHIP_SPLASH_TIME_WORD].f = 1e9f;
}

qxobj* g_walker = nullptr;
void start_drum_arena() {
    current_bgnd = 4;
    start_pfx_drum_dust_proc();
    start_pfx_dust_puff_proc();
    start_pfx_large_dust_puff_proc();
    start_pfx_dust_drum_arena();
    g_walker = get_qxobj_frame(0x1001, nullptr);
}
void keep_drum_dust() {
    // A drum strike and a step every tick: every puff keeps emitting.
    start_pfx_drum_dust_puff();
    if (g_walker) start_pfx_dust_puff(g_walker);
    if (pfx* e = zyp_record(large_dust_puff_pfx_item)) zyp_emission_timer(e) = 100.0f;
}

// The sea-beast's falls: both effects drawn on one sub-object, their count the first tick's.
RwFrame* g_falls_frame = nullptr;
qxsobj* g_falls = nullptr;
void start_sea_beast() {
    g_falls_frame = RwFrameCreate();
    g_falls = get_qxsobj(g_falls_frame);
    start_pfx_seabeast_waterfalls(g_falls);
}
void keep_nothing() {}

// The weather's falls need the camera and both fighters; the rain's splashes land on them.
void place_camera_and_fighters() {
    game_state = GAME_STATE_FIGHT;
    arena_radius = 100.0f;
    camera_obj = get_qxobj_frame(0x1003, nullptr);
    camera_obj->pos = {0, 5, -12}; // the scene's camera
    qxitem_set(&camera_item, &camera_obj->header);
    p1_obj = get_qxobj_frame(0x2001, nullptr);
    p2_obj = get_qxobj_frame(0x2001, nullptr);
    p1_obj->pos = {-0.8f, 1.0f, 0.0f};
    p2_obj->pos = {0.8f, 1.0f, 0.0f};
}

// The ice palace whole: its fall off the ledge, the mist field and the snow.
void start_ice_palace() {
    current_bgnd = 6;
    place_camera_and_fighters();
    start_qxpfx_snow();
    start_pfx_ice_waterfall();
}

// The sea-beast whole in its steady flow: both falls drawn on two sides, and the rain.
void start_sea_beast_rain() {
    current_bgnd = 11;
    place_camera_and_fighters();
    start_sea_beast();
    start_qxpfx_rain(120.0f, 255.0f);
}

struct Scene {
    RwMatrix camera{};
    s32 particles = 0;

    explicit Scene(const arena_kind& kind) {
        benchkit::start_effect_scene(&camera, {0, 5, -12});
        keep = kind.keep;
        kind.start();
        for (int t = 0; t < kind.warm_ticks; ++t) tick(); // the effects at their full counts
        particles = live(false);
        // The baseline: all its particles born at once, none dying.
        pfx* e = nullptr;
        pfx_create_raw_userdata(0, 0, particles, 0x12, PFXPM_VELOCITY | PFXPM_AGE, build_plain,
                                benchkit::PLAIN_EFFECT_PID, pfx_generic_run, &e);
        if (e) {
            pfxvm_compile(&e->instance);
            e->instance.spawn.birth_rate = particles;
        }
        g_plain_capacity = particles;
    }
    void (*keep)() = nullptr;
    void tick() {
        keep();
        qxproc_dispatch();
        inverse_camera_matrix = &camera;
        pfx_count_begin();
        init_transl_system();
        apply_to_qxlist(benchkit::offer_side_effect, &pfx_render_list);
        apply_to_qxlist(offer_clone, &pfx_clone_render_list);
        render_transl_atomics();
        pfx_count_end();
        ++exec_tick_ctr;
    }
    static void set_side(bool plain) { benchkit::set_effect_side(plain); }
    static s32 live(bool plain) { return benchkit::live_on_side(plain); }
};

constexpr arena_kind kLavaAndShip = {start_lava_and_ship, keep_ship, 400};
constexpr arena_kind kDrumArena = {start_drum_arena, keep_drum_dust, 400};
constexpr arena_kind kSeaBeast = {start_sea_beast, keep_nothing, 1};
constexpr arena_kind kIcePalace = {start_ice_palace, keep_nothing, 600};
constexpr arena_kind kSeaBeastRain = {start_sea_beast_rain, keep_nothing, 600};

// One program holds one scene: the first benchmark run picks it.
Scene& scene(const arena_kind& kind = kLavaAndShip) {
    static Scene s(kind);
    [[maybe_unused]] static const bool ops = benchkit::draw_effects_cpu_side();
    return s;
}

void run_side(bool plain) {
    Scene& s = scene();
    Scene::set_side(plain);
    s.tick();
}

// The sea-beast side of a turn: its effects made afresh, so that the tick is their first.
void sea_beast_anew() {
    for (qxptr* n = pfx_render_list; n; n = n->next) {
        auto* e = reinterpret_cast<pfx*>(n->object);
        if (is_plain_effect(e)) continue;
        if (qxhdr* p = qxitem_get(&e->proc)) qxhdr_destroy(p);
    }
    destroy_qxptrs(pfx_clone_render_list);
    pfx_clone_render_list = nullptr;
    purge_delayed_mem_frees();
    start_pfx_seabeast_waterfalls(g_falls);
}

void BM_ArenaFxLavaAndShipTick(benchmark::State& state) {
    Scene& s = scene(kLavaAndShip);
    for (auto _ : state) run_side(false);
    state.counters["particles"] = s.live(false);
}
BENCHMARK(BM_ArenaFxLavaAndShipTick)->Unit(benchmark::kMicrosecond);

void BM_ArenaFxPlainEngineTick(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) run_side(true);
    state.counters["particles"] = s.live(true);
}
BENCHMARK(BM_ArenaFxPlainEngineTick)->Unit(benchmark::kMicrosecond);

// side(plain) runs one side's tick; before(plain), untimed, readies it.
double g_side_us = 0.0, g_plain_us = 0.0; // the last turns' mean ticks

using benchkit::thread_us;

// before(plain), untimed, readies a side; then its tick is timed. The two sides take turns.
template <class Before>
double ratio_in_turns(Before before) {
    double ta = 0.0, tb = 0.0;
    for (int i = 0; i < 200; ++i) {
        before(false);
        const double t0 = thread_us();
        run_side(false);
        const double t1 = thread_us();
        before(true);
        const double t2 = thread_us();
        run_side(true);
        const double t3 = thread_us();
        ta += t1 - t0;
        tb += t3 - t2;
    }
    g_side_us = ta / 200.0;
    g_plain_us = tb / 200.0;
    return ta / tb;
}

// The scene's ratio in turns, with the mean ticks of both sides.
template <class Before>
void report_turns(benchmark::State& state, const arena_kind& kind, Before before) {
    scene(kind);
    double ratio = 0.0;
    for (auto _ : state) ratio = ratio_in_turns(before);
    state.counters["x_baseline"] = ratio;
    state.counters["particles"] = g_plain_capacity;
    state.counters["side_us"] = g_side_us;
    state.counters["plain_us"] = g_plain_us;
}

void BM_ArenaFxRatioInTurns(benchmark::State& state) {
    report_turns(state, kLavaAndShip, [](bool) {});
}
BENCHMARK(BM_ArenaFxRatioInTurns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArenaFxDrumArenaRatioInTurns(benchmark::State& state) {
    report_turns(state, kDrumArena, [](bool) {});
}
BENCHMARK(BM_ArenaFxDrumArenaRatioInTurns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArenaFxSeaBeastFirstTickRatioInTurns(benchmark::State& state) {
    report_turns(state, kSeaBeast, [](bool plain) {
        if (!plain) sea_beast_anew();
    });
}
BENCHMARK(BM_ArenaFxSeaBeastFirstTickRatioInTurns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArenaFxIcePalaceRatioInTurns(benchmark::State& state) {
    report_turns(state, kIcePalace, [](bool) {});
}
BENCHMARK(BM_ArenaFxIcePalaceRatioInTurns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArenaFxSeaBeastRainRatioInTurns(benchmark::State& state) {
    report_turns(state, kSeaBeastRain, [](bool) {});
}
BENCHMARK(BM_ArenaFxSeaBeastRainRatioInTurns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
