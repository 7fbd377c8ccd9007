#pragma once
// The start-up of the kernel the benchmarks share: the heaps, the object tables and the 3D kit
// with the object plugins.
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "platform/os/OSArena.h"
#include "render/qx_plugins.h"

namespace benchkit {

// The arena and the game's heaps over all of it.
inline bool start_heaps() {
    OSInit();
    return jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr) == 1 && jqMemHeapInit() == 1;
}

inline void start_object_tables() {
    renew_global_instance_ctr();
    init_free_qxptrs();
    init_qxproc();
}

// The kit with the object plugins only, as the object process needs.
inline void start_object_kit() {
    RwEngineInit(setup_memory_functions(), 0, 0x200000);
    RpClumpQxobjPluginAttach();
    RpAtomicQxsobjPluginAttach();
    RpMaterialQxmaterialPluginAttach();
    RwEngineOpen(nullptr);
    RwEngineStart();
}

} // namespace benchkit
