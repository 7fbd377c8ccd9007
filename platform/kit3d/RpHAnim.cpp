/*
 * Gives every frame a small record, a node id and a hierarchy pointer, and carries it through the
 * frame's construction, copying, destruction and streaming. The frame named in a hierarchy's
 * parentFrame owns it: hanging another one there or destroying the frame frees it. Reading runs
 * from the checks in stream_read through RpHAnimHierarchyCreate to RpHAnimFrameSetHierarchy, the
 * same path a caller would take by hand. RpHAnimPluginAttach has to come first, because the
 * accessors find the record by its registered offset.
 */
#include "platform/kit3d/RpHAnim.h"

#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"
#include "platform/os/ByteCursor.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Bounds the key frame size taken from a stream; RpHAnimHierarchyCreate itself refuses only
// negative sizes.
constexpr RwInt32 kMaxKeyFrameSize = 65536;

RwInt32 frame_offset() {
    return RwFrameGetPluginOffset(rwID_HANIMPLUGIN);
}

RpHAnimFrameData* data_of(void* frame, RwInt32 offset) {
    return reinterpret_cast<RpHAnimFrameData*>(static_cast<RwUInt8*>(frame) + offset);
}
const RpHAnimFrameData* data_of(const void* frame, RwInt32 offset) {
    return reinterpret_cast<const RpHAnimFrameData*>(static_cast<const RwUInt8*>(frame) + offset);
}

// The record must start cleared, since the destructor and RpHAnimFrameSetHierarchy test the
// hierarchy pointer before anything has been hung on the frame.
void* frame_ctor(void* frame, RwInt32 offset, RwInt32) {
    *data_of(frame, offset) = {0, nullptr};
    return frame;
}

void* frame_dtor(void* frame, RwInt32 offset, RwInt32) {
    RpHAnimFrameData* d = data_of(frame, offset);
    // Only the owning frame destroys the hierarchy. Clearing parentFrame first keeps
    // RpHAnimHierarchyDestroy from reaching back into the frame being torn down.
    if (d->hierarchy && d->hierarchy->parentFrame == frame) {
        d->hierarchy->parentFrame = nullptr;
        RpHAnimHierarchyDestroy(d->hierarchy);
    }
    *d = {0, nullptr};
    return frame;
}

// A copied frame keeps its node id; the hierarchy stays with the frame that owns it.
void* frame_copy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    data_of(dst, offset)->id = data_of(src, offset)->id;
    return dst;
}

// The body is version, id and node count (12 bytes), then with a hierarchy its flags and key frame
// size (8 more) and 12 bytes per node: 3 nodes give 20 + 36 = 56. A frame with neither id nor
// hierarchy has size 0.
RwInt32 stream_size(const void* frame, RwInt32 offset, RwInt32) {
    const RpHAnimFrameData* d = data_of(frame, offset);
    if (!d->hierarchy && d->id == 0) return 0;
    return d->hierarchy ? 20 + 12 * d->hierarchy->numNodes : 12;
}

RwStream* stream_write(RwStream* stream, RwInt32 length, const void* frame, RwInt32 offset,
                       RwInt32 size) {
    const RpHAnimFrameData* d = data_of(frame, offset);
    // The length was settled before this call, so a record that has changed size since then is
    // refused before any byte goes out.
    if (length != stream_size(frame, offset, size)) return nullptr;
    RwUInt8 buf[20 + 12 * rpHANIMMAXNODES];
    os::ByteWriter w(buf, sizeof(buf));
    w.le32(rwKITPLUGINSTREAMVERSION);
    w.le32(RwUInt32(d->id));
    const RpHAnimHierarchy* h = d->hierarchy;
    w.le32(h ? RwUInt32(h->numNodes) : 0);
    if (h) {
        w.le32(RwUInt32(h->flags));
        w.le32(RwUInt32(h->maxKeyFrameSize));
        for (RwInt32 i = 0; i < h->numNodes; ++i) {
            // A hierarchy made without matrices has no node table; zeros stand in for its records
            // so that the length still follows from numNodes.
            const RpHAnimNodeInfo* n = h->pNodeInfo ? &h->pNodeInfo[i] : nullptr;
            w.le32(n ? RwUInt32(n->nodeID) : 0);
            w.le32(n ? RwUInt32(n->nodeIndex) : 0);
            w.le32(n ? RwUInt32(n->flags) : 0);
        }
    }
    if (!w.ok() || w.pos() != size_t(length)) return nullptr;
    return RwStreamWrite(stream, buf, RwUInt32(length));
}

RwStream* refuse() {
    _rwErrorSet(E_RW_READ);
    return nullptr;
}

RwStream* stream_read(RwStream* stream, RwInt32 length, void* frame, RwInt32 offset, RwInt32) {
    // The fixed part first: the counts it holds decide the length before anything is made.
    RwUInt8 head[20];
    if (length < 12 || RwStreamRead(stream, head, 12) != 12) return refuse();
    os::ByteReader r(head, 12);
    const RwUInt32 version = r.le32();
    const RwInt32 id = r.les32();
    const RwInt32 numNodes = r.les32();
    // The count is bounded before it is used: it sizes the read into the fixed nodes array below.
    if (version != rwKITPLUGINSTREAMVERSION || numNodes < 0 || numNodes > rpHANIMMAXNODES)
        return refuse();
    RpHAnimFrameData* d = data_of(frame, offset);
    if (numNodes == 0) {
        // An id without a hierarchy is exactly the 12 bytes already read; a hierarchy the frame
        // holds is left alone.
        if (length != 12) return refuse();
        d->id = id;
        return stream;
    }
    if (length != 20 + 12 * numNodes || RwStreamRead(stream, head + 12, 8) != 8) return refuse();
    r = os::ByteReader(head + 12, 8);
    const RwInt32 flags = r.les32();
    const RwInt32 keyFrameSize = r.les32();
    if (keyFrameSize < 0 || keyFrameSize > kMaxKeyFrameSize) return refuse();
    // The node records are little-endian words, as the host's: read as they are, then checked
    // in one loop without exits.
    static_assert(std::endian::native == std::endian::little);
    RwInt32 nodes[3 * rpHANIMMAXNODES];
    const RwUInt32 nodeBytes = RwUInt32(12 * numNodes);
    if (RwStreamRead(stream, nodes, nodeBytes) != nodeBytes) return refuse();
    // Collects faults from all nodes. The unsigned compare catches negative indices as well as
    // those past the end: with 4 nodes, index -1 becomes 0xFFFFFFFF and fails like 4 does. Flag
    // bits other than push and pop also leave it non-zero.
    RwUInt32 bad = 0;
    for (RwInt32 i = 0; i < numNodes; ++i)
        bad |= RwUInt32(RwUInt32(nodes[3 * i + 1]) >= RwUInt32(numNodes)) |
               (RwUInt32(nodes[3 * i + 2]) &
                ~RwUInt32(rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX));
    if (bad) return refuse();
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(numNodes, nullptr, nullptr, flags, keyFrameSize);
    if (!h) return nullptr;
    // With rpHANIMHIERARCHYNOMATRICES there is no table to fill, so the checked records are
    // dropped.
    if (h->pNodeInfo)
        for (RwInt32 i = 0; i < numNodes; ++i)
            h->pNodeInfo[i] = {nodes[3 * i], nodes[3 * i + 1], nodes[3 * i + 2], nullptr};
    // The frame is first changed here, after every check and the allocation, so a refused read
    // leaves its id and hierarchy as they were.
    d->id = id;
    RpHAnimFrameSetHierarchy(static_cast<RwFrame*>(frame), h);
    return stream;
}

} // namespace

// Registers the record before its stream callbacks; the second call must report the same offset
// for the attach to count as done.
RwBool RpHAnimPluginAttach() {
    const RwInt32 off = RwFrameRegisterPlugin(sizeof(RpHAnimFrameData), rwID_HANIMPLUGIN,
                                              frame_ctor, frame_dtor, frame_copy);
    if (off < 0) return FALSE;
    return RwFrameRegisterPluginStream(rwID_HANIMPLUGIN, stream_read, stream_write, stream_size) ==
           off;
}

RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32* nodeFlags,
                                         const RwInt32* nodeIDs, RwInt32 flags,
                                         RwInt32 maxKeyFrameSize) {
    if (numNodes < 1 || numNodes > rpHANIMMAXNODES || maxKeyFrameSize < 0) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    // One block: the record, the matrices on a 16-byte boundary, then the node table.
    const bool withMatrices = !(flags & rpHANIMHIERARCHYNOMATRICES);
    // Rounding the record up to 16 bytes means the matrices need at most 15 bytes of padding,
    // whatever address the block has.
    constexpr size_t head = (sizeof(RpHAnimHierarchy) + 15) & ~size_t(15);
    const size_t matrices = sizeof(RwMatrix) * size_t(numNodes);
    // The extra 15 bytes pay for the alignment below. If the block plus head ends in 8, the
    // matrices start 8 bytes later and the node table still fits.
    void* block = RwMalloc(
        head + (withMatrices ? matrices + 15 + sizeof(RpHAnimNodeInfo) * size_t(numNodes) : 0));
    if (!block) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    // Value initialisation zeroes what is not set below, such as parentFrame, keyFrameTypeID and,
    // without matrices, both array pointers.
    auto* h = new (block) RpHAnimHierarchy{};
    h->flags = flags;
    h->numNodes = numNodes;
    h->parentHierarchy = h;
    h->maxKeyFrameSize = maxKeyFrameSize;
    if (withMatrices) {
        const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(block) + head;
        h->pMatrixArray = reinterpret_cast<RwMatrix*>((base + 15) & ~std::uintptr_t(15));
        h->pNodeInfo = reinterpret_cast<RpHAnimNodeInfo*>(
            reinterpret_cast<RwUInt8*>(h->pMatrixArray) + matrices);
        // Every matrix and node record is written whole: no clearing first.
        static const RwMatrix identity = [] {
            // Runs once, on the first create that wants matrices; later ones copy the result.
            RwMatrix m{};
            RwMatrixSetIdentity(&m);
            return m;
        }();
        for (RwInt32 i = 0; i < numNodes; ++i) {
            h->pMatrixArray[i] = identity;
            h->pNodeInfo[i] = {nodeIDs ? nodeIDs[i] : 0, i, nodeFlags ? RwInt32(nodeFlags[i]) : 0,
                               nullptr};
        }
    }
    return h;
}

RpHAnimHierarchy* RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy) {
    if (!hierarchy) return nullptr;
    // The frame's pointer is cleared only if it still names this hierarchy, as the frame may hold
    // another by now.
    if (RwFrame* f = hierarchy->parentFrame) {
        const RwInt32 off = frame_offset();
        if (off >= 0 && data_of(f, off)->hierarchy == hierarchy)
            data_of(f, off)->hierarchy = nullptr;
    }
    RwFree(hierarchy->pMatrixArrayUnaligned);
    // The matrices and node table lie inside this block and go with it, so pointers into them end
    // here.
    RwFree(hierarchy);
    return hierarchy;
}

RpHAnimHierarchy* RpHAnimHierarchySetKeyFrameCallBacks(RpHAnimHierarchy* hierarchy,
                                                       RwInt32 keyFrameTypeID) {
    if (!hierarchy || keyFrameTypeID != rpHANIMSTDKEYFRAMETYPEID) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    hierarchy->keyFrameTypeID = keyFrameTypeID;
    hierarchy->currentKeyFrameSize = rpHANIMSTDKEYFRAMESIZE;
    return hierarchy;
}

// Linear search: with duplicate ids the lowest index wins. Nodes created without nodeIDs all have
// id 0, so looking up 0 then gives index 0.
RwInt32 RpHAnimIDGetIndex(const RpHAnimHierarchy* hierarchy, RwInt32 id) {
    if (!hierarchy || !hierarchy->pNodeInfo) return -1;
    for (RwInt32 i = 0; i < hierarchy->numNodes; ++i)
        if (hierarchy->pNodeInfo[i].nodeID == id) return i;
    return -1;
}

RpHAnimFrameData* RpHAnimFrameGetData(RwFrame* frame) {
    const RwInt32 off = frame_offset();
    return frame && off >= 0 ? data_of(frame, off) : nullptr;
}

RwFrame* RpHAnimFrameSetHierarchy(RwFrame* frame, RpHAnimHierarchy* hierarchy) {
    RpHAnimFrameData* d = RpHAnimFrameGetData(frame);
    if (!d) return nullptr;
    // Without this early return, setting the same hierarchy again would destroy it and then store
    // the freed pointer.
    if (d->hierarchy == hierarchy) return frame;
    if (d->hierarchy && d->hierarchy->parentFrame == frame) {
        // Cleared first so that the destroy call leaves this frame's record to the assignment
        // below.
        d->hierarchy->parentFrame = nullptr;
        RpHAnimHierarchyDestroy(d->hierarchy);
    }
    d->hierarchy = hierarchy;
    if (hierarchy) hierarchy->parentFrame = frame;
    return frame;
}

RpHAnimHierarchy* RpHAnimFrameGetHierarchy(RwFrame* frame) {
    RpHAnimFrameData* d = RpHAnimFrameGetData(frame);
    return d ? d->hierarchy : nullptr;
}

RwFrame* RpHAnimFrameSetID(RwFrame* frame, RwInt32 id) {
    RpHAnimFrameData* d = RpHAnimFrameGetData(frame);
    if (!d) return nullptr;
    d->id = id;
    return frame;
}

// A result of 0 can mean no id, no frame or a plug-in not yet attached.
RwInt32 RpHAnimFrameGetID(RwFrame* frame) {
    RpHAnimFrameData* d = RpHAnimFrameGetData(frame);
    return d ? d->id : 0;
}
