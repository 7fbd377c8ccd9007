#pragma once
// Frames: a hierarchy of modelling matrices, with the world matrix (LTM) of each brought up to
// date lazily.
//
// Game code writes a frame's modelling matrix directly and then calls RwFrameUpdateObjects,
// which marks the frame and its subtree as changed and puts the hierarchy's root on the dirty
// list. Nothing is computed then: RwFrameGetLTM on any frame of a marked hierarchy (and every
// camera's begin update, for all of them) recomputes the LTMs of the changed subtrees, each as
// its modelling matrix followed by its parent's LTM (a root's LTM is its modelling matrix).
//
// Children are kept in the order they were added; RwFrameForAllChildren and the frame list of
// a stream visit them in that order, depth first.
#include "platform/kit3d/PluginRegistry.h"
#include "platform/kit3d/RwMatrix.h"

// Private flag bits (object.privateFlags). Bits 0x20 and above are free for game code.
enum RwFramePrivateFlag : RwUInt8 {
    rwFRAMEPRIVATEHIERARCHYSYNCLTM = 0x01, // on a root: some LTM below is stale
    rwFRAMEPRIVATEHIERARCHYSYNCOBJ = 0x02,
    rwFRAMEPRIVATESUBTREESYNCLTM = 0x04, // this frame's LTM and its subtree's are stale
    rwFRAMEPRIVATESUBTREESYNCOBJ = 0x08,
    rwFRAMEPRIVATESYNCMASK = 0x0F,
};

struct RwFrame {
    RwObject object; // parent: the parent frame (0 for a root)
    RwLLLink inDirtyListLink;
    RwMatrix modelling;
    RwMatrix ltm;
    RwLinkList objectList; // RwObjectHasFrame.lFrame of the objects this frame places
    RwFrame* child;        // first child
    RwFrame* next;         // next sibling
    RwFrame* root;
};

using RwFrameCallBack = RwFrame* (*)(RwFrame* frame, void* data);
using RwObjectCallBack = RwObject* (*)(RwObject* object, void* data);

RwFrame* RwFrameCreate();
// Destroys the frame alone: its children become roots, its objects lose their frame.
RwBool RwFrameDestroy(RwFrame* frame);
// Destroys the frame and every frame below it.
RwBool RwFrameDestroyHierarchy(RwFrame* frame);

RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child);
RwFrame* RwFrameRemoveChild(RwFrame* child);
RwFrame* RwFrameGetParent(const RwFrame* frame);
RwFrame* RwFrameGetRoot(const RwFrame* frame);
RwMatrix* RwFrameGetMatrix(RwFrame* frame);
RwMatrix* RwFrameGetLTM(RwFrame* frame);
RwFrame* RwFrameUpdateObjects(RwFrame* frame);

RwFrame* RwFrameTransform(RwFrame* frame, const RwMatrix* m, RwOpCombineType combine);
RwFrame* RwFrameRotate(RwFrame* frame, const RwV3d* axis, RwReal angle, RwOpCombineType combine);
RwFrame* RwFrameTranslate(RwFrame* frame, const RwV3d* v, RwOpCombineType combine);
RwFrame* RwFrameScale(RwFrame* frame, const RwV3d* v, RwOpCombineType combine);
RwFrame* RwFrameSetIdentity(RwFrame* frame);

// Walks stop when the callback returns 0.
RwFrame* RwFrameForAllChildren(RwFrame* frame, RwFrameCallBack callBack, void* data);
RwFrame* RwFrameForAllObjects(RwFrame* frame, RwObjectCallBack callBack, void* data);
RwInt32 RwFrameCount(RwFrame* frame); // the frame and every frame below it

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwFrameRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RwFrameGetPluginOffset(RwUInt32 pluginID);

// Hangs an object (atomic, light, camera) on a frame, or takes it off with frame 0.
void* _rwObjectHasFrameSetFrame(void* object, RwFrame* frame);
// Brings every dirty hierarchy up to date.
void _rwFrameSyncDirty();

// A frame list: the frames of a hierarchy in depth-first order (see StreamFormat.h).
struct rwFrameList {
    RwFrame** frames;
    RwInt32 numFrames;
};
rwFrameList* _rwFrameListInitialize(rwFrameList* frameList, RwFrame* frame);
void _rwFrameListDeinitialize(rwFrameList* frameList); // frees the table, not the frames
// Index of a frame in the list, or -1.
RwInt32 _rwFrameListFindFrame(const rwFrameList* frameList, const RwFrame* frame);
// Reads a frame list chunk's contents (the stream stands after its header); on failure every
// frame made is destroyed and 0 returned.
rwFrameList* _rwFrameListStreamRead(RwStream* stream, rwFrameList* frameList);
RwUInt32 _rwFrameListStreamGetSize(const rwFrameList* frameList); // with the chunk header
bool _rwFrameListStreamWrite(const rwFrameList* frameList, RwStream* stream);
