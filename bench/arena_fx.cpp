// One tick of two arenas' ambient effects with their draw's CPU side: the lava shrine's smoke,
// two rock streams with their shared fire bursts and lava drops, and three fire jets (arena 14),
// and the ship's splash held bursting with its mirrored clone (arena 23). Each effect runs
// through the process walk and is offered to the translucency sort and walked through
// render_pfx's CPU side. The baseline is one plain engine effect of the same particle count (an
// update program moving position by velocity), ticked and drawn the same way in the same run.
// x_baseline is the ratio of the two sides timed in turns. Goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <chrono>

#include "effects/zyp.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_lava.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_proc.h"
#include "pfx/compile.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/os/CRand.h"
#include "render/qx_transl.h"
#include "support/heaps.h"
#include "support/pfx_render_cpu.h"

namespace {

constexpr u32 kPlainPid = 0x2036;

bool is_plain(const pfx* e) {
    const auto* p = reinterpret_cast<const qxproc*>(qxitem_get(&e->proc));
    return p && p->pid == kPlainPid;
}

// The side being timed: only its effects run and are drawn.
bool g_plain_side = false;
s32 offer(qxhdr* h, u32) {
    auto* e = reinterpret_cast<pfx*>(h);
    if (is_plain(e) == g_plain_side) InsertPFXInTranslTree(e);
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

struct Scene {
    RwMatrix camera{};
    s32 particles = 0;

    Scene() {
        benchkit::start_heaps();
        benchkit::start_object_tables();
        benchkit::start_object_kit();
        start_obj_proc();
        game_speed = 1.0f;
        crt_srand(1);
        sgenrand(1);
        camera.right = {1, 0, 0};
        camera.up = {0, 1, 0};
        camera.at = {0, 0, 1};
        camera.pos = {0, 5, -12};
        start_pfx_smoke_lavashrine();
        start_pfx_falling_rock_lavashrine();
        start_pfx_fire_jet_lavashrine();
        start_pfx_splash_ship();
        for (int t = 0; t < 400; ++t) tick(); // the smoke and the spray at their full counts
        particles = live(false);
        // The baseline: all its particles born at once, none dying.
        pfx* e = nullptr;
        pfx_create_raw_userdata(0, 0, particles, 0x12, PFXPM_VELOCITY | PFXPM_AGE, build_plain,
                                kPlainPid, pfx_generic_run, &e);
        if (e) {
            pfxvm_compile(&e->instance);
            e->instance.spawn.birth_rate = particles;
        }
        g_plain_capacity = particles;
    }
    void tick() {
        if (pfx* s = zyp_record(ship_splash_pfx)) s->user[SHIP_SPLASH_TIME_WORD].f = 1e9f;
        qxproc_dispatch();
        inverse_camera_matrix = &camera;
        pfx_count_begin();
        init_transl_system();
        apply_to_qxlist(offer, &pfx_render_list);
        render_transl_atomics();
        pfx_count_end();
        ++exec_tick_ctr;
    }
    // Puts the other side's processes to sleep, so that only this side's run.
    static void set_side(bool plain) {
        g_plain_side = plain;
        for (qxptr* n = pfx_render_list; n; n = n->next) {
            auto* e = reinterpret_cast<pfx*>(n->object);
            if (auto* p = reinterpret_cast<qxproc*>(qxitem_get(&e->proc)))
                p->timer = is_plain(e) == plain ? 0.0f : 1e9f;
        }
    }
    static s32 live(bool plain) {
        s32 n = 0;
        for (qxptr* p = pfx_render_list; p; p = p->next) {
            auto* e = reinterpret_cast<pfx*>(p->object);
            if (is_plain(e) == plain) n += e->instance.live_count;
        }
        return n;
    }
};

Scene& scene() {
    static Scene s;
    static bool ops = [] {
        transl_ops.effect = benchkit::render_cpu_side;
        return true;
    }();
    (void)ops;
    return s;
}

void run_side(bool plain) {
    Scene& s = scene();
    Scene::set_side(plain);
    s.tick();
}

void BM_ArenaFxLavaAndShipTick(benchmark::State& state) {
    Scene& s = scene();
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

void BM_ArenaFxRatioInTurns(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    scene();
    double ratio = 0.0;
    for (auto _ : state) {
        Clock::duration ta{}, tb{};
        for (int i = 0; i < 200; ++i) {
            const auto t0 = Clock::now();
            run_side(false);
            const auto t1 = Clock::now();
            run_side(true);
            const auto t2 = Clock::now();
            ta += t1 - t0;
            tb += t2 - t1;
        }
        ratio = double(ta.count()) / double(tb.count());
    }
    state.counters["x_baseline"] = ratio;
    state.counters["particles"] = g_plain_capacity;
}
BENCHMARK(BM_ArenaFxRatioInTurns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
