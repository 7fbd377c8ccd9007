#pragma once
// The hierarchical animation plug-in: a node hierarchy hung on a frame, whose matrix array is
// the palette a skin is drawn with.
//
// The kit runs no animation here: game code writes the matrices itself. What the plug-in
// keeps is the structure: per frame a node id and, on the frame that owns one, a hierarchy of
// at most rpHANIMMAXNODES nodes in depth-first order (push and pop bits give the nesting), with
// one 64-byte RwMatrix per node in a 16-byte-aligned array that never moves while the
// hierarchy lives, so callers may keep pointers into it. A hierarchy belongs to the frame it
// was set on (its parentFrame) and is destroyed with that frame (so with its clump).
#include "platform/kit3d/RwFrame.h"

constexpr RwInt32 rpHANIMMAXNODES = 256;

// Node flags: the nesting of a depth-first node list.
enum RpHAnimNodeFlag : RwInt32 {
    rpHANIMPOPPARENTMATRIX = 0x01,  // the last child of its parent (the next node climbs back)
    rpHANIMPUSHPARENTMATRIX = 0x02, // a later sibling follows this node's subtree
};

enum RpHAnimHierarchyFlag : RwInt32 {
    rpHANIMHIERARCHYSUBHIERARCHY = 0x0001,
    rpHANIMHIERARCHYNOMATRICES = 0x0002, // no matrix array (and no node table)
    rpHANIMHIERARCHYUPDATEMODELLINGMATRICES = 0x1000,
    rpHANIMHIERARCHYUPDATELTMS = 0x2000,
    // The matrices are in the object (clump) space: a skin drawn with them is then placed by
    // its atomic's frame. Without it they are world matrices and the atomic's frame is unused.
    rpHANIMHIERARCHYLOCALSPACEMATRICES = 0x4000,
};

// The kit's standard key frames (the only type it knows).
constexpr RwInt32 rpHANIMSTDKEYFRAMETYPEID = 1;
constexpr RwInt32 rpHANIMSTDKEYFRAMESIZE = 36;

struct RpHAnimNodeInfo {
    RwInt32 nodeID;    // the tag a node is known by (matches a frame's id)
    RwInt32 nodeIndex; // its position in the node list
    RwInt32 flags;     // RpHAnimNodeFlag
    RwFrame* pFrame;   // 0: none attached
};

struct RpHAnimHierarchy {
    RwInt32 flags;          // RpHAnimHierarchyFlag
    RwInt32 numNodes;       // 1..rpHANIMMAXNODES
    RwMatrix* pMatrixArray; // numNodes matrices, 16-byte aligned; 0 with rpHANIMHIERARCHYNOMATRICES
    void* pMatrixArrayUnaligned;       // a separate allocation behind it, or 0 (kit-private)
    RpHAnimNodeInfo* pNodeInfo;        // numNodes entries; 0 with rpHANIMHIERARCHYNOMATRICES
    RwFrame* parentFrame;              // the frame owning it
    RpHAnimHierarchy* parentHierarchy; // itself (sub-hierarchies are not made here)
    RwInt32 rootParentOffset;
    RwInt32 maxKeyFrameSize;     // bytes of the largest key frame it may be animated with
    RwInt32 currentKeyFrameSize; // of the key-frame type set
    RwInt32 keyFrameTypeID;      // 0 until RpHAnimHierarchySetKeyFrameCallBacks
};

// What the plug-in keeps with every frame.
struct RpHAnimFrameData {
    RwInt32 id;                  // node id of this frame (0: none)
    RpHAnimHierarchy* hierarchy; // the hierarchy hung on this frame, or 0
};

// Registers the frame plug-in (id 0x11E) with its stream callbacks. TRUE on success.
RwBool RpHAnimPluginAttach();

// A hierarchy of numNodes (1..256) nodes: node i gets nodeIDs[i] (0 when nodeIDs is 0), index i
// and nodeFlags[i] (0 when nodeFlags is 0); every matrix the identity (flags 0x20003). 0 for
// another count or without memory (error set).
RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32* nodeFlags,
                                         const RwInt32* nodeIDs, RwInt32 flags,
                                         RwInt32 maxKeyFrameSize);
// Frees the hierarchy (a frame still holding it forgets it).
RpHAnimHierarchy* RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy);
// Only rpHANIMSTDKEYFRAMETYPEID is known; another type gives 0.
RpHAnimHierarchy* RpHAnimHierarchySetKeyFrameCallBacks(RpHAnimHierarchy* hierarchy,
                                                       RwInt32 keyFrameTypeID);
// Index of the node with this id, or -1.
RwInt32 RpHAnimIDGetIndex(const RpHAnimHierarchy* hierarchy, RwInt32 id);

// The frame's plug-in data (0 before the plug-in is attached).
RpHAnimFrameData* RpHAnimFrameGetData(RwFrame* frame);
// Hangs the hierarchy on the frame, which then owns it (parentFrame := frame); a hierarchy the
// frame owned before is destroyed. 0 clears.
RwFrame* RpHAnimFrameSetHierarchy(RwFrame* frame, RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpHAnimFrameGetHierarchy(RwFrame* frame);
RwFrame* RpHAnimFrameSetID(RwFrame* frame, RwInt32 id);
RwInt32 RpHAnimFrameGetID(RwFrame* frame);
