#pragma once
// Clumps: a frame hierarchy with atomics (and lights) hanging on it, the unit that is loaded,
// streamed, added to a world and drawn.
//
// Order: atomics are kept in the order they were added (RpClumpAddAtomic, or the order of the
// atomic chunks in a stream); RpClumpForAllAtomics and RpClumpRender visit them in that order,
// and RpClumpStreamWrite writes them in that order, so a round trip keeps it.
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpWorld.h"

struct RpClump {
    RwObject object; // parent: the clump's frame
    RwLinkList atomicList; // RpAtomic.inClumpLink
    RwLinkList lightList;  // unused (no lights in clumps)
    RwLinkList cameraList; // unused
    RwLLLink inWorldLink;
    RpClumpCallBack callback;
    RpWorld* world;
};

RpClump* RpClumpCreate();
// Destroys the clump's atomics and its whole frame hierarchy; leaves its world first.
RwBool RpClumpDestroy(RpClump* clump);
RpClump* RpClumpAddAtomic(RpClump* clump, RpAtomic* atomic);
RpClump* RpClumpRemoveAtomic(RpClump* clump, RpAtomic* atomic);
RpClump* RpClumpSetFrame(RpClump* clump, RwFrame* frame);
RwFrame* RpClumpGetFrame(const RpClump* clump);
RwInt32 RpClumpGetNumAtomics(RpClump* clump);
// The callback may remove or destroy the atomic it is given. Stops at a 0 return.
RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callback, void* pData);
// Draws every atomic with rpATOMICRENDER whose world bounding sphere is not outside the current
// camera's frustum, through its render callback.
RpClump* RpClumpRender(RpClump* clump);

RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpClumpRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB, RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpClumpGetPluginOffset(RwUInt32 pluginID);

// Clump chunks (see StreamFormat.h). The reader finds the chunk itself; on any failure it
// destroys everything it made and returns 0 with the error set.
RpClump* RpClumpStreamRead(RwStream* stream);
RpClump* RpClumpStreamWrite(RpClump* clump, RwStream* stream);
RwUInt32 RpClumpStreamGetSize(RpClump* clump); // body bytes

// An atomic chunk read against the clump's frame list and geometry list (either may be 0).
RpAtomic* _rpClumpAtomicStreamRead(RwStream* stream, const rwFrameList* frameList, RpGeometry** geometries,
                                   RwInt32 numGeometries);
