#pragma once
// Atomics: a geometry placed by a frame, drawn by a render callback through a pipeline.
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RwFrame.h"

enum RpAtomicFlag : RwUInt8 {
    rpATOMICCOLLISIONTEST = 0x01,
    rpATOMICRENDER = 0x04, // drawn by RpClumpRender and the game's object render
};

// The morph interpolator. Game code writes it: the atomic is drawn between morph targets
// startMorphTarget and endMorphTarget at position 0..1 (time / recipTime are the kit's own).
enum RpInterpolatorFlag : RwInt32 {
    rpINTERPOLATORDIRTYINSTANCE = 0x01, // the positions must be interpolated again
    rpINTERPOLATORDIRTYSPHERE = 0x02,   // the bounding sphere must be interpolated again
    rpINTERPOLATORNOFRAMEDIRTY = 0x04,
};

struct RpInterpolator {
    RwInt32 flags;
    RwInt16 startMorphTarget;
    RwInt16 endMorphTarget;
    RwReal time;
    RwReal recipTime;
    RwReal position;
};

struct RpClump;
struct RpAtomic;
struct RxPipeline;

using RpAtomicCallBackRender = RpAtomic* (*)(RpAtomic* atomic);
using RpAtomicCallBack = RpAtomic* (*)(RpAtomic* atomic, void* data);

struct RpAtomic {
    RwObjectHasFrame object; // object.flags: the flags byte (RpAtomicFlag)
    RpGeometry* geometry;
    RwSphere boundingSphere;      // in the frame's space
    RwSphere worldBoundingSphere; // as last computed
    RpClump* clump;
    RwLLLink inClumpLink;
    RpAtomicCallBackRender renderCallBack;
    RpInterpolator interpolator;
    RxPipeline* pipeline; // 0: the kit's default all-in-one pipeline
    RwV3d* morphVerts;    // interpolated positions (kit-private)
    RwV3d* morphNormals;
    RwInt32 morphKey[3]; // start, end and position bits they were made for
};

// Flags: collision test and render; the default render callback; the default pipeline.
RpAtomic* RpAtomicCreate();
// Leaves its clump, frame and geometry (dropping its reference).
RwBool RpAtomicDestroy(RpAtomic* atomic);
// Same geometry (a new reference), same flags, callback, pipeline, interpolator and plug-in
// data (through the copiers); no frame, no clump.
RpAtomic* RpAtomicClone(RpAtomic* atomic);
RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame);
RwFrame* RpAtomicGetFrame(const RpAtomic* atomic);
// Takes a reference to the geometry and drops the old one's.
RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32 flags);
RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic);
RpClump* RpAtomicGetClump(const RpAtomic* atomic);
RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags);
RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic);
RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callback);
RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic);
// Calls the render callback.
RpAtomic* RpAtomicRender(RpAtomic* atomic);
// The kit's own render callback: draws through the atomic's pipeline.
RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic);
RpAtomic* RpAtomicSetPipeline(RpAtomic* atomic, RxPipeline* pipeline);
RxPipeline* RpAtomicGetPipeline(const RpAtomic* atomic);
// The bounding sphere (of the interpolated morph targets) through the frame's LTM.
const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic);
const RwSphere* RpAtomicGetBoundingSphere(RpAtomic* atomic);
RpInterpolator* RpAtomicGetInterpolator(RpAtomic* atomic);

RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpAtomicRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                     RwPluginDataChunkWriteCallBack writeCB,
                                     RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpAtomicGetPluginOffset(RwUInt32 pluginID);
