/*
 * Skins geometry on the CPU: each vertex is moved by a weighted sum of bone matrices before its
 * atomic is drawn. A skin hangs off a geometry as plug-in data and is checked when it is set
 * there, which also fixes the palette size that later indexing relies on. Each atomic holds a
 * hierarchy pointer, a skin type and its own skinned output. At draw time the reinstance callback
 * builds a palette from the hierarchy, skins the vertices or reuses the last result, and points
 * the instance data at it. Stream callbacks save and load both kinds of plug-in data.
 */
#include "platform/kit3d/RpSkin.h"

#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"
#include "platform/os/ByteCursor.h"
#include "platform/os/OSCache.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bits of the fourth header word in the geometry stream; they tell which optional arrays follow.
// The reader refuses a body with any other bit set.
constexpr RwUInt32 kHasBoneMap = 0x1;
constexpr RwUInt32 kHasPositions = 0x2;
constexpr RwUInt32 kHasNormals = 0x4;

// The geometry owns this skin: the destructor and RpSkinGeometrySetSkin destroy it.
struct GeometryData {
    RpSkin* skin;
};

// The hierarchy is borrowed and never freed here; skinned and lastPalette are owned by the atomic
// and freed in its destructor.
struct AtomicData {
    RpHAnimHierarchy* hierarchy;
    RwInt32 type;   // RpSkinType
    RwV3d* skinned; // positions, then normals, for skinnedVerts vertices
    // Zero whenever skinned is null, so after a failed allocation the next draw sees a mismatch
    // and tries again.
    RwUInt32 skinnedVerts;
    // What the skinned vertices were made from: another draw of the same pose (the shadow,
    // reflection and main passes of a frame) skins nothing and leaves GX's arrays as they are.
    RwMatrix* lastPalette; // lastPaletteCap entries
    // Counted in matrices. It may exceed the current skin's palette size, because the block is
    // replaced only when it is too small.
    RwInt32 lastPaletteCap;
    const RpSkin* lastSkin;
    const RwV3d* lastInP;
    const RwV3d* lastInN; // null when no normals were skinned
    // The instance data's serial at the last skinning; a different serial forces the vertices to
    // be skinned again even if the array addresses match.
    RwUInt32 lastSerial;
    RwBool lastValid;
};

// Indexed by RpSkinType. Both entries are null before engine_open and after engine_close, and
// RpSkinAtomicSetType refuses a type whose entry is null.
RxPipeline* g_pipelines[2] = {nullptr, nullptr};

RwInt32 geometry_offset() {
    return RpGeometryGetPluginOffset(rwID_SKINPLUGIN);
}
RwInt32 atomic_offset() {
    return RpAtomicGetPluginOffset(rwID_SKINPLUGIN);
}

// Plug-in data lies inside the host object, off bytes from its start, so no separate allocation is
// involved.
template <class T> T* at(void* object, RwInt32 offset) {
    return reinterpret_cast<T*>(static_cast<RwUInt8*>(object) + offset);
}
template <class T> const T* at(const void* object, RwInt32 offset) {
    return reinterpret_cast<const T*>(static_cast<const RwUInt8*>(object) + offset);
}

// Null for a null geometry or when the plug-in has no offset. It casts const away so that getters
// and setters can share it.
GeometryData* geometry_data(const RpGeometry* g) {
    const RwInt32 off = geometry_offset();
    return g && off >= 0 ? at<GeometryData>(const_cast<RpGeometry*>(g), off) : nullptr;
}
AtomicData* atomic_data(const RpAtomic* a) {
    const RwInt32 off = atomic_offset();
    return a && off >= 0 ? at<AtomicData>(const_cast<RpAtomic*>(a), off) : nullptr;
}

// --- Plug-in callbacks ---

void* geometry_ctor(void* g, RwInt32 off, RwInt32) {
    at<GeometryData>(g, off)->skin = nullptr;
    return g;
}
void* geometry_dtor(void* g, RwInt32 off, RwInt32) {
    GeometryData* d = at<GeometryData>(g, off);
    if (d->skin) RpSkinDestroy(d->skin);
    d->skin = nullptr;
    return g;
}

void* atomic_ctor(void* a, RwInt32 off, RwInt32) {
    *at<AtomicData>(a, off) = AtomicData{};
    // Value-initialisation leaves the type at 0, so the "no skin type" value has to be set
    // separately.
    at<AtomicData>(a, off)->type = rpSKINTYPENA;
    return a;
}
void* atomic_dtor(void* a, RwInt32 off, RwInt32) {
    AtomicData* d = at<AtomicData>(a, off);
    RwFree(d->skinned);
    RwFree(d->lastPalette);
    *d = AtomicData{};
    d->type = rpSKINTYPENA;
    return a;
}
// Takes only the hierarchy and the type. The skinned and lastPalette pointers stay the
// destination's own; copying them would make two destructors free the same blocks.
void* atomic_copy(void* dst, const void* src, RwInt32 off, RwInt32) {
    const AtomicData* s = at<AtomicData>(src, off);
    AtomicData* d = at<AtomicData>(dst, off);
    d->hierarchy = s->hierarchy;
    d->type = s->type;
    return dst;
}

void* engine_open(void* instance, RwInt32, RwInt32) {
    for (int t = 0; t < 2; ++t) {
        RxPipelineNode* n = nullptr;
        RxPipeline* p = kit::all_in_one_pipeline(
            t == rpSKINTYPEMATFX ? _rpGCMatFXRenderCallback : _rxGCDefaultRenderCallback, &n);
        if (!p) return nullptr;
        // The callback replaces the position and normal pointers for each draw, so the node is
        // told not to instance those two.
        RxGameCubeAllInOneSetReinstanceCallBack(n, _rpSkinAtomicReinstanceCallBack);
        RxGameCubeAllInOneSetNoInstanceFlags(n, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS);
        g_pipelines[t] = p;
    }
    return instance;
}
void* engine_close(void* instance, RwInt32, RwInt32) {
    for (RxPipeline*& p : g_pipelines) {
        RxPipelineDestroy(p);
        p = nullptr;
    }
    return instance;
}

// --- Checks ---

// The checks below test four lanes at once and run without early exits.
using Lanes = RwInt32 __attribute__((vector_size(16)));
constexpr RwInt32 kExponent = 0x7F800000; // all ones: an infinity or NaN

// Copying bytes lets p have any alignment, which the vertex records need: they may lie directly in
// a stream's memory.
Lanes load_lanes(const void* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool any_lane(Lanes v) {
    return (v[0] | v[1] | v[2] | v[3]) != 0;
}

// Whether the floats of the matrices' rows (not their flags or pads) are all finite.
bool matrices_finite(const RwMatrix* m, RwUInt32 count) {
    // The fourth lane's mask is 0, so flags and pads can never equal kExponent. For the others,
    // 1.0f is 0x3F800000 and masks to 0x3F800000, which passes; an infinity is 0x7F800000 and is
    // caught.
    const Lanes row = {kExponent, kExponent, kExponent, 0};
    Lanes bad = {0, 0, 0, 0};
    for (RwUInt32 i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const RwUInt8*>(&m[i]);
        for (int r = 0; r < 4; ++r)
            bad |= (load_lanes(p + 16 * r) & row) == kExponent;
    }
    return !any_lane(bad);
}

// The position of each node's matrix (-1: none), and the palette size; false for a map that
// names a node twice or beyond the limit.
bool node_slots(const RpSkin* s, RwInt16* slot, RwInt32* paletteSize) {
    for (RwUInt32 i = 0; i < rpSKINMAXBONES; ++i)
        slot[i] = -1;
    RwInt32 size = 0;
    for (RwUInt32 p = 0; p < s->numBones; ++p) {
        const RwUInt32 node = s->boneMap ? s->boneMap[p] : p;
        // The limit is tested first because node then indexes slot. A filled slot means the map
        // has already named this node.
        if (node >= rpSKINMAXBONES || slot[node] >= 0) return false;
        slot[node] = RwInt16(p);
        // The palette is indexed by node, so it must reach the highest one. A map of {0, 3} gives
        // size 4 with two bones, and slots 1 and 2 stay -1.
        if (RwInt32(node) + 1 > size) size = RwInt32(node) + 1;
    }
    *paletteSize = size;
    return true;
}

// Every weighted index names a bone of the skin; weights are finite. A vertex's four weights
// are one set of lanes, its four index bytes the other.
bool vertices_fit(const RpSkin* s, const RwInt16* slot, RwInt32 paletteSize) {
    if (!s->numVertices) return true;
    if (!s->vertexBoneIndices || !s->vertexBoneWeights) return false;
    static_assert(sizeof(RwMatrixWeights) == sizeof(Lanes));
    static_assert(std::endian::native == std::endian::little);
    const auto* indices = reinterpret_cast<const RwUInt8*>(s->vertexBoneIndices);
    const auto* weights = reinterpret_cast<const RwUInt8*>(s->vertexBoneWeights);
    const RwUInt32 n = s->numVertices;
    Lanes bad = {0, 0, 0, 0};
    // Distinct nodes below paletteSize, as many of them as paletteSize, leave no gaps, so a plain
    // range test will do. This branch must not read slot: skin_fits leaves it unset when there is
    // no map.
    if (paletteSize == RwInt32(s->numBones)) {
        // The skin's nodes are exactly 0 .. numBones - 1.
        const RwUInt32 limit = s->numBones;
        RwUInt32 v = 0;
#if defined(__SSE2__)
        // Four vertices a round: sixteen weights, their sixteen index bytes.
        if (limit < 256) {
            // Doubling a weight drops its sign: 0 is an unweighted slot, a top byte of all
            // ones an infinity or NaN.
            const __m128i zero = _mm_setzero_si128();
            const __m128i ones = _mm_set1_epi8(char(0xFF));
            // skin_fits has already refused numBones of 0, so limit - 1 cannot wrap. With 20 bones
            // last is 19: byte 19 passes, while byte 20 makes the maximum 20 and fails.
            const __m128i last = _mm_set1_epi8(char(limit - 1));
            __m128i fits = ones, top = zero;
            for (; v + 4 <= n; v += 4) {
                const __m128i ix =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + 4 * v));
                // Bytes up to the last bone: max(b, last) is last.
                const __m128i named = _mm_cmpeq_epi8(_mm_max_epu8(ix, last), last);
                __m128i unweighted[4];
                for (int k = 0; k < 4; ++k) {
                    const __m128i w = _mm_slli_epi32(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 16 * (v + k))),
                        1);
                    // An infinity, 0x7F800000, doubles to 0xFF000000 and matches in its top byte,
                    // while 1.0f doubles to 0x7F000000 and does not. Lower mantissa bytes of a
                    // finite weight can also match; the mask after the loop discards those.
                    top = _mm_or_si128(top, _mm_cmpeq_epi8(w, ones));
                    unweighted[k] = _mm_cmpeq_epi32(w, zero);
                }
                // One byte per weight, in the order of the index bytes.
                const __m128i u8 = _mm_packs_epi16(_mm_packs_epi32(unweighted[0], unweighted[1]),
                                                   _mm_packs_epi32(unweighted[2], unweighted[3]));
                // The packs saturate, so lane masks of -1 and 0 survive as bytes of -1 and 0. Each
                // index byte passes if its weight is zero or it names a bone; one failure clears
                // its byte in fits for good.
                fits = _mm_and_si128(fits, _mm_or_si128(u8, named));
            }
            const __m128i nonFinite = _mm_and_si128(top, _mm_set1_epi32(RwInt32(0xFF000000)));
            if (_mm_movemask_epi8(fits) != 0xFFFF ||
                _mm_movemask_epi8(_mm_cmpeq_epi8(nonFinite, zero)) != 0xFFFF)
                return false;
        }
#endif
        // Takes the up to three vertices left over from the rounds of four, or all of them when
        // those rounds did not run.
        for (; v < n; ++v) {
            const Lanes w = load_lanes(weights + 16 * v);
            const RwUInt8* b = indices + 4 * v;
            const Lanes node = {b[0], b[1], b[2], b[3]};
            bad |= ((w & kExponent) == kExponent) | (((w << 1) != 0) & (node >= RwInt32(limit)));
        }
    } else {
        // The map has gaps, so a range test is not enough. Each entry is a ready lane mask, -1 for
        // a node without a matrix. It is indexed straight by an index byte, so the table must
        // cover 0 to 255.
        RwInt32 unknown[rpSKINMAXBONES];
        for (RwUInt32 i = 0; i < rpSKINMAXBONES; ++i)
            unknown[i] = slot[i] < 0 ? -1 : 0;
        for (RwUInt32 v = 0; v < n; ++v) {
            const Lanes w = load_lanes(weights + 16 * v);
            const RwUInt8* b = indices + 4 * v;
            const Lanes unnamed = {unknown[b[0]], unknown[b[1]], unknown[b[2]], unknown[b[3]]};
            bad |= ((w & kExponent) == kExponent) | (((w << 1) != 0) & unnamed);
        }
    }
    return !any_lane(bad);
}

// The order of the tests matters: the bone count is bounded before node_slots and matrices_finite
// loop over it, and node_slots fills slot and size before vertices_fit uses them.
bool skin_fits(RpSkin* s, const RpGeometry* g) {
    // Without a map matrix p is node p: the nodes are 0 .. numBones - 1 and no slot is needed.
    RwInt16 slot[rpSKINMAXBONES];
    RwInt32 size = RwInt32(s->numBones);
    if (s->numBones < 1 || s->numBones > rpSKINMAXBONES || !s->skinToBoneMatrices ||
        s->numVertices != RwUInt32(g->numVertices) || (s->boneMap && !node_slots(s, slot, &size)) ||
        !vertices_fit(s, slot, size) || !matrices_finite(s->skinToBoneMatrices, s->numBones))
        return false;
    // Written only after every check has passed. A positive paletteSize is what skin_build_palette
    // takes as leave to use the skin.
    s->paletteSize = size;
    return true;
}

// Determinant of the three rotation rows, without the translation. A negative result means the
// matrix mirrors.
RwReal det3(const RwMatrix& m) {
    return m.right.x * (m.up.y * m.at.z - m.up.z * m.at.y) -
           m.right.y * (m.up.x * m.at.z - m.up.z * m.at.x) +
           m.right.z * (m.up.x * m.at.y - m.up.y * m.at.x);
}

// --- Streams ---

RwUInt32 stream_flags(const RpSkin* s) {
    return (s->boneMap ? kHasBoneMap : 0) | (s->vertexPositions ? kHasPositions : 0) |
           (s->vertexNormals ? kHasNormals : 0);
}

// Bytes of a whole geometry body: a 16-byte header, 52 per bone (twelve floats and the flags), 4
// per bone for a map, 20 per vertex (four index bytes and four weights), and 12 per vertex for
// positions and for normals. Two mapped bones and 10 vertices without either give 16 + 104 + 8 +
// 200 = 328.
size_t body_size(RwUInt32 bones, RwUInt32 verts, RwUInt32 flags) {
    return 16 + 52 * size_t(bones) + ((flags & kHasBoneMap) ? 4 * size_t(bones) : 0) +
           20 * size_t(verts) + ((flags & kHasPositions) ? 12 * size_t(verts) : 0) +
           ((flags & kHasNormals) ? 12 * size_t(verts) : 0);
}

RwInt32 geometry_stream_size(const void* g, RwInt32 off, RwInt32) {
    const RpSkin* s = at<GeometryData>(g, off)->skin;
    return s ? RwInt32(body_size(s->numBones, s->numVertices, stream_flags(s))) : 0;
}

// Builds the whole body in a buffer first, so a failure while encoding leaves the stream
// untouched. It refuses a geometry without a skin and a length that differs from
// geometry_stream_size.
RwStream* geometry_stream_write(RwStream* stream, RwInt32 length, const void* g, RwInt32 off,
                                RwInt32 size) {
    const RpSkin* s = at<GeometryData>(g, off)->skin;
    if (!s || length != geometry_stream_size(g, off, size)) return nullptr;
    auto* buf = static_cast<RwUInt8*>(RwMalloc(size_t(length)));
    if (!buf) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    os::ByteWriter w(buf, size_t(length));
    const RwUInt32 flags = stream_flags(s);
    w.le32(rwKITPLUGINSTREAMVERSION);
    w.le32(s->numBones);
    w.le32(s->numVertices);
    w.le32(flags);
    for (RwUInt32 p = 0; p < s->numBones; ++p) {
        const RwMatrix& m = s->skinToBoneMatrices[p];
        // Only three floats of each row are written and the flags follow the fourth row, giving
        // the 52-byte record that geometry_stream_read unpacks.
        for (const RwV3d* r : {&m.right, &m.up, &m.at, &m.pos}) {
            w.lef32(r->x);
            w.lef32(r->y);
            w.lef32(r->z);
        }
        w.le32(m.flags);
    }
    if (flags & kHasBoneMap)
        for (RwUInt32 p = 0; p < s->numBones; ++p)
            w.le32(s->boneMap[p]);
    for (RwUInt32 v = 0; v < s->numVertices; ++v)
        w.le32(s->vertexBoneIndices[v]);
    for (RwUInt32 v = 0; v < s->numVertices; ++v) {
        const RwMatrixWeights& x = s->vertexBoneWeights[v];
        w.lef32(x.w0);
        w.lef32(x.w1);
        w.lef32(x.w2);
        w.lef32(x.w3);
    }
    // Positions come before normals. An absent array is null here and its inner loop ends at once.
    for (const RwV3d* a : {(flags & kHasPositions) ? s->vertexPositions : nullptr,
                           (flags & kHasNormals) ? s->vertexNormals : nullptr})
        for (RwUInt32 v = 0; a && v < s->numVertices; ++v) {
            w.lef32(a[v].x);
            w.lef32(a[v].y);
            w.lef32(a[v].z);
        }
    RwStream* out = w.ok() && w.pos() == size_t(length)
                        ? RwStreamWrite(stream, buf, RwUInt32(length))
                        : nullptr;
    RwFree(buf);
    return out;
}

RwStream* refuse() {
    _rwErrorSet(E_RW_READ);
    return nullptr;
}

// The bone block of numBones matrices (and map), uninitialised; the skin owns it.
RwMatrix* bone_block(RpSkin* skin, RwUInt32 numBones, bool withBoneMap) {
    // Each bone takes 68 bytes, a 64-byte matrix and a 4-byte map entry, reserved even without a
    // map. The extra 15 bytes leave room to round up to 16: a block at 0x1008 puts its matrices at
    // 0x1010.
    void* block = RwMalloc(size_t(numBones) * 68 + 15);
    if (!block) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    // The old block goes only once the new one exists, so running out of memory leaves the skin's
    // bones as they were.
    RwFree(skin->boneBlock);
    skin->boneBlock = block;
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(block);
    skin->skinToBoneMatrices = reinterpret_cast<RwMatrix*>((base + 15) & ~std::uintptr_t(15));
    skin->boneMap =
        withBoneMap ? reinterpret_cast<RwUInt32*>(skin->skinToBoneMatrices + numBones) : nullptr;
    skin->numBones = numBones;
    return skin->skinToBoneMatrices;
}

// A cleared skin record with numBones uninitialised matrices (and map) in the record's own
// block, so one allocation; boneBlock stays 0 and RpSkinDestroy frees the record with them.
RpSkin* skin_with_bones(RwUInt32 numBones, bool withBoneMap) {
    // The record's size is rounded up to 16 and the matrices start at the next aligned address
    // after it. A later bone_block call gives such a skin a separate block; the space here stays
    // until the record is freed.
    constexpr size_t head = (sizeof(RpSkin) + 15) & ~size_t(15);
    void* block = RwMalloc(head + size_t(numBones) * 68 + 15);
    if (!block) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    auto* skin = new (block) RpSkin{};
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(block) + head;
    skin->skinToBoneMatrices = reinterpret_cast<RwMatrix*>((base + 15) & ~std::uintptr_t(15));
    skin->boneMap =
        withBoneMap ? reinterpret_cast<RwUInt32*>(skin->skinToBoneMatrices + numBones) : nullptr;
    skin->numBones = numBones;
    return skin;
}

// The body's records are the kit's own on a little-endian host: the per-vertex arrays are
// taken as they lie (in place, or one copy each).
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(RwV3d) == 12 && sizeof(RwMatrixWeights) == 16);

// Checks the header, finds or copies the body, unpacks the bones into a new skin and hands it to
// RpSkinGeometrySetSkin, which checks the contents. On failure the new skin is destroyed and the
// geometry keeps what it had.
RwStream* geometry_stream_read(RwStream* stream, RwInt32 length, void* object, RwInt32, RwInt32) {
    auto* g = static_cast<RpGeometry*>(object);
    RwUInt8 head[16];
    if (length < 16 || RwStreamRead(stream, head, 16) != 16) return refuse();
    os::ByteReader r(head, 16);
    const RwUInt32 version = r.le32(), bones = r.le32(), verts = r.le32(), flags = r.le32();
    // The counts are bounded before body_size uses them. Its exact match with length then
    // guarantees that every array offset worked out below stays inside the body.
    if (version != rwKITPLUGINSTREAMVERSION || bones < 1 || bones > rpSKINMAXBONES ||
        verts != RwUInt32(g->numVertices) ||
        (flags & ~RwUInt32(kHasBoneMap | kHasPositions | kHasNormals)) ||
        size_t(length) != body_size(bones, verts, flags))
        return refuse();
    const RwUInt32 rest = RwUInt32(length) - 16;
    // From a stream whose block outlives the geometry the vertex arrays stay where they lie,
    // when aligned for their records; otherwise the body is copied.
    const RwUInt8* body = nullptr;
    RwUInt8* copy = nullptr;
    if (stream->type == rwSTREAMMEMORY && stream->inPlace) {
        // The address has to be taken before the skip, which moves the stream's position past the
        // body.
        const RwUInt8* at = stream->Type.memory.memBlock + stream->Type.memory.position;
        if (reinterpret_cast<std::uintptr_t>(at) % alignof(RwMatrixWeights) == 0) {
            if (!RwStreamSkip(stream, rest)) return refuse();
            body = at;
        }
    }
    if (!body) {
        copy = kit::read_body(stream, rest);
        if (!copy) return nullptr;
        body = copy;
    }
    RpSkin* s = skin_with_bones(bones, (flags & kHasBoneMap) != 0);
    bool ok = s != nullptr;
    const size_t v = verts;
    if (ok) {
        RwMatrix* m = s->skinToBoneMatrices;
        const RwUInt8* p = body;
#if defined(__SSE2__)
        // A record is the four rows' floats, then the flags: each row is one unaligned load
        // (the last one ends with the flags), its fourth lane cleared or given the flags.
        const __m128i xyz = _mm_set_epi32(0, -1, -1, -1);
        for (RwUInt32 b = 0; b < bones; ++b, p += 52) {
            // Loads at 0, 12, 24 and 36 each take 16 bytes. The last ends at byte 52, exactly the
            // end of the record, so the final bone does not read beyond its own data.
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
            const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24));
            const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 36));
            auto* out = reinterpret_cast<__m128i*>(&m[b]);
            // The first three rows carry the next row's x in their fourth lane, which the mask
            // clears; the flags from the last load go into the first row's. These stores need
            // 16-byte alignment, which skin_with_bones provides.
            _mm_store_si128(out, _mm_or_si128(_mm_and_si128(r0, xyz), _mm_andnot_si128(xyz, r3)));
            _mm_store_si128(out + 1, _mm_and_si128(r1, xyz));
            _mm_store_si128(out + 2, _mm_and_si128(r2, xyz));
            _mm_store_si128(out + 3, _mm_and_si128(r3, xyz));
        }
#else
        for (RwUInt32 b = 0; b < bones; ++b, p += 52) {
            std::memcpy(&m[b].right, p, 12);
            std::memcpy(&m[b].up, p + 12, 12);
            std::memcpy(&m[b].at, p + 24, 12);
            std::memcpy(&m[b].pos, p + 36, 12);
            std::memcpy(&m[b].flags, p + 48, 4);
            m[b].pad1 = m[b].pad2 = m[b].pad3 = 0;
        }
#endif
        if (flags & kHasBoneMap) {
            std::memcpy(s->boneMap, p, 4 * size_t(bones));
            p += 4 * size_t(bones);
        }
        // Indices take 4 bytes per vertex and weights 16. With 10 vertices the weights start at p
        // + 40, positions at p + 200 and normals at p + 320, or at p + 200 if there are no
        // positions.
        const RwUInt8* pos = p + 20 * v;
        const RwUInt8* nrm = (flags & kHasPositions) ? pos + 12 * v : pos;
        s->numVertices = verts;
        if (v && copy) {
            // The copy's arrays go into one block of the skin's; the body copy goes.
            const size_t bytes = size_t(body + rest - p);
            // Only the vertex part is kept, since the bones already have their own storage. When
            // the body is used in place this step is skipped and vertexBlock stays null, so
            // RpSkinDestroy does not free the stream's memory.
            s->vertexBlock = RwMalloc(bytes);
            ok = s->vertexBlock != nullptr;
            if (!ok) _rwErrorSet(E_RW_NOMEM);
            if (ok) {
                std::memcpy(s->vertexBlock, p, bytes);
                const RwUInt8* const block = static_cast<const RwUInt8*>(s->vertexBlock);
                // Both offsets are relative to the old p, so p itself must be moved last.
                pos = block + (pos - p);
                nrm = block + (nrm - p);
                p = block;
            }
        }
        if (ok && v) {
            s->vertexBoneIndices = reinterpret_cast<const RwUInt32*>(p);
            s->vertexBoneWeights = reinterpret_cast<const RwMatrixWeights*>(p + 4 * v);
            s->vertexPositions =
                (flags & kHasPositions) ? reinterpret_cast<const RwV3d*>(pos) : nullptr;
            s->vertexNormals =
                (flags & kHasNormals) ? reinterpret_cast<const RwV3d*>(nrm) : nullptr;
        }
    }
    RwFree(copy);
    // On success the geometry owns the skin. On refusal it is still held here and must be
    // destroyed below.
    if (ok && !RpSkinGeometrySetSkin(g, s)) ok = false;
    if (!ok) {
        if (s) RpSkinDestroy(s);
        return nullptr;
    }
    return stream;
}

// Eight bytes hold the version and the type; an atomic without a skin type has nothing to save.
// The hierarchy is not part of the data and has to be set again after loading.
RwInt32 atomic_stream_size(const void* a, RwInt32 off, RwInt32) {
    return at<AtomicData>(a, off)->type == rpSKINTYPENA ? 0 : 8;
}

RwStream* atomic_stream_write(RwStream* stream, RwInt32 length, const void* a, RwInt32 off,
                              RwInt32) {
    if (length != 8) return nullptr;
    const RwInt32 words[2] = {RwInt32(rwKITPLUGINSTREAMVERSION), at<AtomicData>(a, off)->type};
    return RwStreamWriteInt32(stream, words, 8);
}

RwStream* atomic_stream_read(RwStream* stream, RwInt32 length, void* a, RwInt32, RwInt32) {
    RwInt32 words[2];
    if (length != 8 || !RwStreamReadInt32(stream, words, 8) ||
        RwUInt32(words[0]) != rwKITPLUGINSTREAMVERSION ||
        (words[1] != rpSKINTYPEGENERIC && words[1] != rpSKINTYPEMATFX))
        return refuse();
    // Going through the setter also gives the atomic the pipeline that belongs to the type.
    RpSkinAtomicSetType(static_cast<RpAtomic*>(a), RpSkinType(words[1]));
    return stream;
}

} // namespace

// Registers the engine callbacks, then the geometry data, then the atomic data, and stops with
// FALSE at the first failure. Each stream registration must return the offset its plug-in was
// given.
RwBool RpSkinPluginAttach() {
    if (RwEngineRegisterPlugin(0, rwID_SKINPLUGIN, engine_open, engine_close) < 0) return FALSE;
    const RwInt32 g = RpGeometryRegisterPlugin(sizeof(GeometryData), rwID_SKINPLUGIN, geometry_ctor,
                                               geometry_dtor, nullptr);
    if (g < 0 || RpGeometryRegisterPluginStream(rwID_SKINPLUGIN, geometry_stream_read,
                                                geometry_stream_write, geometry_stream_size) != g)
        return FALSE;
    const RwInt32 a = RpAtomicRegisterPlugin(sizeof(AtomicData), rwID_SKINPLUGIN, atomic_ctor,
                                             atomic_dtor, atomic_copy);
    return a >= 0 && RpAtomicRegisterPluginStream(rwID_SKINPLUGIN, atomic_stream_read,
                                                  atomic_stream_write, atomic_stream_size) == a;
}

// The record is zeroed, so its block pointers are null and RpSkinDestroy can take a skin that was
// only partly built.
RpSkin* _rpSkinPoolAlloc() {
    auto* s = static_cast<RpSkin*>(RwCalloc(1, sizeof(RpSkin)));
    if (!s) _rwErrorSet(E_RW_NOMEM);
    return s;
}

RwMatrix* _rpSkinAllocateBones(RpSkin* skin, RwUInt32 numBones, RwBool withBoneMap) {
    if (!skin || numBones < 1 || numBones > rpSKINMAXBONES) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    if (!bone_block(skin, numBones, withBoneMap != FALSE)) return nullptr;
    static const RwMatrix identity = [] {
        RwMatrix m{};
        RwMatrixSetIdentity(&m);
        return m;
    }();
    for (RwUInt32 p = 0; p < numBones; ++p)
        skin->skinToBoneMatrices[p] = identity;
    // A zeroed map names node 0 for every bone. With more than one bone node_slots refuses that as
    // a duplicate, so the caller must fill the map before the skin is set on a geometry.
    if (skin->boneMap) std::memset(skin->boneMap, 0, 4 * size_t(numBones));
    return skin->skinToBoneMatrices;
}

// With copy set, the arrays go into one block owned by the skin. Without it the skin keeps the
// caller's pointers, which must then outlive it. On failure the skin's former vertex data is
// unchanged.
RpSkin* _rpSkinSetVertexData(RpSkin* skin, RwUInt32 numVertices, const RwUInt32* indices,
                             const RwMatrixWeights* weights, const RwV3d* positions,
                             const RwV3d* normals, RwBool copy) {
    if (!skin || numVertices > 65535 || (numVertices && (!indices || !weights))) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    void* block = nullptr;
    if (copy && numVertices) {
        const size_t v = numVertices;
        const size_t bytes = 20 * v + (positions ? 12 * v : 0) + (normals ? 12 * v : 0);
        block = RwMalloc(bytes);
        if (!block) {
            _rwErrorSet(E_RW_NOMEM);
            return nullptr;
        }
        auto* idx = static_cast<RwUInt32*>(block);
        auto* wts = reinterpret_cast<RwMatrixWeights*>(idx + v);
        auto* pos = reinterpret_cast<RwV3d*>(wts + v);
        // Normals directly follow the weights when there are no positions, the same packing as in
        // the stream body.
        auto* nrm = positions ? pos + v : pos;
        std::memcpy(idx, indices, 4 * v);
        std::memcpy(wts, weights, 16 * v);
        if (positions) std::memcpy(pos, positions, 12 * v);
        if (normals) std::memcpy(nrm, normals, 12 * v);
        indices = idx;
        weights = wts;
        positions = positions ? pos : nullptr;
        normals = normals ? nrm : nullptr;
    }
    // This comes after the copying, so with copy set the sources may lie in the skin's old block.
    RwFree(skin->vertexBlock);
    skin->vertexBlock = block;
    skin->numVertices = numVertices;
    skin->vertexBoneIndices = numVertices ? indices : nullptr;
    skin->vertexBoneWeights = numVertices ? weights : nullptr;
    skin->vertexPositions = numVertices ? positions : nullptr;
    skin->vertexNormals = numVertices ? normals : nullptr;
    // Marks the new data as unchecked: skin_build_palette refuses a size of 0, and only skin_fits
    // sets another.
    skin->paletteSize = 0;
    return skin;
}

// Gives the skin an uninitialised block and returns writable pointers into it. The caller must
// fill the arrays before setting the skin on a geometry, because the check reads them. Arrays that
// were not asked for, and all arrays at zero vertices, come back null.
RwBool _rpSkinAllocateVertexData(RpSkin* skin, RwUInt32 numVertices, RwBool withPositions,
                                 RwBool withNormals, RpSkinVertexArrays* out) {
    if (!skin || !out || numVertices > 65535) {
        _rwErrorSet(E_RW_BADPARAM);
        return FALSE;
    }
    const size_t v = numVertices;
    void* block = nullptr;
    if (v) {
        block = RwMalloc(20 * v + (withPositions ? 12 * v : 0) + (withNormals ? 12 * v : 0));
        if (!block) {
            _rwErrorSet(E_RW_NOMEM);
            return FALSE;
        }
    }
    auto* idx = static_cast<RwUInt32*>(block);
    auto* wts = v ? reinterpret_cast<RwMatrixWeights*>(idx + v) : nullptr;
    auto* pos = v && withPositions ? reinterpret_cast<RwV3d*>(wts + v) : nullptr;
    auto* nrm = v && withNormals ? (pos ? pos + v : reinterpret_cast<RwV3d*>(wts + v)) : nullptr;
    RwFree(skin->vertexBlock);
    skin->vertexBlock = block;
    skin->numVertices = numVertices;
    skin->vertexBoneIndices = idx;
    skin->vertexBoneWeights = wts;
    skin->vertexPositions = pos;
    skin->vertexNormals = nrm;
    skin->paletteSize = 0;
    *out = {idx, wts, pos, nrm};
    return TRUE;
}

// Copies everything it is given, so the caller's arrays can go afterwards. Null matrices leave
// every bone at identity. The bone count is checked in _rpSkinAllocateBones, before it sizes the
// copy below.
RpSkin* RpSkinCreate(RwUInt32 numVertices, RwUInt32 numBones, const RwMatrixWeights* vertexWeights,
                     const RwUInt32* vertexIndices, const RwMatrix* skinToBoneMatrices) {
    RpSkin* s = _rpSkinPoolAlloc();
    if (!s) return nullptr;
    if (!_rpSkinAllocateBones(s, numBones, FALSE) ||
        !_rpSkinSetVertexData(s, numVertices, vertexIndices, vertexWeights, nullptr, nullptr,
                              TRUE)) {
        RpSkinDestroy(s);
        return nullptr;
    }
    if (skinToBoneMatrices)
        std::memcpy(s->skinToBoneMatrices, skinToBoneMatrices, sizeof(RwMatrix) * numBones);
    return s;
}

// Frees the record and the blocks it owns. It does not detach the skin: once a geometry holds it,
// remove it by setting a null skin there, or the geometry keeps a dangling pointer.
RwBool RpSkinDestroy(RpSkin* skin) {
    if (!skin) return FALSE;
    RwFree(skin->boneBlock);
    RwFree(skin->vertexBlock);
    RwFree(skin);
    return TRUE;
}

// On success the geometry takes ownership and the previous skin is destroyed; null just removes
// it. On failure the old skin stays and the caller still owns the new one.
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin) {
    GeometryData* d = geometry_data(geometry);
    if (!d) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    // Without this, setting the same skin again would destroy it and then store the freed pointer.
    if (skin == d->skin) return geometry;
    if (skin && !skin_fits(skin, geometry)) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    if (d->skin) RpSkinDestroy(d->skin);
    d->skin = skin;
    return geometry;
}

RpSkin* RpSkinGeometryGetSkin(const RpGeometry* geometry) {
    GeometryData* d = geometry_data(geometry);
    return d ? d->skin : nullptr;
}

RwUInt32 RpSkinGetNumBones(const RpSkin* skin) {
    return skin ? skin->numBones : 0;
}
const RwMatrix* RpSkinGetSkinToBoneMatrices(const RpSkin* skin) {
    return skin ? skin->skinToBoneMatrices : nullptr;
}
// Null also for a skin without a map, where matrix p belongs to node p.
const RwUInt32* RpSkinGetBoneMap(const RpSkin* skin) {
    return skin ? skin->boneMap : nullptr;
}
const RwUInt32* RpSkinGetVertexBoneIndices(const RpSkin* skin) {
    return skin ? skin->vertexBoneIndices : nullptr;
}
const RwMatrixWeights* RpSkinGetVertexBoneWeights(const RpSkin* skin) {
    return skin ? skin->vertexBoneWeights : nullptr;
}

// The atomic only borrows the hierarchy, so it must stay alive while atomics that point to it are
// drawn. Null is allowed and draws the bind pose.
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy) {
    AtomicData* d = atomic_data(atomic);
    if (!d) return nullptr;
    d->hierarchy = hierarchy;
    return atomic;
}

RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic) {
    AtomicData* d = atomic_data(atomic);
    return d ? d->hierarchy : nullptr;
}

RpAtomic* RpSkinAtomicSetType(RpAtomic* atomic, RpSkinType type) {
    AtomicData* d = atomic_data(atomic);
    // The type is tested before it indexes g_pipelines.
    if (!d || (type != rpSKINTYPEGENERIC && type != rpSKINTYPEMATFX) || !g_pipelines[type]) {
        _rwErrorSet(E_RW_BADPARAM);
        return nullptr;
    }
    d->type = type;
    RpAtomicSetPipeline(atomic, g_pipelines[type]);
    return atomic;
}

RpSkinType RpSkinAtomicGetType(const RpAtomic* atomic) {
    AtomicData* d = atomic_data(atomic);
    return d ? RpSkinType(d->type) : rpSKINTYPENA;
}

namespace kit {

// Fills palette by node number, not by position in the skin; the caller provides room for
// paletteSize entries. False means there is no usable pose: no hierarchy or matrix array, an
// unchecked skin, or fewer nodes than the skin needs.
bool skin_build_palette(const RpSkin* s, const RpHAnimHierarchy* h, RwMatrix* palette) {
    if (!h || !h->pMatrixArray || s->paletteSize <= 0 || h->numNodes < s->paletteSize) return false;
    for (RwInt32 n = 0; n < s->paletteSize; ++n)
        std::memset(&palette[n], 0, sizeof(RwMatrix));
    for (RwUInt32 p = 0; p < s->numBones; ++p) {
        const RwUInt32 node = s->boneMap ? s->boneMap[p] : p;
        // Skin space goes to bone space first, then through the node's current matrix. With a map
        // of {0, 3}, matrix 1 fills palette[3].
        RwMatrixMultiply(&palette[node], &s->skinToBoneMatrices[p], &h->pMatrixArray[node]);
    }
    return true;
}

// Writes numVertices entries to outP, and to outN when inN is given. Weights are used as they are,
// not rescaled to add up to 1.
void skin_vertices(const RpSkin* s, const RwMatrix* palette, const RwV3d* inP, const RwV3d* inN,
                   RwV3d* outP, RwV3d* outN) {
    const RwUInt32 limit = RwUInt32(s->paletteSize);
    const RwUInt32 nv = s->numVertices;
    for (RwUInt32 v = 0; v < nv; ++v) {
        const RwMatrixWeights& wt = s->vertexBoneWeights[v];
        const RwReal w[4] = {wt.w0, wt.w1, wt.w2, wt.w3};
        const RwUInt32 idx = s->vertexBoneIndices[v];
        // The weighted sum of the bones' matrices, then one transform.
        RwReal m[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            // The lowest byte goes with w0: an index word of 0x00030201 gives bones 1, 2, 3 and 0.
            // Slots of zero weight may carry any byte, since vertices_fit does not check them, so
            // they are skipped before the palette is read.
            const RwUInt32 b = (idx >> (8 * k)) & 0xFF;
            if (w[k] == 0 || b >= limit) continue;
            const RwMatrix& p = palette[b];
            const RwReal x = w[k];
            m[0] += x * p.right.x, m[1] += x * p.right.y, m[2] += x * p.right.z;
            m[3] += x * p.up.x, m[4] += x * p.up.y, m[5] += x * p.up.z;
            m[6] += x * p.at.x, m[7] += x * p.at.y, m[8] += x * p.at.z;
            m[9] += x * p.pos.x, m[10] += x * p.pos.y, m[11] += x * p.pos.z;
        }
        const RwV3d q = inP[v];
        // The point is a row vector, with the translation in m[9] to m[11]. Two unrotated bones
        // moved by 2 and 4 along x, each weighted 0.5, give m[9] = 3, so the vertex moves by 3.
        outP[v] = {q.x * m[0] + q.y * m[3] + q.z * m[6] + m[9],
                   q.x * m[1] + q.y * m[4] + q.z * m[7] + m[10],
                   q.x * m[2] + q.y * m[5] + q.z * m[8] + m[11]};
        if (inN) {
            // A normal is a direction, so the translation is left out. Blending and scaling change
            // its length, which is why it is normalised again.
            const RwV3d n = inN[v];
            RwV3d o = {n.x * m[0] + n.y * m[3] + n.z * m[6], n.x * m[1] + n.y * m[4] + n.z * m[7],
                       n.x * m[2] + n.y * m[5] + n.z * m[8]};
            const RwReal len2 = o.x * o.x + o.y * o.y + o.z * o.z;
            // A collapsed bone leaves no direction: the normal stays zero.
            if (len2 > 1e-20f) {
                const RwReal k = 1.0f / std::sqrt(len2);
                o = {o.x * k, o.y * k, o.z * k};
            } else {
                o = {0, 0, 0};
            }
            outN[v] = o;
        }
    }
}

} // namespace kit

// Runs for each draw of a skinned atomic. TRUE lets the draw go on, also when there is nothing to
// skin and the instance data is left alone; FALSE comes only from a failed allocation of the
// output buffer.
RwBool _rpSkinAtomicReinstanceCallBack(RpAtomic* atomic, RxGameCubeInstanceData* instance) {
    AtomicData* d = atomic_data(atomic);
    RpGeometry* g = atomic ? atomic->geometry : nullptr;
    RpSkin* s = RpSkinGeometryGetSkin(g);
    if (!d || !s || s->numVertices == 0 || s->numVertices != RwUInt32(g->numVertices)) return TRUE;
    // Arrays stored with the skin take precedence over the instance's own.
    const RwV3d* inP = s->vertexPositions ? s->vertexPositions : instance->positions;
    const RwV3d* inN = s->vertexNormals ? s->vertexNormals : instance->normals;
    if (!inP) return TRUE;
    // One palette serves every call, so calls must not overlap.
    alignas(16) static RwMatrix palette[rpSKINMAXBONES];
    // No hierarchy, or one too small for the skin: the bind pose.
    if (!kit::skin_build_palette(s, d->hierarchy, palette)) {
        instance->positions = inP;
        if (instance->normals) instance->normals = inN;
        return TRUE;
    }
    if (d->skinnedVerts != s->numVertices) {
        RwFree(d->skinned);
        // The remembered result lay in the buffer just freed. Were it still valid, a matching pose
        // could skip skinning and draw the new, unfilled buffer.
        d->lastValid = FALSE;
        // Room for normals is always included, so a pass that needs them after one that did not
        // causes no new allocation.
        d->skinned = static_cast<RwV3d*>(RwMalloc(sizeof(RwV3d) * 2 * s->numVertices));
        d->skinnedVerts = d->skinned ? s->numVertices : 0;
        if (!d->skinned) return FALSE;
    }
    RwV3d* outP = d->skinned;
    RwV3d* outN = instance->normals && inN ? d->skinned + s->numVertices : nullptr;
    // Remembered as lastInN, so a result made without normals does not satisfy a later pass that
    // needs them.
    const RwV3d* usedN = outN ? inN : nullptr;
    // Interpolated morph targets change under the same address: always skinned again.
    const bool keyed = inP != atomic->morphVerts && (!usedN || usedN != atomic->morphNormals);
    const size_t paletteBytes = sizeof(RwMatrix) * size_t(s->paletteSize);
    // The capacity test must come before the memcmp, which would otherwise read past the end of
    // lastPalette.
    const bool same = keyed && d->lastValid && d->lastSkin == s && d->lastInP == inP &&
                      d->lastInN == usedN && d->lastSerial == instance->instanceSerial &&
                      d->lastPaletteCap >= s->paletteSize &&
                      std::memcmp(d->lastPalette, palette, paletteBytes) == 0;
    if (!same) {
        // Normals directly follow positions in the buffer, so one flush covers both: 100 vertices
        // with normals are 12 * 100 * 2 = 2400 bytes.
        kit::skin_vertices(s, palette, inP, usedN, outP, outN);
        // The arrays GX reads changed under it.
        DCFlushRange(outP, u32(sizeof(RwV3d) * s->numVertices * (outN ? 2 : 1)));
        // The buffer no longer matches the remembered inputs. The flag stays clear for morphing
        // input, or if the palette block cannot be allocated; the draw still works and only the
        // reuse is lost.
        d->lastValid = FALSE;
        if (keyed && d->lastPaletteCap < s->paletteSize) {
            RwFree(d->lastPalette);
            d->lastPalette = static_cast<RwMatrix*>(RwMalloc(paletteBytes));
            d->lastPaletteCap = d->lastPalette ? s->paletteSize : 0;
        }
        if (keyed && d->lastPalette) {
            std::memcpy(d->lastPalette, palette, paletteBytes);
            d->lastSkin = s;
            d->lastInP = inP;
            d->lastInN = usedN;
            d->lastSerial = instance->instanceSerial;
            d->lastValid = TRUE;
        }
    }
    instance->positions = outP;
    if (outN) instance->normals = outN;
    // A mirroring palette turns every triangle over.
    RwInt32 mirrored = 0, kept = 0;
    // The sign of each bone's determinant is a vote, and flattened matrices with determinant 0 do
    // not count. One mirrored bone among 20 leaves the faces as they are, and so does a tie.
    for (RwUInt32 p = 0; p < s->numBones; ++p) {
        const RwReal det = det3(palette[s->boneMap ? s->boneMap[p] : p]);
        if (det < 0) ++mirrored;
        if (det > 0) ++kept;
    }
    instance->frontFaceFlipped = mirrored > kept ? TRUE : FALSE;
    // Without this flag the node matrices already carry the vertices to world space, so applying
    // the atomic's world matrix as well would place them twice. The hierarchy cannot be null here,
    // since the palette was built from it.
    if (!(d->hierarchy->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES)) {
        // Static because the instance data keeps the pointer after this function returns.
        static RwMatrix identity;
        RwMatrixSetIdentity(&identity);
        instance->worldMatrix = &identity;
    }
    return TRUE;
}
