// The object process: one tick over 100 spinning, moving game objects (the QXOBJ heap's count),
// each a clump of three atomics on frames of their own with a spinning sub-object per atomic.
#include "kernel/qx_sobj.h"
#include "support/heaps.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Scene {
    Scene() {
        if (!benchkit::start_heaps()) std::abort();
        benchkit::start_object_tables();
        benchkit::start_object_kit();
        for (int i = 0; i < 100; ++i) {
            RpClump* c = RpClumpCreate();
            RpClumpSetFrame(c, RwFrameCreate());
            for (int k = 0; k < 3; ++k) {
                RpAtomic* a = RpAtomicCreate();
                RwFrame* f = RwFrameCreate();
                RwFrameAddChild(RpClumpGetFrame(c), f);
                RpAtomicSetFrame(a, f);
                RpClumpAddAtomic(c, a);
                QXSOBJDATA(a)->word = u32(k + 1);
            }
            qxobj* o = get_qxobj(0x100, c);
            if (!o) std::abort();
            o->motion_flags = QXOBJ_VELOCITY | QXOBJ_SPIN;
            o->vel = {0.01f, 0, 0};
            o->spin = {0, 0.02f, 0.01f};
            insert_fgnd_qxobj(o);
            obj_create_sobjs(o);
            for (qxptr* n = first_qxptr(&o->sobj_list); n; n = next_qxptr(n)) {
                qxsobj* s = reinterpret_cast<qxsobj*>(n->object);
                s->motion_flags |= QXOBJ_SPIN;
                s->spin = {0.03f, 0, 0};
            }
        }
    }
};

void BM_p_obj_100_objects(benchmark::State& state) {
    static Scene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(p_obj());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_p_obj_100_objects);

} // namespace
