// A busy scene's effect work on the CPU: 2,000 live particles in 8 effects of 250, each an effect
// record run by its process through the process walk (hooks, warm-up loop, update, kill and
// emit), then offered to the translucency sort and walked through render_pfx's CPU side (the
// render-time callback of a drawing binding, the camera matrix, the particle counter; the GL
// drawing is bench_pfx_render's). The baseline runs the same programs on 8 bare instances in the
// same run. budget_fraction is the share of the 16.7 ms frame; x_baseline the ratio of the two
// sides timed in turns.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "pfx/compile.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_kill.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/os/CRand.h"
#include "render/qx_transl.h"
#include "support/heaps.h"
#include "support/pfx_render_cpu.h"

namespace {

constexpr int kEffects = 8;
constexpr int kPerEffect = 250;

// Ten births a tick that live 25 ticks: 250 live once the effect is full.
void build(pfx_instance* i) {
    pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, -0.5f, 0, -0.5f, 1, 0.2f, 1);
    pfxvm_spawn_sphere(&i->spawn, PFXPP_VELOCITY, 0, 0.02f, 0, 0.005f, 0.01f, 0);
    pfxvm_spawn_line_1f(i, PFXPP_AGE, 0.0f, 0.0f);
    pfxvm_spawn_point_color(&i->spawn, PFXRF_COLOR, 255, 160, 90, 220);
    pfxvm_update_add(&i->program, PFXPP_VELOCITY, PFXEF_ACCEL);
    pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_copy(&i->program, PFXRF_COLOR);
    pfxvm_kill_on_age(&i->program, 24.0f);
}

constexpr u32 kRender = 0x12;
constexpr u32 kProps = PFXPM_VELOCITY | PFXPM_AGE;

s32 offer(qxhdr* h, u32) {
    InsertPFXInTranslTree(reinterpret_cast<pfx*>(h));
    return 0;
}

struct Scene {
    RwMatrix camera;
    std::vector<qxobj*> carriers;
    std::vector<std::unique_ptr<pfx_instance>> bare;
    std::vector<std::vector<u8>> bare_memory;

    Scene() {
        benchkit::start_heaps();
        benchkit::start_object_tables();
        benchkit::start_object_kit();
        start_obj_proc();
        game_speed = 1.0f;
        crt_srand(1);
        camera = {};
        camera.right = {1, 0, 0};
        camera.up = {0, 1, 0};
        camera.at = {0, 0, 1};
        camera.pos = {0, 0, -10};
        for (int e = 0; e < kEffects; ++e) {
            pfx* fx = nullptr;
            create_raw(&fx);
            // Half the effects follow an object with their drawing, as bound effects do.
            if (e % 2) {
                qxobj* o = get_qxobj_frame(0x2001, nullptr);
                RwFrameGetMatrix(o->frame)->pos = {f32(e) - 4.0f, 0, 0};
                pfx_bind_render_to_obj(fx, o, 1);
            }
            auto inst = std::make_unique<pfx_instance>();
            pfxvm_init(inst.get());
            inst->render_mask = kRender;
            inst->prop_mask = kProps;
            inst->capacity = kPerEffect;
            build(inst.get());
            bare_memory.emplace_back(pfx_particle_memory_size(inst.get()), 0);
            pfx_particle_memory_layout(inst.get(), bare_memory.back().data());
            pfxvm_compile(inst.get());
            inst->spawn.birth_rate = 10;
            bare.push_back(std::move(inst));
        }
        for (int t = 0; t < 40; ++t) { // both sides full
            effects_tick();
            bare_tick();
        }
    }
    static void create_raw(pfx** out) {
        pfx_create_raw_userdata(0, 0, kPerEffect, kRender, kProps, build, 0x2036, pfx_generic_run,
                                out);
        pfxvm_compile(&(*out)->instance);
        (*out)->instance.spawn.birth_rate = 10;
    }

    void effects_tick() {
        qxproc_dispatch();
        inverse_camera_matrix = &camera;
        pfx_count_begin();
        init_transl_system();
        apply_to_qxlist(offer, &pfx_render_list);
        render_transl_atomics();
        pfx_count_end();
        ++exec_tick_ctr;
    }
    void bare_tick() {
        for (auto& i : bare) {
            pfx_frame_begin(i.get());
            pfx_run_steps(i.get());
            pfx_frame_end(i.get());
        }
    }
    s32 live() const {
        s32 n = 0;
        for (qxptr* p = pfx_render_list; p; p = p->next)
            n += reinterpret_cast<pfx*>(p->object)->instance.live_count;
        return n;
    }
};

Scene& scene() {
    static Scene s;
    [[maybe_unused]] static const bool ops = benchkit::draw_effects_cpu_side();
    return s;
}

template <class A, class B> double ratio_in_turns(A&& a, B&& b, int pairs = 200) {
    using Clock = std::chrono::steady_clock;
    Clock::duration ta{}, tb{};
    for (int i = 0; i < pairs; ++i) {
        const auto t0 = Clock::now();
        a();
        const auto t1 = Clock::now();
        b();
        const auto t2 = Clock::now();
        ta += t1 - t0;
        tb += t2 - t1;
    }
    return double(ta.count()) / double(tb.count());
}

void budget(benchmark::State& state) {
    state.counters["budget_fraction"] =
        benchmark::Counter(double(state.iterations()) * 0.016667,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PfxScene2000Particles8Effects(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state)
        s.effects_tick();
    if (s.live() != kEffects * kPerEffect) state.SkipWithError("the effects are not full");
    state.counters["particles"] = s.live();
    state.counters["sorted"] = global_particle_count;
    budget(state);
    state.counters["x_baseline"] =
        ratio_in_turns([&] { s.effects_tick(); }, [&] { s.bare_tick(); });
}
BENCHMARK(BM_PfxScene2000Particles8Effects)->Unit(benchmark::kMicrosecond);

void BM_PfxScene2000ParticlesBareInstances(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state)
        s.bare_tick();
    budget(state);
}
BENCHMARK(BM_PfxScene2000ParticlesBareInstances)->Unit(benchmark::kMicrosecond);

} // namespace
