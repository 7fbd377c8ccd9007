/*
 * Builds clumps, atomics, geometries and native textures from a chunked stream without copying
 * their bulk data: vertex, triangle, texel and palette pointers are aimed straight into the
 * stream's memory block. That block must therefore outlive the objects made from it, and a stream
 * of another type fails as soon as an array has to be taken. InPlaceClumpRead drives the model
 * path: frame list, geometry list, atomics that refer to both by index, then the clump's
 * extension. Each nested chunk is read under a pushed stream limit that has to be popped on
 * success and on failure alike. A reader that fails destroys the object it was building and leaves
 * an error code set.
 */
#include "assets/instance.h"

#include "platform/gx/GXTexture.h"
#include "platform/kit3d/RwDlRaster.h"
#include "platform/kit3d/StreamFormat.h"
#include "platform/os/ByteCursor.h"

#include <bit>
#include <cstdint>
#include <cstring>

// In-place arrays are the kit's records as they lie in the buffer: little-endian words.
static_assert(std::endian::native == std::endian::little);

namespace {

// Also serves in this code as the mark for "no limit was pushed", in which case leave_chunk must
// not be called.
constexpr RwUInt32 kNoLimit = 0xFFFFFFFEu; // what a refused limit push returns
constexpr RwUInt32 kGeometryStruct = rwGEOMETRYSTRUCTHEADSIZE;
constexpr RwUInt32 kMorphHeader = rwMORPHTARGETHEADSIZE;
// Two 4-byte words and two names of 32 bytes each: 8 + 64 = 72.
constexpr RwUInt32 kTextureHead = 72;
constexpr RwUInt32 kRasterHead = 16;

// The address the memory stream stands at, or 0 for other streams.
RwUInt8* here(RwStream* s) {
    return s->type == rwSTREAMMEMORY ? s->Type.memory.memBlock + s->Type.memory.position : nullptr;
}

// Points at the next `bytes` of the buffer and steps over them; 0 when they are not all there
// or not aligned for the records they hold.
template <typename T> T* take(RwStream* s, RwUInt64 bytes) {
    RwUInt8* p = here(s);
    // The size is compared as 64 bits, before the cast to 32 bits below, so a huge product of
    // count and record size is refused instead of wrapping to a small one. Misaligned data is
    // refused too, since the caller will use the address directly as an array of T.
    if (!p || bytes > _rwStreamRemaining(s) || reinterpret_cast<std::uintptr_t>(p) % alignof(T)) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    // A request for zero bytes succeeds without moving the stream and returns the current address,
    // so an empty array still differs from a failure.
    if (bytes && !RwStreamSkip(s, RwUInt32(bytes))) return nullptr;
    return reinterpret_cast<T*>(p);
}

bool skip_rest(RwStream* stream) {
    const RwUInt32 left = _rwStreamRemaining(stream);
    return left == 0 || RwStreamSkip(stream, left);
}

// The error a failed read leaves: the reason already set, else a damaged chunk.
void fail_read() {
    // The error is fetched and then set again, so a specific reason such as E_RW_NOMEM still
    // reaches the caller, and E_RW_READ is used only when nothing was recorded.
    RwError e;
    RwErrorGet(&e);
    _rwErrorSet(e.errorCode == E_RW_NOERROR ? E_RW_READ : e.errorCode);
}

// Finds a child chunk and narrows the stream to it; kNoLimit when there is none.
RwUInt32 enter_chunk(RwStream* stream, RwUInt32 type) {
    // A missing chunk and a refused limit both return kNoLimit. Any other value is the previous
    // limit, which the caller must hand back to leave_chunk.
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, type, &length, nullptr)) return kNoLimit;
    const RwUInt32 outer = _rwStreamPushLimit(stream, length);
    if (outer == kNoLimit) _rwErrorSet(E_RW_READ);
    return outer;
}

// Closes what enter_chunk or a direct limit push opened. On success the unread bytes are skipped
// so that the stream stands at the next chunk; on failure the position is left alone, but the
// outer limit is still restored.
bool leave_chunk(RwStream* stream, RwUInt32 outer, bool ok) {
    ok = ok && skip_rest(stream);
    _rwStreamPopLimit(stream, outer);
    return ok;
}

// A struct without a version rule (clump, geometry list): its body length, or -1.
RwInt32 plain_struct(RwStream* stream) {
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &length, nullptr)) return -1;
    return RwInt32(length);
}

bool read_count(RwStream* stream, RwInt32 length, RwInt32* count) {
    // A length of -1 from plain_struct fails the first test, so callers can pass that result on
    // unchecked. The cap of 65535 also bounds the loops and the allocation that later use the
    // count.
    if (length < 4 || !RwStreamReadInt32(stream, count, 4) || *count < 0 || *count > 65535) {
        _rwErrorSet(E_RW_READ);
        return false;
    }
    // Bytes after the count are stepped over. A length of exactly 4 leaves nothing to skip and
    // counts as success whatever the skip returns.
    return RwStreamSkip(stream, RwUInt32(length) - 4) != nullptr || length == 4;
}

} // namespace

// Gives the padding needed, not the padded size: 20 yields 12. The outer remainder turns the 32 of
// an already aligned value into 0.
RwUInt32 PadSize32(RwUInt32 n) {
    return (32 - n % 32) % 32;
}

// Gives the rounded size itself, unlike PadSize32: 70 with a unit of 32 becomes 101 / 32 * 32 =
// 96. A unit of 0 returns 0 rather than dividing by it.
RwUInt32 PadToSize(RwUInt32 n, RwUInt32 unit) {
    if (unit == 0) return 0;
    return (n + unit - 1) / unit * unit;
}

RpGeometry* InPlaceGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format) {
    return _rpGeometryCreateEmpty(numVerts, numTriangles, format);
}

RwInt32 InPlaceGeometryAddMorphTargets(RpGeometry* geometry, RwInt32 count) {
    // Targets can be added only once, to a geometry that has none yet; the vertex count is put
    // back below whether or not the call succeeds.
    if (!geometry || geometry->morphTarget) return -1;
    // With no vertices the kit makes the targets without arrays; the reader places them.
    const RwInt32 verts = geometry->numVertices;
    geometry->numVertices = 0;
    const RwInt32 first = RpGeometryAddMorphTargets(geometry, count);
    geometry->numVertices = verts;
    return first;
}

// Reads one geometry: fixed head, arrays, morph targets, material list, extension. From creation
// onwards every step feeds the same ok flag, so a failure falls through to the single cleanup at
// the end, which destroys the partly built geometry.
RpGeometry* InPlaceGeometryRead(RwStream* stream) {
    const RwInt32 len = kit::find_struct(stream);
    RwUInt8 head[kGeometryStruct];
    if (len < RwInt32(kGeometryStruct) ||
        RwStreamRead(stream, head, kGeometryStruct) != kGeometryStruct) {
        // A negative length means no struct was found, and then no error is set here; otherwise
        // the struct is too short or could not be read in full.
        if (len >= 0) _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    os::ByteReader r(head, sizeof head);
    const kit::GeometryStructHead gh = kit::read_geometry_head(r);
    const RwUInt32 format = gh.format;
    const RwInt32 tris = gh.triangles, verts = gh.vertices, morphs = gh.morphTargets;
    RpGeometry* g = InPlaceGeometryCreate(verts, tris, format);
    if (!g) return nullptr;
    g->surfaceProps = gh.surfaceProps;
    // The result is the index of the first new target, which is 0 on a fresh geometry, so anything
    // else is a failure.
    bool ok = InPlaceGeometryAddMorphTargets(g, morphs) == 0;
    // The limit covers what remains of the struct after its head, so no array can run on into the
    // material list that follows.
    const RwUInt32 outer =
        ok ? _rwStreamPushLimit(stream, RwUInt32(len) - kGeometryStruct) : kNoLimit;
    ok = ok && outer != kNoLimit;
    const bool native = (format & rpGEOMETRYNATIVE) != 0;
    const RwUInt64 v = RwUInt64(verts);
    // The order of the takes is the layout of the data: colours at 4 bytes per vertex, each
    // texture coordinate set at 8, then triangles at 8 bytes each. With 100 vertices, one
    // coordinate set and 50 triangles that is 400 + 800 + 400 bytes. Moving a step would shift
    // every later pointer.
    if (ok && !native && verts > 0) {
        if (format & rpGEOMETRYPRELIT) ok = (g->preLitLum = take<RwRGBA>(stream, 4 * v)) != nullptr;
        for (RwInt32 s = 0; ok && s < g->numTexCoordSets; ++s)
            ok = (g->texCoords[s] = take<RwTexCoords>(stream, 8 * v)) != nullptr;
        if (ok && tris > 0)
            ok = (g->triangles = take<RpTriangle>(stream, 8 * RwUInt64(tris))) != nullptr;
    }
    // Each target's header is followed directly by its own positions and normals, 12 bytes per
    // vertex, so headers and arrays alternate in the stream.
    for (RwInt32 m = 0; ok && m < morphs; ++m) {
        RwUInt8 mh[kMorphHeader];
        ok = RwStreamRead(stream, mh, kMorphHeader) == kMorphHeader;
        if (!ok) break;
        os::ByteReader mr(mh, sizeof mh);
        RpMorphTarget& t = g->morphTarget[m];
        const kit::MorphTargetHead mt = kit::read_morph_target_head(mr);
        t.boundingSphere = mt.boundingSphere;
        if (mt.hasVerts) ok = (t.verts = take<RwV3d>(stream, 12 * v)) != nullptr;
        if (ok && mt.hasNormals) ok = (t.normals = take<RwV3d>(stream, 12 * v)) != nullptr;
    }
    // Skipped when no limit was pushed, because there is no earlier limit to restore.
    if (outer != kNoLimit) ok = leave_chunk(stream, outer, ok);
    if (ok) ok = _rpMaterialListStreamRead(stream, &g->matList) != nullptr;
    if (ok) {
        // The geometry's plug-ins (the skin) may leave their arrays in the buffer as well.
        const RwBool wasInPlace = stream->inPlace;
        // Set only around the extension read and then restored to its earlier value, so the
        // caller's setting survives a failure as well.
        stream->inPlace = TRUE;
        ok = kit::plugin_read_extension(kit::g_geometryRegistry, stream, g);
        stream->inPlace = wasInPlace;
    }
    // Unlocking checks every triangle against the vertices and materials and builds the meshes;
    // a native geometry has no arrays to build them from.
    if (ok && !native) ok = RpGeometryUnlock(g) != nullptr;
    if (!ok) {
        fail_read();
        RpGeometryDestroy(g);
        return nullptr;
    }
    return g;
}

RpAtomic* ClumpAtomicStreamRead(RwStream* stream, rwFrameList* frameList, RpGeometry** geometries,
                                RwInt32 numGeometries) {
    const RwInt32 len = kit::find_struct(stream);
    RwInt32 words[4] = {0, 0, 0, 0};
    // The struct holds three or four words, 12 or 16 bytes; a fourth word is read but not used.
    if (len < 12 || len > 16 || len % 4 || !RwStreamReadInt32(stream, words, RwUInt32(len))) {
        if (len >= 0) _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    const RwInt32 frame = words[0], geometry = words[1];
    // With no frames the frame index is neither checked nor used, and the same goes for the
    // geometry index when numGeometries is 0.
    const RwInt32 frames = frameList ? frameList->numFrames : 0;
    // Indices name entries of the lists, or (geometry -1) none.
    if ((frames && (frame < 0 || frame >= frames)) ||
        (numGeometries && (geometry < -1 || geometry >= numGeometries))) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    RpAtomic* a = RpAtomicCreate();
    if (!a) return nullptr;
    a->object.object.flags = RwUInt8(words[2]);
    if (frames) RpAtomicSetFrame(a, frameList->frames[frame]);
    if (numGeometries && geometry >= 0) RpAtomicSetGeometry(a, geometries[geometry], 0);
    if (!kit::plugin_read_extension(kit::g_atomicRegistry, stream, a)) {
        fail_read();
        RpAtomicDestroy(a);
        return nullptr;
    }
    return a;
}

RpClump* InPlaceClumpRead(RwStream* stream) {
    RwInt32 numAtomics = 0, numGeometries = 0;
    // The atomic count comes first in the clump's struct but is needed only after both lists have
    // been read.
    if (!read_count(stream, plain_struct(stream), &numAtomics)) {
        fail_read();
        return nullptr;
    }
    RpClump* clump = RpClumpCreate();
    if (!clump) return nullptr;
    rwFrameList frames = {nullptr, 0};
    RpGeometry** geometries = nullptr;
    RpGeometry* few[8]; // the list of a clump of few geometries, without a heap block
    // Counts the geometries really stored, so the cleanup releases exactly those even when the
    // list breaks off halfway.
    RwInt32 made = 0;
    bool ok = true;
    {
        const RwUInt32 outer = enter_chunk(stream, rwID_FRAMELIST);
        ok = outer != kNoLimit;
        if (ok) ok = leave_chunk(stream, outer, _rwFrameListStreamRead(stream, &frames) != nullptr);
        // The clump owns the frames from here on, so that a failure below destroys them.
        if (ok && frames.numFrames > 0) RpClumpSetFrame(clump, frames.frames[0]);
        // A clump without any frame is refused.
        ok = ok && frames.numFrames > 0;
    }
    if (ok) {
        const RwUInt32 outer = enter_chunk(stream, rwID_GEOMETRYLIST);
        ok = outer != kNoLimit;
        bool inner = ok && read_count(stream, plain_struct(stream), &numGeometries);
        if (inner && numGeometries) {
            geometries = numGeometries <= 8 ? few
                                            : static_cast<RpGeometry**>(RwMalloc(
                                                  sizeof(RpGeometry*) * size_t(numGeometries)));
            if (!geometries) _rwErrorSet(E_RW_NOMEM);
            inner = geometries != nullptr;
        }
        for (RwInt32 i = 0; inner && i < numGeometries; ++i) {
            const RwUInt32 g = enter_chunk(stream, rwID_GEOMETRY);
            RpGeometry* geometry = g != kNoLimit ? InPlaceGeometryRead(stream) : nullptr;
            // Stored before the chunk is closed, so a geometry whose chunk fails to close is still
            // released below.
            if (geometry) geometries[made++] = geometry;
            inner = g != kNoLimit && leave_chunk(stream, g, geometry != nullptr);
        }
        if (ok) ok = leave_chunk(stream, outer, inner);
    }
    for (RwInt32 i = 0; ok && i < numAtomics; ++i) {
        const RwUInt32 outer = enter_chunk(stream, rwID_ATOMIC);
        RpAtomic* a =
            outer != kNoLimit ? ClumpAtomicStreamRead(stream, &frames, geometries, made) : nullptr;
        // Added to the clump before the chunk is closed, so destroying the clump on a later
        // failure covers this atomic too.
        if (a) RpClumpAddAtomic(clump, a);
        ok = outer != kNoLimit && leave_chunk(stream, outer, a != nullptr);
    }
    // The atomics hold their own references.
    for (RwInt32 i = 0; i < made; ++i)
        RpGeometryDestroy(geometries[i]);
    if (geometries != few) RwFree(geometries);
    _rwFrameListDeinitialize(&frames);
    // Read last, when the frames and atomics are already attached to the clump.
    if (ok) ok = kit::plugin_read_extension(kit::g_clumpRegistry, stream, clump);
    if (!ok) {
        fail_read();
        RpClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}

RwBool InPlaceNativeTextureRead(RwStream* stream, RwTexture** texture) {
    return _InPlaceNativeTextureRead(stream, texture);
}

// Reads one native texture whose raster uses the texels, and the palette if there is one, where
// they lie in the buffer. On failure *texture is 0 and nothing created here is kept.
RwBool _InPlaceNativeTextureRead(RwStream* stream, RwTexture** texture) {
    *texture = nullptr;
    const RwInt32 len = kit::find_struct(stream);
    if (len < 0) return FALSE;
    const RwUInt32 outer = _rwStreamPushLimit(stream, RwUInt32(len));
    if (outer == kNoLimit) {
        _rwErrorSet(E_RW_READ);
        return FALSE;
    }
    // 72 + 16 bytes of head plus the 4-byte pixel size make 92 bytes, parsed below in that order.
    RwUInt8 head[kTextureHead + kRasterHead + 4];
    bool ok = RwStreamRead(stream, head, sizeof head) == sizeof head;
    os::ByteReader r(head, sizeof head);
    const RwUInt32 platform = r.le32(), filtering = r.le32();
    char name[rwTEXTUREBASENAMELENGTH], mask[rwTEXTUREBASENAMELENGTH];
    std::memcpy(name, head + 8, sizeof name);
    std::memcpy(mask, head + 8 + sizeof name, sizeof mask);
    // The names need not be terminated in the data; forcing the last byte to zero keeps at most 31
    // characters of each.
    name[sizeof name - 1] = mask[sizeof mask - 1] = 0;
    r.skip(2 * rwTEXTUREBASENAMELENGTH);
    const RwInt32 format = RwInt32(r.le32());
    const RwUInt32 flagWord = r.le32();
    const RwInt32 width = r.le16(), height = r.le16();
    const RwInt32 depth = r.u8(), mips = r.u8(), type = r.u8(), displayList = r.u8();
    const RwUInt32 size = r.le32();
    ok = ok && platform == INPLACE_TEXTURE_PLATFORM;
    // The pixels start on the next 32-byte boundary of the buffer; the padding counts in the size.
    RwUInt8* at = ok ? here(stream) : nullptr;
    const RwUInt32 pad = at ? RwUInt32((32 - reinterpret_cast<std::uintptr_t>(at) % 32) % 32) : 0;
    RwUInt8* pixels = nullptr;
    RwUInt8* palette = nullptr;
    // With the stream 20 bytes past a 32-byte boundary, pad is 12, so a size of 2060 leaves 2048
    // bytes of pixels. Testing size against pad first keeps size - pad from wrapping below zero.
    if (at && size >= pad && RwStreamSkip(stream, pad)) pixels = take<RwUInt8>(stream, size - pad);
    ok = pixels != nullptr;
    if (ok && (format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8))) {
        // The depth must be checked before it is used as a shift: 2 << 4 gives 32 bytes for 16
        // two-byte entries, 2 << 8 gives 512 bytes for 256.
        ok = depth == 4 || depth == 8;
        if (ok) ok = (palette = take<RwUInt8>(stream, 2u << depth)) != nullptr;
    }
    // Only a texture raster is made: the kit keeps a camera texture's pixels for reuse after
    // its destruction, so another type is refused before anything is created.
    ok = ok && (type & rwRASTERTYPEMASK) == rwRASTERTYPETEXTURE;
    RwRaster* raster = nullptr;
    if (ok) {
        const RwInt32 flags = (type & rwRASTERTYPEMASK) | (format & rwRASTERFORMATMASK);
        raster = RwRasterCreate(width, height, depth,
                                displayList ? flags | rwRASTERDONTALLOCATE : flags);
        ok = raster != nullptr;
    }
    // The buffer must hold every texel the graphics processor will fetch.
    if (ok) ok = size - pad >= raster->pixelBytes;
    if (ok) {
        // Whatever pixels the raster holds from its creation are released before the pointer is
        // replaced, as is its own palette below; afterwards they could no longer be reached.
        _rwRasterFreePixels(raster);
        raster->cpPixels = pixels;
        if (palette) {
            RwFree(raster->ownPalette);
            raster->ownPalette = nullptr;
            raster->palette = palette;
        }
        if (displayList) {
            raster->gcType = INPLACE_RASTER_DL_TYPE;
            if (flagWord == 1) raster->gcFlags |= 1u;
            ok = _rwDlCreateRaster(raster, mips);
            raster->cFlags &= 0x7F;
        }
    }
    if (ok) {
        // The texture cache may still hold texels from earlier contents of these addresses, so it
        // is emptied before the new texture can be drawn.
        GXInvalidateTexAll();
        RwTexture* t = RwTextureCreate(raster);
        ok = t != nullptr;
        if (!t) {
            RwRasterDestroy(raster);
            raster = nullptr;
        } else {
            // One word packs three settings: bits 0-7 the filter, 8-11 the U addressing, 12-15 the
            // V addressing. For example 0x1102 gives filter 2, U 1 and V 1.
            RwTextureSetFilterMode(t, RwTextureFilterMode(filtering & 0xFF));
            RwTextureSetAddressingU(t, RwTextureAddressMode((filtering >> 8) & 0xF));
            RwTextureSetAddressingV(t, RwTextureAddressMode((filtering >> 12) & 0xF));
            RwTextureSetName(t, name);
            RwTextureSetMaskName(t, mask);
            *texture = t;
        }
    } else if (raster) {
        RwRasterDestroy(raster);
        raster = nullptr;
    }
    ok = leave_chunk(stream, outer, ok);
    if (!ok) {
        // Closing the chunk can fail after the texture was made. Destroying the texture also
        // releases its raster, hence the either-or; a raster destroyed earlier was set to 0 so
        // that it is not destroyed twice.
        if (*texture)
            RwTextureDestroy(*texture);
        else if (raster)
            RwRasterDestroy(raster);
        *texture = nullptr;
        fail_read();
        return FALSE;
    }
    return TRUE;
}
