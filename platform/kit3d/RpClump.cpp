/*
 * Keeps atomics chained to a clump through a link inside each atomic, draws them, and turns a
 * clump into a chunk and back. The list and the atomic's clump pointer change together when an
 * atomic is added or removed. For writing, collect gathers frames, geometries and atomics into
 * Parts, so that atomics can name the other two by index. The reader goes the other way: frames,
 * geometries, atomics that look both up, then the clump's plug-in data.
 */
#include "platform/kit3d/RpClump.h"

#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"
#include "platform/os/ByteCursor.h"

#include <cstring>
#include <vector>

namespace kit {
// A const at namespace scope has internal linkage unless it is declared extern.
extern const RwInt32 kClumpSize = sizeof(RpClump);
}

// The lists are initialised before the plug-in constructors run, since a constructor is handed the
// clump. If one fails, freeing the block is enough, as nothing hangs on it yet.
RpClump* RpClumpCreate() {
    auto* c = static_cast<RpClump*>(kit::plugin_alloc(kit::g_clumpRegistry));
    if (!c) return nullptr;
    c->object.type = rpCLUMPTYPE;
    rwLinkListInitialize(&c->atomicList);
    rwLinkListInitialize(&c->lightList);
    rwLinkListInitialize(&c->cameraList);
    rwLLLinkInitialize(&c->inWorldLink);
    if (!kit::plugin_construct(kit::g_clumpRegistry, c)) {
        RwFree(c);
        return nullptr;
    }
    return c;
}

// Plug-in destructors run while atomics and frames are still attached. Atomics go before the
// hierarchy because they may still point at frames in it.
RwBool RpClumpDestroy(RpClump* clump) {
    if (!clump) return FALSE;
    if (clump->world) RpWorldRemoveClump(clump->world, clump);
    kit::plugin_destruct(kit::g_clumpRegistry, clump);
    // This ends only because RpAtomicDestroy unlinks the atomic from its clump; one that stayed in
    // the list would be fetched again after it was freed.
    while (!rwLinkListEmpty(&clump->atomicList))
        RpAtomicDestroy(rwLLLinkGetData(rwLinkListGetFirstLLLink(&clump->atomicList), RpAtomic, inClumpLink));
    if (RwFrame* f = static_cast<RwFrame*>(clump->object.parent)) RwFrameDestroyHierarchy(f);
    RwFree(clump);
    return TRUE;
}

// An atomic already in a clump, this one included, is unlinked first, since its one link can sit
// in only one list. Adding it again to the same clump therefore moves it to the end. Its frame is
// not touched.
RpClump* RpClumpAddAtomic(RpClump* clump, RpAtomic* atomic) {
    if (!clump || !atomic) return nullptr;
    if (atomic->clump) RpClumpRemoveAtomic(atomic->clump, atomic);
    rwLinkListAddLLLink(&clump->atomicList, &atomic->inClumpLink);
    atomic->clump = clump;
    return clump;
}

// Only unlinks: the atomic lives on, and the caller must destroy it or add it elsewhere. Returns
// null and changes nothing if the atomic is not in this clump.
RpClump* RpClumpRemoveAtomic(RpClump* clump, RpAtomic* atomic) {
    if (!clump || !atomic || atomic->clump != clump) return nullptr;
    rwLinkListRemoveLLLink(&atomic->inClumpLink);
    atomic->clump = nullptr;
    return clump;
}

// Stores the pointer only; a previous frame is not destroyed. From here on RpClumpDestroy takes
// this frame's hierarchy down with the clump.
RpClump* RpClumpSetFrame(RpClump* clump, RwFrame* frame) {
    clump->object.parent = frame;
    return clump;
}

RwFrame* RpClumpGetFrame(const RpClump* clump) { return static_cast<RwFrame*>(clump->object.parent); }

RwInt32 RpClumpGetNumAtomics(RpClump* clump) {
    RwInt32 n = 0;
    RwLLLink* term = rwLinkListGetTerminator(&clump->atomicList);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&clump->atomicList); l != term; l = l->next) ++n;
    return n;
}

RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callback, void* pData) {
    RwLLLink* term = rwLinkListGetTerminator(&clump->atomicList);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&clump->atomicList); l != term;) {
        // Read before the callback, which may free the current atomic and its link with it. The
        // callback must leave the following atomic in the list, or this pointer goes stale.
        RwLLLink* next = l->next;
        if (!callback(rwLLLinkGetData(l, RpAtomic, inClumpLink), pData)) break;
        l = next;
    }
    return clump;
}

// The flag is tested first, so the world sphere is worked out only for atomics that could be
// drawn. Without a current camera there is no culling. A sphere that crosses the frustum's edge is
// drawn, as only rwSPHEREOUTSIDE rejects it.
RpClump* RpClumpRender(RpClump* clump) {
    RwCamera* cam = kit::current_camera();
    RwLLLink* term = rwLinkListGetTerminator(&clump->atomicList);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&clump->atomicList); l != term;) {
        RwLLLink* next = l->next;
        RpAtomic* a = rwLLLinkGetData(l, RpAtomic, inClumpLink);
        if ((a->object.object.flags & rpATOMICRENDER) &&
            (!cam || RwCameraFrustumTestSphere(cam, RpAtomicGetWorldBoundingSphere(a)) != rwSPHEREOUTSIDE))
            RpAtomicRender(a);
        l = next;
    }
    return clump;
}

RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    return kit::plugin_register(kit::g_clumpRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpClumpRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB, RwPluginDataChunkGetSizeCallBack getSizeCB) {
    return kit::plugin_register_stream(kit::g_clumpRegistry, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpClumpGetPluginOffset(RwUInt32 pluginID) { return kit::plugin_offset(kit::g_clumpRegistry, pluginID); }

// --- Stream ---

namespace {

// Four 32-bit words: frame index, geometry index, flags, and a last one that is written as 0 and
// ignored on reading.
constexpr RwUInt32 kAtomicStruct = 16;

// What a clump chunk is made of: its frames, its geometries, its atomics.
struct Parts {
    // Whoever calls collect must release this list with _rwFrameListDeinitialize. The vectors hold
    // borrowed pointers and take no references.
    rwFrameList frames = {nullptr, 0};
    std::vector<RpGeometry*> geometries;
    std::vector<RpAtomic*> atomics;
};

// A shared geometry is stored once, in order of first use: atomics using A, B, A give {A, B}, and
// the third atomic is written with index 0. Without a clump frame, numFrames stays 0.
void collect(RpClump* clump, Parts& p) {
    if (RwFrame* f = RpClumpGetFrame(clump)) _rwFrameListInitialize(&p.frames, f);
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic* a, void* data) -> RpAtomic* {
            auto* parts = static_cast<Parts*>(data);
            parts->atomics.push_back(a);
            if (a->geometry) {
                bool known = false;
                for (RpGeometry* g : parts->geometries) known |= g == a->geometry;
                if (!known) parts->geometries.push_back(a->geometry);
            }
            return a;
        },
        &p);
}

// An atomic without a geometry gets -1, since collect stores no null; the reader accepts -1 with
// that meaning.
RwInt32 geometry_index(const Parts& p, const RpGeometry* g) {
    for (size_t i = 0; i < p.geometries.size(); ++i)
        if (p.geometries[i] == g) return RwInt32(i);
    return -1;
}

// Body bytes of an atomic chunk: its struct and its extension, each with a header.
RwUInt32 atomic_size(const RpAtomic* a) {
    return rwCHUNKHEADERSIZE + kAtomicStruct + rwCHUNKHEADERSIZE +
           RwUInt32(kit::plugin_extension_size(kit::g_atomicRegistry, a));
}

// Leaves out the clump's own extension, which RpClumpStreamGetSize adds. The terms must match what
// RpClumpStreamWrite emits, or the length in the chunk header is wrong. No header is added for the
// frame list, so _rwFrameListStreamGetSize has to include it.
RwUInt32 body_size(const Parts& p) {
    RwUInt32 size = rwCHUNKHEADERSIZE + 4; // struct
    size += p.frames.numFrames ? _rwFrameListStreamGetSize(&p.frames) : 0;
    size += rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE + 4; // geometry list and its struct
    for (const RpGeometry* g : p.geometries) size += rwCHUNKHEADERSIZE + RpGeometryStreamGetSize(g);
    for (const RpAtomic* a : p.atomics) size += rwCHUNKHEADERSIZE + atomic_size(a);
    return size;
}

// Moves to the end of the innermost pushed limit, so that the next search starts at the following
// chunk.
bool skip_rest(RwStream* stream) {
    const RwUInt32 left = _rwStreamRemaining(stream);
    return left == 0 || RwStreamSkip(stream, left);
}

} // namespace

// Indices are checked before RpAtomicCreate, so a bad one leaves nothing to undo. With 3
// geometries, -1 to 2 are accepted. A frame is compulsory: a null frame list counts as 0 frames
// and no index passes. The atomic returned is in no clump yet.
RpAtomic* _rpClumpAtomicStreamRead(RwStream* stream, const rwFrameList* frameList, RpGeometry** geometries,
                                   RwInt32 numGeometries) {
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_ATOMIC, &length, nullptr)) return nullptr;
    // 0xFFFFFFFE is the push's failure result, and nothing is popped then. Any other value is the
    // limit to restore, on success and failure alike.
    const RwUInt32 outer = _rwStreamPushLimit(stream, length);
    if (outer == 0xFFFFFFFEu) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    RpAtomic* a = nullptr;
    bool ok = false;
    const RwInt32 len = kit::find_struct(stream);
    RwUInt8 body[kAtomicStruct];
    if (len == RwInt32(kAtomicStruct) && RwStreamRead(stream, body, kAtomicStruct) == kAtomicStruct) {
        os::ByteReader r(body, sizeof(body));
        const RwInt32 frame = r.les32(), geometry = r.les32();
        const RwUInt32 flags = r.le32();
        const RwInt32 frames = frameList ? frameList->numFrames : 0;
        ok = frame >= 0 && frame < frames && geometry >= -1 && geometry < numGeometries && (a = RpAtomicCreate());
        if (ok) {
            a->object.object.flags = RwUInt8(flags);
            RpAtomicSetFrame(a, frameList->frames[frame]);
            if (geometry >= 0) RpAtomicSetGeometry(a, geometries[geometry], 0);
            ok = kit::plugin_read_extension(kit::g_atomicRegistry, stream, a);
        }
    }
    if (ok) ok = skip_rest(stream);
    _rwStreamPopLimit(stream, outer);
    if (!ok) {
        if (a) RpAtomicDestroy(a);
        // An error set on the way is kept, being more exact than a plain read error.
        if (len >= 0) {
            RwError e;
            RwErrorGet(&e);
            _rwErrorSet(e.errorCode == E_RW_NOERROR ? E_RW_READ : e.errorCode);
        }
        return nullptr;
    }
    return a;
}

// Each stage runs only while ok holds, so one cleanup at the end serves them all. The clump takes
// over frames and atomics as they arrive; the geometry references and the frame list stay local
// and are released on both outcomes.
RpClump* RpClumpStreamRead(RwStream* stream) {
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_CLUMP, &length, nullptr)) return nullptr;
    const RwUInt32 outer = _rwStreamPushLimit(stream, length);
    if (outer == 0xFFFFFFFEu) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    RpClump* clump = nullptr;
    rwFrameList frames = {nullptr, 0};
    std::vector<RpGeometry*> geometries;
    bool haveFrames = false;
    bool ok = false;
    RwInt32 numAtomics = 0;
    const RwInt32 len = kit::find_struct(stream);
    if (len == 4 && RwStreamReadInt32(stream, &numAtomics, 4) && numAtomics >= 0 && numAtomics <= 65535)
        ok = (clump = RpClumpCreate()) != nullptr;
    if (ok) {
        RwUInt32 flLength = 0;
        ok = RwStreamFindChunk(stream, rwID_FRAMELIST, &flLength, nullptr);
        if (ok) {
            const RwUInt32 lim = _rwStreamPushLimit(stream, flLength);
            ok = lim != 0xFFFFFFFEu && _rwFrameListStreamRead(stream, &frames) && skip_rest(stream);
            haveFrames = frames.numFrames > 0;
            if (lim != 0xFFFFFFFEu) _rwStreamPopLimit(stream, lim);
        }
        // Done even when ok is already false: frames that exist must hang on the clump, or the
        // cleanup would not reach them. Frame 0 serves as the root.
        if (haveFrames) RpClumpSetFrame(clump, frames.frames[0]);
    }
    if (ok) {
        RwUInt32 glLength = 0;
        ok = RwStreamFindChunk(stream, rwID_GEOMETRYLIST, &glLength, nullptr);
        const RwUInt32 lim = ok ? _rwStreamPushLimit(stream, glLength) : 0xFFFFFFFEu;
        ok = ok && lim != 0xFFFFFFFEu;
        RwInt32 count = 0;
        if (ok) ok = kit::find_struct(stream) == 4 && RwStreamReadInt32(stream, &count, 4) && count >= 0 && count <= 65535;
        for (RwInt32 i = 0; ok && i < count; ++i) {
            RpGeometry* g = RpGeometryStreamRead(stream);
            ok = g != nullptr;
            if (g) geometries.push_back(g);
        }
        if (ok) ok = skip_rest(stream);
        if (lim != 0xFFFFFFFEu) _rwStreamPopLimit(stream, lim);
    }
    for (RwInt32 i = 0; ok && i < numAtomics; ++i) {
        RpAtomic* a = _rpClumpAtomicStreamRead(stream, &frames, geometries.data(), RwInt32(geometries.size()));
        ok = a != nullptr;
        if (a) RpClumpAddAtomic(clump, a);
    }
    if (ok) ok = kit::plugin_read_extension(kit::g_clumpRegistry, stream, clump);
    if (ok) ok = skip_rest(stream);
    _rwStreamPopLimit(stream, outer);
    // The atomics hold their own references to the geometries.
    for (RpGeometry* g : geometries) RpGeometryDestroy(g);
    // Only the list goes; the frames live on under the clump.
    _rwFrameListDeinitialize(&frames);
    if (!ok) {
        // The clump owns the frames (through its frame) and the atomics by now.
        if (clump) {
            RpClumpDestroy(clump);
        }
        if (len >= 0) {
            RwError e;
            RwErrorGet(&e);
            _rwErrorSet(e.errorCode == E_RW_NOERROR ? E_RW_READ : e.errorCode);
        }
        return nullptr;
    }
    return clump;
}

RwUInt32 RpClumpStreamGetSize(RpClump* clump) {
    Parts p;
    collect(clump, p);
    const RwUInt32 size = body_size(p) + rwCHUNKHEADERSIZE + RwUInt32(kit::plugin_extension_size(kit::g_clumpRegistry, clump));
    _rwFrameListDeinitialize(&p.frames);
    return size;
}

RpClump* RpClumpStreamWrite(RpClump* clump, RwStream* stream) {
    Parts p;
    collect(clump, p);
    bool ok = p.frames.numFrames > 0; // a clump without a frame cannot be read back
    // Checked before the first byte goes out: an atomic whose frame is outside the clump's
    // hierarchy would get a negative index, which the reader refuses.
    for (RpAtomic* a : p.atomics) ok = ok && _rwFrameListFindFrame(&p.frames, rwObjectGetParent(a)) >= 0;
    const RwInt32 numAtomics = RwInt32(p.atomics.size()), numGeometries = RwInt32(p.geometries.size());
    // Body of the geometry list: a struct with the 4-byte count, then the geometries with their
    // headers. body_size must count the same.
    RwUInt32 glSize = rwCHUNKHEADERSIZE + 4;
    for (const RpGeometry* g : p.geometries) glSize += rwCHUNKHEADERSIZE + RpGeometryStreamGetSize(g);
    ok = ok && RwStreamWriteChunkHeader(stream, rwID_CLUMP, RpClumpStreamGetSize(clump)) &&
         RwStreamWriteChunkHeader(stream, rwID_STRUCT, 4) && RwStreamWriteInt32(stream, &numAtomics, 4) &&
         _rwFrameListStreamWrite(&p.frames, stream) && RwStreamWriteChunkHeader(stream, rwID_GEOMETRYLIST, glSize) &&
         RwStreamWriteChunkHeader(stream, rwID_STRUCT, 4) && RwStreamWriteInt32(stream, &numGeometries, 4);
    for (const RpGeometry* g : p.geometries) ok = ok && RpGeometryStreamWrite(g, stream);
    for (RpAtomic* a : p.atomics) {
        const RwInt32 w[4] = {_rwFrameListFindFrame(&p.frames, rwObjectGetParent(a)), geometry_index(p, a->geometry),
                              RwInt32(a->object.object.flags), 0};
        ok = ok && RwStreamWriteChunkHeader(stream, rwID_ATOMIC, atomic_size(a)) &&
             RwStreamWriteChunkHeader(stream, rwID_STRUCT, kAtomicStruct) && RwStreamWriteInt32(stream, w, sizeof(w)) &&
             kit::plugin_write_extension(kit::g_atomicRegistry, stream, a);
    }
    // The clump's extension comes last, where the reader looks for it. A failure after the first
    // header leaves a partial chunk in the stream.
    ok = ok && kit::plugin_write_extension(kit::g_clumpRegistry, stream, clump);
    _rwFrameListDeinitialize(&p.frames);
    return ok ? clump : nullptr;
}
