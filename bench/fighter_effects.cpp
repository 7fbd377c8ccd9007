// One tick of fighter 7's hand clap at its peak with the draw's CPU side: the wave's 750 puffs
// (all born, none faded yet), the flash and the spray of debris chunks, with fighter 22's limb
// flames and fighter 0's head flames at their steady state, each run as its effect
// process through the process walk, offered to the translucency sort and walked through
// render_pfx's CPU side. The effects' timers are held before each tick so that the clap stays at
// its peak. The baseline is one plain engine effect of the same particle count and masks (the
// engine's own update, kill and birth steps: position by velocity), ticked and drawn the same way
// in the same run. x_baseline is the ratio of the two sides timed in turns, in the thread's CPU
// time; share_of_frame is the clap's tick over a 16.7 ms frame. Goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <cstring>

#include "effects/zol.h"
#include "effects/zol_clap.h"
#include "effects/zol_flames.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/compile.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/os/CRand.h"
#include "render/qx_transl.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "support/effect_sides.h"
#include "support/heaps.h"
#include "support/pfx_render_cpu.h"

namespace {

constexpr s32 kBones = 40;
constexpr u32 kClapRender = 0x232;
constexpr u32 kClapProps = PFXPM_VELOCITY | PFXPM_AGE;

void build_plain(pfx_instance* i) {
    pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, -1, 0, -1, 2, 2, 2);
    pfxvm_spawn_box(&i->spawn, PFXPP_VELOCITY, -0.01f, 0, -0.01f, 0.02f, 0.02f, 0.02f);
    pfxvm_spawn_line_1f(i, PFXPP_AGE, 0.0f, 0.0f);
    pfxvm_spawn_point_color(&i->spawn, PFXRF_COLOR, 255, 255, 255, 160);
    pfxvm_spawn_line_1f(i, PFXRF_SIZE, 0.2f, 0.5f);
    i->iflags &= ~PFXI_GLOBAL_SIZE;
    pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
}

// Fighter 7, standing: 40 bones, the hand (bone 38) forward of him, his head facing +z.
RwMatrix g_nodes[kBones];
qxobj* make_fighter() {
    qxobj* o = get_qxobj_frame(0x1001, nullptr);
    if (!o) return nullptr;
    o->bones = static_cast<qxbone*>(get_mem(u32(sizeof(qxbone)) * kBones));
    std::memset(static_cast<void*>(o->bones), 0, sizeof(qxbone) * kBones);
    o->num_bones = kBones;
    for (s32 b = 0; b < kBones; ++b) {
        qxbone& k = o->bones[b];
        k.world.right = {1, 0, 0};
        k.world.up = {0, 1, 0};
        k.world.at = {0, 0, 1};
        k.objmat = &g_nodes[b];
        k.pos = {0.0f, 1.0f, 0.0f};
    }
    o->bones[38].pos = {0.1f, 1.2f, 0.4f};
    o->bones[16].pos = {0.0f, 1.6f, 0.0f};
    return o;
}

// The clap's three effects, by their routines.
pfx* member(f32 (*routine)()) {
    for (qxptr* n = pfx_render_list; n; n = n->next) {
        auto* e = reinterpret_cast<pfx*>(n->object);
        auto* p = reinterpret_cast<qxproc*>(qxitem_get(&e->proc));
        if (p && p->code == routine) return e;
    }
    return nullptr;
}

struct Scene {
    RwMatrix camera{};
    s32 particles = 0, flames = 0;
    pfx *wave = nullptr, *flash = nullptr, *debris = nullptr;

    Scene() {
        benchkit::start_effect_scene(&camera, {0, 1.5f, -4});
        // Fighter 22's limb flames and fighter 0's head flames, run to their steady state first.
        plyr_obj = make_fighter();
        start_torch_flaming_limbs();
        plyr_obj = make_fighter();
        start_vezhrak_head_flames();
        for (int t = 0; t < 120; ++t) tick();
        flames = live(false);
        plyr_obj = make_fighter();
        start_vostik_clap();
        wave = member(pfx_vostik_clap);
        flash = member(pfx_vostik_clap_flash);
        debris = member(pfx_vostik_clap_debris);
        // The flash is kept alive from its birth; the wave's last births come on tick 50.
        for (int t = 0; t < 50; ++t) tick();
        particles = live(false);
        pfx* e = nullptr;
        pfx_create_raw_userdata(0, 0, particles, kClapRender, kClapProps, build_plain,
                                benchkit::PLAIN_EFFECT_PID, pfx_generic_run, &e);
        if (e) {
            pfxvm_compile(&e->instance);
            e->instance.spawn.birth_rate = particles;
        }
    }
    // The clap at its peak: the wave emits no more and none of its puffs fades yet, the flash
    // holds, the debris keeps its chunks.
    void hold() const {
        if (wave) {
            user_float<0>(wave) = 150.0f;
            user_float<3>(wave) = 10.0f;
        }
        if (flash) {
            user_float<0>(flash) = 25.0f;
            user_float<3>(flash) = 10.0f;
        }
        if (debris) {
            user_float<0>(debris) = 150.0f;
            user_float<3>(debris) = 10.0f;
        }
    }
    void tick() {
        hold();
        benchkit::tick_and_draw_effects(&camera);
    }
    static s32 live(bool plain) { return benchkit::live_on_side(plain); }
};

Scene& scene() {
    static Scene s;
    [[maybe_unused]] static const bool ops = benchkit::draw_effects_cpu_side();
    return s;
}

void run_side(bool plain) {
    Scene& s = scene();
    benchkit::set_effect_side(plain);
    s.tick();
}

void BM_ClapAtPeakTick(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) run_side(false);
    state.counters["particles"] = s.live(false);
}
BENCHMARK(BM_ClapAtPeakTick)->Unit(benchmark::kMicrosecond);

void BM_ClapPlainEngineTick(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) run_side(true);
    state.counters["particles"] = s.live(true);
}
BENCHMARK(BM_ClapPlainEngineTick)->Unit(benchmark::kMicrosecond);

void BM_ClapRatioInTurns(benchmark::State& state) {
    Scene& s = scene();
    double ratio = 0.0, side = 0.0;
    for (auto _ : state) {
        double ta = 0.0, tb = 0.0;
        for (int i = 0; i < 400; ++i) {
            const double t0 = benchkit::thread_us();
            run_side(false);
            const double t1 = benchkit::thread_us();
            run_side(true);
            const double t2 = benchkit::thread_us();
            ta += t1 - t0;
            tb += t2 - t1;
        }
        ratio = ta / tb;
        side = ta / 400.0;
    }
    state.counters["x_baseline"] = ratio;
    state.counters["side_us"] = side;
    state.counters["share_of_frame"] = side / 16700.0;
    state.counters["particles"] = s.particles;
    state.counters["flames"] = s.flames;
}
BENCHMARK(BM_ClapRatioInTurns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
