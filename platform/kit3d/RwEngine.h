#pragma once
// The kit's engine: memory functions, error state, start-up and shut-down, engine plug-ins,
// video modes and the resource arena.
//
// Order of use: RwEngineInit (memory functions), plug-in attachment (every *RegisterPlugin call
// is made here, before the engine is opened), RwEngineOpen (engine plug-ins constructed in
// attach order), RwEngineSetVideoMode, RwEngineStart (graphics set up; objects may now be
// created), then RwEngineStop, RwEngineClose (engine plug-ins destroyed, last first) and
// RwEngineTerm (every registration forgotten, so the engine may be initialised again).
#include "platform/kit3d/rwcore.h"

// The kit's allocations go through these; the hint is the kind of object (unused here).
struct RwMemoryFunctions {
    void* (*rwmalloc)(size_t size, RwUInt32 hint);
    void (*rwfree)(void* mem);
    void* (*rwrealloc)(void* mem, size_t newSize, RwUInt32 hint);
    void* (*rwcalloc)(size_t numObj, size_t sizeObj, RwUInt32 hint);
};

// The kit's current memory functions (the C library's until RwEngineInit is given others).
RwMemoryFunctions* RwOsGetMemoryInterface();
void* RwMalloc(size_t size);
void RwFree(void* mem);
void* RwRealloc(void* mem, size_t size);
void* RwCalloc(size_t num, size_t size);

// Error state: the last error the kit recorded.
struct RwError {
    RwInt32 pluginID;
    RwInt32 errorCode;
};

enum RwErrorCode : RwInt32 {
    E_RW_NOERROR = 0,
    E_RW_BADVERSION = static_cast<RwInt32>(0x80000004), // a chunk of a library version not read
    E_RW_NOMEM = static_cast<RwInt32>(0x80000013),
    E_RW_READ = static_cast<RwInt32>(0x8000001a),       // a chunk missing, short or damaged
    E_RW_WRITE = static_cast<RwInt32>(0x8000001b),
    E_RW_BADPARAM = static_cast<RwInt32>(0x80000020),
    E_RW_BADENGINESTATE = static_cast<RwInt32>(0x80000021),
    E_RW_TOOMANYVERTICES = 6, // a geometry of more than 65535 vertices
};

RwError* RwErrorGet(RwError* code);
RwError* RwErrorSet(RwError* code);
// Shorthand: records {0, code}.
void _rwErrorSet(RwInt32 code);

// Engine lifecycle.
struct RwEngineOpenParams {
    void* displayID;
};

RwBool RwEngineInit(const RwMemoryFunctions* memFuncs, RwUInt32 initFlags, RwUInt32 resArenaSize);
RwBool RwEngineOpen(RwEngineOpenParams* initParams);
RwBool RwEngineStart();
RwBool RwEngineStop();
RwBool RwEngineClose();
RwBool RwEngineTerm();

enum RwEngineStatus : RwInt32 {
    rwENGINESTATUSIDLE = 0,
    rwENGINESTATUSINITED = 1,
    rwENGINESTATUSOPENED = 2,
    rwENGINESTATUSSTARTED = 3,
};
RwEngineStatus _rwEngineGetStatus();

// Video modes: one, the 640 x 480 television frame, shown full-screen.
enum RwVideoModeFlag : RwInt32 {
    rwVIDEOMODEEXCLUSIVE = 0x1,
    rwVIDEOMODEINTERLACE = 0x2,
};
struct RwVideoMode {
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwInt32 flags;
    RwInt32 refRate;
    RwInt32 format;
};
RwInt32 RwEngineGetNumVideoModes();
RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* modeinfo, RwInt32 modeIndex);
RwInt32 RwEngineGetCurrentVideoMode();
RwBool RwEngineSetVideoMode(RwInt32 modeIndex);

// Engine plug-ins: size bytes of engine-global data, constructed at RwEngineOpen in the order
// of registration and destroyed at RwEngineClose in the reverse order. The object handed to
// the callbacks is the engine instance; its data lies at the returned offset.
using RwPluginObjectConstructor = void* (*)(void* object, RwInt32 offsetInObject, RwInt32 sizeInObject);
using RwPluginObjectDestructor = void* (*)(void* object, RwInt32 offsetInObject, RwInt32 sizeInObject);
using RwPluginObjectCopy = void* (*)(void* dstObject, const void* srcObject, RwInt32 offsetInObject,
                                     RwInt32 sizeInObject);
RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor initCB,
                               RwPluginObjectDestructor termCB);
// The engine instance (its plug-in data at the offsets RwEngineRegisterPlugin returned), or 0
// while the engine is not open.
void* RwEngineInstance();

// Resources: instance data of atomics. Emptying the arena frees all of it; atomics are
// instanced again when next drawn.
RwBool RwResourcesEmptyArena();
RwInt32 RwFreeListPurgeAllFreeLists();

// The two external frame buffers (640 x 480, 2 bytes a pixel) the kit shows frames from.
void RwGameCubeGetXFBs(void** xfb1, void** xfb2);
