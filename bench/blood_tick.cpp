// One tick of a busy gore scene through the real dispatch, mid-round on the built-in disc: the
// second fighter bleeding large from the chest on his posed body, two gushers on his chest and
// neck throwing drop chains, and splats and prints near their capacities, with every other
// process parked. The baseline is the engine's own tick (an update program moving position by
// velocity) of one instance holding as many live particles as the scene. The goal: at most 1.5x.
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_update.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "support/versus_fight.h"
#include "support/pfx_plain_tick.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

bool is_blood(u32 pid) {
    switch (pid) {
    case PID_BLEED: case PID_PFX_BLEED: case PID_BLEED_FALL: case PID_BLEED_SPLAT:
    case PID_BLEED_PRINT: case PID_FOOT_PRINT: case PID_GUSHER:
        return true;
    default:
        return false;
    }
}

s32 live_in(qxlist* list) {
    s32 n = 0;
    for (qxptr* q = first_qxptr(list); q; q = next_qxptr(q))
        n += reinterpret_cast<pfx*>(q->object)->instance.live_count;
    return n;
}

struct Scene {
    qxobj* body = nullptr;
    s32 ticks = 0;
    bool bleeding = true;

    Scene() {
        benchkit::start_versus_fight(0, 1, 3);
        for (s32 i = 0; i < 30; ++i) main_loop_pass();
        body = reinterpret_cast<qxobj*>(qxitem_get(&p2_pdata->obj));
        if (!body) std::abort();
        sgenrand(3);
        const RwV3d chest = {0, 0.1f, 0.12f}, out = {0, 0.33f, 0.95f};
        const RwV3d neck = {0, 0.05f, 0.05f}, up = {0.2f, 0.6f, 0.7f};
        if (!start_gusher(heart_beat, p2_pdata, body, 9, &chest, &out) ||
            !start_gusher(heart_beat, p2_pdata, body, 16, &neck, &up))
            std::abort();
        // Splats of both landing kinds and the prints, most of their capacities, spread around.
        for (s32 k : {BLOOD_KIND_SPLAT, BLOOD_KIND_SPLAT + 1})
            for (s32 i = 0; i < 110; ++i) {
                const RwV3d at = {-1.5f + 0.03f * f32(i), 0.0f, -0.5f + 0.01f * f32(i % 37)};
                spawn_bld_splat(get_art_id_by_blood_type(p2_pdata, k), p2_pdata, &at, nullptr,
                                32 + i, 0.1f, 0.3f, 0.15f);
            }
        for (s32 i = 0; i < 28; ++i) {
            const RwV3d at = {-1.0f + 0.08f * f32(i), 0.005f, 0.3f};
            spawn_bld_print(get_art_id_by_blood_type(p2_pdata, BLOOD_KIND_FOOTPRINT), p2_pdata, &at,
                            &body->bones[11].world, 0.0f);
        }
        if (qxproc* feet = reinterpret_cast<qxproc*>(qxitem_get(&p2_pdata->blood.footprint_proc)))
            xfer_proc(feet, p_right_foot_print);
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
            auto* p = reinterpret_cast<qxproc*>(n->object);
            if (!is_blood(p->pid)) xfer_proc(p, p_idle);
        }
        for (s32 i = 0; i < 120; ++i) tick();
    }
    // One walk of the processes; the chest bleeds again every two seconds.
    void tick() {
        if (ticks++ % 120 == 0 && bleeding) plyr_bleed_large_ext(p2_pdata, 9, p2_pdata);
        ++exec_tick_ctr;
        ++game_tick_ctr;
        qxproc_dispatch();
        do_delayed_mem_frees(); // as the main loop's pass does
    }
    s32 live() {
        s32 n = live_in(&bleed_fall_pfx_list) + live_in(&bleed_splat_pfx_list) +
                live_in(&bleed_print_pfx_list);
        if (qxproc* p = reinterpret_cast<qxproc*>(qxitem_get(&bleed_pfx_proc_item)))
            n += live_in(&p->data_list);
        return n;
    }
    // The trickles on the body end: what is left is drops, splats, prints and gushers.
    void stop_bleeding() {
        bleeding = false;
        for (qxitem* item : {&bleed_proc_item, &bleed_pfx_proc_item})
            if (qxproc* p = reinterpret_cast<qxproc*>(qxitem_get(item)))
                while (qxhdr* h = first_qxhdr(&p->data_list)) qxhdr_destroy(h);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

s32 scene_particles[2] = {};

void BM_GoreSceneTick(benchmark::State& state) {
    Scene& s = scene();
    const s32 which = s32(state.range(0));
    if (which == 1) s.stop_bleeding();
    s64 sum = 0, n = 0;
    for (auto _ : state) {
        s.tick();
        sum += s.live();
        ++n;
    }
    scene_particles[which] = n ? s32(sum / n) : 0;
    state.counters["particles"] = f64(scene_particles[which]);
    // Seconds per tick over a hundredth of a 60 Hz frame.
    state.counters["frame_share_%"] =
        benchmark::Counter(f64(n) / 6000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 0: the whole scene; 1: without the trickles on the body, which are the bleeding's own.
BENCHMARK(BM_GoreSceneTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The engine's tick of one instance with the scene's mean live count.
void BM_EngineTickSameCount(benchmark::State& state) {
    const s32 count = scene_particles[state.range(0)] > 0 ? scene_particles[state.range(0)] : 1000;
    game_speed = 1e-4f;
    static pfx_instance inst;
    pfxvm_init(&inst);
    inst.render_mask = PFXRM_POSITION | PFXRM_CELL;
    inst.prop_mask = PFXPM_VELOCITY;
    inst.capacity = count;
    std::vector<u8> memory(pfx_particle_memory_size(&inst), 0);
    pfx_particle_memory_layout(&inst, memory.data());
    inst.live_count = count;
    benchkit::time_plain_engine_ticks(state, &inst);
    game_speed = 1.0f;
    state.counters["particles"] = f64(count);
}
BENCHMARK(BM_EngineTickSameCount)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
