/*
 * Runs the engine's life cycle as a strict state machine and supplies the allocation, error and
 * frame buffer services around it. g_status moves idle, inited, opened, started and back one step
 * at a time; a call made in the wrong state records E_RW_BADENGINESTATE and changes nothing else.
 * Plug-in registration is open only in the inited state, because opening fixes the size of the
 * engine instance. Allocations go through g_mem, which RwEngineInit replaces.
 */
#include "platform/kit3d/RwEngine.h"

#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/PluginRegistry.h"

#include <cstdlib>
#include <cstring>

namespace {

// A zero size is raised to 1 here and in the two below, so null means failure and a realloc to
// zero doesn't free the block.
void* c_malloc(size_t size, RwUInt32) { return std::malloc(size ? size : 1); }
void c_free(void* p) { std::free(p); }
void* c_realloc(void* p, size_t size, RwUInt32) { return std::realloc(p, size ? size : 1); }
void* c_calloc(size_t n, size_t s, RwUInt32) { return std::calloc(n ? n : 1, s ? s : 1); }

const RwMemoryFunctions kCLibrary = {c_malloc, c_free, c_realloc, c_calloc};
// Usable before RwEngineInit, since it starts as the C library's table.
RwMemoryFunctions g_mem = kCLibrary;

RwError g_error = {0, E_RW_NOERROR};
RwEngineStatus g_status = rwENGINESTATUSIDLE;
RwUInt32 g_arenaSize = 0;
void* g_instance = nullptr;
RwInt32 g_videoMode = 0;

// 640 * 480 * 2 = 614400 bytes each, aligned to 32 bytes as GX display copies require.
alignas(32) RwUInt8 g_xfb[2][640 * 480 * 2];

} // namespace

// Hands out the live table, not a copy: writing to it changes later allocations.
RwMemoryFunctions* RwOsGetMemoryInterface() { return &g_mem; }
void* RwMalloc(size_t size) { return g_mem.rwmalloc(size, 0); }
// Null is filtered here, so a supplied rwfree needn't accept it.
void RwFree(void* mem) {
    if (mem) g_mem.rwfree(mem);
}
void* RwRealloc(void* mem, size_t size) { return g_mem.rwrealloc(mem, size, 0); }
void* RwCalloc(size_t num, size_t size) { return g_mem.rwcalloc(num, size, 0); }

RwError* RwErrorGet(RwError* code) {
    *code = g_error;
    // Reading the error also clears it, so a second read gives E_RW_NOERROR.
    g_error = {0, E_RW_NOERROR};
    return code;
}

RwError* RwErrorSet(RwError* code) {
    g_error = *code;
    return code;
}

void _rwErrorSet(RwInt32 code) { g_error = {0, code}; }

RwEngineStatus _rwEngineGetStatus() { return g_status; }

RwBool RwEngineInit(const RwMemoryFunctions* memFuncs, RwUInt32, RwUInt32 resArenaSize) {
    if (g_status != rwENGINESTATUSIDLE) {
        _rwErrorSet(E_RW_BADENGINESTATE);
        return FALSE;
    }
    // Starts from the C library again, so entries from an earlier initialisation don't carry over.
    // A record that replaces rwmalloc should replace rwfree as well, as blocks pass through both.
    g_mem = kCLibrary;
    if (memFuncs) {
        // A record may leave entries out; those keep the C library's.
        if (memFuncs->rwmalloc) g_mem.rwmalloc = memFuncs->rwmalloc;
        if (memFuncs->rwfree) g_mem.rwfree = memFuncs->rwfree;
        if (memFuncs->rwrealloc) g_mem.rwrealloc = memFuncs->rwrealloc;
        if (memFuncs->rwcalloc) g_mem.rwcalloc = memFuncs->rwcalloc;
    }
    g_arenaSize = resArenaSize;
    kit::registries_reset();
    g_status = rwENGINESTATUSINITED;
    return TRUE;
}

RwBool RwEngineOpen(RwEngineOpenParams*) {
    if (g_status != rwENGINESTATUSINITED) {
        _rwErrorSet(E_RW_BADENGINESTATE);
        return FALSE;
    }
    kit::PluginRegistry& r = kit::g_engineRegistry;
    g_instance = kit::plugin_alloc(r);
    if (!g_instance) {
        _rwErrorSet(E_RW_NOMEM);
        return FALSE;
    }
    // Set before the constructors run, so a constructor can't register a plug-in that the
    // allocated instance has no room for.
    g_status = rwENGINESTATUSOPENED; // registration closes here
    if (!kit::plugin_construct(r, g_instance)) {
        // Back to the inited state, so the open can be tried again.
        RwFree(g_instance);
        g_instance = nullptr;
        g_status = rwENGINESTATUSINITED;
        return FALSE;
    }
    return TRUE;
}

RwBool RwEngineStart() {
    if (g_status != rwENGINESTATUSOPENED) {
        _rwErrorSet(E_RW_BADENGINESTATE);
        return FALSE;
    }
    kit::modules_start();
    // The state advances only once the modules are up.
    g_status = rwENGINESTATUSSTARTED;
    return TRUE;
}

RwBool RwEngineStop() {
    if (g_status != rwENGINESTATUSSTARTED) {
        _rwErrorSet(E_RW_BADENGINESTATE);
        return FALSE;
    }
    kit::modules_stop();
    g_status = rwENGINESTATUSOPENED;
    return TRUE;
}

RwBool RwEngineClose() {
    if (g_status != rwENGINESTATUSOPENED) {
        _rwErrorSet(E_RW_BADENGINESTATE);
        return FALSE;
    }
    // The destructors run while the instance is still reachable through RwEngineInstance; the
    // pointer is cleared after the free.
    kit::plugin_destruct(kit::g_engineRegistry, g_instance);
    RwFree(g_instance);
    g_instance = nullptr;
    g_status = rwENGINESTATUSINITED;
    return TRUE;
}

// Drops the registrations but leaves g_mem in place, so blocks still held can be freed with the
// functions that made them.
RwBool RwEngineTerm() {
    if (g_status != rwENGINESTATUSINITED) {
        _rwErrorSet(E_RW_BADENGINESTATE);
        return FALSE;
    }
    kit::registries_reset();
    g_status = rwENGINESTATUSIDLE;
    return TRUE;
}

RwInt32 RwEngineGetNumVideoModes() { return 1; }

RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* modeinfo, RwInt32 modeIndex) {
    if (!modeinfo || modeIndex != 0) return nullptr;
    *modeinfo = {640, 480, 32, rwVIDEOMODEEXCLUSIVE | rwVIDEOMODEINTERLACE, 60, 0};
    return modeinfo;
}

RwInt32 RwEngineGetCurrentVideoMode() { return g_videoMode; }

RwBool RwEngineSetVideoMode(RwInt32 modeIndex) {
    if (modeIndex != 0) return FALSE;
    g_videoMode = modeIndex;
    return TRUE;
}

RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor initCB,
                               RwPluginObjectDestructor termCB) {
    return kit::plugin_register(kit::g_engineRegistry, size, pluginID, initCB, termCB, nullptr);
}

void* RwEngineInstance() { return g_instance; }

RwBool RwResourcesEmptyArena() {
    kit::resources_empty();
    return TRUE;
}

RwInt32 RwFreeListPurgeAllFreeLists() { return 0; }

// Either pointer may be null when only one buffer is wanted.
void RwGameCubeGetXFBs(void** xfb1, void** xfb2) {
    if (xfb1) *xfb1 = g_xfb[0];
    if (xfb2) *xfb2 = g_xfb[1];
}

namespace kit {
// True between init and open, and again after a close.
bool registries_open() { return g_status == rwENGINESTATUSINITED; }
RwUInt32 arena_size() { return g_arenaSize; }
} // namespace kit
