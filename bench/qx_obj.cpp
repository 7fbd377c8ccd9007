// The object process: one tick over 100 spinning, moving game objects (the QXOBJ heap's count),
// each a clump of three atomics on frames of their own with a spinning sub-object per atomic.
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/os/OSArena.h"
#include "render/qx_plugins.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Scene {
    Scene() {
        OSInit();
        if (jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr) != 1 || jqMemHeapInit() != 1)
            std::abort();
        renew_global_instance_ctr();
        init_free_qxptrs();
        init_qxproc();
        RwEngineInit(setup_memory_functions(), 0, 0x200000);
        RpClumpQxobjPluginAttach();
        RpAtomicQxsobjPluginAttach();
        RpMaterialQxmaterialPluginAttach();
        RwEngineOpen(nullptr);
        RwEngineStart();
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
