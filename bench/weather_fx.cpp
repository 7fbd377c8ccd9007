// One tick of the weather at its full counts with its draw's CPU side: the rain with its floor and
// fighter splashes (1,410 particles), the hail with its bounces (1,260) and the vault's fog
// (1,000). Each runs through the process walk, is offered to the translucency sort and walked
// through render_pfx's CPU side, the other effects asleep. Goal: under 2% of the 16.7 ms frame
// (334 us) each. x_baseline times each in turns against one plain engine effect of the same
// particle count (an update program moving position by velocity), ticked and drawn alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "effects/yzu_weather.h"
#include "effects/zyp_fog.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/compile.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/os/CRand.h"
#include "render/qx_transl.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "support/heaps.h"
#include "support/pfx_render_cpu.h"

namespace {

// The plain sides follow in the same order as the weather sides, so PLAIN_RAIN + s is the baseline
// of side s: HAIL (1) gives 4, PLAIN_HAIL. The first three values also index Scene::particles.
enum side : u32 { RAIN, HAIL, FOG, PLAIN_RAIN, PLAIN_HAIL, PLAIN_FOG, SIDES };
constexpr u32 kPlainPid = 0x2036;

// The side that on_side() tests against, and through it offer(), set_side() and live(). After
// changing it call set_side(), or the effects awake and the effects drawn belong to different
// sides.
side g_side = RAIN;
std::vector<qxhdr*> g_of[SIDES];

bool on_side(const qxhdr* h) {
    for (const qxhdr* x : g_of[g_side])
        if (x == h) return true;
    return false;
}
s32 offer(qxhdr* h, u32) {
    if (on_side(h)) InsertPFXInTranslTree(reinterpret_cast<pfx*>(h));
    return 0;
}

void build_plain(pfx_instance* i) {
    pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, -20, 0, -20, 40, 10, 40);
    pfxvm_spawn_box(&i->spawn, PFXPP_VELOCITY, -0.01f, 0, -0.01f, 0.02f, 0.02f, 0.02f);
    pfxvm_spawn_line_1f(i, PFXPP_AGE, 0.0f, 0.0f);
    pfxvm_spawn_point_color(&i->spawn, PFXRF_COLOR, 255, 160, 90, 220);
    pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
}

std::vector<qxhdr*> effects_now() {
    std::vector<qxhdr*> v;
    for (qxptr* n = pfx_render_list; n; n = n->next) v.push_back(n->object);
    return v;
}
// The effects the call made.
template <class F>
std::vector<qxhdr*> made_by(F start) {
    // One start call may create several effects, such as rain with its splashes, so they are found
    // by comparing the render list before and after. An effect that first appears in a later tick
    // belongs to no side and is not drawn.
    const std::vector<qxhdr*> before = effects_now();
    start();
    std::vector<qxhdr*> out;
    for (qxhdr* h : effects_now())
        if (std::find(before.begin(), before.end(), h) == before.end()) out.push_back(h);
    return out;
}

struct Scene {
    RwMatrix camera{};
    s32 particles[3] = {0, 0, 0};

    Scene() {
        benchkit::start_heaps();
        benchkit::start_object_tables();
        benchkit::start_object_kit();
        start_obj_proc();
        game_speed = 1.0f;
        game_state = GAME_STATE_FIGHT;
        arena_radius = 100.0f;
        // Both random generators get fixed seeds, so that each run starts from the same sequence.
        crt_srand(1);
        sgenrand(1);
        camera.right = {1, 0, 0};
        camera.up = {0, 1, 0};
        camera.at = {0, 0, 1};
        camera.pos = {0, 2, -6};
        camera_obj = get_qxobj_frame(0x1003, nullptr);
        camera_obj->pos = camera.pos;
        qxitem_set(&camera_item, &camera_obj->header);
        p1_obj = get_qxobj_frame(0x2001, nullptr);
        p2_obj = get_qxobj_frame(0x2001, nullptr);
        p1_obj->pos = {-0.8f, 1.0f, 0.0f};
        p2_obj->pos = {0.8f, 1.0f, 0.0f};
        g_of[RAIN] = made_by([] { start_qxpfx_rain(120.0f, 255.0f); });
        g_of[HAIL] = made_by([] { start_qxpfx_hail(); });
        g_of[FOG] = made_by([] { start_pfx_fog_coffin_tomb(); });
        for (u32 s = RAIN; s <= FOG; ++s) {
            g_side = side(s);
            set_side();
            for (int t = 0; t < 600; ++t) tick(); // every fall and splash in full swing
            // Read only after the warm-up, because this count becomes the capacity of the plain
            // effect below and the counter the benchmarks report.
            particles[s] = live();
        }
        for (u32 s = RAIN; s <= FOG; ++s) {
            pfx* e = nullptr;
            pfx_create_raw_userdata(0, 0, particles[s], 0x12, PFXPM_VELOCITY | PFXPM_AGE,
                                    build_plain, kPlainPid, pfx_generic_run, &e);
            if (!e) continue;
            pfxvm_compile(&e->instance);
            // Births per tick equal the capacity, so this effect gets a single warm-up tick where
            // the weather gets 600.
            e->instance.spawn.birth_rate = particles[s];
            // Must come before set_side(), which would otherwise put the new effect to sleep as
            // belonging to no side.
            g_of[PLAIN_RAIN + s] = {&e->header};
            g_side = side(PLAIN_RAIN + s);
            set_side();
            tick();
        }
    }
    // The processes move the particles first, then the draw side sees the result. The sort is set
    // up before the offers fill it, and the render call comes after the last offer.
    void tick() {
        qxproc_dispatch();
        inverse_camera_matrix = &camera;
        pfx_count_begin();
        init_transl_system();
        apply_to_qxlist(offer, &pfx_render_list);
        render_transl_atomics();
        pfx_count_end();
        ++exec_tick_ctr;
    }
    // Puts the other sides' processes to sleep, so that only this side's run.
    static void set_side() {
        for (qxptr* n = pfx_render_list; n; n = n->next) {
            auto* e = reinterpret_cast<pfx*>(n->object);
            // Effects without a live process are skipped. Timer 0 lets a process run at the next
            // dispatch, while 1e9 is far longer than the benchmark lasts.
            if (auto* p = reinterpret_cast<qxproc*>(qxitem_get(&e->proc)))
                p->timer = on_side(n->object) ? 0.0f : 1e9f;
        }
    }
    static s32 live() {
        s32 n = 0;
        for (qxptr* p = pfx_render_list; p; p = p->next)
            if (on_side(p->object)) n += reinterpret_cast<pfx*>(p->object)->instance.live_count;
        return n;
    }
};

Scene& scene() {
    static Scene s;
    // Initialised after s, so the warm-up ticks in Scene's constructor run before this call. Both
    // statics are set up once and shared by all the benchmarks.
    [[maybe_unused]] static const bool ops = benchkit::draw_effects_cpu_side();
    return s;
}

void run_side(side s) {
    Scene& sc = scene();
    g_side = s;
    // Repeated before every tick, since the benchmarks switch sides. This list walk is inside the
    // measured time of weather and baseline alike.
    Scene::set_side();
    sc.tick();
}

void BM_Weather(benchmark::State& state) {
    const side s = side(state.range(0));
    // Fetched before the loop, so that building the scene, with its 1,800 weather ticks, is not
    // timed.
    Scene& sc = scene();
    for (auto _ : state) run_side(s);
    state.counters["particles"] = sc.particles[s];
}
BENCHMARK(BM_Weather)->Arg(RAIN)->Arg(HAIL)->Arg(FOG)->Unit(benchmark::kMicrosecond);

void BM_WeatherRatioInTurns(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const side s = side(state.range(0));
    Scene& sc = scene();
    double ratio = 0.0, share = 0.0;
    for (auto _ : state) {
        Clock::duration ta{}, tb{};
        // Weather and baseline alternate tick by tick, so a slow spell of the machine falls on
        // both sums and largely cancels in the ratio.
        for (int i = 0; i < 200; ++i) {
            const auto t0 = Clock::now();
            run_side(s);
            const auto t1 = Clock::now();
            run_side(side(PLAIN_RAIN + s));
            const auto t2 = Clock::now();
            ta += t1 - t0;
            tb += t2 - t1;
        }
        ratio = double(ta.count()) / double(tb.count());
        // Mean time of one weather tick as a fraction of the frame: 66.8 ms over 200 ticks is
        // 0.334 ms, and divided by 16.7 that gives 0.02, the 2% goal.
        share = std::chrono::duration<double, std::milli>(ta).count() / 200.0 / 16.7;
    }
    // Each iteration overwrites both values, so the counters show the last of the three.
    state.counters["x_baseline"] = ratio;
    state.counters["frame_share"] = share;
    state.counters["particles"] = sc.particles[s];
}
BENCHMARK(BM_WeatherRatioInTurns)->Arg(RAIN)->Arg(HAIL)->Arg(FOG)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
